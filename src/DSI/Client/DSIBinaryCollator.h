#pragma once
// Byte-wise order of two strings of one encoding, after trailing blanks and tabs are dropped; in UTF-16 this
// orders by byte, not by code point.

#include "DSI/Client/ICollator.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/EncodingType.h"
#include "Support/PlatformAbstraction/RightTrimmer.h"

namespace Velmo::DSI
{
class DSIBinaryCollator : public ICollator
{
  public:
    explicit DSIBinaryCollator(Support::EncodingType in_encoding);
    ~DSIBinaryCollator() override;

    // Null strings are fatal.
    int Compare(const void* in_string1, std::uint32_t in_length1, const void* in_string2,
                std::uint32_t in_length2) override;

    Support::EncodingType GetEncoding() const noexcept { return m_encoding; }

  private:
    Support::EncodingType m_encoding;
    Support::AutoPtr<Support::RightTrimmer> m_trimmer1;
    Support::AutoPtr<Support::RightTrimmer> m_trimmer2;
};
} // namespace Velmo::DSI
