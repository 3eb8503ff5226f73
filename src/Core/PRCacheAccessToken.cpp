#include "Core/PRCacheAccessToken.h"

#include "Core/PRConnectionSettings.h"
#include "Core/PRConstants.h"
#include "Core/PRUtils.h"
#include "DriverSupport/Product/DSProductHelper.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace Velmo::Ravori
{
namespace
{
constexpr char LOG_NAMESPACE[] = "Velmo::Ravori";
constexpr char LOG_CLASS[] = "PRCacheAccessToken";
constexpr std::int32_t FILE_LOCK_ATTEMPTS = 3;

// Makes the folder (and its parents) for the user alone; an existing folder must be the user's and shared
// with nobody.
bool MakePrivateFolder(const std::string& in_path)
{
    std::string partial;
    std::size_t position = 0;
    while (position != std::string::npos)
    {
        position = in_path.find('/', position + 1);
        partial = in_path.substr(0, position);
        if (partial.empty())
            continue;
        if (0 != mkdir(partial.c_str(), 0700) && EEXIST != errno)
            return false;
    }
    struct stat status = {};
    if (0 != lstat(in_path.c_str(), &status) || !S_ISDIR(status.st_mode) || status.st_uid != geteuid())
        return false;
    if (0 != (status.st_mode & 077))
        return 0 == chmod(in_path.c_str(), 0700);
    return true;
}

// The port of the server's address, escaped.
std::string PortOf(const PRConnectionSettings& in_settings)
{
    const std::size_t separator = in_settings.m_hostAndPort.rfind(':');
    return PRCacheAccessToken::EscapeFileName(
        (std::string::npos == separator) ? std::string() : in_settings.m_hostAndPort.substr(separator + 1));
}
} // namespace

std::string PRCacheAccessToken::EscapeFileName(const std::string& in_text)
{
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string escaped;
    for (const unsigned char c : in_text)
    {
        if (('a' <= c && c <= 'z') || ('A' <= c && c <= 'Z') || ('0' <= c && c <= '9') || '.' == c ||
            '-' == c)
        {
            escaped += static_cast<char>(c);
        }
        else
        {
            escaped += '%';
            escaped += HEX[c >> 4];
            escaped += HEX[c & 0xF];
        }
    }
    // "." and ".." name folders, not files.
    if ("." == escaped || ".." == escaped)
        escaped = (1 == escaped.size()) ? "%2E" : "%2E%2E";
    return escaped;
}

std::string PRCacheAccessToken::GetCacheFilePath(const PRConnectionSettings& in_settings,
                                                 Support::ILogger* in_logger)
{
    ENTRANCE_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "CreateAccessTokenFileCache");
    std::string folder = in_settings.m_accessTokenCacheLocation.IsNull()
                             ? std::string()
                             : in_settings.m_accessTokenCacheLocation.GetAsUTF8();
    if (folder.empty() || !DriverSupport::DSProductHelper::IsSafeDirectoryPath(folder))
    {
        INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "CreateAccessTokenFileCache",
                 "The directory path %s is not valid. It will not be used.", folder.c_str());
        const char* xdg = std::getenv("XDG_CACHE_HOME");
        const char* home = std::getenv("HOME");
        if (nullptr != xdg && '/' == xdg[0])
            folder = xdg;
        else if (nullptr != home && '/' == home[0])
        {
            folder = home;
            folder.append("/.cache");
        }
        else
            folder.clear();
        if (!folder.empty())
        {
            folder.push_back('/');
            folder.append(EscapeFileName(DriverSupport::DSProductHelper::GetVendorName().GetAsUTF8()));
        }
    }
    if (folder.empty() || !MakePrivateFolder(folder))
    {
        throw Support::ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR,
                                      Support::velmo_wstring(u"PRTokenCacheFolderError"),
                                      std::vector<Support::velmo_wstring>{PRUtils::ToWide(folder)});
    }
    return folder + "/" + EscapeFileName(in_settings.m_host) + "_" + PortOf(in_settings);
}

std::string PRCacheAccessToken::GetCacheKey(const PRConnectionSettings& in_settings)
{
    std::string key = EscapeFileName(in_settings.m_host) + "_" + PortOf(in_settings) + "_" +
                      EscapeFileName(in_settings.m_tokenCredentials.m_uid);
    if (!in_settings.m_sessionUser.empty())
        key.append("_").append(EscapeFileName(in_settings.m_sessionUser));
    return key;
}

PRCacheAccessToken::PRCacheAccessToken(Support::ILogger* in_logger, const PRConnectionSettings& in_settings)
    : m_key(GetCacheKey(in_settings)), m_logger(in_logger)
{
    ENTRANCE_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "PRCacheAccessToken");
    std::lock_guard<std::mutex> lock(PRConstants::GetTokenFileCacheLock());
    const std::string path = GetCacheFilePath(in_settings, m_logger);
    m_fileCache = std::make_unique<DriverSupport::DSStringFileCache>(PRUtils::ToWide(path), m_logger, true,
                                                                     true, false, FILE_LOCK_ATTEMPTS, ',');
    m_cache = std::make_unique<DriverSupport::DSEncryptedStringCache>(
        PRConstants::GetEncryptionOptions(), *m_fileCache, m_logger, true, true, false);
}

PRCacheAccessToken::~PRCacheAccessToken()
{
    m_cache.reset();
    m_fileCache.reset();
}

bool PRCacheAccessToken::GetValue(std::string& out_token, std::uint64_t& out_expiry)
{
    try
    {
        return m_cache->GetValue(m_key, out_token, out_expiry);
    }
    catch (const Support::ErrorException& error)
    {
        DEBUG_LOG(
            m_logger, LOG_NAMESPACE, LOG_CLASS, "GetValue",
            "An error had occurred while attempting to get the value from the cache%s. Error detail: %s", "",
            PRUtils::GetErrorMessageText(error).c_str());
    }
    catch (...)
    {
        DEBUG_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "GetValue", "%s",
                  "An unknown error had occurred while attempting to get the value from the cache.");
    }
    return false;
}

bool PRCacheAccessToken::SetValue(const std::string& in_token, std::uint64_t in_expiry)
{
    try
    {
        return m_cache->SetValue(m_key, in_token, in_expiry);
    }
    catch (const Support::ErrorException& error)
    {
        ERROR_LOG(
            m_logger, LOG_NAMESPACE, LOG_CLASS, "SetValue",
            "An error had occurred while attempting to set a value with key %s and expiry %lli to the cache. "
            "Error detail: %s",
            m_key.c_str(), static_cast<long long>(in_expiry), PRUtils::GetErrorMessageText(error).c_str());
    }
    catch (...)
    {
        ERROR_LOG(m_logger, LOG_NAMESPACE, LOG_CLASS, "SetValue",
                  "An unknown error had occurred while attempting to set a value with key %s and expiry %lli "
                  "to the "
                  "cache.",
                  m_key.c_str(), static_cast<long long>(in_expiry));
    }
    return false;
}
} // namespace Velmo::Ravori
