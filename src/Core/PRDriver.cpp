#include "Core/PRDriver.h"

#include "Core/PRConstants.h"
#include "Core/PREnvironment.h"
#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIMessageSource.h"
#include "DSI/IStatement.h"
#include "DSI/SharedSingletonFactory.h"
#include "DriverSupport/Core/DSCommonConnection.h"
#include "DriverSupport/Core/DSErrors.h"
#include "DriverSupport/Core/DSLogger.h"
#include "DriverSupport/Product/DSProductHelper.h"
#include "KerberosSupport/GSSAPI/KSSecurity.h"
#include "KerberosSupport/KSMessageComponent.h"
#include "KerberosSupport/KSUtilities.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <curl/curl.h>

namespace Velmo::Ravori
{
using DriverSupport::DSProductHelper;
using Support::AttributeData;
using Support::AutoPtr;
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "Velmo::Ravori";
constexpr char LOG_CLASS[] = "PRDriver";

// Every integer type of Trino is signed: a TINYINT that an application binds is signed too.
class PRTypeMetadataFactory final : public Support::SqlTypeMetadataFactory
{
  public:
    using SqlTypeMetadataFactory::SqlTypeMetadataFactory;

    bool IsUnsignedByDefault(std::int16_t) override { return false; }
};

class PRSharedSingletonFactory final : public DSI::SharedSingletonFactory
{
  public:
    using SharedSingletonFactory::CreateTypeMetadataFactory;

    AutoPtr<Support::SqlTypeMetadataFactory>
    CreateTypeMetadataFactory(Support::EncodingType in_charEncoding,
                              Support::EncodingType in_wcharEncoding) override
    {
        return AutoPtr<Support::SqlTypeMetadataFactory>(
            new PRTypeMetadataFactory(in_charEncoding, in_wcharEncoding));
    }
};
} // namespace

PRDriver::PRDriver() : m_driverLog(CreateLogger(DSProductHelper::GetDriverLogFileName()))
{
    ENTRANCE_LOG(m_driverLog.Get(), LOG_NAMESPACE, LOG_CLASS, "PRDriver");
    SetProperty(DSI::DSI_DRIVER_DRIVER_NAME, AutoPtr<AttributeData>(AttributeData::MakeNewWStringAttrData(
                                                 DSProductHelper::GetDriverFileName())));
    SetProperty(DSI::DSI_DRIVER_DRIVER_VER, AutoPtr<AttributeData>(AttributeData::MakeNewWStringAttrData(
                                                DSProductHelper::GetVersionNumber())));
    SetProperty(DSI::DSI_DRIVER_STRING_DATA_ENCODING,
                AutoPtr<AttributeData>(AttributeData::MakeNewInt16AttrData(Support::ENC_UTF8)));
    SetProperty(DSI::DSI_DRIVER_TRANSLATE_TO_NATIVE_SQL,
                AutoPtr<AttributeData>(AttributeData::MakeNewInt32AttrData(1)));
    SetProperty(DSI::DSI_DRIVER_WIDE_STRING_DATA_ENCODING,
                AutoPtr<AttributeData>(AttributeData::MakeNewInt16AttrData(Support::ENC_UTF8)));
    SetProperty(DSI::DSI_DRIVER_USE_LOCAL_CREDENTIALS,
                AutoPtr<AttributeData>(AttributeData::MakeNewUInt32AttrData(1)));

    Support::SharedPtr<DSI::DSIMessageSource> messages = GetMessageSource();
    messages->RegisterMessages(PR_MESSAGES_FILE_NAME, PR_ERROR);
    messages->RegisterMessages(DriverSupport::DS_MESSAGES_FILE_NAME, DriverSupport::DS_ERROR);
    messages->RegisterMessages("KerberosSupportMessages", KerberosSupport::KERBEROS_SUPPORT_ERROR);

    DSProductHelper::LogProductInfo(m_driverLog.Get());
    const velmo_wstring vendor = DSProductHelper::GetVendorName();
    if (!vendor.IsNull() && !vendor.IsEmpty())
        messages->SetVendorName(vendor);

    // A failed start of libcurl would fail every transfer later, far from its cause.
    if (CURLE_OK != curl_global_init(CURL_GLOBAL_ALL))
        throw Support::ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR,
                                      velmo_wstring(u"PRCurlInitError"));

    WARNING_LOG(m_driverLog.Get(), LOG_NAMESPACE, LOG_CLASS, "PRDriver",
                "\n\tDriver lib dir: %s\n\tDriver lib file name: %s",
                DSProductHelper::GetDriverDirectory().GetAsUTF8().c_str(),
                DSProductHelper::GetDriverFileName().GetAsUTF8().c_str());
}

PRDriver::~PRDriver()
{
    curl_global_cleanup();
}

AutoPtr<DSI::DSIEnvironment> PRDriver::CreateEnvironment()
{
    ENTRANCE_LOG(m_driverLog.Get(), LOG_NAMESPACE, LOG_CLASS, "CreateEnvironment");
    return AutoPtr<DSI::DSIEnvironment>(new PREnvironment(this));
}

Support::ILogger* PRDriver::GetDriverLog()
{
    return m_driverLog.Get();
}

AutoPtr<Support::ICredentialFactory> PRDriver::CreateCredentialFactory()
{
    ENTRANCE_LOG(m_driverLog.Get(), LOG_NAMESPACE, LOG_CLASS, "CreateCredentialFactory");
    if (nullptr != KerberosSupport::KSUtilities::GetGssapiModuleHandle(false))
        return KerberosSupport::KSSecurity::GetInstance().CreateCredentialFactory(m_driverLog.Get());
    return DSIDriver::CreateCredentialFactory();
}

AutoPtr<DSI::ODBCSemantics> PRDriver::CreateODBCSemantics()
{
    return AutoPtr<DSI::ODBCSemantics>(new PRODBCSemantics());
}

AutoPtr<DSI::SharedSingletonFactory> PRDriver::CreateSharedSingletonFactory()
{
    return AutoPtr<DSI::SharedSingletonFactory>(new PRSharedSingletonFactory());
}

bool PRODBCSemantics::IsTurkishOrAzeriLocale(DSI::IConnection*)
{
    return velmo_wstring::IsTurkishLocale();
}

bool PRODBCSemantics::AllowAutoCommitOffWithoutTransactions(DSI::IConnection* in_connection)
{
    auto* connection = dynamic_cast<DriverSupport::DSCommonConnection*>(in_connection);
    return (nullptr != connection) && connection->AreTransactionsIgnored();
}

void PRODBCSemantics::GetNullCatalogFilter(velmo_wstring& out_filter, std::int32_t in_catalogFunctionId,
                                           DSI::IStatement* in_statement)
{
    ODBCSemantics::GetNullCatalogFilter(out_filter, in_catalogFunctionId, in_statement);
    if (!out_filter.IsNull() && out_filter.IsEmpty())
        out_filter = velmo_wstring();
}

AutoPtr<DriverSupport::DSLogger> CreateLogger(const velmo_wstring& in_logFileName)
{
    return AutoPtr<DriverSupport::DSLogger>(new DriverSupport::DSLogger(in_logFileName));
}

void SetETWLogPrefix(const velmo_wstring& in_prefix, DriverSupport::DSLogger& in_logger)
{
    in_logger.SetActivityId(in_prefix);
}

void SetETWProviderId(const Support::EventGuid* in_providerId)
{
    DriverSupport::DSLogger::SetETWProviderId(in_providerId);
}
} // namespace Velmo::Ravori
