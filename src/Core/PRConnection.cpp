#include "Core/PRConnection.h"
#include "Core/PRConnectionPrompt.h"

#include "API/PRDeleteSender.h"
#include "API/PRJsonValue.h"
#include "API/ZeduzoDOV.h"
#include "Core/PRCacheAccessToken.h"
#include "Core/PRConstants.h"
#include "Core/PRDriver.h"
#include "Core/PRErrors.h"
#include "Core/PRSettingsReader.h"
#include "Core/PRUtils.h"
#include "DataEngine/PRNativeSql.h"
#include "DataEngine/PRQueryExecutor.h"
#include "DataEngine/PRStatement.h"
#include "DSI/Client/IColumn.h"
#include "DSI/Client/IDataEngine.h"
#include "DSI/Client/IQueryExecutor.h"
#include "DSI/Client/IResult.h"
#include "DSI/DSIConnProperties.h"
#include "DSI/DSIException.h"
#include "DSI/DSIPropertyUtilities.h"
#include "DSI/ITransactionEvents.h"
#include "Support/TypedDataWrapper/Conversions/IWarningListener.h"
#include "DriverSupport/Core/DSConnectionUtils.h"
#include "DriverSupport/Core/DSLogger.h"
#include "DriverSupport/Product/DSProductHelper.h"
#include "DriverSupport/GeneralUtils/DSConversionUtils.h"
#include "KerberosSupport/KSUtilities.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

#include <string_view>
#include <utility>

namespace Velmo::Ravori
{
using Support::AttributeData;
using Support::AutoPtr;
using Support::ErrorException;
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "Velmo::Ravori";
constexpr char LOG_CLASS[] = "PRConnection";
// Ten years: a token given in the settings is cached until the server refuses it.
constexpr std::uint64_t TOKEN_CACHE_SECONDS = 315569260;

ErrorException RegistryError(const char16_t* in_key, const velmo_wstring& in_name)
{
    return ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR, velmo_wstring(in_key),
                          std::vector<velmo_wstring>{in_name});
}

// The function and conversion masks of the connection, in the order they are set and logged.
struct MaskEntry
{
    std::int32_t m_key;
    const char* m_format;
    std::uint32_t m_value;
};
constexpr MaskEntry MASKS[] = {
    {DSI::DSI_CONN_CONVERT_FUNCTIONS, nullptr, 0x2},
    {DSI::DSI_CONN_NUMERIC_FUNCTIONS, "DSI_CONN_NUMERIC_FUNCTIONS: %d", 0x7FEF7F},
    {DSI::DSI_CONN_STRING_FUNCTIONS, "DSI_CONN_STRING_FUNCTIONS: %d", 0x15F7D},
    {DSI::DSI_CONN_TIMEDATE_FUNCTIONS, "DSI_CONN_TIMEDATE_FUNCTIONS: %d", 0xE7FFF},
    {DSI::DSI_CONN_SUPPORTED_SQL_BIT_CONVERSIONS, "DSI_CONN_SUPPORTED_SQL_BIT_CONVERSIONS: %d", 0x80709C},
    {DSI::DSI_CONN_SUPPORTED_SQL_TINYINT_CONVERSIONS, "DSI_CONN_SUPPORTED_SQL_TINYINT_CONVERSIONS: %d",
     0x80709C},
    {DSI::DSI_CONN_SUPPORTED_SQL_SMALLINT_CONVERSIONS, "DSI_CONN_SUPPORTED_SQL_SMALLINT_CONVERSIONS: %d",
     0x80709C},
    {DSI::DSI_CONN_SUPPORTED_SQL_INTEGER_CONVERSIONS, "DSI_CONN_SUPPORTED_SQL_INTEGER_CONVERSIONS: %d",
     0x80709C},
    {DSI::DSI_CONN_SUPPORTED_SQL_BIGINT_CONVERSIONS, "DSI_CONN_SUPPORTED_SQL_BIGINT_CONVERSIONS: %d",
     0x80508C},
    {DSI::DSI_CONN_SUPPORTED_SQL_REAL_CONVERSIONS, "DSI_CONN_SUPPORTED_SQL_REAL_CONVERSIONS: %d", 0x8050C8},
    {DSI::DSI_CONN_SUPPORTED_SQL_DOUBLE_CONVERSIONS, "DSI_CONN_SUPPORTED_SQL_DOUBLE_CONVERSIONS: %d",
     0x8070DC},
    {DSI::DSI_CONN_SUPPORTED_SQL_DECIMAL_CONVERSIONS, "DSI_CONN_SUPPORTED_SQL_DECIMAL_CONVERSIONS: %d",
     0x80709C},
    {DSI::DSI_CONN_SUPPORTED_SQL_WVARCHAR_CONVERSIONS, "DSI_CONN_SUPPORTED_SQL_WVARCHAR_CONVERSIONS: %d",
     0xA3F8DC},
    {DSI::DSI_CONN_SUPPORTED_SQL_WCHAR_CONVERSIONS, "DSI_CONN_SUPPORTED_SQL_WCHAR_CONVERSIONS: %d", 0xA38000},
    {DSI::DSI_CONN_SUPPORTED_SQL_VARBINARY_CONVERSIONS, "DSI_CONN_SUPPORTED_SQL_VARBINARY_CONVERSIONS: %d",
     0x800},
    {DSI::DSI_CONN_SUPPORTED_SQL_DATE_CONVERSIONS, "DSI_CONN_SUPPORTED_SQL_DATE_CONVERSIONS: %d", 0x828000},
    {DSI::DSI_CONN_SUPPORTED_SQL_TIME_CONVERSIONS, "DSI_CONN_SUPPORTED_SQL_TIME_CONVERSIONS: %d", 0x830000},
    {DSI::DSI_CONN_SUPPORTED_SQL_TIMESTAMP_CONVERSIONS, "DSI_CONN_SUPPORTED_SQL_TIMESTAMP_CONVERSIONS: %d",
     0x838000},
    {DSI::DSI_CONN_SUPPORTED_SQL_INTERVAL_YEAR_MONTH_CONVERSIONS,
     "DSI_CONN_SUPPORTED_SQL_INTERVAL_YEAR_MONTH_CONVERSIONS: %d", 0x800000},
    {DSI::DSI_CONN_SUPPORTED_SQL_INTERVAL_DAY_TIME_CONVERSIONS,
     "DSI_CONN_SUPPORTED_SQL_INTERVAL_DAY_TIME_CONVERSIONS: %d", 0x800000},
    {DSI::DSI_CONN_SUPPORTED_SQL_VARCHAR_CONVERSIONS, nullptr, 0},
    {DSI::DSI_CONN_SUPPORTED_SQL_BINARY_CONVERSIONS, nullptr, 0},
    {DSI::DSI_CONN_SUPPORTED_SQL_CHAR_CONVERSIONS, nullptr, 0},
    {DSI::DSI_CONN_SUPPORTED_SQL_GUID_CONVERSIONS, nullptr, 0},
    {DSI::DSI_CONN_SUPPORTED_SQL_FLOAT_CONVERSIONS, nullptr, 0},
    {DSI::DSI_CONN_SUPPORTED_SQL_LONGVARBINARY_CONVERSIONS, nullptr, 0},
    {DSI::DSI_CONN_SUPPORTED_SQL_LONGVARCHAR_CONVERSIONS, nullptr, 0},
    {DSI::DSI_CONN_SUPPORTED_SQL_WLONGVARCHAR_CONVERSIONS, nullptr, 0},
};

