#include "DSI/DSIMessageSource.h"

#include "DSI/DSIDriverSingleton.h"
#include "Support/Exceptions/ExceptionTrace.h"
#include "Support/Logging.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"
#include "Tools/Abort.h"

namespace Velmo::DSI
{
using Support::VelmoSettingReader;

namespace
{
constexpr const char LOG_NAMESPACE[] = "Velmo::DSI";
constexpr const char LOG_CLASS[] = "DSIMessageSource";

// "'p1', 'p2'" for the log lines.
std::string QuoteParameters(const std::vector<velmo_wstring>& in_parameters)
{
    const std::string list = DSIMessageManager::FormatParameterList(in_parameters).GetAsUTF8();
    return list.substr(1, list.size() - 2);
}

void LogLoadFailure(const std::string& in_locale, const velmo_wstring& in_key, std::int32_t in_componentId,
                    const std::vector<velmo_wstring>* in_parameters)
{
    Support::ILogger* log = DSIDriverSingleton::GetDriverLog();
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(log, LOG_NAMESPACE, LOG_CLASS, "LoadMessage");
    if (nullptr != in_parameters)
    {
        ERROR_LOG(
            log, LOG_NAMESPACE, LOG_CLASS, "LoadMessage",
            "Error occurred while attempting to load message with key '%s' and arguments [%s] for locale "
            "'%s' in component %d.",
            in_key.GetAsUTF8().c_str(), QuoteParameters(*in_parameters).c_str(), in_locale.c_str(),
            in_componentId);
    }
    else
    {
        ERROR_LOG(
            log, LOG_NAMESPACE, LOG_CLASS, "LoadMessage",
            "Error occurred while attempting to load message with key '%s' for locale '%s' in component %d.",
            in_key.GetAsUTF8().c_str(), in_locale.c_str(), in_componentId);
    }
}
} // namespace

DSIMessageSource::DSIMessageSource(bool in_useVendorPrefix) : m_messageManager(in_useVendorPrefix)
{
    m_messageManager.SetVendorName(velmo_wstring(u"Velmo"));
    // Load the settings before listening to them. The load tells the listeners of the message-file path under
    // the settings' lock, and the reset that follows takes the manager's lock: the reverse of a lookup, which
    // reads the path (and opens the driver's log, which reads settings) under the manager's lock. Loaded
    // first, the path changes only by a load after VelmoSettingReader::Clear, which drops every listener. A
    // load that fails here is tried again by the next read, as before.
    try
    {
        VelmoSettingReader::ReadSetting(Support::SETTING_ERROR_MESSAGES_PATH);
    }
    catch (...)
    {
        VELMO_ERROR_TRACE();
    }
    VelmoSettingReader::RegisterListener(this, Support::SETTING_ERROR_MESSAGES_PATH);
}

DSIMessageSource::~DSIMessageSource()
{
    VelmoSettingReader::UnregisterListener(this, Support::SETTING_ERROR_MESSAGES_PATH);
}

std::int32_t DSIMessageSource::GetNativeErrorCode(const velmo_wstring& in_messageKey,
                                                  std::int32_t in_componentId)
{
    velmo_wstring text;
    std::int32_t nativeErrorCode = 0;
    LoadMessage(DSIMessageManager::DEFAULT_LOCALE, in_messageKey, in_componentId, text, nativeErrorCode);
    return nativeErrorCode;
}

void DSIMessageSource::LoadMessage(const std::string& in_locale, const velmo_wstring& in_messageKey,
                                   std::int32_t in_componentId,
                                   const std::vector<velmo_wstring>& in_parameters,
                                   velmo_wstring& out_message, std::int32_t& out_nativeErrorCode)
{
    try
    {
        m_messageManager.GetErrorMessage(in_locale, in_messageKey, in_componentId, out_message,
                                         out_nativeErrorCode, &in_parameters);
        // A fallback text already lists the parameters.
        if (-1 != out_nativeErrorCode)
            out_message = GetParameterizedMessage(out_message, in_parameters);
    }
    catch (...)
    {
        LogLoadFailure(in_locale, in_messageKey, in_componentId, &in_parameters);
        VELMO_RETHROW();
    }
}

void DSIMessageSource::LoadMessage(const std::string& in_locale, const velmo_wstring& in_messageKey,
                                   std::int32_t in_componentId, velmo_wstring& out_message,
                                   std::int32_t& out_nativeErrorCode)
{
    try
    {
        m_messageManager.GetErrorMessage(in_locale, in_messageKey, in_componentId, out_message,
                                         out_nativeErrorCode, nullptr);
    }
    catch (...)
    {
        LogLoadFailure(in_locale, in_messageKey, in_componentId, nullptr);
        VELMO_RETHROW();
    }
}

void DSIMessageSource::RegisterMessages(const std::string& in_baseName, std::int32_t in_componentId)
{
    m_messageManager.RegisterMessages(velmo_wstring(in_baseName), {in_componentId});
}

void DSIMessageSource::SetVendorName(const velmo_wstring& in_vendorName)
{
    m_messageManager.SetVendorName(in_vendorName);
}

void DSIMessageSource::OnSettingChanged(const std::string& in_key, const std::string& in_oldValue,
                                        const std::string& in_newValue)
{
    VELMO_ASSERT(Support::SETTING_ERROR_MESSAGES_PATH == in_key);
    VELMO_ASSERT(in_oldValue != in_newValue);
    m_messageManager.Reset();
}

std::int32_t DSIMessageSource::GetParameterIndex(const velmo_wstring& in_text, std::int32_t in_start,
                                                 std::int32_t& out_begin, std::int32_t& out_end)
{
    const velmo_wstring delimiter(u"%");
    out_begin = in_text.Find(delimiter, in_start);
    if (-1 == out_begin)
    {
        out_end = -1;
        return -1;
    }
    out_end = in_text.Find(delimiter, out_begin + 1);
    if (-1 == out_end)
        return -1;
    try
    {
        return Support::NumberConverter::ConvertWStringToInt32(
                   in_text.Substr(out_begin + 1, out_end - out_begin - 1), true) -
               1;
    }
    catch (...)
    {
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(DSIDriverSingleton::GetDriverLog(), LOG_NAMESPACE, LOG_CLASS,
                                         "GetParameterIndex");
        return -1;
    }
}

velmo_wstring DSIMessageSource::GetParameterizedMessage(const velmo_wstring& in_text,
                                                        const std::vector<velmo_wstring>& in_parameters)
{
    Support::ILogger* log = DSIDriverSingleton::GetDriverLog();
    try
    {
        const std::int32_t closing = in_text.Find(velmo_wstring(u")"));
        const std::string id = (-1 == closing) ? std::string() : in_text.Substr(0, closing + 1).GetAsUTF8();
        const std::int32_t count = static_cast<std::int32_t>(in_parameters.size());
        std::vector<bool> isUsed(in_parameters.size(), false);
        velmo_wstring result(velmo_wstring::GetEmptyString());

        std::int32_t position = 0;
        while (-1 != position)
        {
            std::int32_t begin = -1;
            std::int32_t end = -1;
            const std::int32_t index = GetParameterIndex(in_text, position, begin, end);
            if (-1 == end)
            {
                result += in_text.Substr(position);
                position = -1;
            }
            else if (-1 == index)
            {
                // The closing "%" may open the next placeholder.
                result += in_text.Substr(position, end - position);
                position = end;
            }
            else if ((0 <= index) && (index < count))
            {
                result += in_text.Substr(position, begin - position);
                result += in_parameters[static_cast<std::size_t>(index)];
                if (isUsed[static_cast<std::size_t>(index)])
                {
                    WARNING_LOG(log, LOG_NAMESPACE, LOG_CLASS, "GetParameterizedMessage",
                                "The parameter with index = %i has been used multiple times in error "
                                "                            message %s\n.",
                                index, id.c_str());
                }
                isUsed[static_cast<std::size_t>(index)] = true;
                position = end + 1;
            }
            else
            {
                result += in_text.Substr(position, end + 1 - position);
                WARNING_LOG(log, LOG_NAMESPACE, LOG_CLASS, "GetParameterizedMessage",
                            "The parameter with index = %i is out of range in error message %s\n.", index,
                            id.c_str());
                position = end + 1;
            }
        }
        for (std::int32_t i = 0; i < count; ++i)
        {
            if (!isUsed[static_cast<std::size_t>(i)])
            {
                WARNING_LOG(log, LOG_NAMESPACE, LOG_CLASS, "GetParameterizedMessage",
                            "The parameter with index = %i has not been used in error message %s\n.", i,
                            id.c_str());
            }
        }
        return result;
    }
    catch (...)
    {
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(log, LOG_NAMESPACE, LOG_CLASS, "GetParameterizedMessage");
        ERROR_LOG(
            log, LOG_NAMESPACE, LOG_CLASS, "GetParameterizedMessage",
            "Exception occurred while generating the parameterized error message for error message \"%s\" "
            "with arguments [%s].",
            in_text.GetAsUTF8().c_str(), QuoteParameters(in_parameters).c_str());
        return in_text;
    }
}
} // namespace Velmo::DSI
