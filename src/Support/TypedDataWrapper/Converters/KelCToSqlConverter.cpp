#include "Support/TypedDataWrapper/Converters/KelCToSqlConverter.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/ConversionFunctors/ConversionHelpers.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <limits>

namespace Velmo::Support
{
CToSqlConversionFrame::CToSqlConversionFrame(SqlCData& in_source, SqlData& io_target)
{
    VELMO_ASSERT(in_source.GetMetadata());
    VELMO_ASSERT(io_target.GetMetadata());
    VELMO_ASSERT(in_source.IsNull() || in_source.GetBufferAtOffset());
    VELMO_ASSERT(io_target.GetBuffer());

    m_isSourceNull = in_source.IsNull();
    io_target.SetNull(m_isSourceNull);
    if (m_isSourceNull)
        return;
    // A length the application gave is checked where it enters (SqlCData::SetApplicationDataLength); one
    // that reached the value unchecked is refused the same way here rather than read as negative.
    const std::uint32_t length = in_source.GetDataLength();
    if (length > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        VELMO_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, "InvalidStrOrBuffLen"));
    m_source = in_source.GetBufferAtOffset();
    m_sourceLength = static_cast<std::int32_t>(length);
}

CToSqlConversionFrame::~CToSqlConversionFrame() = default;

void* CToSqlConversionFrame::SizeTarget(SqlData& io_target, std::uint32_t in_maxLength)
{
    m_maxLength = in_maxLength;
    io_target.SetLength(in_maxLength);
    // A length beyond 31 bits reads as negative, which the normalisation in Finish gives back.
    m_writtenLength = static_cast<std::int32_t>(io_target.GetLength());
    return io_target.GetBuffer();
}

AutoPtr<ConversionResult> CToSqlConversionFrame::Finish(SqlData& io_target)
{
    const std::uint32_t converted = NormalizeConvertedLength(m_writtenLength);
    io_target.SetConvertedLength(converted);
    if (converted < m_maxLength)
        io_target.SetLength(converted);
    return m_listener.TakeResult();
}

CToSqlFunctorInputs MakeCToSqlFunctorInputs(SqlCTypeMetadata* in_sourceMetadata,
                                            SqlTypeMetadata* in_targetMetadata,
                                            IConversionSettings* in_override)
{
    return CToSqlFunctorInputs::FromMetadata(*in_sourceMetadata, *in_targetMetadata, in_override);
}
} // namespace Velmo::Support
