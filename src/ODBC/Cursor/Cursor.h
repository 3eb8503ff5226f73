#pragma once
// The ODBC layer's view of one open result set of the data source: its columns, the per-column conversion
// state of bound columns and of SQLGetData, which columns SQLGetData may read and in which order, and the
// conversion of one column of the current row into an application buffer. Before every row set it brings its
// picture of the bound columns in line with the application row descriptor (through the descriptor's change
// counters and identity) and converts each row of bound columns.
//
// Row-set movement and the gathering of truncated cells belong to the subclass (ForwardOnlyCursor). A cursor
// is used under its statement's locks; an explicit ARD is locked while its records are read.

#include "ODBC/DataProcessing/CellConverters.h"
#include "ODBC/ODBCHeaders.h"
#include "Support/AutoPtr.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Velmo::Support
{
class ILogger;
class SqlCData;
class SqlCDataPool;
class SqlTypeMetadata;
class TypeConversionInfo;
} // namespace Velmo::Support

namespace Velmo::DSI
{
class IConnection;
class IResult;
class IStatement;
class ODBCSemantics;
} // namespace Velmo::DSI

namespace Velmo::ODBC
{
class AppDescriptor;
class AppDescriptorRecord;
class DiagManager;

// A row's status from the outcomes of its cells, on the row path and the column-wise path alike.
SQLUSMALLINT RowStatusOf(const DSI::RowOutcome& in_outcome) noexcept;

class Cursor
{
  public:
    virtual ~Cursor();

    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // SQLGetData on the current row with the statement's current ARD: SQL_SUCCESS, SQL_SUCCESS_WITH_INFO
    // (01004 posted), SQL_ERROR (22002 posted for a NULL value without an indicator) or SQL_NO_DATA (the
    // value was read completely). Every other failure is thrown as an ErrorException.
    SQLRETURN GetData(AppDescriptor* in_ard, std::uint16_t in_column, std::int16_t in_cType,
                      SQLPOINTER out_target, SQLLEN in_bufferLength, SQLLEN* out_lengthOrIndicator);

    // SQLFetch, SQLFetchScroll and SQLExtendedFetch: the next row set of up to in_rowsetSize rows into the
    // ARD's bound columns, with the row status array and the rows-fetched cell (either may be null). After a
    // row set of more than one row SQLGetData refuses every column; a row set of one row makes the columns
    // gettable again. With in_isRewindable (an asynchronous fetch) a fetch that a cancel ends leaves every
    // row for the next fetch (IResult::BeginRowSet).
    SQLRETURN FetchScroll(std::int16_t in_orientation, SQLLEN in_offset, SQLULEN in_rowsetSize,
                          AppDescriptor* in_ard, SQLUSMALLINT* out_rowStatus, SQLULEN* out_rowsFetched,
                          bool in_isRewindable = false);

    // Whether FetchScroll of a row set of up to in_rowsetSize rows in the orientation would answer without
    // waiting for the data source; no, unless the cursor knows better.
    virtual bool IsFetchReady(std::int16_t in_orientation, SQLULEN in_rowsetSize);
    // After a row set: waits until the result's move after it is ready (the wait an asynchronous fetch takes
    // on for the fetches after it).
    void AwaitNextMove();

    // The number (from 1) of the first row of the current row set; 24000 "InvalidCursorPos" when the cursor
    // is not on a row set.
    virtual std::uint64_t GetCursorRow() = 0;

    // Whether the cursor stands on a row set, also on one that ended the result early.
    bool IsOnRowSet() const noexcept { return (ON_ROWSET == m_location) || m_isLastRowSetDelivered; }

    std::uint16_t GetColumnCount() const noexcept { return m_columnCount; }

    // The checks SQLGetData makes of a column before reading it (07009, 24000).
    virtual void CheckForGetDataErrors(std::uint16_t in_column);

    // 07006 "DataConvNotSupported" when the connection cannot convert the SQL type to the C type.
    void CheckForIllegalConversion(std::int16_t in_sqlType, std::int16_t in_cType, std::uint16_t in_column);

