#include "DSI/DSIDriver.h"

#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIException.h"
#include "DSI/DSIFileLogger.h"
#include "DSI/DSIMessageSource.h"
#include "DSI/MemoryManager.h"
#include "DSI/SharedSingletonFactory.h"
#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/Exceptions/StartupInitException.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/ProcessFacts.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"
#include "Support/Security/VelmoSecurity.h"
#include "Support/SingletonWrapperT.h"
#include "Tools/Abort.h"

#include <array>
#include <cstdio>

namespace Velmo::DSI
{
using namespace Support;

namespace
{
// Programs that must see no asynchronous execution, compared with the end of the executable's path.
constexpr std::array<const char16_t*, 6> HOSTS_WITHOUT_ASYNC = {{u"QV.EXE", u"QLIKSENSE.EXE",
                                                                 u"QLIKSENSEBROWSER.EXE", u"MSQRY32.EXE",
                                                                 u"MSQUERY32.EXE", u"QVCONNECT32.EXE"}};

// Built once per process when "UseLogPrefix" is on: "<user>_<pid>_".
CriticalSection s_logPrefixLock;
velmo_wstring s_logPrefix;

AutoPtr<AttributeData> U16(std::uint16_t in_value)
{
    return AutoPtr<AttributeData>(AttributeData::MakeNewUInt16AttrData(in_value));
}
AutoPtr<AttributeData> U32(std::uint32_t in_value)
{
    return AutoPtr<AttributeData>(AttributeData::MakeNewUInt32AttrData(in_value));
}
AutoPtr<AttributeData> I16(std::int16_t in_value)
{
    return AutoPtr<AttributeData>(AttributeData::MakeNewInt16AttrData(in_value));
}
AutoPtr<AttributeData> I32(std::int32_t in_value)
{
    return AutoPtr<AttributeData>(AttributeData::MakeNewInt32AttrData(in_value));
}
AutoPtr<AttributeData> UN(std::uintptr_t in_value)
{
    return AutoPtr<AttributeData>(AttributeData::MakeNewUIntNativeAttrData(in_value));
}
AutoPtr<AttributeData> W(const velmo_wstring& in_value)
{
    return AutoPtr<AttributeData>(AttributeData::MakeNewWStringAttrData(in_value));
}

// A memory-manager setting parsed as a number; an empty or unparsable text gives in_default.
template <typename T, typename TParse>
T ReadNumericSetting(const std::string& in_text, T in_default, TParse in_parse)
{
    if (in_text.empty())
        return in_default;
    try
    {
        return in_parse(in_text);
    }
    catch (const ErrorException&)
    {
        return in_default;
    }
}

std::uint16_t ParseUInt16(const std::string& in_text)
{
    return NumberConverter::ConvertStringToUInt16(in_text, true);
}
std::uint32_t ParseUInt32(const std::string& in_text)
{
    return NumberConverter::ConvertStringToUInt32(in_text, true);
}

EncodingType ReadApplicationEncoding()
{
    EncodingType encoding = ENC_INVALID;
    try
    {
        encoding = VelmoSettingReader::GetAppCharEncoding();
    }
    catch (const StartupInitException&)
    {
        encoding = ENC_INVALID;
    }
    if (ENC_INVALID == encoding)
    {
        if (!velmo_wstring::IsAppCharEncodingInitialized())
            velmo_wstring::InitializeAppCharEncoding();
        encoding = velmo_wstring::GetAppCharEncoding();
    }
    return encoding;
}
} // namespace

DSIDriver::DSIDriver() : m_messageSource(new DSIMessageSource(true))
{
    SetDefaultPropertyValues();
}

DSIDriver::~DSIDriver()
{
    m_properties.clear();
}

void DSIDriver::SetDefaultPropertyValues()
{
    SetProperty(DSI_DRIVER_ACTIVE_ENVIRONMENTS, U16(0));
    SetProperty(DSI_DRIVER_SKIP_CONNECTION_LOCK, U32(1));
    SetDefaultDriverVersion(10, 2, 10, 1052);

    SetProperty(DSI_DRIVER_DRIVER_NAME, W(velmo_wstring::GetEmptyString()));
    SetProperty(DSI_DRIVER_ODBC_VER, W(velmo_wstring(u"03.80")));
    SetProperty(DSI_DRIVER_XOPEN_CLI_YEAR, W(velmo_wstring(u"1995")));
    SetProperty(DSI_DRIVER_FILE_USAGE, U16(0));
    SetProperty(DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH, I32(65532));
    SetProperty(DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE, I32(65532));
    SetProperty(DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE, I32(65532));
    SetProperty(DSI_DRIVER_TRANSLATE_TO_NATIVE_SQL, I32(0));
    SetProperty(DSI_DRIVER_ODBC_INTERFACE_CONFORMANCE, U32(1));
    SetProperty(DSI_DRIVER_UNRESTRICTED_GETDATA, I16(1));
    SetProperty(DSI_DRIVER_STANDARD_CLI_CONFORMANCE, U32(2));
    SetProperty(DSI_DRIVER_KEEP_NUMSTRING_LEADING_ZERO, U32(0));
    SetProperty(DSI_DRIVER_TRUNCATE_NUMSTRING_ZERO, U32(1));
    SetProperty(DSI_DRIVER_PAD_LEADING_INTERVAL_FIELD, U32(0));
    SetProperty(DSI_DRIVER_KEEP_TIMESTAMPSTRING_FRACTION_ZERO, U32(0));
    SetProperty(DSI_DRIVER_KEEP_TIMESTRING_FRACTION_ZERO, U32(0));
    SetProperty(DSI_DRIVER_FILTER_CATALOG_RESULTS, U32(1));
    SetProperty(DSI_DRIVER_APPROXIMATE_SIZE_IS_PRECISION, U32(1));
    SetProperty(DSI_DRIVER_DEFAULT_ENCODING_FOR_BINARY, U32(0));
    SetProperty(DSI_DRIVER_ENCRYPT_SWAP_FILE, U32(0));
    SetProperty(DSI_DRIVER_UPDATE_CONNECTION_SETTINGS, U32(1));
    SetProperty(DSI_DRIVER_FORGET_REFUSED_AUTOCOMMIT_OFF, U32(0));
    SetProperty(DSI_DRIVER_EXECUTE_STATE_FLAGS, U32(0));
    SetProperty(DSI_DRIVER_TRANSLATION_ATTRIBUTES, U32(0));
    SetProperty(DSI_DRIVER_RESERVED_38, U32(1));
    SetProperty(DSI_DRIVER_RESERVED_39, U32(1));

    SetProperty(DSI_DRIVER_STRING_DATA_ENCODING, I16(static_cast<std::int16_t>(ReadApplicationEncoding())));

    SetProperty(DSI_DRIVER_WIDE_STRING_DATA_ENCODING, I16(ENC_UTF16_LE));
    SetProperty(DSI_DRIVER_USE_LOCAL_CREDENTIALS, U32(0));
    SetProperty(DSI_DRIVER_RESERVED_24, W(velmo_wstring::GetEmptyString()));

    const bool noAsync = IsHostWithoutAsyncSupport(Platform::GetProcessExecutablePath());
    SetProperty(DSI_DRIVER_ASYNC_DBC_FUNCTIONS, U32(noAsync ? 0 : 1));
    SetProperty(DSI_DRIVER_ASYNC_MODE, U32(noAsync ? 0 : 2));

    if ("1" == VelmoSettingReader::GetEncryptSwapFile())
        SetProperty(DSI_DRIVER_ENCRYPT_SWAP_FILE, U32(1));

    SetProperty(DSI_DRIVER_QUERY_LOG_LEVEL, I32(4));

    const std::uint16_t strategy =
        ReadNumericSetting<std::uint16_t>(VelmoSettingReader::GetMemoryManagerStrategy(), 0, ParseUInt16);
    SetProperty(DSI_DRIVER_MEMORY_MANAGER_STRATEGY,
                U16(IsValidMemoryStrategy(strategy) ? strategy : MEMORY_STRATEGY_DEFAULT));

    const std::uint32_t limit =
        ReadNumericSetting<std::uint32_t>(VelmoSettingReader::GetMemoryManagerMemoryLimit(), 0, ParseUInt32);
    SetProperty(DSI_DRIVER_MEMORY_MANAGER_MEMORY_LIMIT, UN((0 == limit) ? 1024 : limit));

    const std::uint16_t threshold = ReadNumericSetting<std::uint16_t>(
        VelmoSettingReader::GetMemoryManagerThresholdPercent(), 80, ParseUInt16);
    SetProperty(DSI_DRIVER_MEMORY_MANAGER_THRESHOLD_PERCENT, U16((threshold > 100) ? 80 : threshold));

    SetProperty(DSI_DRIVER_MEMORY_MANAGER_SWAP_DISK_LIMIT,
                UN(ReadNumericSetting<std::uint32_t>(VelmoSettingReader::GetMemoryManagerSwapDiskLimit(), 0,
                                                     ParseUInt32)));
}

bool DSIDriver::IsHostWithoutAsyncSupport(const velmo_wstring& in_executablePath)
{
    const std::int32_t pathLength = in_executablePath.GetLength();
    for (const char16_t* host : HOSTS_WITHOUT_ASYNC)
    {
        const velmo_wstring name(host);
        if ((name.GetLength() < pathLength) &&
            in_executablePath.Substr(pathLength - name.GetLength()).IsEqual(name, false))
            return true;
    }
    return false;
}

void DSIDriver::SetProperty(std::int32_t in_key, AutoPtr<AttributeData> in_value)
{
    VELMO_ASSERT(!in_value.IsNull());
    switch (in_key)
    {
    case DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH:
        if (in_value->GetInt32Value() < 0)
            VELMO_THROW_INVALID_ARG_PARAM("DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH");
        break;
    // A chunk size of 0 would never move the data on.
    case DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE:
        if (in_value->GetInt32Value() <= 0)
            VELMO_THROW_INVALID_ARG_PARAM("DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE");
        break;
    case DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE:
        if (in_value->GetInt32Value() <= 0)
            VELMO_THROW_INVALID_ARG_PARAM("DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE");
        break;
    default:
        break;
    }
    StoreProperty(m_properties, in_key, std::move(in_value));
}

void DSIDriver::SetDefaultDriverVersion(std::int32_t in_major, std::int32_t in_minor,
                                        std::int32_t /*in_revision*/, std::int32_t in_build)
{
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%02d.%02d.%04d", in_major, in_minor, in_build);
    VELMO_ASSERT(10 == length);
    SetProperty(DSI_DRIVER_DRIVER_VER, W(velmo_wstring(text)));
}

Support::ILogger* DSIDriver::GetDriverLog()
{
    CriticalSectionLock lock(m_driverLock);
    if (m_driverLog.IsNull())
    {
        velmo_wstring prefix;
        {
            CriticalSectionLock prefixLock(s_logPrefixLock);
            if (VelmoSettingReader::GetUseLogPrefix() && s_logPrefix.IsEmpty())
            {
                s_logPrefix = Platform::GetCurrentUserName() + velmo_wstring(u"_") +
                              Platform::GetProcessIdString() + velmo_wstring(u"_");
            }
            prefix = s_logPrefix.IsNull() ? velmo_wstring::GetEmptyString() : s_logPrefix;
        }
        m_driverLog.Reset(new DSIFileLogger(prefix + velmo_wstring(u"driver.log")));
    }
    return m_driverLog.Get();
}

Support::ThreadPool::ThreadCallback DSIDriver::GetThreadEventCallback()
{
    return nullptr;
}

Support::ModuleHandle DSIDriver::GetModuleHandle()
{
    return m_moduleHandle;
}

SharedPtr<DSIMessageSource> DSIDriver::GetMessageSource()
{
    return m_messageSource;
}

AttributeData* DSIDriver::GetProperty(std::int32_t in_key)
{
    return GetStoredProperty(m_properties, in_key, u"DSIDriverPropNotFound");
}

bool DSIDriver::IsShutDown()
{
    return m_isShutDown;
}

void DSIDriver::ShutDown()
{
    m_isShutDown = true;
}

void DSIDriver::SetModuleHandle(Support::ModuleHandle in_moduleHandle)
{
    m_moduleHandle = in_moduleHandle;
    m_moduleDirectory = Support::GetModuleDirectory();
}

AutoPtr<SharedSingletonFactory> DSIDriver::CreateSharedSingletonFactory()
{
    return AutoPtr<SharedSingletonFactory>(new SharedSingletonFactory());
}

AutoPtr<ICredentialFactory> DSIDriver::CreateCredentialFactory()
{
    Support::ILogger* log = GetDriverLog();
    return SingletonWrapperT<VelmoSecurity>::GetInstance()->CreateCredentialFactory(log);
}

const velmo_wstring& DSIDriver::GetModuleDirectory()
{
    return m_moduleDirectory;
}
} // namespace Velmo::DSI
