#include "DriverSupport/Core/DSConnectionUtils.h"

#include "DSI/DSIConnection.h"
#include "DSI/DSIException.h"
#include "DriverSupport/Core/DSEncryptionUtils.h"
#include "DriverSupport/Core/DSErrors.h"
#include "DriverSupport/Core/DSSecretSettings.h"
#include "DriverSupport/Product/DSProductHelper.h"
#include "DriverSupport/ThirdParty/DSSSLHelperMethods.h"
#include "Support/Logging.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/Platform.h"

#include <algorithm>

namespace Velmo::DriverSupport
{
using Support::ILogger;
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "Velmo::DriverSupport";
constexpr char LOG_CLASS[] = "DSConnectionUtils";
constexpr char MASKED_VALUE[] = "*****";

std::string Utf8(const velmo_wstring& in_text)
{
    return in_text.GetAsUTF8();
}

// The messages of one kind of source, for the lookup with aliases.
struct SourceMessages
{
    const char* m_found;
    const char* m_notFound;
    const char* m_tryAlias;
    const char* m_aliasFound;
};

constexpr SourceMessages CONNECTION_MESSAGES = {
    "Successfully read %s from connection string/DSN.",
    "%s not available from connection string/DSN. Trying the aliases if any.",
    "Attempting to read alias %s of %s from connection string/DSN.",
    "Successfully read alias %s of %s from connection string/DSN."};

constexpr SourceMessages DRIVER_WIDE_MESSAGES = {
    "Successfully read %s from driver-wide configurations.",
    "%s not available from driver-wide configurations. Trying the aliases if any.",
    "Attempting to read alias %s of %s from driver-wide configurations.",
    "Successfully read alias %s of %s from driver-wide configurations."};

// The key, then its aliases in order, through one source; in_lookUp answers one name.
template <typename LookUp>
bool ReadWithAliases(const velmo_wstring& in_key, velmo_wstring& io_value,
                     const DSConnSettingProperties& in_properties, ILogger* in_logger,
                     const SourceMessages& in_messages, const char* in_function, LookUp&& in_lookUp)
{
    const std::string key = Utf8(in_key);
    if (in_lookUp(in_key, io_value))
    {
        DEBUG_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, in_function, in_messages.m_found, key.c_str());
        return true;
    }
    DEBUG_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, in_function, in_messages.m_notFound, key.c_str());
    const DSSettingAliasMap::const_iterator aliases = in_properties.m_aliasMap.find(in_key);
    if (in_properties.m_aliasMap.end() == aliases)
    {
        DEBUG_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, in_function, "No alias available for %s.",
                  key.c_str());
        return false;
    }
    for (const velmo_wstring& alias : aliases->second)
    {
        const std::string aliasName = Utf8(alias);
        DEBUG_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, in_function, in_messages.m_tryAlias, aliasName.c_str(),
                  key.c_str());
        if (in_lookUp(alias, io_value))
        {
            DEBUG_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, in_function, in_messages.m_aliasFound,
                      aliasName.c_str(), key.c_str());
            return true;
        }
    }
    return false;
}

// The settings of the connect hold the name: io_value takes its text.
bool FindConnectionSetting(const velmo_wstring& in_name, const DSIConnSettingRequestMap& in_settings,
                           velmo_wstring& io_value)
{
    const Support::Variant* value = DSI::DSIConnection::FindSetting(in_name, in_settings);
    if (nullptr == value)
        return false;
    io_value = value->GetWStringValue();
    return true;
}

// The driver-wide configuration holds the name: io_value takes its text. The map is chosen for each name, as
// the default locale decides.
bool FindDriverWideSetting(const velmo_wstring& in_name, velmo_wstring& io_value)
{
    const velmo_wstring value = DSProductHelper::GetDriverWideSetting(
        in_name,
        velmo_wstring::IsTurkishLocale() ? DRIVER_WIDE_MAP_LOCALE_NEUTRAL : DRIVER_WIDE_MAP_DEFAULT_LOCALE);
    if (value.IsNull())
        return false;
    io_value = value;
    return true;
}

bool IsTrueText(const velmo_wstring& in_text)
{
    return in_text.CaseInsensitiveEquals(velmo_wstring(u"1"), Support::CASE_LOCALE_US) ||
           in_text.CaseInsensitiveEquals(velmo_wstring(u"true"), Support::CASE_LOCALE_US);
}
} // namespace

