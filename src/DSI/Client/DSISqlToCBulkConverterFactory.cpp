#include "DSI/Client/DSISqlToCBulkConverterFactory.h"

#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Tools/Abort.h"

namespace Velmo::DSI
{
BulkRangeFactoryCreators GetDefaultBulkRangeFactoryCreators()
{
    // The column-wise converter families plug their range factories in here when they are linked in.
    return BulkRangeFactoryCreators();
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