// A catalog goes into a header line: one with CR, LF or NUL is refused.
void CheckCatalogText(const std::string& in_catalog)
{
    if (!RESTAction::IsHeaderSafe(in_catalog))
    {
        throw ErrorException(Support::DIAG_INVALID_ATTR_VAL, PR_ERROR,
                             velmo_wstring(u"PRInvalidSettingCharacterError"),
                             std::vector<velmo_wstring>{velmo_wstring(u"SQL_ATTR_CURRENT_CATALOG")});
    }
}

// A new current catalog clears the schema; an empty one, or the same one, changes nothing.
bool ChangeCatalog(PRSessionState& io_state, const std::string& in_catalog)
{
    if (in_catalog.empty() || (in_catalog == io_state.m_catalog))
        return false;
    io_state.m_catalog = in_catalog;
    io_state.m_schema.clear();
    return true;
}

void ShareLock(CURL*, curl_lock_data in_data, curl_lock_access, void* in_locks)
{
    static_cast<std::mutex*>(in_locks)[in_data].lock();
}

void ShareUnlock(CURL*, curl_lock_data in_data, void* in_locks)
{
    static_cast<std::mutex*>(in_locks)[in_data].unlock();
}
} // namespace

PRConnection::PRConnection(DSI::DSIEnvironment* in_environment, Support::ICredentials* in_credentials)
    : DSCommonConnection(in_environment), m_settings(&m_capabilitiesLock),
      m_initialSettings(&m_capabilitiesLock), m_ledger(m_settings),
      m_shareLocks(std::make_unique<ShareLocks>())
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "PRConnection");
    m_settings.m_autoIPD = PRUtils::GetDefaultAutoIPD();
    m_settings.m_krbServiceName = PRUtils::GetDefaultKrbServiceName();
    m_settings.m_localCredentials = in_credentials;
    SetConnectionPropertyValues();
}

PRConnection::~PRConnection()
{
    StopDeleteSender();
}

Support::ILogger* PRConnection::GetLog()
{
    return GetConnectionLogger();
}

DriverSupport::DSLogger* PRConnection::GetConnectionLogger()
{
    DriverSupport::DSLogger* log = m_logReady.load(std::memory_order_acquire);
    if (nullptr != log)
        return log;
    std::lock_guard<std::mutex> lock(m_logLock);
    if (m_log.IsNull())
    {
        m_log = CreateLogger(
            DriverSupport::DSProductHelper::GetConnectionLogFileName(PRConstants::TakeConnectionLogNumber()));
        m_logReady.store(m_log.Get(), std::memory_order_release);
    }
    return m_log.Get();
}

void PRConnection::CreateShare()
{
    m_share.reset(curl_share_init());
    if (!m_share)
        throw ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR, velmo_wstring(u"PRCurlInitError"));
    curl_share_setopt(m_share.get(), CURLSHOPT_LOCKFUNC, &ShareLock);
    curl_share_setopt(m_share.get(), CURLSHOPT_UNLOCKFUNC, &ShareUnlock);
    curl_share_setopt(m_share.get(), CURLSHOPT_USERDATA, m_shareLocks->m_locks);
    for (const curl_lock_data data : {CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION, CURL_LOCK_DATA_CONNECT})
        curl_share_setopt(m_share.get(), CURLSHOPT_SHARE, data);
    // Cookies only when enabled: sharing them turns libcurl's cookie engine on.
    if (m_settings.m_enableCookies)
        curl_share_setopt(m_share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
}

void PRConnection::SetProperty(std::int32_t in_key, AutoPtr<AttributeData> in_value)
{
    TRACE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "SetProperty", "Key: %d", static_cast<int>(in_key));
    if ((DSI::DSI_CONN_CONNECTION_TIMEOUT == in_key) && !in_value.IsNull())
    {
        const std::uint32_t seconds = in_value->GetUInt32Value();
        DSCommonConnection::SetProperty(in_key, std::move(in_value));
        m_connectionTimeout.store(seconds);
        return;
    }
    if ((DSI::DSI_CONN_CURRENT_CATALOG != in_key) || in_value.IsNull())
    {
        DSCommonConnection::SetProperty(in_key, std::move(in_value));
        return;
    }
    const std::string catalog = in_value->GetWStringValue().GetAsUTF8();
    CheckCatalogText(catalog);
    std::lock_guard<std::mutex> lock(m_catalogWriteLock);
    // The DSI layer checks the catalog before it stores it; the requests take it only once it is stored.
    DSCommonConnection::SetProperty(in_key, std::move(in_value));
    m_settings.m_session.Update([&](PRSessionState& io_state) { return ChangeCatalog(io_state, catalog); });
}

void PRConnection::ApplyUse(const std::string& in_catalog, const std::string& in_schema)
{
    std::lock_guard<std::mutex> lock(m_catalogWriteLock);
    if (!in_catalog.empty())
    {
        CheckCatalogText(in_catalog);
        DSCommonConnection::SetProperty(
            DSI::DSI_CONN_CURRENT_CATALOG,
            AutoPtr<AttributeData>(AttributeData::MakeNewWStringAttrData(PRUtils::ToWide(in_catalog))));
    }
    m_settings.m_session.Update(
        [&](PRSessionState& io_state)
        {
            bool isChanged = ChangeCatalog(io_state, in_catalog);
            if (!in_schema.empty() && (in_schema != io_state.m_schema))
            {
                io_state.m_schema = in_schema;
                isChanged = true;
            }
            return isChanged;
        });
}

PRDeadline PRConnection::GetRequestDeadline() const
{
    {
        std::lock_guard<std::mutex> lock(m_loginLock);
        if (m_isConnecting)
            return m_loginDeadline;
    }
    return PRDeadline::After(m_connectionTimeout.load(), Support::DIAG_CONN_TIMEOUT_EXPIRED);
}

void PRConnection::Disconnect()
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "Disconnect");
    StopDeleteSender();
    ClearSessionState();
}

void PRConnection::SendDelete(const std::string& in_url, const char* in_what) noexcept
{
    std::lock_guard<std::mutex> lock(m_deleteSenderLock);
    try
    {
        if (!m_deleteSender)
            m_deleteSender = std::make_unique<PRDeleteSender>(GetLog(), &m_settings, this, m_share.get());
    }
    catch (const std::exception& error)
    {
        ERROR_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "SendDelete", "DELETE of %s not sent: %s",
                  in_url.c_str(), error.what());
        return;
    }
    m_deleteSender->Send(in_url, in_what);
}

