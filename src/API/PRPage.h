#pragma once
// The page step, the one way every part of the driver reads the answers of a query: a page is the answer to
// the POST of a statement or to the GET of a "nextUri". Reading it checks the status, parses the JSON, takes
// the nextUri, posts the server's warnings and raises the server's error; the page keeps the headers that
// came with it. FollowPages is the page loop: it follows nextUri from page to page until the caller has what
// it needs or the query has no further page.

#include "API/PRCancelFlag.h"
#include "API/PRDeadline.h"
#include "API/PRJsonValue.h"
#include "API/RESTAction.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace Velmo::Support
{
class ILogger;
class IWarningListener;
} // namespace Velmo::Support

namespace Velmo::Ravori
{
class PRConnection;
struct PRConnectionSettings;

struct PRPage
{
    // The answer: its HTTP status, its body and the session and statement headers it carried.
    std::int32_t m_status = 0;
    std::string m_body;
    RESTResponseHeaders m_headers;
    // What reading found: the parsed body (when m_isJson) and its nextUri, empty on the last page.
    PRJsonDocument m_document;
    bool m_isJson = false;
    std::string m_nextUri;
    // The transaction the query's statement was posted in ("NONE" or empty: none). The pages of a query keep
    // the id of its POST, whatever later requests carry: an answer that says the server does not know the
    // transaction names this one, which may have ended, and a newer one begun, since.
    std::string m_transactionId;

    // Whether the page is JSON with an "error" member.
    bool HasError() const { return m_document.GetRoot().HasMember("error"); }
};

// How one page step waits, and what it does with a page besides reading it.
struct PRPageOptions
{
    // Set by another thread: the transfer ends and the step throws "OperationCanceledError".
    const PRCancelFlag* m_cancel = nullptr;
    // Where the step's wait ends with its timeout.
    PRDeadline m_deadline;
    // Failures the caller finds in the page instead of having them thrown: a status other than 200, a body
    // that is not JSON, the server's "error".
    bool m_isStatusKept = false;
    bool m_isUnreadKept = false;
    bool m_isServerErrorKept = false;
    // The body is parsed in place rather than copied, by a caller that needs only the document: a page read
    // with status 200 is left with an empty body (the room of its previous text kept for the next answer).
    bool m_isBodyTaken = false;
    // The server's warnings of the page go to this listener (none: not posted); a text in the set is not
    // posted again, and each posted text joins it.
    Support::IWarningListener* m_warnings = nullptr;
    std::unordered_set<std::string>* m_postedWarnings = nullptr;
    // The connection's settings (warnings muted, error text) and the logger; both may be null.
    const PRConnectionSettings* m_settings = nullptr;
    Support::ILogger* m_logger = nullptr;
    // The connection whose transaction ends when a thrown error says that the server does not know it
    // (UNKNOWN_TRANSACTION, NOT_IN_TRANSACTION); may be null.
    PRConnection* m_connection = nullptr;

    bool IsCanceled() const { return (nullptr != m_cancel) && m_cancel->load(); }
};

// Reads the answer in the page: a cancel throws "OperationCanceledError"; a status other than 200 throws
// "PRHttpErr" (the status and the start of the body), a body that is not JSON "PRJSONParseError" (the
// parser's code), unless the options keep them; then the nextUri, and CheckPage.
void ReadPage(PRPage& io_page, const PRPageOptions& in_options);

// Where pages come from: GetPage gives the answer (status, body, headers) of the GET of a nextUri, without
// reading it; ReadPage reads it (the page step's ReadPage).
class IPRPageSource
{
  public:
    virtual ~IPRPageSource() = default;
    virtual void GetPage(const std::string& in_uri, PRPage& io_page, const PRPageOptions& in_options) = 0;
    virtual void ReadPage(PRPage& io_page, const PRPageOptions& in_options)
    {
        Ravori::ReadPage(io_page, in_options);
    }
};

// The nextUri of an unread body, found by a quick scan of the top-level object's members that stops at the
// first "nextUri" key, the one a parse of the body answers: its text when it is a non-empty string without
// escapes, found within the first SCAN bytes with no escaped key before it. Nothing otherwise (no nextUri,
// not reached, not plain, or not an object); only a full read can tell then. The body is not checked past
// the value: a body that the read finds not JSON has no nextUri, whatever the scan found.
std::optional<std::string> FindNextUri(std::string_view in_body);
// The server's side of a read page: its warnings posted, its "error" thrown (the server's error, or
// "PRJSONParseError" for an error object that can't be read) unless the options keep it; an error that says
// the server does not know the transaction first ends the options' connection's transaction, when that is
// still the page's (PRPage::m_transactionId).
void CheckPage(const PRPage& in_page, const PRPageOptions& in_options);
// The id of the query a statement's answer started, from a page a cancel left unread: its "id" when the
// answer came whole with status 200; empty otherwise.
std::string ReadUnreadQueryId(const PRPage& in_page);

// The page loop. in_isDone is asked of the page in io_page and then of each next page, which replaces it (the
// GET of the nextUri from the source, then ReadPage), until it answers true or a page has no nextUri.
void FollowPages(IPRPageSource& io_source, PRPage& io_page, const PRPageOptions& in_options,
                 const std::function<bool(PRPage&)>& in_isDone);
} // namespace Velmo::Ravori
