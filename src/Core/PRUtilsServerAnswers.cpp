// PRUtils: the server's answers. JSON answers are read only through PRJsonValue, so a member of an
// unexpected type reads as missing; HTML error pages are read with expat, whose handlers never let an
// exception cross the parser.

#include "API/PRJsonValue.h"
#include "Core/PRConnectionSettings.h"
#include "Core/PRErrors.h"
#include "Core/PRUtils.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"
#include "Support/NarrowStringUtils.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/Conversions/IWarningListener.h"

#include <expat.h>

#include <climits>
#include <exception>

namespace Velmo::Ravori
{
using Support::ErrorException;
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "Velmo::Ravori";
constexpr char LOG_CLASS[] = "PRUtils";
constexpr char PRE_ELEMENT[] = "pre";
constexpr char BLANKS[] = " \t\n\v\f\r";
constexpr char PERMISSION_DENIED[] = "PERMISSION_DENIED";

ErrorException JsonMemberError(const char* in_name)
{
    return PRErrors::JsonParse(std::string(in_name) + " member not found.");
}

// The state the expat handlers share. A handler that fails keeps its exception here and stops the parser.
struct HtmlParseState
{
    XML_Parser m_parser = nullptr;
    std::vector<std::string>* m_texts = nullptr;
    std::string m_element;
    std::string m_text;
    std::exception_ptr m_failure;

    template <class F> void Guard(F&& in_body) noexcept
    {
        if (m_failure)
            return;
        try
        {
            in_body();
        }
        catch (...)
        {
            m_failure = std::current_exception();
            XML_StopParser(m_parser, XML_FALSE);
        }
    }
};

void XMLCALL OnStart(void* in_data, const XML_Char* in_name, const XML_Char**)
{
    HtmlParseState& state = *static_cast<HtmlParseState*>(in_data);
    state.Guard([&] { state.m_element = in_name; });
}

void XMLCALL OnCharacters(void* in_data, const XML_Char* in_text, int in_length)
{
    HtmlParseState& state = *static_cast<HtmlParseState*>(in_data);
    state.Guard(
        [&]
        {
            if ((PRE_ELEMENT == state.m_element) && (0 < in_length))
                state.m_text.append(in_text, static_cast<std::size_t>(in_length));
        });
}

void XMLCALL OnEnd(void* in_data, const XML_Char*)
{
    HtmlParseState& state = *static_cast<HtmlParseState*>(in_data);
    state.Guard(
        [&]
        {
            if (PRE_ELEMENT == state.m_element)
            {
                std::string trimmed = state.m_text;
                Support::TrimLeft(trimmed);
                Support::TrimRight(trimmed);
                if (!trimmed.empty())
                    state.m_texts->push_back(std::move(trimmed));
            }
            state.m_element.clear();
            state.m_text.clear();
        });
}

struct ParserDeleter
{
    void operator()(XML_Parser in_parser) const noexcept { XML_ParserFree(in_parser); }
};
} // namespace

bool PRUtils::ParseServerResponse(std::string_view in_answer, PRJsonDocument& out_document,
                                  const PRConnectionSettings& in_settings, Support::ILogger* in_logger,
                                  Support::IWarningListener* in_warningListener)
{
    if (!out_document.Parse(in_answer))
        return true;
    PostServerWarnings(out_document, in_settings, in_logger, in_warningListener);
    return false;
}

void PRUtils::PostServerWarnings(const PRJsonDocument& in_document, const PRConnectionSettings& in_settings,
                                 Support::ILogger* in_logger, Support::IWarningListener* in_warningListener,
                                 std::unordered_set<std::string>* io_posted)
{
    if (!in_settings.m_enableServerWarnings || (nullptr == in_warningListener))
        return;
    const PRJsonValue warnings = in_document.GetRoot().Member("warnings");
    for (std::size_t i = 0; i < warnings.Size(); ++i)
    {
        const PRJsonValue warning = warnings.At(i);
        const PRJsonValue warningCode = warning.Member("warningCode");
        std::string text;
        // Each part is read on its own: a part of the wrong type is skipped with an error line.
        const PRJsonValue code = warningCode.Member("code");
        if (code.IsPresent())
        {
            if (const std::optional<std::int32_t> value = code.GetInt32())
                text += "[Warning Code]: " + std::to_string(*value) + " ";
            else
                ERROR_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "ParseServerResponse", "%s",
                          "Unknown error occurred while retrieving warning code.");
        }
        const PRJsonValue name = warningCode.Member("name");
        if (name.IsPresent())
        {
            if (const std::optional<std::string> value = name.GetString())
                text += "[Warning Code Name]: " + *value + " ";
            else
                ERROR_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "ParseServerResponse", "%s",
                          "Unknown error occurred while retrieving warning code name.");
        }
        const PRJsonValue message = warning.Member("message");
        if (message.IsPresent())
        {
            if (const std::optional<std::string> value = message.GetString())
                text += "[Warning Message]: " + *value;
            else
                ERROR_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "ParseServerResponse", "%s",
                          "Unknown error occurred while retrieving warning message.");
        }
        if ((nullptr != io_posted) && !io_posted->insert(text).second)
            continue;
        in_warningListener->PostWarning(Support::DIAG_GENERAL_WARNING, PR_ERROR,
                                        velmo_wstring(u"PRServerResponseWarning"),
                                        std::vector<velmo_wstring>{ToWide(text)}, -1, -1);
    }
}

