#include "API/PRPage.h"

#include "Core/PRConnection.h"
#include "Core/PRConnectionSettings.h"
#include "Core/PRErrors.h"
#include "Core/PRUtils.h"

#include <algorithm>
#include <optional>

namespace Velmo::Ravori
{
namespace
{
// The start of an answer that an error names.
constexpr std::size_t ANSWER_EXCERPT_BYTES = 512;
// How far FindNextUri looks: Trino writes nextUri among the first members, before the columns and rows.
constexpr std::size_t NEXT_URI_SCAN_BYTES = 16384;

bool IsJsonSpace(char in_char)
{
    return (' ' == in_char) || ('\t' == in_char) || ('\n' == in_char) || ('\r' == in_char);
}

// The end (past the closing quote) of the string that starts at in_at; npos when it does not end in the text.
std::size_t EndOfString(std::string_view in_text, std::size_t in_at, bool& out_isEscaped)
{
    for (std::size_t at = in_at + 1; at < in_text.size(); ++at)
    {
        if ('\\' == in_text[at])
        {
            out_isEscaped = true;
            ++at;
        }
        else if ('"' == in_text[at])
        {
            return at + 1;
        }
    }
    return std::string_view::npos;
}

// Trino's answers to a request that names a transaction the server does not have.
bool IsTransactionUnknown(const PRPage& in_page)
{
    const std::optional<std::string> name =
        in_page.m_document.GetRoot().Member("error").Member("errorName").GetString();
    return name && (("UNKNOWN_TRANSACTION" == *name) || ("NOT_IN_TRANSACTION" == *name));
}
} // namespace

void ReadPage(PRPage& io_page, const PRPageOptions& in_options)
{
    // An answer that arrives after a cancel is not read.
    if (in_options.IsCanceled())
        throw PRErrors::Canceled();
    io_page.m_isJson = false;
    io_page.m_nextUri.clear();
    if (200 != io_page.m_status)
    {
        io_page.m_document.Parse(std::string_view());
        if (in_options.m_isStatusKept)
            return;
        throw PRErrors::HttpStatus(io_page.m_status, io_page.m_body.substr(0, ANSWER_EXCERPT_BYTES));
    }
    io_page.m_isJson = in_options.m_isBodyTaken ? io_page.m_document.ParseTaken(io_page.m_body)
                                                : io_page.m_document.Parse(io_page.m_body);
    if (!io_page.m_isJson)
    {
        if (in_options.m_isUnreadKept)
            return;
        throw PRErrors::JsonParse(std::to_string(io_page.m_document.GetParseErrorCode()));
    }
    io_page.m_nextUri = io_page.m_document.GetRoot().Member("nextUri").GetString().value_or(std::string());
    CheckPage(io_page, in_options);
}

std::optional<std::string> FindNextUri(std::string_view in_body)
{
    const std::string_view text = in_body.substr(0, NEXT_URI_SCAN_BYTES);
    std::size_t at = 0;
    const auto skipSpace = [&]
    {
        while ((at < text.size()) && IsJsonSpace(text[at]))
            ++at;
    };
    skipSpace();
    if ((at >= text.size()) || ('{' != text[at]))
        return std::nullopt;
    ++at;
    for (;;)
    {
        // A member: its key (one with escapes could name nextUri in other words), ':', its value.
        skipSpace();
        if ((at >= text.size()) || ('"' != text[at]))
            return std::nullopt;
        bool isEscaped = false;
        const std::size_t keyEnd = EndOfString(text, at, isEscaped);
        if ((std::string_view::npos == keyEnd) || isEscaped)
            return std::nullopt;
        const std::string_view key = text.substr(at + 1, keyEnd - at - 2);
        at = keyEnd;
        skipSpace();
        if ((at >= text.size()) || (':' != text[at]))
            return std::nullopt;
        ++at;
        skipSpace();
        if (at >= text.size())
            return std::nullopt;
        if ("nextUri" == key)
        {
            if ('"' != text[at])
                return std::nullopt;
            const std::size_t valueEnd = EndOfString(text, at, isEscaped);
            if ((std::string_view::npos == valueEnd) || isEscaped || (valueEnd - at <= 2))
                return std::nullopt;
            return std::string(text.substr(at + 1, valueEnd - at - 2));
        }
        // Any other value is passed over, up to the ',' that ends it; the object's end ends the scan.
        std::size_t depth = 0;
        while ((at < text.size()) && ((0 != depth) || (',' != text[at])))
        {
            const char c = text[at];
            if ('"' == c)
            {
                at = EndOfString(text, at, isEscaped);
                if (std::string_view::npos == at)
                    return std::nullopt;
                continue;
            }
            if (('{' == c) || ('[' == c))
            {
                ++depth;
            }
            else if (('}' == c) || (']' == c))
            {
                if (0 == depth)
                    return std::nullopt;
                --depth;
            }
            ++at;
        }
        if (at >= text.size())
            return std::nullopt;
        ++at;
    }
}

void CheckPage(const PRPage& in_page, const PRPageOptions& in_options)
{
    if (!in_page.m_isJson)
        return;
    if ((nullptr != in_options.m_warnings) && (nullptr != in_options.m_settings))
    {
        PRUtils::PostServerWarnings(in_page.m_document, *in_options.m_settings, in_options.m_logger,
                                    in_options.m_warnings, in_options.m_postedWarnings);
    }
    if (!in_options.m_isServerErrorKept && in_page.HasError())
    {
        // A request that failed because its transaction is gone says so, whichever statement sent it.
        if (IsTransactionUnknown(in_page))
        {
            if (nullptr != in_options.m_connection)
                in_options.m_connection->ForgetTransaction(in_page.m_transactionId);
            PRUtils::ThrowTransactionEndedByServer(in_page.m_document, in_options.m_logger);
        }
        PRUtils::ThrowServerError(in_page.m_document, in_options.m_logger,
                                  (nullptr != in_options.m_settings) &&
                                      in_options.m_settings->m_truncateErrorMessage);
    }
}

std::string ReadUnreadQueryId(const PRPage& in_page)
{
    if ((200 != in_page.m_status) || in_page.m_body.empty())
        return std::string();
    PRJsonDocument answer;
    if (!answer.Parse(in_page.m_body))
        return std::string();
    return answer.GetRoot().Member("id").GetString().value_or(std::string());
}

void FollowPages(IPRPageSource& io_source, PRPage& io_page, const PRPageOptions& in_options,
                 const std::function<bool(PRPage&)>& in_isDone)
{
    while (!in_isDone(io_page) && !io_page.m_nextUri.empty())
    {
        const std::string uri = io_page.m_nextUri;
        io_source.GetPage(uri, io_page, in_options);
        ReadPage(io_page, in_options);
    }
}
} // namespace Velmo::Ravori
