#pragma once
// The diagnostics of one ODBC handle (environment, connection, statement, descriptor): its records and header
// fields. It turns errors and warnings posted from anywhere below the handle into records with their SQLSTATE
// (in ODBC 2 form for an application that declared ODBC 2), native error and message text in the handle's
// locale, orders them as ODBC prescribes and answers SQLGetDiagRecW and SQLGetDiagFieldW. It is also the
// warning listener of the DSI object behind the handle.
//
// A thread may also hold records of its own on the handle: those of a call refused beside another call on the
// handle (or its asynchronous task), and of a child's free reported on its connection. That thread reads them
// in place of the handle's records until its next call on the handle; the handle's records, which the call
// under way fills and returns, are left as they are.
//
// Records are pooled per handle: clearing returns them to the pool and posting reuses them, so a handle
// allocates no record once it has had its largest number at one time. One re-entrant lock guards everything
// but the ODBC version and the flags that every call reads (error, warning, nothing to clear): those are
// atomic, written under the lock and read without it.

#include "ODBC/ODBCHeaders.h"
#include "Support/Exceptions/IMessageSource.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/SharedPtr.h"
#include "Support/TypedDataWrapper/Conversions/IWarningListener.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Velmo::DSI
{
class IResult;
}

namespace Velmo::ODBC
{
// The records the thread has posted among the handles' records (DiagManager::CountThreadRecords). In the
// initial-exec model (4 bytes of the static TLS block the C library keeps for libraries it loads later): two
// reads a call, each one instruction instead of a call into the dynamic loader.
extern thread_local constinit std::uint32_t t_threadPostedRecords __attribute__((tls_model("initial-exec")));

class DataWarningOrError;
class ParameterSets;

using Support::DiagState;
using Support::PreformattedTag;
using Support::SQLState;
using Support::velmo_row_t;
using Support::velmo_wstring;

// One cell whose value a fetch truncated (row from 1, column from 1).
struct TruncatedCell
{
    velmo_row_t m_row;
    std::uint16_t m_column;
};

class DiagManager : public Support::IWarningListener
{
  public:
    // The message source is shared; the two names are the SQL_DIAG_SERVER_NAME and SQL_DIAG_CONNECTION_NAME
    // of every record. Version 3.80 and the driver-wide locale until the owner sets them.
    DiagManager(Support::SharedPtr<Support::IMessageSource> in_messageSource,
                const velmo_wstring& in_serverName, const velmo_wstring& in_connectionName);
    ~DiagManager() override;

    DiagManager(const DiagManager&) = delete;
    DiagManager& operator=(const DiagManager&) = delete;

    // IWarningListener. The key forms load the text in the manager's locale; the ready-text forms post the
    // text unchanged. A custom SQLSTATE is posted with DiagState HY000 (errors) or 01000 (warnings).
    std::string GetLocale() const override;
    void SetLocale(const std::string& in_locale) override;

    void PostError(const Support::ErrorException& in_exception) override;
    void PostError(const SQLState& in_sqlState, std::int32_t in_componentId,
                   const velmo_wstring& in_messageKey, velmo_row_t in_rowNumber,
                   std::int32_t in_columnNumber) override;
    void PostError(const SQLState& in_sqlState, std::int32_t in_componentId,
                   const velmo_wstring& in_messageKey, const std::vector<velmo_wstring>& in_messageParams,
                   velmo_row_t in_rowNumber, std::int32_t in_columnNumber) override;
    void PostError(DiagState in_diagState, std::int32_t in_componentId, const velmo_wstring& in_messageKey,
                   velmo_row_t in_rowNumber, std::int32_t in_columnNumber) override;
    void PostError(DiagState in_diagState, std::int32_t in_componentId, const velmo_wstring& in_messageKey,
                   const std::vector<velmo_wstring>& in_messageParams, velmo_row_t in_rowNumber,
                   std::int32_t in_columnNumber) override;
    void PostError(PreformattedTag, const SQLState& in_sqlState, std::int32_t in_nativeErrorCode,
                   const velmo_wstring& in_messageText, velmo_row_t in_rowNumber,
                   std::int32_t in_columnNumber) override;
    void PostError(PreformattedTag, DiagState in_diagState, std::int32_t in_nativeErrorCode,
                   const velmo_wstring& in_messageText, velmo_row_t in_rowNumber,
                   std::int32_t in_columnNumber) override;