bool DSConnectionUtils::ReadSetting(const velmo_wstring& in_key, const DSIConnSettingRequestMap& in_settings,
                                    velmo_wstring& io_value, ILogger* in_logger, bool in_isRequired,
                                    const DSConnSettingProperties& in_properties,
                                    const velmo_wstring& in_alternativeKey)
{
    ENTRANCE_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "ReadSetting");
    const bool hasAlternative = !in_alternativeKey.IsNull();
    if (ReadSettingInternal(in_key, in_settings, io_value, in_logger, in_isRequired && !hasAlternative,
                            in_properties))
    {
        return true;
    }
    if (hasAlternative &&
        ReadSettingInternal(in_alternativeKey, in_settings, io_value, in_logger, false, in_properties))
    {
        return true;
    }
    // Read once more as required, so that the error names the first key.
    return in_isRequired &&
           ReadSettingInternal(in_key, in_settings, io_value, in_logger, true, in_properties);
}

bool DSConnectionUtils::ReadBooleanSetting(const velmo_wstring& in_key,
                                           const DSIConnSettingRequestMap& in_settings, bool& io_value,
                                           bool in_isRequired, ILogger* in_logger,
                                           const DSConnSettingProperties& in_properties,
                                           const velmo_wstring& in_alternativeKey)
{
    ENTRANCE_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "ReadBooleanSetting");
    velmo_wstring text;
    if (!ReadSetting(in_key, in_settings, text, in_logger, in_isRequired, in_properties, in_alternativeKey))
        return false;
    io_value = IsTrueText(text);
    return true;
}

bool DSConnectionUtils::ReadUInt32Setting(const velmo_wstring& in_key,
                                          const DSIConnSettingRequestMap& in_settings,
                                          std::uint32_t& io_value, bool in_isRequired, ILogger* in_logger,
                                          const DSConnSettingProperties& in_properties,
                                          const velmo_wstring& in_alternativeKey)
{
    ENTRANCE_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "ReadUInt32Setting");
    velmo_wstring text;
    if (!ReadSetting(in_key, in_settings, text, in_logger, in_isRequired, in_properties, in_alternativeKey))
        return false;
    try
    {
        io_value = Support::NumberConverter::ConvertWStringToUInt32(text, true);
        return true;
    }
    catch (const Support::ErrorException& e)
    {
        if (in_properties.m_rethrowConversionErrors)
            throw;
        WARNING_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "ReadUInt32Setting",
                    "Error occurred while reading setting %s. Error: %s", Utf8(in_key).c_str(),
                    Utf8(GetErrorMessageText(e)).c_str());
        return false;
    }
}

bool DSConnectionUtils::ReadPort(const DSIConnSettingRequestMap& in_settings, std::uint16_t& io_port,
                                 bool in_isRequired, ILogger* in_logger,
                                 const DSConnSettingProperties& in_properties, const velmo_wstring& in_key)
{
    constexpr char FUNCTION[] = "ReadPort";
    ENTRANCE_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION);
    velmo_wstring text;
    if (!ReadSetting(in_key, in_settings, text, in_logger, in_isRequired, in_properties))
        return false;
    const std::string key = Utf8(in_key);
    const std::string shown = Utf8(text);
    DEBUG_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "Port key name: %s. String value read: %s.",
              key.c_str(), shown.c_str());

    bool throwIfInvalid = true;
    ReadBooleanSetting(velmo_wstring(u"ThrowIfInvalidPort"), in_settings, throwIfInvalid, false, in_logger,
                       in_properties);
    DEBUG_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "ThrowIfInvalidPort: %s",
              throwIfInvalid ? "true" : "false");

    try
    {
        const std::int64_t port = Support::NumberConverter::ConvertWStringToInt64(text, true);
        if ((0 <= port) && (port <= 65535))
        {
            io_port = static_cast<std::uint16_t>(port);
            return true;
        }
    }
    catch (const Support::ErrorException& e)
    {
        DEBUG_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION,
                  "Error occurred while trying to convert %s to int64. Error detail: %s", shown.c_str(),
                  Utf8(GetErrorMessageText(e)).c_str());
    }
    catch (...)
    {
        DEBUG_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION,
                  "Unknown error occurred while trying to convert %s to int64.", shown.c_str());
    }
    if (throwIfInvalid)
        VELMO_THROW(DSError("DSInvalidPortError", {in_key}));
    DEBUG_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION,
              "Invalid value specified for %s. Using default value instead.", key.c_str());
    return false;
}