bool PRUtils::ParseAndLogError(const PRJsonDocument& in_document, Support::ILogger* in_logger,
                               std::string& out_message, std::string& out_errorCode)
{
    const PRJsonValue error = RequireJsonMember(in_document.GetRoot(), "error");
    if (!error.HasMember("failureInfo"))
    {
        out_message.clear();
        const std::pair<const char*, const char*> parts[] = {
            {" Message: ", "message"}, {" Name: ", "errorName"}, {" Type: ", "errorType"}};
        for (const auto& [label, member] : parts)
        {
            if (const std::optional<std::string> value = error.Member(member).GetString())
                out_message += (out_message.empty() ? label + 1 : label) + *value;
        }
        ERROR_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "ParseAndLogError", "%s", out_message.c_str());
        out_errorCode = std::to_string(RequireJsonInt32(error, "errorCode"));
        return true;
    }
    const PRJsonValue failureInfo = RequireJsonMember(error, "failureInfo");
    const PRJsonValue stack = RequireJsonMember(failureInfo, "stack");
    if (!stack.IsArray())
        throw JsonMemberError("stack");
    std::string stackText;
    for (std::size_t i = 0; i < stack.Size(); ++i)
    {
        const std::optional<std::string> line = stack.At(i).GetString();
        if (!line)
            throw JsonMemberError("stack");
        stackText += "\n" + *line;
    }
    const std::string message = RequireJsonString(error, "message");
    ERROR_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "ParseAndLogError", "%s : %s", message.c_str(),
              stackText.c_str());
    const std::int32_t code = RequireJsonInt32(error, "errorCode");
    out_message = message;
    out_errorCode = std::to_string(code);
    return false;
}

void PRUtils::ThrowServerError(const PRJsonDocument& in_document, Support::ILogger* in_logger,
                               bool /*in_truncateErrorMessage*/)
{
    std::string message;
    std::string code;
    const bool isComposed = ParseAndLogError(in_document, in_logger, message, code);
    if (isComposed && (std::string::npos != message.find(PERMISSION_DENIED)))
    {
        throw ErrorException(Support::DIAG_INVALID_AUTHORIZATION, PR_ERROR,
                             velmo_wstring(u"PRConnectionError"),
                             std::vector<velmo_wstring>{ToWide(message)});
    }
    throw ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR, velmo_wstring(u"PRQueryError"),
                         std::vector<velmo_wstring>{ToWide(message), ToWide(code)});
}

void PRUtils::ThrowTransactionEndedByServer(const PRJsonDocument& in_document, Support::ILogger* in_logger)
{
    std::string message;
    std::string code;
    ParseAndLogError(in_document, in_logger, message, code);
    throw ErrorException(Support::DIAG_TRANSACTION_ROLLED_BACK, PR_ERROR,
                         velmo_wstring(u"PRTransactionEndedByServer"),
                         std::vector<velmo_wstring>{ToWide(message), ToWide(code)});
}

PRJsonValue PRUtils::RequireJsonMember(const PRJsonValue& in_object, const char* in_name)
{
    const PRJsonValue member = in_object.Member(in_name);
    if (!member.IsPresent())
        throw JsonMemberError(in_name);
    return member;
}

std::string PRUtils::RequireJsonString(const PRJsonValue& in_object, const char* in_name)
{
    const std::optional<std::string> value = in_object.Member(in_name).GetString();
    if (!value)
        throw JsonMemberError(in_name);
    return *value;
}

std::int32_t PRUtils::RequireJsonInt32(const PRJsonValue& in_object, const char* in_name)
{
    const std::optional<std::int32_t> value = in_object.Member(in_name).GetInt32();
    if (!value)
        throw JsonMemberError(in_name);
    return *value;
}