void PRConnection::AdoptKeptAnswer(std::unique_ptr<RESTAction> in_transport, const char* in_what,
                                   const std::string& in_transactionId, const std::string& in_text) noexcept
{
    {
        std::lock_guard<std::mutex> lock(m_loginLock);
        if (m_isConnecting)
        {
            INFO_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "AdoptKeptAnswer",
                     "The answer of a statement of the connect (%s) is not awaited.", in_what);
            return;
        }
    }
    bool isNoted = false;
    try
    {
        // An end's late answer tells what the server did with the transaction; a statement's whether it
        // changed it.
        const PRTransactionLedger::TextKind kind = PRTransactionLedger::KindOfText(in_text);
        if ((PRTransactionLedger::TextKind::COMMIT == kind) ||
            (PRTransactionLedger::TextKind::ROLLBACK == kind))
        {
            isNoted = !in_transactionId.empty() && ("NONE" != in_transactionId);
            if (isNoted)
                m_ledger.NoteAwaitedEnd(in_transactionId, PRTransactionLedger::TextKind::COMMIT == kind);
        }
        else
            isNoted = NoteAwaitedStatement(in_transactionId, in_text);
    }
    catch (const std::exception& error)
    {
        ERROR_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "AdoptKeptAnswer",
                  "The statement of a POST handed over (%s) was not noted: %s", in_what, error.what());
    }
    {
        std::lock_guard<std::mutex> lock(m_deleteSenderLock);
        try
        {
            if (!m_deleteSender)
                m_deleteSender = std::make_unique<PRDeleteSender>(GetLog(), &m_settings, this, m_share.get());
            // The sender reports the late answer of a noted statement (NoteLateAnswer).
            m_deleteSender->Adopt(std::move(in_transport), in_what,
                                  isNoted ? in_transactionId : std::string());
            return;
        }
        catch (const std::exception& error)
        {
            ERROR_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "AdoptKeptAnswer",
                      "The answer of a statement's POST is not awaited: %s", error.what());
        }
    }
    // No answer will come: the statement may have changed the transaction.
    if (isNoted)
        NoteLateAnswer(in_transactionId, PRLateAnswer::NONE);
}

bool PRConnection::NoteAwaitedStatement(const std::string& in_transactionId, const std::string& in_text)
{
    const bool isNoted = m_ledger.NoteStatement(in_transactionId, in_text, true);
    if (isNoted)
    {
        WARNING_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "NoteAwaitedStatement",
                    "A statement of transaction %s ended before the server's answer: its late answer tells "
                    "whether it changed the transaction",
                    in_transactionId.c_str());
    }
    return isNoted;
}

void PRConnection::NoteUnansweredStatement(const std::string& in_transactionId, const std::string& in_text)
{
    if (m_ledger.NoteStatement(in_transactionId, in_text, false))
    {
        WARNING_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "NoteUnansweredStatement",
                    "A statement of transaction %s ended before the server's answer: it may have changed the "
                    "transaction, which a commit rolls back",
                    in_transactionId.c_str());
    }
}

void PRConnection::NoteLateAnswer(const std::string& in_transactionId, PRLateAnswer in_answer)
{
    m_ledger.NoteLateAnswer(in_transactionId, in_answer);
    INFO_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "NoteLateAnswer",
             "The late answer of a request of transaction %s: %s", in_transactionId.c_str(),
             (PRLateAnswer::DONE == in_answer)     ? "done"
             : (PRLateAnswer::FAILED == in_answer) ? "refused or failed"
                                                   : "none that tells");
}

void PRConnection::StopDeleteSender() noexcept
{
    std::unique_ptr<PRDeleteSender> sender;
    {
        std::lock_guard<std::mutex> lock(m_deleteSenderLock);
        sender = std::move(m_deleteSender);
    }
    // The DELETEs still queued get the sender's grace; a later one starts a new sender.
    sender.reset();
}

void PRConnection::ClearSessionState()
{
    {
        std::lock_guard<std::mutex> lock(m_preparedStatementsLock);
        m_preparedStatements.clear();
    }
    m_ledger.Clear();
    m_settings.m_session.Update(
        [](PRSessionState& io_state)
        {
            io_state.m_sessionProperties.clear();
            io_state.m_transactionId = "NONE";
            io_state.m_isTransactionLost = false;
        });
}

void PRConnection::ToNativeSQL(const velmo_wstring& in_sqlText, velmo_wstring& out_nativeSqlText)
{
    try
    {
        out_nativeSqlText =
            PRNativeSql::ToNativeSqlText(in_sqlText, PRUtils::ToWide(m_settings.m_callingAppName));
    }
    catch (const ErrorException& error)
    {
        // A text the rewriting cannot read goes as written; an escape it refuses fails the statement.
        if (u"MalformedQueryErr" != error.GetMessageKeyOrText().GetAsU16String())
            throw;
        WARNING_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "ToNativeSQL", "Query not rewritten: %s",
                    error.GetMessageKeyOrText().GetAsUTF8().c_str());
        out_nativeSqlText = in_sqlText;
    }
}

Support::AutoPtr<DSI::IStatement> PRConnection::CreateStatement()
{
    return Support::AutoPtr<DSI::IStatement>(new PRStatement(this, &m_settings));
}

void PRConnection::SetUInt32Property(std::int32_t in_key, std::uint32_t in_value)
{
    SetProperty(in_key, AutoPtr<AttributeData>(AttributeData::MakeNewUInt32AttrData(in_value)));
}

void PRConnection::SetUInt16Property(std::int32_t in_key, std::uint16_t in_value)
{
    SetProperty(in_key, AutoPtr<AttributeData>(AttributeData::MakeNewUInt16AttrData(in_value)));
}

void PRConnection::SetWStringProperty(std::int32_t in_key, const velmo_wstring& in_value)
{
    SetProperty(in_key, AutoPtr<AttributeData>(AttributeData::MakeNewWStringAttrData(in_value)));
}

void PRConnection::SetConnectionPropertyValues()
{
    DSI::DSIPropertyUtilities::SetReadOnly(this, false);
    DSI::DSIPropertyUtilities::SetCatalogSupport(this, true);
    DSI::DSIPropertyUtilities::SetSchemaSupport(this, true);
    for (const MaskEntry& mask : MASKS)
    {
        SetUInt32Property(mask.m_key, mask.m_value);
        if (mask.m_format)
        {
            DEBUG_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "SetConnectionPropertyValues", mask.m_format,
                      static_cast<int>(GetProperty(mask.m_key)->GetUInt32Value()));
        }
    }
    DSI::DSIPropertyUtilities::SetTransactionSupport(this, DSI::DSI_TC_ALL);
    // Each connection's transaction travels in its own requests (X-Trino-Transaction-Id): the connections of
    // one environment hold theirs independently.
    SetWStringProperty(DSI::DSI_CONN_MULTIPLE_ACTIVE_TXN, velmo_wstring(u"Y"));
    SetUInt16Property(DSI::DSI_CONN_CURSOR_COMMIT_BEHAVIOR, 1);
    SetUInt16Property(DSI::DSI_CONN_CURSOR_ROLLBACK_BEHAVIOR, 1);
    SetUInt32Property(DSI::DSI_CONN_TXN_ISOLATION_OPTION, 15);
    SetUInt32Property(DSI::DSI_CONN_DEFAULT_TXN_ISOLATION, 1);
    SetUInt32Property(DSI::DSI_CONN_TRANSACTION_ISOLATION, 1);
}

void PRConnection::SetDBMSProperties()
{
    SetWStringProperty(DSI::DSI_CONN_DBMS_NAME, velmo_wstring(u"RAVORI"));
    SetWStringProperty(DSI::DSI_CONN_CURRENT_CATALOG, PRUtils::ToWide(m_settings.m_session.Get()->m_catalog));
    SetWStringProperty(DSI::DSI_CONN_USER_NAME, PRUtils::ToWide(m_settings.m_userCredentials.m_uid));
}

