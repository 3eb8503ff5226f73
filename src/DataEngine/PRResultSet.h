#pragma once
// One statement's result: posts the text, follows "nextUri" page by page (the pages after the first through
// the background fetch), turns "columns" into DSI columns and each JSON value of a row into its column's
// SqlData. A page that reports an "updateType" belongs to a statement without output: it is run to its last
// page in the foreground and never abandoned.

#include "API/PRJsonValue.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/Client/DSISimpleResultSet.h"
#include "DataEngine/FetchWorker.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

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

    // The worker's page source: GETs a page through the statement's client.
    void FetchPage(const std::string& in_uri, std::string& out_body, PRResponseHeaders& out_headers,
                   const std::atomic<bool>& in_abort) override;

  private:
    // Reads the page in m_document: error, id, columns, data. True when it has rows.
    bool TakePage();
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
};
} // namespace Velmo::Ravori
