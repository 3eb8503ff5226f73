#include "Support/TypedDataWrapper/SqlVarLengthAttachedType.h"

#include "Support/Exceptions/InvalidOperationException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Tools/Abort.h"

namespace Velmo::Support
{
SqlVarLengthAttachedType::SqlVarLengthAttachedType(SqlTypeMetadata* in_metadata) : SqlData(in_metadata, 0)
{
    VELMO_ASSERT(in_metadata);
    VELMO_ASSERT(TDW_BUFFER_ATTACHED == in_metadata->GetBufferOwnership());
}

SqlVarLengthAttachedType::~SqlVarLengthAttachedType() = default;

void SqlVarLengthAttachedType::AttachBuffer(void* in_buffer, std::uint32_t in_length)
{
    m_buffer = in_buffer;
    m_length = in_length;
}

void SqlVarLengthAttachedType::SetLength(std::uint32_t)
{
    VELMO_THROW(InvalidOperationException(
        VE_ERR_INVALID_OPR,
        KEL_LOCALIZABLE_STRING_VEC3("SetLength", "Support/TypedDataWrapper/SqlVarLengthAttachedType",
                                    NumberConverter::ConvertIntNativeToWString(__LINE__))));
}
} // namespace Velmo::Support