void PRConnection::PostConnectionWarning(const char16_t* in_key)
{
    if (Support::IWarningListener* listener = GetWarningListener())
        listener->PostWarning(Support::DIAG_GENERAL_WARNING, PR_ERROR, velmo_wstring(in_key), {}, -1, -1);
}

void PRConnection::HandleConnect(const DSI::DSIConnSettingRequestMap& in_settings)
{
    Support::ILogger* log = GetLog();
    ENTRANCE_LOG(log, LOG_NAMESPACE, LOG_CLASS, "HandleConnect");
    DriverSupport::DSConnectionUtils::LogCallingApplicationInfo(log);
    DriverSupport::DSConnectionUtils::LogConnectionSettings(log, in_settings, nullptr,
                                                            PRSettingsReader::IsTurkishOrAzeriLocale(), true);
    const AutoPtr<DriverSupport::DSConnSettingProperties> properties =
        DSConnectionSettingProperties(in_settings);
    DSI::DSIConnSettingRequestMap& kept = this->DSIConnection::m_settings;
    if (&in_settings != &kept)
        kept = in_settings;

    // Every request of the connect, its statements' included, ends with the login timeout.
    {
        std::lock_guard<std::mutex> lock(m_loginLock);
        m_loginDeadline = PRDeadline::After(GetProperty(DSI::DSI_CONN_LOGIN_TIMEOUT)->GetUInt32Value(),
                                            Support::DIAG_TIMEOUT_EXPIRED);
        m_isConnecting = true;
    }
    struct EndOfLogin
    {
        PRConnection& m_connection;
        ~EndOfLogin()
        {
            std::lock_guard<std::mutex> lock(m_connection.m_loginLock);
            m_connection.m_isConnecting = false;
        }
    } endOfLogin{*this};

    // Every connect starts from a fresh record and an empty session; the credentials stay the connection's.
    ClearSessionState();
    {
        Support::ICredentials* credentials = m_settings.m_localCredentials;
        m_settings = PRConnectionSettings(&m_capabilitiesLock);
        m_settings.m_localCredentials = credentials;
    }

    PRConnectOptions options;
    PRSettingsReader::Read(in_settings, this, *properties, log, m_settings, options);
    if (options.m_activityId)
        SetETWLogPrefix(*options.m_activityId, *GetConnectionLogger());
    StopDeleteSender();
    CreateShare();

    if (m_settings.m_useGSSAPI)
    {
        KerberosSupport::KSUtilities::GetGssapiModuleHandle(true);
        if (options.m_isKinitNeeded)
        {
            std::lock_guard<std::mutex> lock(m_kinitLock);
            if (PR_KINIT_KEYTAB == options.m_kinitMode)
            {
                KerberosSupport::KSUtilities::Kinit(log, std::string(), m_settings.m_krbUsername,
                                                    m_settings.m_krbKeytab, m_settings.m_delegateKrbCreds);
            }
            else
            {
                KerberosSupport::KSUtilities::Kinit(log, m_settings.m_krbUsername,
                                                    options.m_kerberosPassword.c_str(),
                                                    m_settings.m_delegateKrbCreds);
            }
        }
    }

    UseAccessTokenCache();

    if (m_settings.m_ignoreSQLAttrAutoCommit)
    {
        DEBUG_LOG(log, LOG_NAMESPACE, LOG_CLASS, "HandleConnect", "%s",
                  "'AutoCommit Always True' configuration set. Hence all request would run individually in "
                  "Non-Transaction mode");
        SetUInt32Property(DSI::DSI_CONN_AUTOCOMMIT, 1);
    }
    if (!m_settings.m_autoIPD)
        SetUInt32Property(DSI::DSI_CONN_AUTO_IPD, 0);

    // The version to assume until the server tells its own: the product default, whose edition follows the
    // version rule (a major above the minor is Foundation, which never sends prepared statements in the
    // body).
    m_settings.m_serverMajorVersion = PRUtils::GetDefaultServerMajorVersion();
    m_settings.m_serverMinorVersion = PRUtils::GetDefaultServerMinorVersion();
    m_settings.m_serverEdition =
        (m_settings.m_serverMajorVersion > m_settings.m_serverMinorVersion) ? Foundation : Enterprise;
    DEBUG_LOG(log, LOG_NAMESPACE, LOG_CLASS, "HandleConnect", "Enabled Warnings. %d",
              static_cast<int>(m_settings.m_enableServerWarnings));

    m_settings.m_serverCapabilities.SetPrepareSupportKnown(true);
    if (options.m_isConnectionTestOn)
    {
        RunConnectionTest();
        StoreSignedInToken();
    }

    bool isVersionGiven = false;
    if (options.m_serverVersion)
    {
        isVersionGiven = PRUtils::ParseServerVersion(
            *options.m_serverVersion, m_settings.m_serverMajorVersion, m_settings.m_serverMinorVersion,
            m_settings.m_serverEdition, m_settings.m_serverVersionSuffix, log);
    }
    m_settings.m_serverCapabilities.UpdateFromServerVersion(
        m_settings.m_serverMajorVersion, m_settings.m_serverMinorVersion, m_settings.m_serverEdition);
    if (isVersionGiven)
    {
        m_settings.m_dbmsVersion = std::to_string(m_settings.m_serverMajorVersion) + "." +
                                   std::to_string(m_settings.m_serverMinorVersion);
        if (Enterprise == m_settings.m_serverEdition)
            m_settings.m_dbmsVersion += "-" + m_settings.m_serverVersionSuffix;
    }
    if (!m_settings.m_dbmsVersion.empty())
        SetWStringProperty(DSI::DSI_CONN_DBMS_VER, PRUtils::ToWide(m_settings.m_dbmsVersion));

    PRServerCapabilities& capabilities = m_settings.m_serverCapabilities;
    capabilities.SetCharSupported(options.m_isCharSupported.value_or(capabilities.IsCharSupported()));
    capabilities.SetRealSupported(options.m_isRealSupported.value_or(capabilities.IsRealSupported()));
    if (options.m_isPrepareSupported)
        capabilities.SetPrepareSupportKnown(*options.m_isPrepareSupported);
    if (options.m_isDescribeInputOutputSupported)
        capabilities.SetDescribeInputOutputSupported(*options.m_isDescribeInputOutputSupported);

    const bool isKerberosWarning = m_settings.m_session.Update(
        [](PRSessionState& io_state)
        {
            if (PR_KERBEROS_NOT_ASKED != io_state.m_kerberosProbe)
                return false;
            io_state.m_kerberosProbe = PR_KERBEROS_REPORTED;
            return true;
        });
    if (isKerberosWarning)
    {
        PostConnectionWarning(u"PRKerbAuthWarning");
        WARNING_LOG(
            log, LOG_NAMESPACE, LOG_CLASS, "HandleConnect", "%s",
            "Warning: Kerberos authentication specified in driver settings, but server not using Kerberos!");
    }

    SetDBMSProperties();
    if (m_settings.m_partialResultEmulation)
    {
        WARNING_LOG(log, LOG_NAMESPACE, LOG_CLASS, "HandleConnect", "%s",
                    "Partial result emulation enabled!!! This should only be enabled for testing.");
    }
    PRSettingsReader::LogSettings(m_settings, log);
    m_initialSettings = m_settings;
}

