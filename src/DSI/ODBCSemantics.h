#pragma once
// The driver's hooks on ODBC behaviour, asked by the ODBC layer at fixed points. This default object changes
// nothing; a driver that wants different behaviour hands out a subclass from IDriver::CreateODBCSemantics.

#include "DSI/DSIConnectionSetting.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>

namespace Velmo::Support
{
class SqlCData;
class SqlCTypeMetadata;
class SqlTypeMetadata;
} // namespace Velmo::Support

namespace Velmo::DSI
{
class IConnection;
class IQueryExecutor;
class IStatement;

// Which ODBC call connects.
enum DSIConnectCall : std::int32_t
{
    DSI_CONNECT_CALL_BROWSE_CONNECT = 0,
    DSI_CONNECT_CALL_CONNECT = 1,
    DSI_CONNECT_CALL_DRIVER_CONNECT = 2
};

// What a truncated value was read into.
enum DSIValueKind : std::int32_t
{
    DSI_VALUE_RESULT_COLUMN = 0,
    DSI_VALUE_OUTPUT_PARAMETER = 1
};

class ODBCSemantics
{
  public:
    virtual ~ODBCSemantics();

    // SQLBrowseConnect, SQLConnect and SQLDriverConnect, before the connection settings are built.
    virtual void OnConnect(IConnection* in_connection, DSIConnectCall in_call);

    // SQLDescribeParam asked for the size of a parameter the statement described with size 0.
    virtual void OnZeroParameterSize(IStatement* in_statement);

    // Rows a forward-only cursor may deliver; 0 for no limit.
    virtual std::uint64_t GetRowLimit(IStatement* in_statement);

    // The row limit ended a result; must be overridden together with GetRowLimit (fatal otherwise).
    virtual void OnRowLimitReached(IStatement* in_statement);

    // True makes the ODBC layer keep parameter statuses in an array of its own even when the application
    // gave one. Given the executor, the application's status and operation arrays and the number of rows.
    virtual bool UseInternalParamStatusArray(IQueryExecutor* in_executor, const std::uint16_t* in_statusArray,
                                             const std::uint16_t* in_operationArray,
                                             std::uint64_t in_rowCount);

    // SQLBindParameter bound a parameter.
    virtual void OnBindParameter(IStatement* in_statement, std::uint16_t in_parameterNumber,
                                 std::int16_t in_parameterType, std::int16_t in_cType,
                                 std::int16_t in_sqlType, std::uint64_t in_columnSize,
                                 std::int16_t in_decimalDigits, bool in_isValuePtrNull,
                                 std::int64_t in_bufferLength, Support::SqlTypeMetadata* in_ipdMetadata,
                                 Support::SqlCTypeMetadata* in_apdMetadata);

    // May change the arguments of SQLBindParameter before they are used.
    virtual void AdjustBindParameter(IStatement* in_statement, std::uint16_t& io_parameterNumber,
                                     std::int16_t& io_parameterType, std::int16_t& io_cType,
                                     std::int16_t& io_sqlType, std::uint64_t& io_columnSize,
                                     std::int16_t& io_decimalDigits, void*& io_value,
                                     std::int64_t& io_bufferLength, std::int64_t*& io_lengthOrIndicator);

    // True makes the connection settings compare setting names case-folded (mode 1 of
    // CaseInsensitiveWStringLess) instead of in the default locale's rules.
    virtual bool IsTurkishOrAzeriLocale(IConnection* in_connection);

    // True lets SQL_ATTR_AUTOCOMMIT be switched off on a connection without transaction support.
    virtual bool AllowAutoCommitOffWithoutTransactions(IConnection* in_connection);

    // The restriction that stands for a null catalog name in a catalog function: by default the current
    // catalog of the statement's connection (DSI_CONN_CURRENT_CATALOG), even when empty.
    virtual void GetNullCatalogFilter(velmo_wstring& out_filter, std::int32_t in_catalogFunctionId,
                                      IStatement* in_statement);

    // Whether SQL_ATTR_ENABLE_AUTO_IPD may default to on for statements of the connection.
    virtual bool IsAutoIPDAllowed(IConnection* in_connection);

    // May change a numeric value SQLColAttribute reports for a column.
    virtual void AdjustNumericColumnAttribute(IStatement* in_statement, std::uint16_t in_column,
                                              std::uint16_t in_fieldIdentifier, std::intptr_t& io_value);

    // May change what SQLDescribeParam reports, after the statement described the parameter.
    virtual void AdjustParameterDescription(IStatement* in_statement, std::uint16_t in_parameterNumber,
                                            std::int16_t* io_dataType, std::uint64_t* io_parameterSize,
                                            std::int16_t* io_decimalDigits, std::int16_t* io_nullable,
                                            Support::SqlTypeMetadata* in_metadata);

    // SQLGetData is about to convert a column.
    virtual void OnBeforeGetData(IStatement* in_statement, std::uint16_t in_column,
                                 Support::SqlTypeMetadata* in_columnMetadata, Support::SqlCData* in_target);

    // True: forward-only cursors refuse fetch orientations other than SQL_FETCH_NEXT.
    virtual bool IsFetchNextOnly(IConnection* in_connection);

    // Whether descriptors report a length for values of the type.
    virtual bool IsLengthReported(const Support::SqlTypeMetadata* in_metadata);

    // Whether the full length of a truncated value is reported (rather than SQL_NO_TOTAL).
    virtual bool IsFullLengthOfTruncatedValueReported(DSIValueKind in_kind,
                                                      const Support::SqlTypeMetadata* in_metadata);

    // Whether SQLConnect passes an empty user name (password) on as "UID" ("PWD"): true drops it.
    virtual void GetEmptyCredentialRules(bool& out_ignoreEmptyUid, bool& out_ignoreEmptyPwd);

    // A sensitive value read from a DSN, before it enters the settings; may replace it.
    virtual void OnSensitiveDsnValue(const velmo_wstring& in_name, velmo_wstring& io_value,
                                     IConnection* in_connection, DSIConnSettingRequestMap& io_settings);
};
} // namespace Velmo::DSI
