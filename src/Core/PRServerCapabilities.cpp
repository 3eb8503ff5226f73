#include "Core/PRServerCapabilities.h"

#include "API/PRJsonValue.h"
#include "API/ZeduzoDOV.h"
#include "Core/PRConnection.h"
#include "Core/PRUtils.h"
#include "DataEngine/PRQueryExecutor.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"
#include "Tools/Abort.h"

#include <string>

namespace Velmo::Ravori
{
namespace
{
const char LOG_NAMESPACE[] = "Velmo::Ravori";
const char LOG_CLASS[] = "PRServerCapabilities";
const char TEST_STATEMENT_NAME[] = "prepare_test_stmt";

// The message and code of an answer's "error"; empty when the error object is malformed.
void ReadProbeError(const PRJsonDocument& in_document, Support::ILogger* in_log, std::string& out_message,
                    std::string& out_code)
{
    try
    {
        PRUtils::ParseAndLogError(in_document, in_log, out_message, out_code);
    }
    catch (const Support::ErrorException&)
    {
        out_message.clear();
        out_code.clear();
    }
}
} // namespace

PRServerCapabilities::PRServerCapabilities(std::mutex* in_capabilitiesLock)
    : m_capabilitiesLock(in_capabilitiesLock)
{
    VELMO_ASSERT(nullptr != in_capabilitiesLock);
}

bool PRServerCapabilities::IsPrepareSupported() const
{
    std::lock_guard<std::mutex> lock(*m_capabilitiesLock);
    return m_isPrepareSupported;
}

bool PRServerCapabilities::IsDescribeInputOutputSupported() const
{
    std::lock_guard<std::mutex> lock(*m_capabilitiesLock);
    return m_isDescribeInputOutputSupported;
}

bool PRServerCapabilities::IsPrepareSupportKnown() const
{
    std::lock_guard<std::mutex> lock(*m_capabilitiesLock);
    return m_isPrepareSupportKnown;
}

void PRServerCapabilities::UpdateFromServerVersion(std::uint32_t in_major, std::uint32_t in_minor,
                                                   ServerEdition in_edition)
{
    const bool isEnterprise = (Enterprise == in_edition);
    const bool isNewMajor = (0 != in_major);
    m_isUpdateDescribedAsRows = !isEnterprise || isNewMajor || (in_minor >= 155);
    m_isCharSupported = isNewMajor || (in_minor >= (isEnterprise ? 148u : 153u));
    m_isDecimalSupported = isNewMajor || (in_minor >= 145);
    m_isIntegerSupported = m_isDecimalSupported;
    m_isRealNamedFloat = !isNewMajor && (in_minor < 152) && (in_minor >= (isEnterprise ? 148u : 149u));
    m_isPreparedStatementInBody = isEnterprise && (isNewMajor || (in_minor >= 152));
    m_isRealSupported = isNewMajor || (in_minor >= 152);
    m_isTinyintSmallintSupported = isNewMajor || (in_minor >= 148);
    m_isCharCastSkipped = isNewMajor || (in_minor >= 206);
}

void PRServerCapabilities::DetectPrepareSupport(ZeduzoDOV& io_client, Support::ILogger* in_log,
                                                PRConnection& io_connection,
                                                PRConnectionSettings& io_settings,
                                                const PRCancelFlag* in_cancel, const PRDeadline& in_deadline)
{
    ENTRANCE_LOG(in_log, LOG_NAMESPACE, LOG_CLASS, "DetectPrepareSupport");
    std::lock_guard<std::mutex> lock(*m_capabilitiesLock);
    if (m_isPrepareSupportKnown)
        return;
    const std::string name = TEST_STATEMENT_NAME;
    const std::string statement = "SELECT 1";
    PRPageOptions options = io_client.MakePageOptions();
    options.m_isUnreadKept = true;
    options.m_isServerErrorKept = true;
    options.m_cancel = in_cancel;
    options.m_deadline = in_deadline;
    PRPage page;
    const PRJsonDocument& document = page.m_document;
    std::string message;
    std::string code;
    io_client.RunToEnd("PREPARE " + name + " FROM " + statement, page, options);
    if (!page.m_isJson)
    {
        m_isPrepareSupported = false;
        m_isDescribeInputOutputSupported = false;
        INFO_LOG(in_log, LOG_NAMESPACE, LOG_CLASS, "DetectPrepareSupport",
                 "Error parsing server response for prepare test query. Error code: %d",
                 static_cast<int>(document.GetParseErrorCode()));
    }
    else if (page.HasError())
    {
        m_isPrepareSupported = false;
        m_isDescribeInputOutputSupported = false;
        ReadProbeError(document, in_log, message, code);
        INFO_LOG(
            in_log, LOG_NAMESPACE, LOG_CLASS, "DetectPrepareSupport",
            "Error returned from server while executing prepare test query.                     \n\tError "
            "message: %s.                     \n\tError code: %s",
            message.c_str(), code.c_str());
    }
    else
    {
        m_isPrepareSupported = true;
        // The registry holds the statement itself, which the DESCRIBE OUTPUT sends along.
        const Support::velmo_wstring wideName = PRUtils::ToWide(name);
        io_connection.AddPreparedStatement(wideName, PRUtils::ToWide(statement));
        PRPreparedStmtAutoDeallocate deallocate(name, io_client, in_log, io_connection, io_settings,
                                                in_cancel, in_deadline);
        io_client.RunToEnd("DESCRIBE OUTPUT " + name, page, options);
        if (!page.m_isJson)
        {
            m_isDescribeInputOutputSupported = false;
            INFO_LOG(in_log, LOG_NAMESPACE, LOG_CLASS, "DetectPrepareSupport",
                     "Error parsing server response for DESCRIBE OUTPUT test query. Error code: %d",
                     static_cast<int>(document.GetParseErrorCode()));
        }
        else if (page.HasError())
        {
            m_isDescribeInputOutputSupported = false;
            ReadProbeError(document, in_log, message, code);
            INFO_LOG(in_log, LOG_NAMESPACE, LOG_CLASS, "DetectPrepareSupport",
                     "Error returned from server while executing DESCRIBE OUTPUT test query.                 "
                     "        "
                     "\n\tError message: %s.                         \n\tError code: %s",
                     message.c_str(), code.c_str());
        }
        else
        {
            m_isDescribeInputOutputSupported = true;
        }
    }
    m_isPrepareSupportKnown = true;
}
} // namespace Velmo::Ravori