void PRConnection::UseAccessTokenCache()
{
    Support::ILogger* log = GetLog();
    m_accessTokenCache.reset();
    // Only OIDC connections cache their token; JWT never does.
    if (PR_AUTH_OIDC != m_settings.m_authType || !m_settings.m_cacheAccessToken)
        return;
    m_accessTokenCache = std::make_unique<PRCacheAccessToken>(log, m_settings);
    const std::string given = m_settings.m_session.Get()->m_accessToken;
    if (!given.empty())
    {
        m_accessTokenCache->SetValue(
            given, DriverSupport::DSConversionUtils::GetCurrTimeAsUnixTimestamp(log) + TOKEN_CACHE_SECONDS);
        return;
    }
    if (m_settings.m_tokenCacheKey.empty())
        return;
    std::string token;
    std::uint64_t expiry = 0;
    bool isFound = false;
    {
        std::lock_guard<std::mutex> lock(PRConstants::GetAccessTokenCacheReadLock());
        isFound = m_accessTokenCache->GetValue(token, expiry);
    }
    // A cached token goes into a header line: one with a line break is not used.
    if (isFound && !token.empty() && RESTAction::IsHeaderSafe(token))
    {
        m_settings.m_session.Update([&](PRSessionState& io_state) { io_state.m_accessToken = token; });
        INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, "HandleConnect", "%s", "Successfully fetched valid token.");
    }
}

void PRConnection::StoreSignedInToken()
{
    std::string token;
    const bool needsCaching = m_settings.m_session.Update(
        [&](PRSessionState& io_state)
        {
            if (!io_state.m_tokenNeedsCaching)
                return false;
            io_state.m_tokenNeedsCaching = false;
            token = io_state.m_accessToken;
            return true;
        });
    if (!needsCaching)
        return;
    if (!m_accessTokenCache || PR_AUTH_OIDC != m_settings.m_authType || !m_settings.m_cacheAccessToken ||
        token.empty())
        return;
    Support::ILogger* log = GetLog();
    m_accessTokenCache->SetValue(token, DriverSupport::DSConversionUtils::GetCurrTimeAsUnixTimestamp(log) +
                                            TOKEN_CACHE_SECONDS);
}

void PRConnection::RunConnectionTest()
{
    Support::ILogger* log = GetLog();
    const bool wasUsingKerberos = m_settings.m_useKerberos;
    if (m_settings.m_useGSSAPI)
        m_settings.m_useKerberos = !wasUsingKerberos;
    ZeduzoDOV client(log, &m_settings, this, m_share.get());
    try
    {
        std::string errorText;
        if (!client.ExecuteAndWait("SELECT version()", errorText))
        {
            throw ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR, velmo_wstring(u"PRConnectionError"),
                                 std::vector<velmo_wstring>{PRUtils::ToWide(errorText)});
        }
        client.RetrieveServerInfo();
        if (m_settings.m_useGSSAPI)
        {
            m_settings.m_session.Update([](PRSessionState& io_state)
                                        { io_state.m_kerberosProbe = PR_KERBEROS_NOT_ASKED; });
            // The server did not need Kerberos: later requests go without it.
            m_settings.m_useKerberos = false;
        }
    }
    catch (const ErrorException& error)
    {
        // A signed-in OIDC connection learns the version through a statement instead.
        if ((PR_AUTH_OIDC == m_settings.m_authType) && !m_settings.m_session.Get()->m_accessToken.empty())
        {
            m_settings.m_useKerberos = wasUsingKerberos;
            RetrieveServerVersion();
            return;
        }
        if (m_settings.m_useGSSAPI && Support::DIAG_INVALID_AUTHORIZATION == error.GetDiagState())
        {
            m_settings.m_useKerberos = wasUsingKerberos;
            m_settings.m_session.Update([](PRSessionState& io_state)
                                        { io_state.m_kerberosProbe = PR_KERBEROS_NOTHING_TO_REPORT; });
            if (!client.RetrieveServerInfo())
                RetrieveServerVersion();
            return;
        }
        m_settings.m_useKerberos = wasUsingKerberos;
        throw;
    }
}

void PRConnection::RetrieveServerVersion()
{
    Support::ILogger* log = GetLog();
    ENTRANCE_LOG(log, LOG_NAMESPACE, LOG_CLASS, "RetrieveServerVersion");
    try
    {
        AutoPtr<DSI::IStatement> statement = CreateStatement();
        AutoPtr<DSI::IDataEngine> engine = statement->CreateDataEngine();
        engine->SetDirectExecute();
        AutoPtr<DSI::IQueryExecutor> executor = engine->Prepare(velmo_wstring(u"SELECT version()"));
        executor->Execute(nullptr, nullptr, nullptr, nullptr);
        DSI::IResults* results = executor->GetResults();
        DSI::IResult* result = (nullptr == results) ? nullptr : results->GetCurrentResult();
        DSI::IColumns* columns = ((nullptr != result) && (DSI::RESULT_SET == result->GetResultType()))
                                     ? result->GetSelectColumns()
                                     : nullptr;
        if ((nullptr != columns) && (1 == columns->GetColumnCount()) &&
            columns->GetColumn(0)->GetTypeMetadata()->IsAnyCharacterType() &&
            result->Move(DSI::DSI_DIR_NEXT, 0))
        {
            AutoPtr<Support::SqlTypeMetadata> metadata =
                GetTypeMetadataFactory()->CreateNewSqlTypeMetadata(SQL_VARCHAR);
            metadata->SetLengthOrIntervalPrecision(2048);
            AutoPtr<Support::SqlData> value = GetDataFactory()->CreateNewSqlData(metadata.Get());
            result->RetrieveData(0, value.Get(), 0, -1);
            if (!value->IsNull())
            {
                const std::string version(static_cast<const char*>(value->GetBuffer()), value->GetLength());
                m_settings.m_dbmsVersion = version;
                INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, "RetrieveServerVersion",
                         "Server version retrieved from server: %s", version.c_str());
                if (!PRUtils::ParseServerVersion(version, m_settings.m_serverMajorVersion,
                                                 m_settings.m_serverMinorVersion, m_settings.m_serverEdition,
                                                 m_settings.m_serverVersionSuffix, log))
                {
                    DEBUG_LOG(log, LOG_NAMESPACE, LOG_CLASS, "RetrieveServerVersion",
                              "Unable to parse the server version string: %s", version.c_str());
                }
                return;
            }
        }
        DEBUG_LOG(log, LOG_NAMESPACE, LOG_CLASS, "RetrieveServerVersion", "%s",
                  "Unable to retrieve server version from server.");
    }
    catch (const ErrorException& error)
    {
        if (velmo_wstring(u"PRQueryError") != error.GetMessageKeyOrText())
            throw;
        DEBUG_LOG(log, LOG_NAMESPACE, LOG_CLASS, "RetrieveServerVersion",
                  "Error occurred while executing version detection query. %s",
                  PRUtils::GetErrorMessageText(error).c_str());
    }
}

void PRConnection::ReadIgnoreTransactions(const DSI::DSIConnSettingRequestMap&,
                                          const DriverSupport::DSConnSettingProperties&)
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "ReadIgnoreTransactions");
}

