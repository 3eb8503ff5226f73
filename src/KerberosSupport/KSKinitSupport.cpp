#include "KerberosSupport/KSKinitSupport.h"

#include "KerberosSupport/KSMessageComponent.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/NumberCast.h"
#include "Support/Include/VelmoRapidJson.h"
#include "Support/LibraryStatic.h"
#include "Support/Logging.h"
#include "Support/PlatformAbstraction/Files/TextFile.h"
#include "Tools/Trace.h"

#include <array>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <utility>

namespace Velmo::KerberosSupport
{
using namespace Velmo::Support;

namespace
{
constexpr const char* NS = "Velmo::KerberosSupport";
constexpr const char* CLS = "KSKinitSupport";

constexpr krb5_deltat TICKET_LIFETIME_SECONDS = 86400;
constexpr std::size_t DEFAULT_KEYTAB_NAME_SIZE = 1100;

// The message keeps its run of 29 blanks after "and".
constexpr const char* DEFAULT_KEYTAB_ERROR_PREFIX =
    "Not able to kinit because custom keytab has not been specified and"
    "                             "
    "error occurred while getting default keytab: ";

// Names of RapidJSON's parse error codes, by code.
constexpr std::array<const char*, 18> PARSE_ERROR_NAMES = {
    "DSkParseErrorNone",
    "DSkParseErrorDocumentEmpty",
    "DSkParseErrorDocumentRootNotSingular",
    "DSkParseErrorValueInvalid",
    "DSkParseErrorObjectMissName",
    "DSkParseErrorObjectMissColon",
    "DSkParseErrorObjectMissCommaOrCurlyBracket",
    "DSkParseErrorArrayMissCommaOrSquareBracket",
    "DSkParseErrorStringUnicodeEscapeInvalidHex",
    "DSkParseErrorStringUnicodeSurrogateInvalid",
    "DSkParseErrorStringEscapeInvalid",
    "DSkParseErrorStringMissQuotationMark",
    "DSkParseErrorStringInvalidEncoding",
    "DSkParseErrorNumberTooBig",
    "DSkParseErrorNumberMissFraction",
    "DSkParseErrorNumberMissExponent",
    "DSkParseErrorTermination",
    "DSkParseErrorUnspecificSyntaxError",
};

const char* ParseErrorName(rapidjson::ParseErrorCode in_code)
{
    const auto index = static_cast<std::size_t>(in_code);
    return (index < PARSE_ERROR_NAMES.size()) ? PARSE_ERROR_NAMES[index] : PARSE_ERROR_NAMES[0];
}

std::mutex& KinitLock()
{
    // Never destroyed (trivially destructible): a kinit may still run on another thread while the process
    // exits.
    static constinit std::mutex s_lock;
    static_assert(std::is_trivially_destructible_v<std::mutex>);
    return s_lock;
}

// The string member in_name of a JSON object, or null.
const rapidjson::Value* FindString(const rapidjson::Value& in_object, const char* in_name)
{
    const auto member = in_object.FindMember(in_name);
    if ((member == in_object.MemberEnd()) || !member->value.IsString())
        return nullptr;
    return &member->value;
}

std::string ToString(const rapidjson::Value& in_string)
{
    return std::string(in_string.GetString(), in_string.GetStringLength());
}

// Runs a release step of a destructor: a failure is only logged.
template <class TRelease>
void ReleaseQuietly(ILogger* in_log, const char* in_className, TRelease&& in_release) noexcept
{
    try
    {
        in_release();
    }
    catch (...)
    {
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(in_log, NS, in_className, "destructor");
    }
}
} // namespace

// Scope objects: each owns one krb5 resource, made in its constructor (a failure throws "KSKrbError") and
// released in its destructor. They keep the kinit support that reaches the library, the logger and the
// context.
class KSAutoKrb5Context
{
  public:
    KSAutoKrb5Context(KSKinitSupport& in_support, ILogger* in_log) : m_support(in_support), m_log(in_log)
    {
        ENTRANCE_LOG(m_log, NS, "KSAutoKrb5Context", "KSAutoKrb5Context");
        m_support.CheckAndThrowKrbError(
            m_log, m_support.GetKrb5API().Call(&KSKrb5Functions::krb5_init_context, &m_context), nullptr);
    }
    ~KSAutoKrb5Context()
    {
        ENTRANCE_LOG_SWALLOW_EXCEPTIONS(m_log, NS, "KSAutoKrb5Context", "~KSAutoKrb5Context");
        if (m_context)
            ReleaseQuietly(m_log, "~KSAutoKrb5Context",
                           [&]
                           { m_support.GetKrb5API().Call(&KSKrb5Functions::krb5_free_context, m_context); });
    }
    KSAutoKrb5Context(const KSAutoKrb5Context&) = delete;
    KSAutoKrb5Context& operator=(const KSAutoKrb5Context&) = delete;

