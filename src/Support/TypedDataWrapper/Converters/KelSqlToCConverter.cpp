#include "Support/TypedDataWrapper/Converters/KelSqlToCConverter.h"

#include "Support/Exceptions/NumberCast.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Tools/Abort.h"

#include <cstring>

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

void SqlToCConversionFrame::CopyPlain(SqlData& in_source, SqlCData& in_target, std::int32_t in_size)
{
    // The frame's checks, in its order and words.
    VELMO_ASSERT(!in_target.IsBufferValid() || in_target.GetBufferAtOffset());
    VELMO_ASSERT(in_source.GetMetadata());
    const SqlCTypeMetadata* targetMeta = in_target.GetMetadata();
    VELMO_ASSERT(targetMeta);

    const bool isNull = in_source.IsNull();
    in_target.SetNull(isNull);
    if (isNull)
        return;
    if (in_target.IsBufferValid())
        std::memcpy(in_target.GetBufferAtOffset(), in_source.GetBuffer(), static_cast<std::size_t>(in_size));
    in_target.SetOutputLength(in_size);
}

AutoPtr<ConversionResult> SqlToCConversionFrame::Finish(SqlCData& in_target)
{
    in_target.SetOutputLength(m_length);
    return m_listener.TakeResult();
}

char* SqlToCConversionFrame::GetTextTarget(SqlCData& in_target, std::int64_t& out_capacity)
{
    if (!in_target.IsBufferValid())
        return nullptr;
    const SqlCTypeMetadata* targetMeta = in_target.GetMetadata();
    out_capacity = targetMeta->IsFixedLength() ? targetMeta->GetFixedSize() : targetMeta->GetOctetLength();
    return static_cast<char*>(in_target.GetBufferAtOffset());
}

void SqlToCConversionFrame::FinishText(SqlCData& io_target, std::int32_t in_length)
{
    io_target.SetNull(false);
    io_target.SetOutputLength(in_length);
}

SqlToCFunctorInputs MakeSqlToCFunctorInputs(SqlTypeMetadata* in_sourceMetadata,
                                            SqlCTypeMetadata* in_targetMetadata,
                                            IConversionSettings* in_override)
{
    return SqlToCFunctorInputs::FromMetadata(*in_sourceMetadata, *in_targetMetadata, in_override);
}
} // namespace Velmo::Support
