#pragma once
// The holder of a character or binary value in a buffer owned by someone else, attached with AttachBuffer.

#include "Support/TypedDataWrapper/SqlData.h"

#include <cstdint>

namespace Velmo::Support
{
class SqlVarLengthAttachedType : public SqlData
{
  public:
    // Starts without a buffer and with length 0. The metadata must say TDW_BUFFER_ATTACHED (fatal assertion).
    explicit SqlVarLengthAttachedType(SqlTypeMetadata* in_metadata);

    ~SqlVarLengthAttachedType() override;

    void* GetBuffer() override { return m_buffer; }

    // Replaces pointer and length; the buffer must outlive the attachment.
    void AttachBuffer(void* in_buffer, std::uint32_t in_length) override;

    // The length of an attached buffer belongs to its owner: throws InvalidOperationException.
    void SetLength(std::uint32_t in_length) override;

  private:
    void* m_buffer = nullptr;
};
} // namespace Velmo::Support