    void PostWarning(PreformattedTag, const SQLState& in_sqlState, std::int32_t in_nativeErrorCode,
                     const velmo_wstring& in_messageText, velmo_row_t in_rowNumber,
                     std::int32_t in_columnNumber) override;
    void PostWarning(PreformattedTag, DiagState in_diagState, std::int32_t in_nativeErrorCode,
                     const velmo_wstring& in_messageText, velmo_row_t in_rowNumber,
                     std::int32_t in_columnNumber) override;
    void PostWarning(const Support::ErrorException& in_exception, const SQLState& in_sqlState) override;
    void PostWarning(const Support::ErrorException& in_exception, DiagState in_diagState) override;
    void PostWarning(const SQLState& in_sqlState, std::int32_t in_componentId,
                     const velmo_wstring& in_messageKey, const std::vector<velmo_wstring>& in_messageParams,
                     velmo_row_t in_rowNumber, std::int32_t in_columnNumber) override;
    void PostWarning(DiagState in_diagState, std::int32_t in_componentId, const velmo_wstring& in_messageKey,
                     const std::vector<velmo_wstring>& in_messageParams, velmo_row_t in_rowNumber,
                     std::int32_t in_columnNumber) override;
    void PostWarning(const SQLState& in_sqlState, std::int32_t in_componentId,
                     const velmo_wstring& in_messageKey, velmo_row_t in_rowNumber,
                     std::int32_t in_columnNumber) override;
    void PostWarning(DiagState in_diagState, std::int32_t in_componentId, const velmo_wstring& in_messageKey,
                     velmo_row_t in_rowNumber, std::int32_t in_columnNumber) override;

    // A conversion problem: an error, or a warning when it is not one.
    void PostDataWarningOrError(const DataWarningOrError& in_problem);

    // One 01004 "StrRightTruncWarn" warning per cell, with the cell's row and column as they are (they do
    // not pass through the parameter-set mapper).
    void PostTruncationWarnings(const TruncatedCell* in_cells, std::uint32_t in_count);

    // Returns every record to the pool and resets the error and warning flags, and drops the calling
    // thread's own records (ForgetThreadRecords); the header fields stay.
    void Clear();

    // For its scope the calling thread runs an asynchronous task: the task is the call whose records are the
    // handle's, so what it posts as its own (PostThreadError) goes among them, for its collection to return.
    class TaskScope
    {
      public:
        TaskScope() noexcept;
        ~TaskScope();

        TaskScope(const TaskScope&) = delete;
        TaskScope& operator=(const TaskScope&) = delete;

      private:
        bool m_wasInTask;
    };

    // The exception as the only record of the calling thread's own (replacing its earlier ones); the
    // handle's records and flags do not change. Inside a TaskScope, posted as PostError posts it.
    void PostThreadError(const Support::ErrorException& in_exception);
    // Drops the calling thread's own records: its next call on the handle has begun. Takes no lock when no
    // thread holds any.
    // Inline: most handles hold no thread's own records, and every call asks.
    void ForgetThreadRecords() noexcept
    {
        if (m_hasThreadRecords.load(std::memory_order_relaxed))
            ForgetHeldThreadRecords();
    }
    // The number of records the calling thread has posted among the records of any handle (not its own
    // records) so far; it wraps. A call that runs beside others on its handle tells its own records by it.
    static std::uint32_t CountThreadRecords() noexcept { return t_threadPostedRecords; }

    // SQLGetDiagRecW (buffer length in characters) and SQLGetDiagFieldW (in bytes). They never post and
    // never throw: a failure gives SQL_ERROR.
    SQLRETURN SQLGetDiagRecW(SQLSMALLINT in_recNumber, SQLWCHAR* out_sqlState, SQLINTEGER* out_nativeError,
                             SQLWCHAR* out_messageText, SQLSMALLINT in_bufferLength,
                             SQLSMALLINT* out_textLength);
    SQLRETURN SQLGetDiagFieldW(SQLSMALLINT in_recNumber, SQLSMALLINT in_diagIdentifier,
                               SQLPOINTER out_diagInfo, SQLSMALLINT in_bufferLength,
                               SQLSMALLINT* out_stringLength);

    // 2, 3 or 380; any other value throws HY024 "InvalidAttrVal" and changes nothing.
    void SetODBCVersion(std::int32_t in_version);
    std::int32_t GetODBCVersion() const { return m_odbcVersion.load(std::memory_order_relaxed); }
    bool IsODBCVersion(std::int32_t in_version) const { return GetODBCVersion() == in_version; }
    // 2 for every version; 3 for 3 and 3.80; 380 for 3.80; false for anything else.
    bool IsAtLeastODBCVersion(std::int32_t in_version) const;

    // Whether a current record carries the state (given in its ODBC 3 form).
    bool HasSQLState(const SQLState& in_sqlState);
    bool HasWarning();
    bool HasError();

    // Header fields: the statement type and row count of the result that became current, or none.
    void OnNewResult(DSI::IResult* in_result);
    void ClearHeaderFields();

    // 01S05 "CancelTreatedAsCloseWarn"; only for an ODBC 2 application.
    void OnCancelTreatedAsCloseCursor();

    // While registered, the row numbers of posted records are mapped from data-source parameter-set numbers
    // to application rows. One mapper at a time.
    void RegisterParameterSetMapper(ParameterSets* in_mapper);
    void UnregisterParameterSetMapper(ParameterSets* in_mapper);

