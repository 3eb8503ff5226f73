#include "DSI/Client/DSIMetadataFilter.h"

#include "DSI/IConnection.h"
#include "Support/Exceptions/InvalidOperationException.h"
#include "Support/Logging.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Tools/Abort.h"

#include <cstring>

namespace Velmo::DSI
{
DSIMetadataFilter::DSIMetadataFilter(std::int32_t in_columnTag) : m_columnTag(in_columnTag) {}

DSIMetadataFilter::~DSIMetadataFilter() = default;

AutoPtr<DSIMetadataFilter> DSIMetadataFilter::Clone() const
{
    VELMO_THROW_INVALID_OPR("DSIMetadataFilter::Clone");
}

void DSIMetadataFilter::LogFilterLine(Support::ILogger* in_log, const char* in_className,
                                      const char* in_format, const std::function<std::string()>& in_value)
{
    VELMO_ASSERT(in_log);
    try
    {
        if (!Support::Impl::IsLogOrTr4ceEnabled(in_log, Support::LOG_TRACE))
            return;
        if (nullptr == in_format)
        {
            Support::Impl::LogAndOrTr4ce(in_log, Support::Impl::LOG_CALL_FUNCTION_ENTRANCE, true, __FILE__,
                                         "Velmo::DSI", in_className, "LogFilter", __LINE__, "%s",
                                         "+++++ enter +++++");
            return;
        }
        const std::string value = in_value();
        Support::Impl::LogAndOrTr4ce(in_log, Support::Impl::LOG_CALL_TRACE, true, __FILE__, "Velmo::DSI",
                                     in_className, "LogFilter", __LINE__, in_format, value.c_str());
    }
    catch (...)
    {
        try
        {
            Support::Impl::LogCurrentException(in_log, __FILE__, "Velmo::DSI", in_className, "LogFilter",
                                               __LINE__);
        }
        catch (...)
        {
            Support::velmo_trace_error(__PRETTY_FUNCTION__, __FILE__, __LINE__, "Exception thrown during %s",
                                       "TRACE_LOG");
        }
    }
}

DSIMetadataFilterValue::DSIMetadataFilterValue(IConnection* in_connection, std::int16_t in_sqlType)
    : m_metadata(in_connection->GetTypeMetadataFactory()->CreateNewSqlTypeMetadata(in_sqlType, false)),
      m_data(in_connection->GetDataFactory()->CreateNewSqlData(m_metadata.Get())), m_connection(in_connection)
{
}

DSIMetadataFilterValue::~DSIMetadataFilterValue() = default;

std::int16_t DSIMetadataFilterValue::ReadInt16() const
{
    std::int16_t value = 0;
    VELMO_ASSERT(sizeof(value) <= m_data->GetLength());
    std::memcpy(&value, m_data->GetBuffer(), sizeof(value));
    return value;
}

std::int32_t DSIMetadataFilterValue::ReadInt32() const
{
    std::int32_t value = 0;
    VELMO_ASSERT(sizeof(value) <= m_data->GetLength());
    std::memcpy(&value, m_data->GetBuffer(), sizeof(value));
    return value;
}
} // namespace Velmo::DSI
