#include "DSI/Client/DSISqlToCBulkConverterFactory.h"

#include "DSI/DSIConnection.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Tools/Abort.h"

namespace Velmo::DSI
{
namespace Impl
{
void DefaultSqlToCBulkBuilderFuncGenerator::Fill(Support::TDWType in_first, Support::TDWType in_last,
                                                 Support::SqlToCBulkBuilderFunc* io_rows)
{
    const Support::SqlToCBulkTableFiller filler = Support::GetDefaultConverterTableFillers().m_sqlToCBulk;
    if (nullptr != filler)
        filler(in_first, in_last, io_rows);
}

Support::AutoPtr<Support::ISqlToCBulkConverter>&
CreateFromRange(DSIConnection* in_owner, Support::TDWType in_first,
                std::span<const Support::SqlToCBulkBuilderFunc> in_rows,
                Support::AutoPtr<Support::ISqlToCBulkConverter>& out_converter,
                Support::SqlTypeMetadata* in_source, Support::SqlCTypeMetadata* in_target)
{
    VELMO_ASSERT(in_source && in_target);
    const Support::TDWType sourceType = in_source->GetTDWType();
    Support::TDWType targetType = in_target->GetTDWType();
    if (Support::TDW_C_DEFAULT == targetType)
    {
        // Throws for a source without a default C type (NOTYPE, CUSTOM).
        targetType = (nullptr != in_owner) ? in_owner->GetTypeConversionInfo()->GetCDefaultType(sourceType)
                                           : Support::TypeConversionInfo::GetCDefaultType(sourceType);
    }
    VELMO_ASSERT(sourceType >= in_first);
    const std::size_t row = static_cast<std::size_t>(sourceType - in_first);
    Support::SqlToCBulkBuilderFunc builder = nullptr;
    if ((targetType >= Support::TDW_C_CHAR) && (targetType <= Support::TDW_C_CUSTOM))
    {
        const std::size_t cell =
            row * static_cast<std::size_t>(Support::TDW_TYPE_COUNT) + static_cast<std::size_t>(targetType);
        if (cell < in_rows.size())
            builder = in_rows[cell];
    }
    if (nullptr == builder)
    {
        out_converter.Reset();
        return out_converter;
    }
    // The builder sees the target as bound, C DEFAULT included; only the lookup used the resolved type.
    Support::AutoPtr<Support::ISqlToCBulkConverter> converter;
    builder(converter, in_owner, in_source, in_target);
    out_converter = std::move(converter);
    return out_converter;
}
} // namespace Impl

namespace
{
template <class TRange> Support::AutoPtr<DSISqlToCBulkConverterFactory> CreateRange(DSIConnection* in_owner)
{
    return Support::AutoPtr<DSISqlToCBulkConverterFactory>(new TRange(in_owner));
}
} // namespace

BulkRangeFactoryCreators GetDefaultBulkRangeFactoryCreators()
{
    BulkRangeFactoryCreators creators;
    creators.m_low = &CreateRange<DSILowSqlToCBulkConverterFactory>;
    creators.m_high = &CreateRange<DSIHighSqlToCBulkConverterFactory>;
    return creators;
}

DSIDefaultSqlToCBulkConverterFactory::DSIDefaultSqlToCBulkConverterFactory(
    DSIConnection* in_connection, const BulkRangeFactoryCreators& in_creators)
{
    if (nullptr != in_creators.m_low)
        m_lowRange = in_creators.m_low(in_connection);
    if (nullptr != in_creators.m_high)
        m_highRange = in_creators.m_high(in_connection);
}

DSIDefaultSqlToCBulkConverterFactory::~DSIDefaultSqlToCBulkConverterFactory()
{
    m_highRange.Reset();
    m_lowRange.Reset();
}

Support::AutoPtr<Support::ISqlToCBulkConverter>& DSIDefaultSqlToCBulkConverterFactory::Create(
    Support::AutoPtr<Support::ISqlToCBulkConverter>& out_converter, Support::SqlTypeMetadata* in_source,
    Support::SqlCTypeMetadata* in_target, Support::IWarningListener* in_warningListener)
{
    VELMO_ASSERT(in_source);
    DSISqlToCBulkConverterFactory* range =
        (in_source->GetTDWType() > Support::TDW_SQL_FLOAT) ? m_highRange.Get() : m_lowRange.Get();
    if (nullptr == range)
    {
        out_converter.Reset();
        return out_converter;
    }
    return range->Create(out_converter, in_source, in_target, in_warningListener);
}
} // namespace Velmo::DSI