void PRConnection::VerifyIgnoreTransactions(const DSI::DSIConnSettingRequestMap&,
                                            DSI::DSIConnSettingResponseMap&)
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "VerifyIgnoreTransactions");
}

void PRConnection::HandleDoReset()
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "HandleDoReset");
    // Only the session goes back to the end of the connect: every other field is as the connect left it, and
    // is read without a lock by the connection's DELETE sender, which may still be at work.
    m_settings.m_session = m_initialSettings.m_session;
    // What statements changed of the session goes with the settings: the next user of a pooled connection
    // starts from the connect's session, without the last one's prepared statements, SET SESSION values or
    // transaction.
    ClearSessionState();
    SetConnectionPropertyValues();
    SetDBMSProperties();
    // The DSI defaults replaced what the connect published beside these: publish it again.
    if (!m_settings.m_dbmsVersion.empty())
        SetWStringProperty(DSI::DSI_CONN_DBMS_VER, PRUtils::ToWide(m_settings.m_dbmsVersion));
    if (m_settings.m_ignoreSQLAttrAutoCommit)
        SetUInt32Property(DSI::DSI_CONN_AUTOCOMMIT, 1);
    if (!m_settings.m_autoIPD)
        SetUInt32Property(DSI::DSI_CONN_AUTO_IPD, 0);
}

void PRConnection::HandleUpdateConnectionSettings(const DSI::DSIConnSettingRequestMap& in_settings,
                                                  DSI::DSIConnSettingResponseMap& io_response)
{
    Support::ILogger* log = GetLog();
    ENTRANCE_LOG(log, LOG_NAMESPACE, LOG_CLASS, "HandleUpdateConnectionSettings");
    VerifyRequiredSetting(velmo_wstring(u"Host"), in_settings, io_response, true);
    // Offered, not required: the connect takes 8080 without it, so a connection string without it connects.
    for (const char16_t* name : {u"Port",
                                 u"AuthenticationType",
                                 u"KrbServiceName",
                                 u"UseGSSAPI",
                                 u"Catalog",
                                 u"Schema",
                                 u"TimeZoneID",
                                 u"ApplicationNamePrefix",
                                 u"ApplicationName",
                                 u"ExtraCredentials",
                                 u"ClientTags",
                                 u"ConnectionTest",
                                 u"AutoIPD",
                                 u"UseUnicodeSqlCharacterTypes",
                                 u"AllowMetadataFromMultipleCatalogs",
                                 u"CallingAppName",
                                 u"UseDSNSchemaForMetadata",
                                 u"UseSystemCatalogForMetadata",
                                 u"UseEqualInMetadataFilters",
                                 u"AllowHTTPRedirect",
                                 u"IgnoreBrokenCatalog",
                                 u"AccessToken",
                                 u"ServerVersion",
                                 u"CharSupported",
                                 u"RealSupported",
                                 u"Roles",
                                 u"AutoCommit",
                                 u"DescribeInputOutSupported",
                                 u"PrepareSupported",
                                 u"EnableCookies",
                                 u"CookieJar"})
        VerifyOptionalSetting(velmo_wstring(name), in_settings, io_response, true);

    const AutoPtr<DriverSupport::DSConnSettingProperties> properties =
        DSConnectionSettingProperties(in_settings);
    // With UseProxy given the connect reads the proxy's host and port from the driver-wide settings, so the
    // prompt asks for them only when those lack them too.
    DriverSupport::DSConnSettingProperties proxyProperties = *properties;
    if ((velmo_wstring(u"Quintaris") == DriverSupport::DSProductHelper::GetVendorName()) &&
        (nullptr != FindSetting(velmo_wstring(u"UseProxy"), in_settings)))
        proxyProperties.m_forceDriverWideConfigurations = true;
    DriverSupport::DSConnectionUtils::UpdateHttpProxyConnectionSettings(
        in_settings, io_response, log, PRConstants::GetProxyKeys(), proxyProperties);
    DriverSupport::DSConnectionUtils::UpdateSslConnectionSettings(in_settings, io_response, log,
                                                                  PRConstants::GetSslKeys(), *properties);

    const Support::Variant* authenticationType =
        FindSetting(velmo_wstring(u"AuthenticationType"), in_settings);
    if ((nullptr != authenticationType) &&
        authenticationType->GetWStringValue().CaseInsensitiveEquals(velmo_wstring(u"LDAP Authentication")))
    {
        DriverSupport::DSConnectionUtils::UpdateUidPwdConnectionSettings(
            in_settings, io_response, PRConstants::GetPasswordKeys(), log, *properties);
        return;
    }
    VerifyOptionalSetting(velmo_wstring(u"UID"), in_settings, io_response, true);
}

bool PRConnection::CanPromptDialog(const DSI::DSIConnSettingRequestMap&)
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "CanPromptDialog");
    return PRConnectionPrompt::CanPrompt(GetConnectCallFlag(), GetConnectCallValue(), GetLog());
}

bool PRConnection::PromptDialog(DSI::DSIConnSettingResponseMap&, DSI::ConnectionSettingsRequest& io_request,
                                std::intptr_t in_parentWindow, bool in_isRequiredOnly)
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "PromptDialog");
    return ShowPromptDialog(io_request, in_parentWindow, in_isRequiredOnly);
}

bool PRConnection::ShowPromptDialog(DSI::ConnectionSettingsRequest& io_request, std::intptr_t in_parentWindow,
                                    bool)
{
    return PRConnectionPrompt::Prompt(io_request, in_parentWindow, GetLog());
}

// ---- Registries

void PRConnection::AddPreparedStatement(const velmo_wstring& in_name, const velmo_wstring& in_text)
{
    std::lock_guard<std::mutex> lock(m_preparedStatementsLock);
    if (!m_preparedStatements.emplace(in_name, in_text).second)
        throw RegistryError(u"PreparedStatementAlreadyExistsError", in_name);
}

void PRConnection::RemovePreparedStatement(const velmo_wstring& in_name)
{
    std::lock_guard<std::mutex> lock(m_preparedStatementsLock);
    m_preparedStatements.erase(in_name);
}

velmo_wstring PRConnection::GetPreparedStatement(const velmo_wstring& in_name)
{
    std::lock_guard<std::mutex> lock(m_preparedStatementsLock);
    const auto found = m_preparedStatements.find(in_name);
    if (m_preparedStatements.end() == found)
        throw RegistryError(u"PreparedStatementNotFoundError", in_name);
    return found->second;
}

std::int64_t PRConnection::NextPreparedStatementNumber()
{
    std::lock_guard<std::mutex> lock(m_preparedStatementsLock);
    return ++m_preparedStatementCounter;
}

void PRConnection::SetSessionProperty(const velmo_wstring& in_name, const velmo_wstring& in_value)
{
    m_settings.m_session.Update([&](PRSessionState& io_state)
                                { io_state.m_sessionProperties[in_name] = in_value; });
}

void PRConnection::RemoveSessionProperty(const velmo_wstring& in_name)
{
    m_settings.m_session.Update([&](PRSessionState& io_state)
                                { return io_state.m_sessionProperties.erase(in_name) > 0; });
}

std::map<velmo_wstring, velmo_wstring> PRConnection::GetSessionPropertiesSnapshot()
{
    return m_settings.m_session.Get()->m_sessionProperties;
}

