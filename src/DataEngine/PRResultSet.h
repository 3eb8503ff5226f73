#pragma once
// One statement's result: posts the text, follows "nextUri" page by page (the pages after the first through
// the background fetch), turns "columns" into DSI columns and each JSON value of a row into its column's
// SqlData. A page that reports an "updateType" belongs to a statement without output: it is run to its last
// page in the foreground and never abandoned. Each page's warnings reach the statement when the reader takes
// the page (a warning the server repeats on later pages once), and each page's session and statement headers
// are gathered for an updateType that a later page reports.

#include "API/PRJsonValue.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/Client/DSISimpleResultSet.h"
#include "DataEngine/FetchWorker.h"
#include "DataEngine/PRValueReader.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

namespace Velmo::Ravori
{
class PRStatement;

class PRResultSet : public DSI::DSISimpleResultSet, public IPRPageSource
{
  public:
    explicit PRResultSet(PRStatement* in_statement);
    ~PRResultSet() override;

    // Posts the text and reads its pages until one has rows or the last page is read. Throws the server's
    // error, "PRJSONParseError", or "OperationCanceledError" after Cancel.
    void Execute(const std::string& in_text);
    // Sets the columns of the text's answer without reading rows: the describe of a statement that is not
    // prepared on the server.
    void Describe(const std::string& in_text);
    // Forgets the columns described so far.
    void ClearColumns() { m_columns.Clear(); }
    // Sets the columns of the server's prepared statement from its DESCRIBE OUTPUT, without running it.
    void DescribePrepared(const std::string& in_name);

    // From any thread: the query ends on the server and the reader gets "OperationCanceledError".
    void Cancel();
    void ClearCancel();

    // The current row's value of the column as text: empty for NULL or a value that is no string.
    std::optional<std::string> GetCurrentString(std::uint16_t in_column) const;
    // Whether the current row's value of the column is JSON true.
    bool IsCurrentTrue(std::uint16_t in_column) const;

    DSI::IColumns* GetSelectColumns() override;
    // A text whose answer carried an update type (an EXECUTE of an INSERT) is a row count, not rows.
    DSI::DSIResultType GetResultType() override;
    bool HasRowCount() override;
    using DSI::DSISimpleResultSet::GetRowCount;
    std::intptr_t GetRowCount() override;
    using DSI::DSISimpleResultSet::RetrieveData;
    bool RetrieveData(std::uint16_t in_column, Support::SqlData* io_data, std::int32_t in_offset,
                      std::intptr_t in_maxSize) override;

  protected:
    void DoCloseCursor() override;
    bool MoveToNextRow() override;

    // The result's requests to the server, through the statement's client: the POST of a text (gives the
    // status; the answer and its headers out) and the DELETE that abandons the page the server still holds.
    virtual std::int32_t Submit(const std::string& in_text, std::string& out_body,
                                RESTResponseHeaders& out_headers);
    virtual void Abandon(const std::string& in_uri);
    // The source of every page after the first, in the foreground and in the background: GETs a page through
    // the statement's client.
    void FetchPage(const std::string& in_uri, std::string& out_body, RESTResponseHeaders& out_headers,
                   const std::atomic<bool>& in_abort) override;

  private:
    // Reads the page in m_document: error, id, columns, data. True when it has rows.
    bool TakePage();
    // The page in m_document has come with these headers: they are gathered, its new warnings posted and its
    // updateType noted.
    void TakeHeadersAndWarnings(const RESTResponseHeaders& in_headers);
    // After the last page: applies a noted updateType once, with the headers of every page.
    void ApplyUpdateType();
    void SetQueryId(const std::string& in_id);
    void InitializeColumns(const PRJsonValue& in_columns);
    // Appends a column of the name and Trino type; the "columns" element, when given, sizes exact numerics,
    // else the type text does; the source is the catalog, schema and table the column comes from.
    void AddColumn(const std::string& in_name, const std::string& in_type, const PRJsonValue* in_element,
                   const std::array<std::string, 3>* in_source);
    void ThrowIfCanceled() const;
    // Ends the background fetch and abandons the page the server still holds, once.
    void StopFetch();

    PRStatement* m_statement;
    DSI::DSIResultSetColumns m_columns;
    std::string m_body;
    PRJsonDocument m_document;
    PRJsonValue m_data;
    PRJsonValue m_row;
    // The value of the current row that the application reads in pieces.
    PRValuePieces m_pieces;
    std::size_t m_rowIndex = 0;
    std::size_t m_rowsInPage = 0;
    std::string m_nextUri;
    std::mutex m_queryIdLock;
    std::string m_queryId;
    std::atomic<bool> m_isCanceled{false};
    std::unique_ptr<FetchWorker> m_worker;
    std::unique_ptr<FetchBuffer> m_page;
    bool m_isEnded = true;
    // Set when the answer carried an update type: its count, -1 when it told none.
    std::optional<std::int64_t> m_updateCount;
    // Of the current execution: the headers of the pages taken so far, the warning texts posted and an
    // updateType reported by a page that came after the rows began.
    RESTResponseHeaders m_headers;
    std::unordered_set<std::string> m_postedWarnings;
    std::string m_updateType;
};
} // namespace Velmo::Ravori
