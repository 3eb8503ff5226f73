#include "Support/TypedDataWrapper/Converters/KelSqlToCConverter.h"

#include "Support/Exceptions/NumberCast.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Tools/Abort.h"

namespace Velmo::Support
{
SqlToCConversionFrame::SqlToCConversionFrame(SqlData& in_source, SqlCData& in_target)
{
    // The buffer check comes first: it holds for a NULL source too.
    VELMO_ASSERT(!in_target.IsBufferValid() || in_target.GetBufferAtOffset());
    VELMO_ASSERT(in_source.GetMetadata());
    const SqlCTypeMetadata* targetMeta = in_target.GetMetadata();
    VELMO_ASSERT(targetMeta);

    m_isSourceNull = in_source.IsNull();
    in_target.SetNull(m_isSourceNull);
    if (m_isSourceNull)
        return;

    m_length = targetMeta->IsFixedLength() ? targetMeta->GetFixedSize() : targetMeta->GetOctetLength();
    m_target = in_target.IsBufferValid() ? in_target.GetBufferAtOffset() : nullptr;
    m_source = in_source.GetBuffer();
    m_sourceLength = VELMO_NUMERIC_CAST(std::int32_t, in_source.GetLength());
}

SqlToCConversionFrame::~SqlToCConversionFrame() = default;

AutoPtr<ConversionResult> SqlToCConversionFrame::Finish(SqlCData& in_target)
{
    in_target.SetOutputLength(m_length);
    return m_listener.TakeResult();
}

SqlToCFunctorInputs MakeSqlToCFunctorInputs(SqlTypeMetadata* in_sourceMetadata,
                                            SqlCTypeMetadata* in_targetMetadata,
                                            IConversionSettings* in_override)
{
    return SqlToCFunctorInputs::FromMetadata(*in_sourceMetadata, *in_targetMetadata, in_override);
}
} // namespace Velmo::Support