  protected:
    enum Location : std::int32_t
    {
        BEFORE_RESULT_SET = 0,
        ON_ROWSET = 1,
        AFTER_RESULT_SET = 2
    };

    // in_restrictedGetData: SQLGetData reads only columns after the highest bound one, in ascending order.
    Cursor(DSI::IStatement* in_statement, DSI::IResult* in_result, DiagManager& in_diagManager,
           Support::ILogger* in_log, bool in_hasVariableBookmarks, bool in_isGetDataRestricted);

    virtual SQLRETURN DoFetchRowset(std::int16_t in_orientation, SQLLEN in_offset, SQLULEN in_rowsetSize,
                                    AppDescriptor* in_ard, SQLUSMALLINT* out_rowStatus,
                                    SQLULEN* out_rowsFetched) = 0;
    // A cell (row in the row set from 1, column from 1) whose value was cut; posted as 01004 later.
    virtual void AddTruncatedCell(std::uint32_t in_row, std::uint16_t in_column) = 0;
    virtual void FlushTruncatedCells() = 0;

    // Synchronises the bound columns with the ARD; true when any binding changed.
    bool UpdateBindings(AppDescriptor* in_ard);
    // Prepares a converter for each bound column whose binding changed.
    void RebuildColumnConverters();
    // Points every bound column at row in_row (from 1) of the application's arrays. Nothing is done when the
    // records of an implicit ARD already point there: only this cursor moves them, and they are readdressed
    // after any set of a record field (which moves the ARD's change counter, see UpdateBindings) and after a
    // change of the bind type or the bind offset.
    void AddressRow(SQLINTEGER in_bindType, SQLLEN in_bindOffset, SQLULEN in_row);
    // Converts the current row's bound columns into row in_rowInRowset of the arrays (addressed before);
    // SQL_ROW_SUCCESS, SQL_ROW_SUCCESS_WITH_INFO or SQL_ROW_ERROR.
    SQLUSMALLINT FetchRow(SQLULEN in_rowInRowset);

    // Bound columns in binding order (0-based indexes), their records and SQL metadata.
    std::vector<std::uint16_t> GetBoundColumnIndexes() const;
    AppDescriptorRecord* GetBoundRecord(std::uint16_t in_column) const;
    // Whether a cut value of the bound column (from 1) is posted with the truncated cells, as a column read
    // in parts is, rather than at once.
    bool IsTruncationHeld(std::uint16_t in_column) const;
    Support::SqlTypeMetadata* GetColumnMetadata(std::uint16_t in_column) const;

    // The driver's semantics object.
    static DSI::ODBCSemantics* GetSemantics();

    DSI::IStatement* GetStatement() const noexcept { return m_statement; }
    DSI::IResult* GetResult() const noexcept { return m_result; }
    DSI::IConnection* GetConnection() const noexcept { return m_connection; }
    DiagManager& GetDiagManager() const noexcept { return m_diagMgr; }
    Support::ILogger* GetLog() const noexcept { return m_log; }
    std::uint16_t GetHighestBoundRecord() const noexcept { return m_highestBoundRecord; }
    // SQL_ATTR_MAX_LENGTH for the row set being fetched; 0 for none.
    std::uint64_t GetMaxLength() const noexcept { return m_maxLength; }
    // Whether SQL_ATTR_RETRIEVE_DATA asks for the values (anything but SQL_RD_OFF).
    bool IsRetrievingData();

    Location m_location = BEFORE_RESULT_SET;
    // The last fetch delivered rows although it met the end of the result (m_location is AFTER_RESULT_SET).
    bool m_isLastRowSetDelivered = false;
    // The row set being fetched is rewindable (FetchScroll).
    bool m_isRowSetRewindable = false;

  private:
    struct ColumnDescription
    {
        Support::SqlTypeMetadata* m_metadata;
        std::int16_t m_sqlType;
        // Character, wide-character or binary: read in parts.
        bool m_isPartWise;
    };

    struct BoundColumn
    {
        AppDescriptorRecord* m_record = nullptr;
        Support::SqlCData* m_cData = nullptr;
        std::optional<std::uint64_t> m_counterSnapshot;
        bool m_isChanged = false;
        Support::AutoPtr<VariableWidthCellConverter> m_variableWidthConverter;
        std::optional<FixedWidthCellConverter> m_fixedWidthConverter;
    };