// ---- Transactions

void PRConnection::NotifyBeginTransaction()
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "NotifyBeginTransaction");
    // Told after the ledger's lock is released: the ODBC transaction manager calls in here holding its own
    // lock.
    if (m_ledger.IsImplicitBegin())
    {
        SetUInt32Property(DSI::DSI_CONN_AUTOCOMMIT, 0);
        if (DSI::ITransactionEvents* listener = GetTransactionEventsListener())
            listener->NotifyBegin();
    }
}

void PRConnection::NotifyEndTransaction(bool in_isCommitted, const std::string* in_forgottenId)
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "NotifyEndTransaction");
    bool isToldToListener = false;
    bool isAutoCommitRestored = false;
    if (!m_ledger.ReportEnd(in_forgottenId, isToldToListener, isAutoCommitRestored))
        return;
    if (nullptr != in_forgottenId)
    {
        WARNING_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "ForgetTransaction", "%s",
                    "The server does not know the transaction: it ends as rolled back");
    }
    if (isAutoCommitRestored)
        SetUInt32Property(DSI::DSI_CONN_AUTOCOMMIT, 1);
    if (isToldToListener)
    {
        if (DSI::ITransactionEvents* listener = GetTransactionEventsListener())
        {
            if (nullptr != in_forgottenId)
                listener->NotifyLost();
            else if (in_isCommitted)
                listener->NotifyCommit(false);
            else
                listener->NotifyRollback(false);
        }
    }
}

void PRConnection::BeginTransaction()
{
    Support::ILogger* log = GetLog();
    ENTRANCE_LOG(log, LOG_NAMESPACE, LOG_CLASS, "BeginTransaction");
    if (m_settings.m_ignoreSQLAttrAutoCommit)
    {
        DEBUG_LOG(
            log, LOG_NAMESPACE, LOG_CLASS, "BeginTransaction", "%s",
            "Ignoring SQL_ATTR_AUTOCOMMIT value since 'AutoCommit Always True' configuration set. Hence No "
            "Transaction started");
        return;
    }
    std::string text = "START TRANSACTION";
    bool hasIsolation = true;
    switch (GetProperty(DSI::DSI_CONN_TRANSACTION_ISOLATION)->GetUInt32Value())
    {
    case 1:
        text += " ISOLATION LEVEL READ UNCOMMITTED";
        break;
    case 2:
        text += " ISOLATION LEVEL READ COMMITTED";
        break;
    case 4:
        text += " ISOLATION LEVEL REPEATABLE READ";
        break;
    case 8:
        text += " ISOLATION LEVEL SERIALIZABLE";
        break;
    default:
        hasIsolation = false;
        break;
    }
    const std::uint32_t accessMode = GetProperty(DSI::DSI_CONN_ACCESS_MODE)->GetUInt32Value();
    if (0 == accessMode || 1 == accessMode)
        text += std::string(hasIsolation ? "," : "") + (0 == accessMode ? " READ WRITE" : " READ ONLY");
    // Sent by the first request of the transaction, under that call's cancel flag and deadline.
    m_ledger.MarkBegun(std::move(text));
}

void PRConnection::SendDueBegin(const std::string& in_text, const PRCancelFlag* in_cancel,
                                const PRDeadline& in_deadline)
{
    m_ledger.SendDueBegin(in_text, in_cancel, in_deadline,
                          [&](const std::string& in_begin)
                          {
                              PRRequestOutcome outcome = PRRequestOutcome::ANSWERED;
                              try
                              {
                                  ExecuteDirect(in_begin, &outcome, in_cancel, in_deadline);
                              }
                              catch (const ErrorException&)
                              {
                                  // A transaction the server may have begun is never named by a request:
                                  // the next request sends the begin again, and the server ends the
                                  // unnamed one on its own.
                                  if (PRRequestOutcome::UNKNOWN == outcome)
                                  {
                                      WARNING_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "SendDueBegin", "%s",
                                                  "The call ended before the server answered its START "
                                                  "TRANSACTION: the next request sends it again");
                                  }
                                  throw;
                              }
                          });
}

void PRConnection::Commit()
{
    EndTransaction("Commit", "COMMIT");
}

void PRConnection::Rollback()
{
    EndTransaction("Rollback", "ROLLBACK");
}

namespace
{
// What an end retried after an 08007 answers once the outcome of the earlier end is known or not.
void AnswerRetry(PRTransactionLedger::Retry in_retry, const std::string& in_asked)
{
    switch (in_retry)
    {
    case PRTransactionLedger::Retry::NONE:
    case PRTransactionLedger::Retry::SUCCESS:
        return;
    case PRTransactionLedger::Retry::STILL_UNKNOWN:
        throw ErrorException(Support::DIAG_CONN_FAILURE_DURING_TRANSACTION, PR_ERROR,
                             velmo_wstring(u"PRTransactionEndStillUnknown"),
                             std::vector<velmo_wstring>{PRUtils::ToWide(in_asked)});
    case PRTransactionLedger::Retry::NOT_COMMITTED:
        throw ErrorException(Support::DIAG_TRANSACTION_ROLLED_BACK, PR_ERROR,
                             velmo_wstring(u"PRTransactionNotCommittedLate"),
                             std::vector<velmo_wstring>{PRUtils::ToWide(in_asked)});
    case PRTransactionLedger::Retry::COMMITTED:
        throw ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR,
                             velmo_wstring(u"PRTransactionCommittedLate"));
    }
}
} // namespace

ErrorException PRConnection::EndUnknown(const std::string& in_transactionId, const std::string& in_asked,
                                        bool in_isUnsure, bool in_isCall, const ErrorException& in_error)
{
    WARNING_LOG(
        GetLog(), LOG_NAMESPACE, LOG_CLASS, "EndUnknown",
        "The call ended before the server answered the %s of transaction %s: its outcome is not known",
        in_isUnsure ? "ROLLBACK" : in_asked.c_str(), in_transactionId.c_str());
    // The server may have ended the transaction or not: either way the connection is done with it (the server
    // rolls back a transaction it is not asked to commit).
    NotifyEndTransaction(false);
    if (in_isCall)
    {
        m_ledger.FinishEnd();
        if (DSI::ITransactionEvents* listener = GetTransactionEventsListener())
            listener->NotifyRollback(false);
    }
    if (in_isUnsure)
        return ErrorException(Support::DIAG_TRANSACTION_ROLLED_BACK, PR_ERROR,
                              velmo_wstring(u"PRTransactionRolledBackUnsure"));
    const bool isCommit = ("COMMIT" == in_asked);
    m_ledger.NoteUnknownEnd(in_transactionId, isCommit);
    return ErrorException(
        Support::DIAG_CONN_FAILURE_DURING_TRANSACTION, PR_ERROR,
        velmo_wstring(isCommit ? u"PRTransactionEndUnanswered" : u"PRRollbackUnanswered"),
        std::vector<velmo_wstring>{PRUtils::ToWide(in_asked),
                                   PRUtils::ToWide(PRUtils::GetErrorMessageText(in_error))});
}