    krb5_context Get() const { return m_context; }

  private:
    KSKinitSupport& m_support;
    ILogger* m_log;
    krb5_context m_context = nullptr;
};

// The other krb5 resources of a kinit: made by the entry point TMake from the context, the constructor's
// arguments and the resource's address; given back to TRelease with the context at the end. A release that
// reports an error code has it logged only.
template <class TResource, auto TMake, auto TRelease> class KSAutoKrb5Resource
{
  public:
    template <class... TArgs>
    KSAutoKrb5Resource(KSKinitSupport& in_support, ILogger* in_log, krb5_context in_context,
                       const char* in_name, TArgs... in_args)
        : m_support(in_support), m_log(in_log), m_context(in_context), m_name(in_name)
    {
        ENTRANCE_LOG(m_log, NS, m_name, m_name);
        m_support.CheckAndThrowKrbError(
            m_log, m_support.GetKrb5API().Call(TMake, m_context, in_args..., &m_resource), m_context);
    }
    ~KSAutoKrb5Resource()
    {
        ENTRANCE_LOG_SWALLOW_EXCEPTIONS(m_log, NS, m_name, "destructor");
        if (nullptr == m_resource)
            return;
        ReleaseQuietly(m_log, m_name,
                       [&]
                       {
                           KSKrb5API& krb5 = m_support.GetKrb5API();
                           if constexpr (std::is_void_v<decltype(krb5.Call(TRelease, m_context, m_resource))>)
                           {
                               krb5.Call(TRelease, m_context, m_resource);
                           }
                           else
                           {
                               std::string message;
                               m_support.CheckAndLogKrbError(
                                   m_log, krb5.Call(TRelease, m_context, m_resource), m_context, message);
                           }
                       });
    }
    KSAutoKrb5Resource(const KSAutoKrb5Resource&) = delete;
    KSAutoKrb5Resource& operator=(const KSAutoKrb5Resource&) = delete;

    TResource Get() const { return m_resource; }

  private:
    KSKinitSupport& m_support;
    ILogger* m_log;
    krb5_context m_context;
    const char* m_name;
    TResource m_resource = nullptr;
};

using KSAutoUserPrincipal = KSAutoKrb5Resource<krb5_principal, &KSKrb5Functions::krb5_parse_name,
                                               &KSKrb5Functions::krb5_free_principal>;
using KSAutoKeytab =
    KSAutoKrb5Resource<krb5_keytab, &KSKrb5Functions::krb5_kt_resolve, &KSKrb5Functions::krb5_kt_close>;
using KSAutoGetInitCredsOpt =
    KSAutoKrb5Resource<krb5_get_init_creds_opt*, &KSKrb5Functions::krb5_get_init_creds_opt_alloc,
                       &KSKrb5Functions::krb5_get_init_creds_opt_free>;
using KSAutoCredentialsCache =
    KSAutoKrb5Resource<krb5_ccache, &KSKrb5Functions::krb5_cc_default, &KSKrb5Functions::krb5_cc_close>;

// The credentials a kinit obtains: zero-filled, their contents freed at the end.
class KSAutoInitialCredentials
{
  public:
    KSAutoInitialCredentials(KSKinitSupport& in_support, ILogger* in_log, krb5_context in_context)
        : m_support(in_support), m_log(in_log), m_context(in_context)
    {
        ENTRANCE_LOG(m_log, NS, "KSAutoInitialCredentials", "KSAutoInitialCredentials");
        std::memset(&m_credentials, 0, sizeof(m_credentials));
    }
    ~KSAutoInitialCredentials()
    {
        ENTRANCE_LOG_SWALLOW_EXCEPTIONS(m_log, NS, "KSAutoInitialCredentials", "~KSAutoInitialCredentials");
        ReleaseQuietly(m_log, "~KSAutoInitialCredentials",
                       [&] {
                           m_support.GetKrb5API().Call(&KSKrb5Functions::krb5_free_cred_contents, m_context,
                                                       &m_credentials);
                       });
    }
    KSAutoInitialCredentials(const KSAutoInitialCredentials&) = delete;
    KSAutoInitialCredentials& operator=(const KSAutoInitialCredentials&) = delete;

    krb5_creds* Get() { return &m_credentials; }