bool DSConnectionUtils::ReadUTF8StringSetting(const velmo_wstring& in_key,
                                              const DSIConnSettingRequestMap& in_settings,
                                              std::string& io_value, bool in_isRequired, ILogger* in_logger,
                                              const DSConnSettingProperties& in_properties,
                                              const velmo_wstring& in_alternativeKey)
{
    ENTRANCE_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "ReadUTF8StringSetting");
    velmo_wstring text;
    if (!ReadSetting(in_key, in_settings, text, in_logger, in_isRequired, in_properties, in_alternativeKey))
        return false;
    io_value = Utf8(text);
    return true;
}

bool DSConnectionUtils::ReadEncryptedConfigSetting(const DSIConnSettingRequestMap& in_settings,
                                                   DSEncryptedSetting& io_setting, ILogger* in_logger,
                                                   const DSConnSettingProperties& in_properties)
{
    ENTRANCE_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "ReadEncryptedConfigSetting");
    std::string encryptedText;
    if (!ReadUTF8StringSetting(io_setting.m_encryptedKey, in_settings, encryptedText, false, in_logger,
                               in_properties))
    {
        return ReadUTF8StringSetting(io_setting.m_plainKey, in_settings, io_setting.m_value,
                                     io_setting.m_isRequired, in_logger, in_properties);
    }
    if (!ReadUTF8StringSetting(io_setting.m_plainKey, in_settings, io_setting.m_value, false, in_logger,
                               in_properties))
    {
        DSEncryptionUtils::DecryptValue(io_setting.m_value, io_setting.m_options, encryptedText);
    }
    return true;
}

bool DSConnectionUtils::ReadConnectionSetting(const velmo_wstring& in_key,
                                              const DSIConnSettingRequestMap& in_settings,
                                              velmo_wstring& io_value, ILogger* in_logger)
{
    ENTRANCE_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "ReadConnectionSetting");
    return FindConnectionSetting(in_key, in_settings, io_value);
}

bool DSConnectionUtils::ReadConnectionSetting(const velmo_wstring& in_key,
                                              const DSIConnSettingRequestMap& in_settings,
                                              velmo_wstring& io_value,
                                              const DSConnSettingProperties& in_properties,
                                              ILogger* in_logger)
{
    ENTRANCE_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "ReadConnectionSetting");
    return ReadWithAliases(in_key, io_value, in_properties, in_logger, CONNECTION_MESSAGES,
                           "ReadConnectionSetting",
                           [&](const velmo_wstring& in_name, velmo_wstring& io_found)
                           { return FindConnectionSetting(in_name, in_settings, io_found); });
}

bool DSConnectionUtils::ReadDriverWideSetting(const velmo_wstring& in_key, velmo_wstring& io_value,
                                              const DSConnSettingProperties& in_properties,
                                              ILogger* in_logger)
{
    ENTRANCE_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "ReadDriverWideSetting");
    return ReadWithAliases(in_key, io_value, in_properties, in_logger, DRIVER_WIDE_MESSAGES,
                           "ReadDriverWideSetting", FindDriverWideSetting);
}

bool DSConnectionUtils::ReadSettingInternal(const velmo_wstring& in_key,
                                            const DSIConnSettingRequestMap& in_settings,
                                            velmo_wstring& io_value, ILogger* in_logger, bool in_isRequired,
                                            const DSConnSettingProperties& in_properties)
{
    constexpr char FUNCTION[] = "ReadSettingInternal";
    ENTRANCE_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION);
    const std::string key = Utf8(in_key);

    // Only whether the property exists counts: an empty text is a default too.
    bool hasDefault = false;
    if (in_properties.m_useProductPropertyAsDefault)
    {
        const velmo_wstring productDefault = DSProductHelper::GetProductProperty(in_key);
        if (!productDefault.IsNull())
        {
            io_value = productDefault;
            hasDefault = true;
        }
    }

    const bool useDriverWide = UseDriverWideConfigurations(in_properties.m_forceDriverWideConfigurations);
    const bool isDriverWideFirst = useDriverWide && in_properties.m_isDriverWideFirst;
    if (isDriverWideFirst)
    {
        DEBUG_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION,
                  "Reading %s from driver-wide configurations.", key.c_str());
        if (ReadDriverWideSetting(in_key, io_value, in_properties, in_logger))
            return true;
    }
    else
    {
        DEBUG_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "Reading %s from connection string/DSN.",
                  key.c_str());
        if (ReadConnectionSetting(in_key, in_settings, io_value, in_properties, in_logger))
            return true;
    }

    if (useDriverWide)
    {
        if (isDriverWideFirst)
        {
            DEBUG_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION,
                      "%s not available from driver-wide configurations. Reading it from connection "
                      "string/DSN.",
                      key.c_str());
            if (ReadConnectionSetting(in_key, in_settings, io_value, in_properties, in_logger))
                return true;
        }
        else
        {
            DEBUG_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION,
                      "%s not available from connection string/DSN. Reading it from driver wide "
                      "configurations.",
                      key.c_str());
            if (ReadDriverWideSetting(in_key, io_value, in_properties, in_logger))
                return true;
        }
    }

    if (hasDefault)
        return true;
    if (in_isRequired)
        DSI::ThrowRequiredSettingNotFound(in_key);
    return false;
}

