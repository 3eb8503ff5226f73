#include "Support/TypedDataWrapper/SqlData.h"

#include "Support/Exceptions/InvalidOperationException.h"
#include "Support/Exceptions/NumberCast.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Velmo::Support
{
SqlData::SqlData(SqlTypeMetadata* in_metadata, std::uint32_t in_length) noexcept
    : m_metadata(in_metadata), m_length(in_length)
{
}

SqlData::~SqlData() = default;

void SqlData::SetLength(std::uint32_t) {}

void SqlData::AttachBuffer(void*, std::uint32_t)
{
    VELMO_THROW(InvalidOperationException(
        VE_ERR_INVALID_OPR,
        KEL_LOCALIZABLE_STRING_VEC3("AttachBuffer", "Support/TypedDataWrapper/SqlData",
                                    NumberConverter::ConvertIntNativeToWString(__LINE__))));
}

void SqlData::SetConvertedLength(std::int64_t in_byteCount)
{
    // The magnitude is taken in unsigned arithmetic, so that the most negative count cannot overflow.
    const std::uint64_t magnitude = (in_byteCount < 0) ? (0 - static_cast<std::uint64_t>(in_byteCount))
                                                       : static_cast<std::uint64_t>(in_byteCount);
    m_convertedLength = VELMO_NUMERIC_CAST(std::uint32_t, magnitude);
}

// A character value as text: its bytes in the encoding of its metadata; a null value gives a null string.
// Any other type is a programming error: its bytes are no text.
velmo_wstring::velmo_wstring(const SqlData& in_data) : velmo_wstring()
{
    const SqlTypeMetadata* typeMeta = in_data.GetMetadata();
    VELMO_ASSERT(typeMeta && typeMeta->IsAnyCharacterType());
    if (in_data.IsNull())
        return;

    Assign(in_data.GetBuffer(), VELMO_NUMERIC_CAST(std::int32_t, in_data.GetLength()),
           typeMeta->GetEncoding());
}
} // namespace Velmo::Support
