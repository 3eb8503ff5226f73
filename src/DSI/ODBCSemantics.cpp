#include "DSI/ODBCSemantics.h"

#include "DSI/DSIConnProperties.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "Tools/Abort.h"

namespace Velmo::DSI
{
ODBCSemantics::~ODBCSemantics() = default;

void ODBCSemantics::OnConnect(IConnection* /*in_connection*/, DSIConnectCall /*in_call*/) {}

void ODBCSemantics::OnZeroParameterSize(IStatement* /*in_statement*/) {}

std::uint64_t ODBCSemantics::GetRowLimit(IStatement* /*in_statement*/)
{
    return 0;
}

void ODBCSemantics::OnRowLimitReached(IStatement* in_statement)
{
    if (0 != GetRowLimit(in_statement))
        VELMO_FATAL("OnRowLimitReached must be overriden if GetRowLimit is.");
    VELMO_FATAL("Should never be called, unless GetRowLimit is overriden.");
}

bool ODBCSemantics::UseInternalParamStatusArray(IQueryExecutor* /*in_executor*/,
                                                const std::uint16_t* /*in_statusArray*/,
                                                const std::uint16_t* /*in_operationArray*/,
                                                std::uint64_t /*in_rowCount*/)
{
    return false;
}

void ODBCSemantics::OnBindParameter(IStatement* /*in_statement*/, std::uint16_t /*in_parameterNumber*/,
                                    std::int16_t /*in_parameterType*/, std::int16_t /*in_cType*/,
                                    std::int16_t /*in_sqlType*/, std::uint64_t /*in_columnSize*/,
                                    std::int16_t /*in_decimalDigits*/, bool /*in_isValuePtrNull*/,
                                    std::int64_t /*in_bufferLength*/,
                                    Support::SqlTypeMetadata* /*in_ipdMetadata*/,
                                    Support::SqlCTypeMetadata* /*in_apdMetadata*/)
{
}

void ODBCSemantics::AdjustBindParameter(IStatement* /*in_statement*/, std::uint16_t& /*io_parameterNumber*/,
                                        std::int16_t& /*io_parameterType*/, std::int16_t& /*io_cType*/,
                                        std::int16_t& /*io_sqlType*/, std::uint64_t& /*io_columnSize*/,
                                        std::int16_t& /*io_decimalDigits*/, void*& /*io_value*/,
                                        std::int64_t& /*io_bufferLength*/,
                                        std::int64_t*& /*io_lengthOrIndicator*/)
{
}

bool ODBCSemantics::IsTurkishOrAzeriLocale(IConnection* /*in_connection*/)
{
    return false;
}

bool ODBCSemantics::AllowAutoCommitOffWithoutTransactions(IConnection* /*in_connection*/)
{
    return false;
}

void ODBCSemantics::GetNullCatalogFilter(velmo_wstring& out_filter, std::int32_t /*in_catalogFunctionId*/,
                                         IStatement* in_statement)
{
    VELMO_ASSERT(in_statement);
    out_filter =
        in_statement->GetParentConnection()->GetProperty(DSI_CONN_CURRENT_CATALOG)->GetWStringValue();
}

bool ODBCSemantics::IsAutoIPDAllowed(IConnection* /*in_connection*/)
{
    return true;
}

void ODBCSemantics::AdjustNumericColumnAttribute(IStatement* /*in_statement*/, std::uint16_t /*in_column*/,
                                                 std::uint16_t /*in_fieldIdentifier*/,
                                                 std::intptr_t& /*io_value*/)
{
}

void ODBCSemantics::AdjustParameterDescription(
    IStatement* /*in_statement*/, std::uint16_t /*in_parameterNumber*/, std::int16_t* /*io_dataType*/,
    std::uint64_t* /*io_parameterSize*/, std::int16_t* /*io_decimalDigits*/, std::int16_t* /*io_nullable*/,
    Support::SqlTypeMetadata* /*in_metadata*/)
{
}

void ODBCSemantics::OnBeforeGetData(IStatement* /*in_statement*/, std::uint16_t /*in_column*/,
                                    Support::SqlTypeMetadata* /*in_columnMetadata*/,
                                    Support::SqlCData* /*in_target*/)
{
}

bool ODBCSemantics::IsFetchNextOnly(IConnection* /*in_connection*/)
{
    return true;
}

bool ODBCSemantics::IsLengthReported(const Support::SqlTypeMetadata* /*in_metadata*/)
{
    return true;
}

bool ODBCSemantics::IsFullLengthOfTruncatedValueReported(DSIValueKind in_kind,
                                                         const Support::SqlTypeMetadata* /*in_metadata*/)
{
    return (DSI_VALUE_RESULT_COLUMN == in_kind) || (DSI_VALUE_OUTPUT_PARAMETER == in_kind);
}

void ODBCSemantics::GetEmptyCredentialRules(bool& out_ignoreEmptyUid, bool& out_ignoreEmptyPwd)
{
    out_ignoreEmptyUid = false;
    out_ignoreEmptyPwd = false;
}

void ODBCSemantics::OnSensitiveDsnValue(const velmo_wstring& /*in_name*/, velmo_wstring& /*io_value*/,
                                        IConnection* /*in_connection*/,
                                        DSIConnSettingRequestMap& /*io_settings*/)
{
}
} // namespace Velmo::DSI
