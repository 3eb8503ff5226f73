#include "DriverSupport/GeneralUtils/DSEncryptedStringCache.h"

#include "DriverSupport/Core/DSEncryptionUtils.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"

namespace Velmo::DriverSupport
{
using namespace Velmo::Support;

namespace
{
constexpr const char* NS = "Velmo::DriverSupport";
constexpr const char* CLS = "DSEncryptedStringCache";
} // namespace

DSEncryptedStringCache::DSEncryptedStringCache(const DSEncryptionOptions& in_options,
                                               DSStringCache& in_underlyingCache, ILogger* in_log,
                                               bool in_maskKeys, bool in_maskValues, bool in_logDestruction)
    : DSStringCache(in_log, in_maskKeys, in_maskValues, in_logDestruction),
      m_underlyingCache(in_underlyingCache), m_options(in_options)
{
    ENTRANCE_LOG(m_log, NS, CLS, "DSEncryptedStringCache");
}

DSEncryptedStringCache::~DSEncryptedStringCache()
{
    LogDestruction("~DSEncryptedStringCache");
}

bool DSEncryptedStringCache::GetValue(const std::string& in_key, std::string& out_value,
                                      std::uint64_t& out_expiry)
{
    ENTRANCE_LOG(m_log, NS, CLS, "GetValue");
    try
    {
        std::string storedText;
        if (!m_underlyingCache.GetValue(in_key, storedText, out_expiry))
        {
            TRACE_LOG(m_log, NS, CLS, "GetValue",
                      "Unable to get the value with key %s from the underlying cache.",
                      GetKeyStrForLoggingOrErrMsg(in_key).c_str());
            return false;
        }
        try
        {
            DSEncryptionUtils::DecryptValue(out_value, m_options, storedText);
        }
        catch (const ErrorException& e)
        {
            // Such as a value encrypted for another user, or a damaged text.
            ERROR_LOG(m_log, NS, CLS, "GetValue",
                      "Failed to decrypt the value with key %s from the underlying cache: %s",
                      GetKeyStrForLoggingOrErrMsg(in_key).c_str(), e.what());
            return false;
        }
        return true;
    }
    catch (...)
    {
        LogGetValueError(CLS, in_key);
        return false;
    }
}

bool DSEncryptedStringCache::SetValue(const std::string& in_key, const std::string& in_value,
                                      std::uint64_t in_expiry)
{
    ENTRANCE_LOG(m_log, NS, CLS, "SetValue");
    try
    {
        std::string storedText;
        DSEncryptionUtils::EncryptValue(storedText, m_options, in_value, false);
        return m_underlyingCache.SetValue(in_key, storedText, in_expiry);
    }
    catch (...)
    {
        LogSetValueError(CLS, in_key, in_value, in_expiry);
        return false;
    }
}
} // namespace Velmo::DriverSupport