bool PRUtils::CollectPreTexts(const std::string& in_html, std::vector<std::string>& out_texts)
{
    if (in_html.empty() || (in_html.size() > static_cast<std::size_t>(INT_MAX)))
        return false;
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate(nullptr));
    if (nullptr == parser)
        throw std::bad_alloc();
    HtmlParseState state;
    state.m_parser = parser.get();
    state.m_texts = &out_texts;
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), &OnStart, &OnEnd);
    XML_SetCharacterDataHandler(parser.get(), &OnCharacters);
    const XML_Status status =
        XML_Parse(parser.get(), in_html.data(), static_cast<int>(in_html.size()), XML_TRUE);
    if (state.m_failure)
        std::rethrow_exception(state.m_failure);
    return XML_STATUS_ERROR != status;
}

bool PRUtils::LogHTMLErrorResp(const std::string& in_html, std::string& out_message,
                               Support::ILogger* in_logger, const PRConnectionSettings& in_settings,
                               const std::string& in_ipAddress)
{
    ENTRANCE_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "LogHTMLErrorResp");
    std::vector<std::string> texts;
    if (!CollectPreTexts(in_html, texts))
        return false;
    for (const std::string& text : texts)
    {
        if (LogOneHTMLErrMsg(text, out_message, in_logger, in_settings, in_ipAddress))
            return true;
    }
    return false;
}

bool PRUtils::LogOneHTMLErrMsg(const std::string& in_text, std::string& out_message,
                               Support::ILogger* in_logger, const PRConnectionSettings& in_settings,
                               const std::string& in_ipAddress)
{
    ENTRANCE_LOG(in_logger, LOG_NAMESPACE, "ZeduzoDOV", "LogOneHTMLErrMsg");
    const std::string_view line = std::string_view(in_text).substr(0, in_text.find('\n'));

    // The reason: a known failure text, else what follows the last "Exception:".
    constexpr std::string_view GROUP_FAILURE = "not a member of the authorized group";
    constexpr std::string_view KNOWN[] = {"Invalid credentials", "Unauthorized user", GROUP_FAILURE,
                                          "Malformed decoded credentials"};
    std::size_t start = std::string_view::npos;
    bool isGroupFailure = false;
    for (const std::string_view known : KNOWN)
    {
        const std::size_t found = line.find(known);
        if (std::string_view::npos != found)
        {
            isGroupFailure = (GROUP_FAILURE == known);
            start = isGroupFailure ? 0 : found;
            break;
        }
    }
    if (std::string_view::npos == start)
    {
        constexpr std::string_view EXCEPTION_MARK = "Exception:";
        const std::size_t found = line.rfind(EXCEPTION_MARK);
        if (std::string_view::npos == found)
            return false;
        start = found + EXCEPTION_MARK.size();
    }
    while ((start < line.size()) && (std::string_view::npos != std::string_view(BLANKS).find(line[start])))
        ++start;
    std::size_t end = start;
    while ((end < line.size()) && ((' ' == line[end]) || (('a' <= line[end]) && (line[end] <= 'z')) ||
                                   (('A' <= line[end]) && (line[end] <= 'Z'))))
        ++end;
    const std::string reason =
        isGroupFailure ? std::string("Unauthorized user") : std::string(line.substr(start, end - start));
    const std::string_view remaining = line.substr(end);

    // The detail: past "Message:", and past "LDAP: error code <n> -" when it is there.
    std::string detail;
    if (!remaining.empty())
    {
        std::size_t position = 0;
        SkipToLetter(remaining, position);
        if (Support::StartsWithIgnoreCase(remaining.substr(position), "Message:"))
        {
            position += 8;
            SkipToLetter(remaining, position);
        }
        std::size_t detailStart = position;
        if (Support::StartsWithIgnoreCase(remaining.substr(position), "LDAP:"))
        {
            std::size_t look = position + 5;
            SkipToLetter(remaining, look);
            if (Support::StartsWithIgnoreCase(remaining.substr(look), "error code"))
            {
                look += 10;
                while ((look < remaining.size()) &&
                       ((' ' == remaining[look]) || ('0' <= remaining[look] && remaining[look] <= '9')))
                    ++look;
                if ((look < remaining.size()) && ('-' == remaining[look]))
                {
                    ++look;
                    while ((look < remaining.size()) && (' ' == remaining[look]))
                        ++look;
                    detailStart = look;
                }
            }
        }
        std::string_view text = remaining.substr(std::min(detailStart, remaining.size()));
        const std::size_t last = text.find_last_not_of(BLANKS);
        text = (std::string_view::npos == last) ? std::string_view() : text.substr(0, last + 1);
        if (!text.empty() && (']' == text.back()))
            text.remove_suffix(1);
        if (!text.empty() && ('.' == text.back()))
            text.remove_suffix(1);
        detail = text;
    }

    out_message = "msg=" + (reason.empty() ? std::string("Unknown reason") : reason);
    if (!detail.empty())
        out_message += "|more_info=" + detail;
    LogConnectResult(false, in_logger, in_settings, in_ipAddress, out_message);
    return true;
}
} // namespace Velmo::Ravori