  private:
    struct DiagRecord
    {
        velmo_wstring m_ownMessage;
        const velmo_wstring* m_message = nullptr;
        velmo_row_t m_rowNumber = 0;
        std::int32_t m_columnNumber = 0;
        DiagState m_diagState = Support::DIAG_GENERAL_WARNING;
        SQLState m_sqlState;
        std::int32_t m_rank = 0;
        std::int32_t m_nativeError = 0;
    };
    using RecordList = std::vector<std::unique_ptr<DiagRecord>>;

    // The records one thread holds of its own.
    struct ThreadRecords
    {
        std::thread::id m_thread;
        RecordList m_records;
    };

    // The records not in use; they never leave the manager.
    class DiagRecordPool
    {
      public:
        // A record appended to io_records, from the pool when it has one.
        DiagRecord* Acquire(RecordList& io_records);
        // Every record of io_records into the pool; never throws.
        void Release(RecordList& io_records) noexcept;
        // The last record of io_records back into the pool; never throws.
        void ReleaseLast(RecordList& io_records) noexcept;

      private:
        RecordList m_records;
    };

    // ForgetThreadRecords once some thread has records of its own here.
    void ForgetHeldThreadRecords() noexcept;

    // The one place where records are made; the caller holds the lock. The text is copied into the record
    // with in_copy, else the record points at it.
    void PostDiagnostic(velmo_row_t in_rowNumber, std::int32_t in_columnNumber, DiagState in_diagState,
                        const SQLState& in_customState, std::int32_t in_nativeError,
                        const velmo_wstring* in_message, bool in_copy, bool in_mapRow = true);
    // A warning of a message key: the text loaded in the locale, or the truncation cache for
    // "StrRightTruncWarn" of the ODBC component.
    void PostKeyWarning(DiagState in_diagState, const SQLState& in_customState, std::int32_t in_componentId,
                        const velmo_wstring& in_messageKey,
                        const std::vector<velmo_wstring>* in_messageParams, velmo_row_t in_rowNumber,
                        std::int32_t in_columnNumber);
    // A record of the exception's diagnostic, its text resolved in the locale; an error or a warning.
    void PostResolved(const Support::ErrorException& in_exception, DiagState in_diagState,
                      const SQLState& in_customState, bool in_isError);
    // A record of a ready text; an error or a warning.
    void PostText(DiagState in_diagState, const SQLState& in_customState, std::int32_t in_nativeError,
                  const velmo_wstring& in_messageText, velmo_row_t in_rowNumber, std::int32_t in_columnNumber,
                  bool in_isError);
    const velmo_wstring& GetTruncationMessage();
    void PostTruncationWarning(velmo_row_t in_rowNumber, std::int32_t in_columnNumber, bool in_mapRow);

    // The text of the exception's diagnostic in the locale (HY000 "InternalErr" for a check of the program
    // itself); the caller holds the lock.
    velmo_wstring ResolveText(const Support::ErrorException& in_exception, DiagState in_diagState,
                              std::int32_t& out_nativeError);
    // The records the calling thread reads: its own when it holds some, else the handle's (sorted). The
    // caller holds the lock.
    const RecordList& GetReadRecords();

    void EnsureSorted();
    static std::uint32_t GetReportedRecordCount(const RecordList& in_records);
    // The value of a header field or of a record's field of in_records; the caller holds the lock.
    void GetField(const RecordList& in_records, SQLSMALLINT in_recNumber, SQLSMALLINT in_diagIdentifier,
                  SQLSMALLINT in_bufferLength, bool in_isLengthInBytes, SQLPOINTER out_value,
                  bool* out_isTruncated, SQLSMALLINT* out_stringLength);
    void GetStringField(const velmo_wstring& in_text, SQLSMALLINT in_bufferLength, bool in_isLengthInBytes,
                        SQLPOINTER out_value, bool* out_isTruncated, SQLSMALLINT* out_stringLength);

    SQLLEN m_rowCount = 0;
    SQLLEN m_cursorRowCount = 0;
    velmo_wstring m_dynamicFunction;
    SQLINTEGER m_dynamicFunctionCode = 0;
    const velmo_wstring m_serverName;
    const velmo_wstring m_connectionName;
    std::string m_locale;
    mutable Support::CriticalSection m_criticalSection;
    DiagRecordPool m_recordPool;
    RecordList m_records;
    // At most MAX_THREAD_RECORDS threads, the oldest dropped first.
    std::vector<ThreadRecords> m_threadRecords;
    Support::SharedPtr<Support::IMessageSource> m_messageSource;
    ParameterSets* m_parameterSetMapper = nullptr;
    velmo_wstring m_truncationMessage;
    std::int32_t m_truncationNativeError = -1;
    bool m_isTruncationMessageLoaded = false;
    std::atomic<bool> m_hasError{false};
    std::atomic<bool> m_hasWarning{false};
    // No record and neither flag set: Clear has nothing to do.
    std::atomic<bool> m_isCleared{true};
    // m_threadRecords is not empty.
    std::atomic<bool> m_hasThreadRecords{false};
    bool m_isSorted = false;
    std::atomic<std::int32_t> m_odbcVersion{SQL_OV_ODBC3_80};
};
} // namespace Velmo::ODBC
