#pragma once
// One statement's result: posts the text, follows "nextUri" page by page through the page step (the pages
// after the first through the background fetch), turns "columns" into DSI columns and each JSON value of a
// row into its column's SqlData. A page that reports an "updateType" belongs to a statement without output:
// it is run to its last page in the foreground and never abandoned. Each page's warnings reach the statement
// when the reader takes the page (a warning the server repeats on later pages once), and each page's session
// and statement headers are gathered for an updateType that a later page reports. A wait for the server
// longer than the statement's query timeout ends the query on the server and fails with HYT00.

#include "API/PRCancelFlag.h"
#include "API/PRJsonValue.h"
#include "API/PRPage.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/Client/DSISimpleResultSet.h"
#include "DataEngine/FetchWorker.h"
#include "DataEngine/PRValueReader.h"

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace Velmo::Ravori
{
class PRStatement;

class PRResultSet : public DSI::DSISimpleResultSet, public IPRPageSource
{
  public:
    explicit PRResultSet(PRStatement* in_statement);
    ~PRResultSet() override;

    // Posts the text and reads its pages until one has rows or the last page is read. Throws the server's
    // error, "PRJSONParseError", "OperationCanceledError" after Cancel, or the query timeout.
    void Execute(const std::string& in_text);
    // Sets the columns of the text's answer without reading rows: the describe of a statement that is not
    // prepared on the server.
    void Describe(const std::string& in_text);
    // Sets the columns that a SHOW, DESCRIBE or EXPLAIN text (leading blanks removed) always answers with,
    // without running it; no columns for another text.
    void DescribeFixed(const std::string& in_text);
    // Forgets the columns described so far, and the value holders of the column-wise fetch made for them.
    void ClearColumns();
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
    // Ready when the page read holds the rows and one more, the result ends with it, or the pages taken again
    // after a rewind and those the background fetch has ready bring the rest and one more, or the end, or a
    // failure.
    bool IsMoveReady(std::uint64_t in_rows) override;
    // After the last row of the page read: waits for the background fetch's next page, passing over the
    // pages without rows before the last, so that the next move is ready.
    void AwaitNextMove() override;
    // A rewindable row set keeps every page it takes (the background fetch gets a new buffer for each), so
    // that a rewind can take them again, in order, before any page of the background fetch.
    void BeginRowSet(bool in_isRewindable) override;
    void EndRowSet() noexcept override;
    void RewindRowSet() override;
    // The reader's wait for a page ends ("OperationCanceledError" from a move, AwaitNextMove returns); the
    // query, the background fetch and the pages stay, for the next move.
    void InterruptWait() override;
    void ClearWaitInterrupt() override;
    // A JSON string value as it stands in the page (numbers, booleans and the rest have no text kept).
    bool GetCellText(std::uint16_t in_column, std::string_view& out_text) override;
    // A string, for a holder that takes it as it stands: a narrow character type, or a wide one kept in
    // UTF-8 (as the value reader copies it).
    bool GetCellBytes(std::uint16_t in_column, const Support::SqlTypeMetadata& in_metadata,
                      std::string_view& out_bytes) override;
    // The types ReadFixedRavoriValue reads, of their own size.
    bool RetrieveFixedValue(std::uint16_t in_column, const Support::SqlTypeMetadata& in_metadata,
                            void* out_bytes, std::uint32_t in_size, bool& out_isNull) override;
    // Both forms read the value here, without a second virtual call per cell.
    std::int64_t RetrieveData(std::uint16_t in_column, Support::SqlData* io_data, std::int64_t in_offset,
                              std::intptr_t in_maxSize) override;
    bool RetrieveData(std::uint16_t in_column, Support::SqlData* io_data, std::int32_t in_offset,
                      std::intptr_t in_maxSize) override;
    // Every column can be fetched column-wise: its values go through the rules of RetrieveData, page by
    // page, into the bound columns' column-wise converters.
    bool SupportsBulkFetch(const std::vector<std::uint16_t>& in_boundColumns) override;

  protected:
    void DoCloseCursor() override;
    bool MoveToNextRow() override;
    // The next row as MoveToNextRow takes it and the rows after it on its page, up to in_rowsWanted, column
    // by column; a value that can't be read is an error of its row and column, as RetrieveData's is.
    std::uint64_t DoBulkFetch(std::uint64_t in_rowsWanted,
                              const std::vector<DSI::SqlToCBulkConverterWrapper*>& in_boundColumns) override;

    // The result's requests to the server, through the statement's client, answers not read (PRPage.h): the
    // POST of a text and the DELETE that abandons the page the server still holds.
    virtual void Submit(const std::string& in_text, PRPage& io_page, const PRPageOptions& in_options);
    virtual void Abandon(const std::string& in_uri);
    // The source of every page after the first, in the foreground and in the background: the GET of a page
    // through the statement's client.
    void GetPage(const std::string& in_uri, PRPage& io_page, const PRPageOptions& in_options) override;

  private:
    // Notes what a read page tells besides its rows: its nextUri, its headers gathered, its new warnings
    // posted, its error thrown, its updateType noted, the query id, the columns.
    void NotePage(const PRPage& in_page);
    // Takes the read page in m_current: NotePage (only its nextUri for a page taken again after a rewind,
    // which was noted the first time), then its data. True when it has rows for the reader; a page fetched in
    // the background may have rows that RowsTaken skips.
    bool TakePage(bool in_isFetched, bool in_isTakenAgain = false);
    // The buffer of the page that m_current replaced: kept for a rewindable row set, else given back to the
    // background fetch (a page taken again after a rewind came from no buffer of its own and goes).
    void SetPageAside(std::unique_ptr<FetchBuffer> in_page, bool in_isTakenAgain);
    // Forgets the row set's kept pages and those to take again.
    void ForgetRowSet() noexcept;
    // Whether a page fetched in the background can be taken ahead of the reader: it has nothing for the
    // reader, another page follows it, and noting it can't fail.
    bool IsPassedOver(const PRPage& in_page);
    // The rows the reader takes from a page fetched in the background: under PartialResultEmulation none
    // while another page follows it.
    std::size_t RowsTaken(const PRPage& in_page) const;
    // Whether taking the page ends the reading: it is the last, or it fails.
    static bool EndsReading(const PRPage& in_page);
    // After a timeout: the query ends on the server, and the result with it.
    void EndAfterTimeout();
    // After a cancel that came while the text was posted: the answer, when it came whole, was left unread,
    // and the query it started ends all the same.
    void EndUnreadQuery();
    // The DELETE of a query once, for a cancel.
    void CancelQueryOnce(const std::string& in_id);
    std::string GetQueryId();
    // After the last page: applies a noted updateType once, with the headers of every page.
    void ApplyUpdateType();
    void SetQueryId(const std::string& in_id);
    void InitializeColumns(const PRJsonValue& in_columns);
    // Appends a column of the name and Trino type; the "columns" element, when given, sizes exact numerics,
    // else the type text does; the source is the catalog, schema and table the column comes from.
    void AddColumn(const std::string& in_name, const std::string& in_type, const PRJsonValue* in_element,
                   const std::array<std::string, 3>* in_source);
    void ThrowIfCanceled() const;
    // The result set of the DESCRIBE OUTPUT under way, which a cancel reaches too (none: nullptr); a cancel
    // already made reaches it at once.
    void SetDescribing(PRResultSet* in_describing);
    // The columns of the prepared statement from the rows of its DESCRIBE OUTPUT.
    void ReadDescribedColumns(PRResultSet& io_describe);
    // One bound column of rows in_first ... in_first + in_count - 1 of the page read, through its wrapper.
    void ConvertColumn(DSI::SqlToCBulkConverterWrapper& io_wrapper, std::size_t in_first,
                       std::size_t in_count);
    // Rows in_first ... in_first + in_count - 1 of the column read into one segment and converted.
    void ConvertValues(DSI::SqlToCBulkConverterWrapper& io_wrapper, Support::SqlData& io_holder,
                       std::size_t in_first, std::size_t in_count);
    // The background fetch of the pages after m_nextUri, started once.
    void StartWorker();
    // Ends the background fetch and abandons the page the server still holds, once.
    void StopFetch();

    PRStatement* m_statement;
    DSI::DSIResultSetColumns m_columns;
    // The page being read; rows point into its document.
    PRPage m_current;
    PRJsonValue m_data;
    PRJsonValue m_row;
    // The value of the current row that the application reads in pieces.
    PRValuePieces m_pieces;
    // The column-wise fetch: the segment of a column and a value holder per column (made when first used).
    PRColumnSegmentReader m_segmentReader;
    std::vector<Support::AutoPtr<Support::SqlData>> m_bulkHolders;
    std::size_t m_rowIndex = 0;
    std::size_t m_rowsInPage = 0;
    std::string m_nextUri;
    // The transaction the current query was posted in, given to each of its later pages
    // (PRPage::m_transactionId); set before the background fetch starts.
    std::string m_transactionId;
    // Guards the query's id and the id a cancel ended; an id learnt after a cancel ends its query too.
    std::mutex m_queryIdLock;
    std::string m_queryId;
    std::string m_canceledQueryId;
    PRCancelFlag m_isCanceled;
    std::atomic<bool> m_isWaitInterrupted{false};
    // The reader replaces the worker and the describe under the lock; Cancel reaches them under the lock from
    // any thread.
    std::mutex m_workerLock;
    std::unique_ptr<FetchWorker> m_worker;
    PRResultSet* m_describing = nullptr;
    bool m_isEnded = true;
    // A rewindable row set: the pages taken since it began (first the page read then), and where the reader
    // stood then.
    bool m_isRowSetKept = false;
    std::vector<std::unique_ptr<FetchBuffer>> m_keptPages;
    std::size_t m_markRowIndex = 0;
    std::size_t m_markRowsInPage = 0;
    std::string m_markNextUri;
    std::int32_t m_markRow = 0;
    bool m_markHasStartedFetch = false;
    // The pages of a rewound row set after its first, taken again before the background fetch's next page.
    std::deque<std::unique_ptr<FetchBuffer>> m_pagesToTakeAgain;
    // Set when the answer carried an update type: its count, -1 when it told none.
    std::optional<std::int64_t> m_updateCount;
    // Of the current execution: the headers of the pages taken so far, the warning texts posted and an
    // updateType reported by a page that came after the rows began.
    RESTResponseHeaders m_headers;
    std::unordered_set<std::string> m_postedWarnings;
    std::string m_updateType;
};
} // namespace Velmo::Ravori