    struct GetDataColumn
    {
        std::optional<std::int16_t> m_cType;
        Support::AutoPtr<Support::SqlCData> m_cData;
        Support::AutoPtr<VariableWidthCellConverter> m_variableWidthConverter;
        std::optional<FixedWidthCellConverter> m_fixedWidthConverter;
        std::optional<std::uint64_t> m_recordSnapshot;
    };

    // Whether values of the column in that C type are read in parts.
    bool IsPartWise(std::uint16_t in_column, std::int16_t in_cType) const;
    // GetData step by step: the column's C data settled for the C type; true when it changed.
    bool SettleGetDataTarget(AppDescriptor* in_ard, std::uint16_t in_column, std::int16_t in_cType);
    // The C data of the GetData state taken or re-typed for the C type; true when it changed.
    bool TypeGetDataTarget(GetDataColumn& io_state, std::int16_t in_cType, bool in_isFromArd);
    // The ARD now in use replaced another: forget every binding and type taken from the old one.
    void OnArdExchanged(AppDescriptor* in_ard, std::uint16_t in_keptColumn);
    // Which columns SQLGetData may read, from the highest bound column; with in_isReported the result is
    // told which columns it must deliver.
    void FillGettableColumns(bool in_isReported);
    // A statement property's integer value (0 when the statement gives none), read again only after the
    // statement stored a property.
    struct StatementProperty
    {
        explicit StatementProperty(std::int32_t in_key) : m_key(in_key) {}
        std::int32_t m_key;
        std::optional<std::uint64_t> m_version;
        std::uint64_t m_value = 0;
    };
    std::uint64_t ReadProperty(StatementProperty& io_property);
    // The statement's SQL_ATTR_MAX_LENGTH: the most bytes of a character or binary value delivered; 0 for
    // all.
    std::uint64_t ReadMaxLength();
    // Converts one value for SQLGetData and applies the result.
    SQLRETURN FinishGetData(CellConversionResult in_result, std::uint16_t in_column);

    DSI::IStatement* m_statement;
    DSI::IResult* m_result;
    DiagManager& m_diagMgr;
    Support::ILogger* m_log;
    std::uint16_t m_columnCount = 0;
    std::vector<ColumnDescription> m_columns;
    std::uint16_t m_highestBoundRecord = 0;
    // Indexed by column number; 0 is the bookmark column.
    std::unique_ptr<BoundColumn[]> m_boundColumns;
    // Indexed by column number minus 1.
    std::unique_ptr<GetDataColumn[]> m_getDataColumns;
    bool m_hasVariableBookmarks;
    bool m_isGetDataRestricted;
    DSI::IConnection* m_connection;
    Support::TypeConversionInfo* m_typeConversionInfo;
    Support::SqlCDataPool* m_cDataPool;
    std::optional<std::array<std::uint8_t, 16>> m_ardIdentity;
    // One entry per column number 0 to the column count: 1 where SQLGetData may read.
    std::vector<std::uint8_t> m_gettableColumns;
    std::uint64_t m_ardChangeSnapshot = 0;
    std::uint16_t m_lastGetDataColumn = 0;
    bool m_isLastGetDataAccepted = true;
    bool m_isReadingInParts = false;
    bool m_areBindingsSynchronised = false;
    // SQL_ATTR_MAX_LENGTH for the row set being fetched.
    std::uint64_t m_maxLength = 0;

    StatementProperty m_maxLengthProperty;
    StatementProperty m_retrieveDataProperty;

    // Where AddressRow last pointed the bound records, while they are known to stay there.
    struct Addressing
    {
        SQLINTEGER m_bindType;
        SQLLEN m_bindOffset;
        SQLULEN m_row;
    };
    std::optional<Addressing> m_addressing;
    // The ARD of the last synchronisation is an implicit one, whose records no other statement moves.
    bool m_isArdImplicit = false;
};
} // namespace Velmo::ODBC