bool DSConnectionUtils::UseDriverWideConfigurations(bool in_force)
{
    if (in_force)
        return true;
    const velmo_wstring value = DSProductHelper::GetProductProperty(PRODUCT_USE_DRIVER_WIDE_CONFIGURATIONS);
    return !value.IsNull() && (velmo_wstring(u"1") == value);
}

void DSConnectionUtils::VerifyRequiredSetting(const velmo_wstring& in_key,
                                              const DSIConnSettingRequestMap& in_settings,
                                              DSIConnSettingResponseMap& io_response, ILogger* in_logger,
                                              const DSConnSettingProperties& in_properties,
                                              const velmo_wstring& in_alternativeKey)
{
    ENTRANCE_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "VerifyRequiredSetting");
    const bool useDriverWide = UseDriverWideConfigurations(in_properties.m_forceDriverWideConfigurations);
    const auto isProvided = [&](const velmo_wstring& in_name)
    {
        velmo_wstring ignored;
        return FindConnectionSetting(in_name, in_settings, ignored) ||
               (useDriverWide && FindDriverWideSetting(in_name, ignored));
    };

    velmo_wstring ignored;
    bool isAvailable = useDriverWide && FindDriverWideSetting(in_key, ignored);
    const DSSettingAliasMap::const_iterator aliases = in_properties.m_aliasMap.find(in_key);
    if (!isAvailable && (in_properties.m_aliasMap.end() != aliases))
        isAvailable = std::ranges::any_of(aliases->second, isProvided);
    // Whatever ReadSetting would find counts, the alternative key too.
    if (!isAvailable && !in_alternativeKey.IsNull())
        isAvailable =
            ReadSettingInternal(in_alternativeKey, in_settings, ignored, in_logger, false, in_properties);

    if (isAvailable)
        DSI::DSIConnection::VerifyOptionalSetting(in_key, in_settings, io_response, true);
    else
        DSI::DSIConnection::VerifyRequiredSetting(in_key, in_settings, io_response, true);
}

void DSConnectionUtils::LogConnectionSettings(ILogger* in_logger, const DSIConnSettingRequestMap& in_settings,
                                              const std::vector<std::string>* in_extraSensitiveKeys,
                                              bool in_isLocaleNeutral, bool /*in_useDefaultKeys*/)
{
    constexpr char FUNCTION[] = "LogConnectionSettings";
    ENTRANCE_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION);
    const Support::CaseLocale caseLocale =
        in_isLocaleNeutral ? Support::CASE_LOCALE_US : Support::CASE_LOCALE_DEFAULT;
    const auto isExtraKey = [&](const velmo_wstring& in_name)
    {
        return (nullptr != in_extraSensitiveKeys) &&
               std::ranges::any_of(
                   *in_extraSensitiveKeys, [&](const std::string& in_sensitive)
                   { return in_name.CaseInsensitiveEquals(velmo_wstring(in_sensitive), caseLocale); });
    };
    for (const auto& [name, value] : in_settings)
    {
        const bool isSensitive = DSSecretSettings::IsSecretSetting(name) || isExtraKey(name);
        DEBUG_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "%s: %s", Utf8(name).c_str(),
                  isSensitive ? MASKED_VALUE : Utf8(value.GetWStringValue()).c_str());
    }
    DSSSLHelperMethods::LogSslVersion(in_logger);
}

void DSConnectionUtils::LogCallingApplicationInfo(ILogger* in_logger)
{
    ENTRANCE_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "LogCallingApplicationInfo");
    if ((nullptr == in_logger) || (in_logger->GetLogLevel() > Support::LOG_WARNING))
    {
        INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "LogCallingApplicationInfo",
                 "%s loaded the 64-bit driver.", Utf8(Support::Platform::GetProcessExecutablePath()).c_str());
    }
}
} // namespace Velmo::DriverSupport
