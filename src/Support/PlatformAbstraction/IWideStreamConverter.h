#pragma once
// Interface of a stream converter: transcodes text piece by piece from any number of source buffers into
// any number of target buffers, carrying a character cut at a buffer boundary over to the next buffer.

#include "Support/PlatformAbstraction/EncodingType.h"

#include <cstdint>

namespace Velmo::Support
{
class IWideStreamConverter
{
  public:
    virtual ~IWideStreamConverter();

    // The next piece of source text (in_length bytes or VELMO_NTS); continues the same text until Reset.
    virtual void SetSourceBuffer(const void* in_buffer, std::int32_t in_length) = 0;

    // The next target; its length in bytes or VELMO_NTS.
    virtual void SetTargetBuffer(void* in_buffer, std::int32_t in_length) = 0;

    // Whether this converter serves the pair; the NUL-termination choice is not compared.
    virtual bool ConvertsBetween(EncodingType in_source, EncodingType in_target) const = 0;

    // Bytes written into the current target, or -1 when the source is used up, the target still has room
    // and in_isFinal says more source will come.
    virtual std::int32_t Convert(bool in_isFinal) = 0;

    // Output is still to come: source unread, output held back, or pending source bytes after a final call.
    virtual bool HasMoreToConvert() = 0;

    // Prepares for a new value without closing anything.
    virtual void Reset() = 0;

    // Source bytes of an incomplete character are held.
    virtual bool HasPendingSourceData();
};
} // namespace Velmo::Support