void PRConnection::EndTransaction(const char* in_function, const char* in_statement)
{
    Support::ILogger* log = GetLog();
    ENTRANCE_LOG(log, LOG_NAMESPACE, LOG_CLASS, in_function);
    // With autocommit forced on there is no transaction to end.
    if (m_settings.m_ignoreSQLAttrAutoCommit)
    {
        DEBUG_LOG(
            log, LOG_NAMESPACE, LOG_CLASS, in_function,
            "Ignoring SQL_ATTR_AUTOCOMMIT value since 'AutoCommit Always True' configuration set. Hence "
            "%s will not be done",
            in_function);
        return;
    }
    const std::string asked(in_statement);
    const bool isCommit = ("COMMIT" == asked);
    // An end after one that answered 08007, with nothing done since, tells what the server did with it.
    AnswerRetry(m_ledger.TakeRetry(isCommit), asked);
    // A commit of work the application was told failed, and that the server may have done, would make it
    // durable: the transaction is rolled back instead and the commit fails.
    const PRTransactionLedger::EndPlan plan = m_ledger.BeginEnd(isCommit, true);
    if (plan.m_isNothingSent)
    {
        m_ledger.FinishEnd();
        return;
    }
    const bool isUnsure = plan.m_isUnsure;
    const char* const statement = isUnsure ? "ROLLBACK" : in_statement;
    if (isUnsure)
    {
        WARNING_LOG(log, LOG_NAMESPACE, LOG_CLASS, in_function, "%s",
                    "A statement the application was told failed may have changed the transaction: rolling "
                    "it back instead of committing it");
    }
    PRRequestOutcome outcome = PRRequestOutcome::ANSWERED;
    std::string transactionId;
    try
    {
        ExecuteDirect(statement, &outcome, nullptr, PRDeadline(), &transactionId);
    }
    catch (const ErrorException& error)
    {
        if (PRRequestOutcome::UNKNOWN == outcome)
            throw EndUnknown(transactionId, asked, isUnsure, true, error);
        // The end is over: whether an answer reported it meanwhile (on a failure: the server answered that it
        // did not know the transaction).
        if (!m_ledger.FinishEnd())
            throw;
        // The transaction is over on both sides: a rollback did what it was asked (the server's answer is
        // kept as a warning); a commit failed, and the ODBC layer learns that the transaction ended.
        if (!isCommit)
        {
            if (Support::IWarningListener* listener = GetWarningListener())
                listener->PostWarning(error, Support::DIAG_GENERAL_WARNING);
            return;
        }
        if (DSI::ITransactionEvents* listener = GetTransactionEventsListener())
            listener->NotifyRollback(false);
        throw;
    }
    catch (...)
    {
        m_ledger.FinishEnd();
        throw;
    }
    if (!isUnsure)
    {
        m_ledger.FinishEnd();
        return;
    }
    // The ROLLBACK sent instead is over: the transaction ends on the driver's side, and the ODBC layer learns
    // that it rolled back.
    NotifyEndTransaction(false);
    m_ledger.FinishEnd();
    if (DSI::ITransactionEvents* listener = GetTransactionEventsListener())
        listener->NotifyRollback(false);
    throw ErrorException(Support::DIAG_TRANSACTION_ROLLED_BACK, PR_ERROR,
                         velmo_wstring(u"PRTransactionRolledBackUnsure"));
}

std::int64_t PRConnection::RunTransactionText(
    const std::string& in_text,
    const std::function<std::int64_t(const std::string&, PRRequestOutcome&, std::string&)>& in_run)
{
    PRRequestOutcome outcome = PRRequestOutcome::ANSWERED;
    std::string transactionId;
    const PRTransactionLedger::TextKind kind = PRTransactionLedger::KindOfText(in_text);
    if ((PRTransactionLedger::TextKind::COMMIT != kind) && (PRTransactionLedger::TextKind::ROLLBACK != kind))
        return in_run(in_text, outcome, transactionId);
    const bool isCommit = (PRTransactionLedger::TextKind::COMMIT == kind);
    const std::string asked = isCommit ? "COMMIT" : "ROLLBACK";
    const PRTransactionLedger::EndPlan plan = m_ledger.BeginEnd(isCommit, false);
    if (plan.m_isUnsure)
    {
        WARNING_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "RunTransactionText", "%s",
                    "A statement the application was told failed may have changed the transaction: rolling "
                    "it back instead of committing it");
    }
    std::int64_t count = -1;
    try
    {
        count = in_run(plan.m_isUnsure ? std::string("ROLLBACK") : in_text, outcome, transactionId);
    }
    catch (const ErrorException& error)
    {
        // An end of the transaction whose outcome is unknown, as SQLEndTran's.
        if ((PRRequestOutcome::UNKNOWN == outcome) && !transactionId.empty() && ("NONE" != transactionId))
            throw EndUnknown(transactionId, asked, plan.m_isUnsure, false, error);
        throw;
    }
    if (plan.m_isUnsure)
        throw ErrorException(Support::DIAG_TRANSACTION_ROLLED_BACK, PR_ERROR,
                             velmo_wstring(u"PRTransactionRolledBackUnsure"));
    return count;
}

void PRConnection::EndLostTransaction()
{
    m_settings.m_session.Update([](PRSessionState& io_state)
                                { return std::exchange(io_state.m_isTransactionLost, false); });
}

void PRConnection::ForgetTransaction(const std::string& in_transactionId)
{
    NotifyEndTransaction(false, &in_transactionId);
}

void PRConnection::ExecuteDirect(const std::string& in_text, PRRequestOutcome* out_outcome,
                                 const PRCancelFlag* in_cancel, const PRDeadline& in_deadline,
                                 std::string* out_transactionId)
{
    Support::ILogger* log = GetLog();
    ENTRANCE_LOG(log, LOG_NAMESPACE, LOG_CLASS, "ExecuteDirect");
    ZeduzoDOV client(log, &m_settings, this, m_share.get());
    PRPageOptions options = client.MakePageOptions();
    options.m_warnings = GetWarningListener();
    options.m_cancel = in_cancel;
    options.m_deadline = in_deadline;
    bool isStarted = false;
    bool isEnded = false;
    std::string updateType;
    PRPage page;
    bool isPosted = false;
    try
    {
        client.PostPage(in_text, page, options);
        isPosted = true;
        if (nullptr != out_transactionId)
            *out_transactionId = page.m_transactionId;
        ReadPage(page, options);
        FollowPages(client, page, options,
                    [&](const PRPage& in_page)
                    {
                        if (!in_page.m_headers.m_startedTransactionId.empty())
                        {
                            m_settings.m_session.Update(
                                [&](PRSessionState& io_state)
                                { io_state.m_transactionId = in_page.m_headers.m_startedTransactionId; });
                            isStarted = true;
                        }
                        isEnded = isEnded || in_page.m_headers.m_clearTransactionId;
                        if (const std::optional<std::string> type =
                                in_page.m_document.GetRoot().Member("updateType").GetString())
                            updateType = *type;
                        return false;
                    });
    }
    catch (const ErrorException& error)
    {
        if ((nullptr != out_transactionId) && !isPosted)
            *out_transactionId = page.m_transactionId;
        if (nullptr != out_outcome)
            *out_outcome = PRTransactionLedger::OutcomeOf(error, isPosted, client.IsPostUnanswered());
        throw;
    }
    if (isStarted)
        NotifyBeginTransaction();
    if (isEnded)
        NotifyEndTransaction("COMMIT" == updateType);
}

} // namespace Velmo::Ravori