  private:
    KSKinitSupport& m_support;
    ILogger* m_log;
    krb5_context m_context;
    krb5_creds m_credentials;
};

KSKinitSupport::KSKinitSupport(ILogger* in_log, KSKrb5API& in_krb5) : m_krb5(in_krb5)
{
    ENTRANCE_LOG(in_log, NS, CLS, "KSKinitSupport");
}

KSKinitSupport& KSKinitSupport::GetInstance(ILogger* in_log)
{
    ENTRANCE_LOG(in_log, NS, CLS, "GetInstance");
    // Kept until the unload: a kinit may still run on another thread while the process exits.
    static constinit LibraryStatic<KSKinitSupport> s_instance(
        [] { return new KSKinitSupport(nullptr, KSKrb5API::GetInstance()); });
    return s_instance.Get();
}

template <class TGetCredentials>
void KSKinitSupport::ObtainAndStoreTicket(ILogger* in_log, krb5_context in_context,
                                          krb5_principal in_principal, bool in_forwardable,
                                          TGetCredentials&& in_getCredentials)
{
    KSAutoGetInitCredsOpt options(*this, in_log, in_context, "KSAutoGetInitCredsOpt");
    m_krb5.Call(&KSKrb5Functions::krb5_get_init_creds_opt_set_tkt_life, options.Get(),
                TICKET_LIFETIME_SECONDS);
    if (in_forwardable)
        m_krb5.Call(&KSKrb5Functions::krb5_get_init_creds_opt_set_forwardable, options.Get(), 1);

    INFO_LOG(in_log, NS, CLS, "Kinit", "Obtaining TGT.");
    KSAutoInitialCredentials credentials(*this, in_log, in_context);
    CheckAndThrowKrbError(in_log, in_getCredentials(credentials.Get(), options.Get()), in_context);

    KSAutoCredentialsCache cache(*this, in_log, in_context, "KSAutoCredentialsCache");
    CheckAndThrowKrbError(
        in_log, m_krb5.Call(&KSKrb5Functions::krb5_cc_initialize, in_context, cache.Get(), in_principal),
        in_context);
    CheckAndThrowKrbError(
        in_log, m_krb5.Call(&KSKrb5Functions::krb5_cc_store_cred, in_context, cache.Get(), credentials.Get()),
        in_context);
}

void KSKinitSupport::Kinit(ILogger* in_log, const std::string& in_mappingFile, const std::string& in_user,
                           const std::string& in_keytab, bool in_forwardable)
{
    ENTRANCE_LOG(in_log, NS, CLS, "Kinit");
    std::lock_guard<std::mutex> kinitLock(KinitLock());
    KSAutoKrb5Context context(*this, in_log);

    std::string principal;
    std::string keytab = in_keytab;
    if (!in_mappingFile.empty())
        LookupKinitInfo(in_mappingFile, in_user, principal, keytab, in_log);
    if (principal.empty())
        principal = in_user;
    INFO_LOG(in_log, NS, CLS, "Kinit", "User principal is: %s.", principal.c_str());
    KSAutoUserPrincipal userPrincipal(*this, in_log, context.Get(), "KSAutoUserPrincipal", principal.c_str());

    if (keytab.empty())
    {
        INFO_LOG(in_log, NS, CLS, "Kinit", "Trying the default keytab.");
        GetDefaultKeytab(in_log, context.Get(), keytab);
    }
    KSAutoKeytab keytabHandle(*this, in_log, context.Get(), "KSAutoKeytab", keytab.c_str());

    ObtainAndStoreTicket(in_log, context.Get(), userPrincipal.Get(), in_forwardable,
                         [&](krb5_creds* out_credentials, krb5_get_init_creds_opt* in_options)
                         {
                             return m_krb5.Call(&KSKrb5Functions::krb5_get_init_creds_keytab, context.Get(),
                                                out_credentials, userPrincipal.Get(), keytabHandle.Get(),
                                                krb5_deltat{0}, static_cast<const char*>(nullptr),
                                                in_options);
                         });
}

void KSKinitSupport::Kinit(ILogger* in_log, const std::string& in_userPrincipal, const char* in_password,
                           bool in_forwardable)
{
    ENTRANCE_LOG(in_log, NS, CLS, "Kinit");
    std::lock_guard<std::mutex> kinitLock(KinitLock());
    KSAutoKrb5Context context(*this, in_log);
    KSAutoUserPrincipal userPrincipal(*this, in_log, context.Get(), "KSAutoUserPrincipal",
                                      in_userPrincipal.c_str());

    ObtainAndStoreTicket(in_log, context.Get(), userPrincipal.Get(), in_forwardable,
                         [&](krb5_creds* out_credentials, krb5_get_init_creds_opt* in_options)
                         {
                             return m_krb5.Call(&KSKrb5Functions::krb5_get_init_creds_password, context.Get(),
                                                out_credentials, userPrincipal.Get(), in_password,
                                                static_cast<krb5_prompter_fct>(nullptr),
                                                static_cast<void*>(nullptr), krb5_deltat{0},
                                                static_cast<const char*>(nullptr), in_options);
                         });
}

void KSKinitSupport::LookupKinitInfo(const std::string& in_mappingFile, const std::string& in_user,
                                     std::string& io_principal, std::string& io_keytab, ILogger* in_log)
{
    ENTRANCE_LOG(in_log, NS, CLS, "LookupKinitInfo");
    std::string text;
    {
        TextFile file(velmo_wstring(in_mappingFile), OPENMODE_READONLY, in_log, true, false);
        text.assign(file.GetSize(), '\0');
        file.ReadFully(text.data(), static_cast<std::int64_t>(text.size()));
    }
    const std::size_t lastBrace = text.rfind('}');
    if (std::string::npos != lastBrace)
        text.resize(lastBrace + 1);

    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    if (document.HasParseError())
    {
        INFO_LOG(in_log, NS, CLS, "LookupKinitInfo", "The JSON file parsing error: %s",
                 ParseErrorName(document.GetParseError()));
        return;
    }
    if (!document.IsObject())
        return;
    const rapidjson::Value userName(rapidjson::StringRef(in_user.data(), in_user.size()));
    const auto member = document.FindMember(userName);
    if (member == document.MemberEnd())
    {
        INFO_LOG(in_log, NS, CLS, "LookupKinitInfo", "The UID %s is not available in the mapping file.",
                 in_user.c_str());
        return;
    }
    const rapidjson::Value& entry = member->value;
    if (!entry.IsObject())
        return;

    if (const rapidjson::Value* principal = FindString(entry, "principal"))
    {
        INFO_LOG(in_log, NS, CLS, "LookupKinitInfo", "The user principal from map file is %s",
                 principal->GetString());
        if (0 != principal->GetStringLength())
            io_principal = ToString(*principal);
    }

    const rapidjson::Value* keytab = FindString(entry, "keytab");
    if (keytab)
        INFO_LOG(in_log, NS, CLS, "LookupKinitInfo", "The keytab file from map file is %s",
                 keytab->GetString());
    if (!keytab || (0 == keytab->GetStringLength()))
    {
        keytab = FindString(entry, "keytabfile");
        if (keytab)
            INFO_LOG(in_log, NS, CLS, "LookupKinitInfo", "The keytab file from map file is %s",
                     keytab->GetString());
    }
    if (keytab && (0 != keytab->GetStringLength()))
        io_keytab = ToString(*keytab);
}

void KSKinitSupport::GetDefaultKeytab(ILogger* in_log, krb5_context in_context, std::string& out_keytab)
{
    ENTRANCE_LOG(in_log, NS, CLS, "GetDefaultKeytab");
    std::string name(DEFAULT_KEYTAB_NAME_SIZE, '\0');
    krb5_error_code code = 0;
    while (KRB5_CONFIG_NOTENUFSPACE ==
           (code = m_krb5.Call(&KSKrb5Functions::krb5_kt_default_name, in_context, name.data(),
                               VELMO_NUMERIC_CAST(int, name.size()))))
    {
        name.resize(name.size() * 2);
    }
    CheckAndThrowKrbError(in_log, code, in_context, DEFAULT_KEYTAB_ERROR_PREFIX);
    name.resize(std::strlen(name.c_str()));
    out_keytab = std::move(name);
}

bool KSKinitSupport::CheckAndLogKrbError(ILogger* in_log, krb5_error_code in_code, krb5_context in_context,
                                         std::string& out_message, const char* in_prefix)
{
    ENTRANCE_LOG(in_log, NS, CLS, "CheckAndLogKrbError");
    if (0 == in_code)
        return false;
    std::string message(in_prefix ? in_prefix : "");
    const char* text = m_krb5.Call(&KSKrb5Functions::krb5_get_error_message, in_context, in_code);
    try
    {
        if (text)
            message += text;
    }
    catch (...)
    {
        m_krb5.Call(&KSKrb5Functions::krb5_free_error_message, in_context, text);
        throw;
    }
    m_krb5.Call(&KSKrb5Functions::krb5_free_error_message, in_context, text);
    ERROR_LOG(in_log, NS, CLS, "CheckAndLogKrbError", "Error message from Kerberos library: %s",
              message.c_str());
    out_message = std::move(message);
    return true;
}

void KSKinitSupport::CheckAndThrowKrbError(ILogger* in_log, krb5_error_code in_code, krb5_context in_context,
                                           const char* in_prefix)
{
    ENTRANCE_LOG(in_log, NS, CLS, "CheckAndThrowKrbError");
    std::string message;
    if (!CheckAndLogKrbError(in_log, in_code, in_context, message, in_prefix))
        return;
    VELMO_THROW(ErrorException(DIAG_GENERAL_ERROR, KERBEROS_SUPPORT_ERROR, velmo_wstring("KSKrbError"),
                               {velmo_wstring(message)}));
}
} // namespace Velmo::KerberosSupport
