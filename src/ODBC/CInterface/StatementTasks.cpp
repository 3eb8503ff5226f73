#include "ODBC/CInterface/StatementTasks.h"

#include "ODBC/Attributes/StatementAttributes.h"
#include "ODBC/Attributes/StatementAttributesInfo.h"
#include "ODBC/CInterface/AnsiText.h"
#include "ODBC/CInterface/CatalogTasks.h"
#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/DescriptorFieldTypes.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/Statement/Statement.h"
#include "Support/Exceptions/ErrorException.h"
#include "Tools/Trace.h"
#include "Support/NumberConverter.h"

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
bool IsCharacterAttribute(SQLUSMALLINT in_fieldIdentifier)
{
    return DescriptorFieldTypes::IsStringField(static_cast<SQLSMALLINT>(in_fieldIdentifier));
}

void CheckColAttributeLengths(const ColAttributeParameters& in_parameters)
{
    if (IsCharacterAttribute(in_parameters.m_fieldIdentifier) &&
        (nullptr != in_parameters.m_characterAttribute))
        CInterfaceUtilities::CheckOutputLength(in_parameters.m_bufferLength);
}

template <class P> void CheckDescribeColLengths(const P& in_parameters)
{
    if (nullptr != in_parameters.m_columnName)
        CInterfaceUtilities::CheckOutputLength(in_parameters.m_bufferLength);
}

template <class T> void CopyCell(T* out_application, const T& in_task)
{
    if (nullptr != out_application)
        *out_application = in_task;
}
} // namespace

AttributeType GetStatementAttributeType(Statement* in_statement, SQLINTEGER in_attribute)
{
    if (StatementAttributesInfo::IsKnownAttribute(in_attribute))
        return StatementAttributesInfo::GetAttributeType(in_attribute);
    StatementAttributes* attributes = in_statement->GetAttributes();
    if (attributes->IsCustomAttribute(in_attribute))
        return attributes->GetCustomAttributeType(in_attribute);
    VELMO_THROW(
        ErrorException(DIAG_INVALID_ATTR_OPT_IDENT, ODBC_ERROR, velmo_wstring(OdbcErrInvalidAttrIdent),
                       std::vector<velmo_wstring>{NumberConverter::ConvertInt32ToWString(in_attribute)}));
}

void SQLColAttributeTask<0>::Check(Statement*, const Parameters& in_parameters)
{
    CheckColAttributeLengths(in_parameters);
}

SQLRETURN SQLColAttributeTask<0>::DoSynchronously(Statement* in_statement, Parameters& io_parameters)
{
    if (!IsCharacterAttribute(io_parameters.m_fieldIdentifier))
        return SQLColAttributeTask<1>::DoSynchronously(in_statement, io_parameters);
    return CallWithAnsiOutput(in_statement->GetDiagManager(), GetStatementAnsiEncoding(in_statement),
                              io_parameters.m_characterAttribute, io_parameters.m_bufferLength,
                              io_parameters.m_stringLength, ANSI_BYTES_16,
                              [&](SQLWCHAR* out_text, SQLINTEGER in_bufferLength, auto* io_textLength)
                              {
                                  return in_statement->SQLColAttributeW(
                                      io_parameters.m_columnNumber, io_parameters.m_fieldIdentifier, out_text,
                                      static_cast<SQLSMALLINT>(in_bufferLength), io_textLength,
                                      io_parameters.m_numericAttribute);
                              });
}

void SQLColAttributeTask<1>::Check(Statement*, const Parameters& in_parameters)
{
    CheckColAttributeLengths(in_parameters);
}

SQLRETURN SQLColAttributeTask<1>::DoSynchronously(Statement* in_statement, Parameters& io_parameters)
{
    return in_statement->SQLColAttributeW(io_parameters.m_columnNumber, io_parameters.m_fieldIdentifier,
                                          io_parameters.m_characterAttribute, io_parameters.m_bufferLength,
                                          io_parameters.m_stringLength, io_parameters.m_numericAttribute);
}

void SQLColAttributeTask<1>::Prepare(Statement*, Parameters& io_parameters, Owned& out_owned)
{
    out_owned.m_isCharacterAttribute = IsCharacterAttribute(io_parameters.m_fieldIdentifier);
    if (!out_owned.m_isCharacterAttribute)
        return;
    out_owned.m_text.Take(io_parameters.m_characterAttribute, io_parameters.m_bufferLength, true);
    io_parameters.m_stringLength = &out_owned.m_stringLength;
    io_parameters.m_numericAttribute = &out_owned.m_numericAttribute;
}

SQLRETURN SQLColAttributeTask<1>::CopyBack(DiagManager& io_diagnostics, const Parameters& in_task,
                                           Owned& in_owned, Parameters& io_application, SQLRETURN in_result)
{
    if (!in_owned.m_isCharacterAttribute)
        return in_result;
    CopyCell(io_application.m_stringLength, in_owned.m_stringLength);
    CopyCell(io_application.m_numericAttribute, in_owned.m_numericAttribute);
    const bool isCut = in_owned.m_text.CopyTo(io_application.m_characterAttribute,
                                              io_application.m_bufferLength, in_owned.m_stringLength);
    return TaskOutputText::WarnIfCutShorter(io_diagnostics, isCut, in_task.m_bufferLength,
                                            io_application.m_bufferLength, in_result);
}

void SQLDescribeColTask<0>::Check(Statement*, const Parameters& in_parameters)
{
    CheckDescribeColLengths(in_parameters);
}

SQLRETURN SQLDescribeColTask<0>::DoSynchronously(Statement* in_statement, Parameters& io_parameters)
{
    return CallWithAnsiOutput(
        in_statement->GetDiagManager(), GetStatementAnsiEncoding(in_statement), io_parameters.m_columnName,
        io_parameters.m_bufferLength, io_parameters.m_nameLength, ANSI_CHARS_16,
        [&](SQLWCHAR* out_text, SQLINTEGER in_bufferLength, auto* io_textLength)
        {
            return in_statement->SQLDescribeColW(io_parameters.m_columnNumber, out_text,
                                                 static_cast<SQLSMALLINT>(in_bufferLength), io_textLength,
                                                 io_parameters.m_dataType, io_parameters.m_columnSize,
                                                 io_parameters.m_decimalDigits, io_parameters.m_nullable);
        });
}

void SQLDescribeColTask<1>::Check(Statement*, const Parameters& in_parameters)
{
    CheckDescribeColLengths(in_parameters);
}

SQLRETURN SQLDescribeColTask<1>::DoSynchronously(Statement* in_statement, Parameters& io_parameters)
{
    return in_statement->SQLDescribeColW(io_parameters.m_columnNumber, io_parameters.m_columnName,
                                         io_parameters.m_bufferLength, io_parameters.m_nameLength,
                                         io_parameters.m_dataType, io_parameters.m_columnSize,
                                         io_parameters.m_decimalDigits, io_parameters.m_nullable);
}

void SQLDescribeColTask<1>::Prepare(Statement*, Parameters& io_parameters, Owned& out_owned)
{
    SQLPOINTER target = io_parameters.m_columnName;
    out_owned.m_name.Take(target, io_parameters.m_bufferLength, false);
    io_parameters.m_columnName = static_cast<SQLWCHAR*>(target);
    io_parameters.m_nameLength = &out_owned.m_nameLength;
    io_parameters.m_dataType = &out_owned.m_dataType;
    io_parameters.m_columnSize = &out_owned.m_columnSize;
    io_parameters.m_decimalDigits = &out_owned.m_decimalDigits;
    io_parameters.m_nullable = &out_owned.m_nullable;
}

SQLRETURN SQLDescribeColTask<1>::CopyBack(DiagManager& io_diagnostics, const Parameters& in_task,
                                          Owned& in_owned, Parameters& io_application, SQLRETURN in_result)
{
    CopyCell(io_application.m_nameLength, in_owned.m_nameLength);
    CopyCell(io_application.m_dataType, in_owned.m_dataType);
    CopyCell(io_application.m_columnSize, in_owned.m_columnSize);
    CopyCell(io_application.m_decimalDigits, in_owned.m_decimalDigits);
    CopyCell(io_application.m_nullable, in_owned.m_nullable);
    const bool isCut = in_owned.m_name.CopyTo(io_application.m_columnName, io_application.m_bufferLength,
                                              in_owned.m_nameLength);
    return TaskOutputText::WarnIfCutShorter(io_diagnostics, isCut, in_task.m_bufferLength,
                                            io_application.m_bufferLength, in_result);
}

SQLRETURN SQLDescribeParamTask::DoSynchronously(Statement* in_statement, Parameters& io_parameters)
{
    return in_statement->SQLDescribeParam(io_parameters.m_parameterNumber, io_parameters.m_dataType,
                                          io_parameters.m_parameterSize, io_parameters.m_decimalDigits,
                                          io_parameters.m_nullable);
}

template <int N> void SQLExecDirectTask<N>::Check(Statement*, const Parameters& in_parameters)
{
    CInterfaceUtilities::CheckInputLength(in_parameters.m_textLength);
}

template <int N>
SQLRETURN SQLExecDirectTask<N>::DoSynchronously(Statement* in_statement, Parameters& io_parameters)
{
    if constexpr (1 == N)
    {
        return in_statement->GetParentConnection()->SQLExecDirectW(
            in_statement, io_parameters.m_statementText, io_parameters.m_textLength);
    }
    else
    {
        AnsiInputText text(io_parameters.m_statementText, io_parameters.m_textLength, false);
        return in_statement->GetParentConnection()->SQLExecDirectW(in_statement, text.Get(),
                                                                   text.GetLength());
    }
}

template <int N> void SQLExecDirectTask<N>::Prepare(Statement*, Parameters& io_parameters, Owned& out_owned)
{
    if constexpr (1 == N)
        out_owned.m_text.Take(io_parameters.m_statementText, io_parameters.m_textLength);
}

template struct SQLExecDirectTask<0>;
template struct SQLExecDirectTask<1>;

SQLRETURN SQLExecuteTask::DoSynchronously(Statement* in_statement, Parameters&)
{
    return in_statement->GetParentConnection()->SQLExecute(in_statement);
}

SQLRETURN SQLFetchScrollTask::DoSynchronously(Statement* in_statement, Parameters& io_parameters)
{
    return in_statement->SQLFetchScroll(io_parameters.m_fetchOrientation, io_parameters.m_fetchOffset);
}

SQLRETURN SQLFetchTask::DoSynchronously(Statement* in_statement, Parameters&)
{
    return in_statement->SQLFetch();
}

bool SQLFetchScrollTask::IsReadyAtOnce(Statement* in_statement, Parameters& io_parameters)
{
    return in_statement->IsFetchReady(io_parameters.m_fetchOrientation);
}

SQLRETURN SQLFetchScrollTask::RunInTask(Statement* in_statement, Parameters& io_parameters)
{
    return in_statement->SQLFetchScroll(io_parameters.m_fetchOrientation, io_parameters.m_fetchOffset, true);
}

bool SQLFetchTask::IsReadyAtOnce(Statement* in_statement, Parameters&)
{
    return in_statement->IsFetchReady(SQL_FETCH_NEXT);
}

SQLRETURN SQLFetchTask::RunInTask(Statement* in_statement, Parameters&)
{
    return in_statement->SQLFetch(true);
}

SQLRETURN SQLGetDataTask::DoSynchronously(Statement* in_statement, Parameters& io_parameters)
{
    return in_statement->SQLGetData(io_parameters.m_columnNumber, io_parameters.m_targetType,
                                    io_parameters.m_targetValue, io_parameters.m_bufferLength,
                                    io_parameters.m_strLenOrInd);
}

SQLRETURN SQLMoreResultsTask::DoSynchronously(Statement* in_statement, Parameters&)
{
    return in_statement->SQLMoreResults();
}

SQLRETURN SQLNumParamsTask::DoSynchronously(Statement* in_statement, Parameters& io_parameters)
{
    return in_statement->SQLNumParams(io_parameters.m_count);
}

SQLRETURN SQLNumResultColsTask::DoSynchronously(Statement* in_statement, Parameters& io_parameters)
{
    return in_statement->SQLNumResultCols(io_parameters.m_count);
}

SQLRETURN SQLParamDataTask::DoSynchronously(Statement* in_statement, Parameters& io_parameters)
{
    return in_statement->SQLParamData(io_parameters.m_value);
}

template <int N> void SQLPrepareTask<N>::Check(Statement*, const Parameters& in_parameters)
{
    CInterfaceUtilities::CheckInputLength(in_parameters.m_textLength);
}

template <int N>
SQLRETURN SQLPrepareTask<N>::DoSynchronously(Statement* in_statement, Parameters& io_parameters)
{
    if constexpr (1 == N)
    {
        return in_statement->SQLPrepareW(io_parameters.m_statementText, io_parameters.m_textLength);
    }
    else
    {
        AnsiInputText text(io_parameters.m_statementText, io_parameters.m_textLength, false);
        return in_statement->SQLPrepareW(text.Get(), text.GetLength());
    }
}

template <int N> void SQLPrepareTask<N>::Prepare(Statement*, Parameters& io_parameters, Owned& out_owned)
{
    if constexpr (1 == N)
        out_owned.m_text.Take(io_parameters.m_statementText, io_parameters.m_textLength);
}

template struct SQLPrepareTask<0>;
template struct SQLPrepareTask<1>;

SQLRETURN SQLPutDataTask::DoSynchronously(Statement* in_statement, Parameters& io_parameters)
{
    return in_statement->SQLPutData(io_parameters.m_data, io_parameters.m_strLenOrInd);
}

SQLRETURN SQLSetPosTask::DoSynchronously(Statement* in_statement, Parameters& io_parameters)
{
    return in_statement->SQLSetPos(io_parameters.m_rowNumber, io_parameters.m_operation,
                                   io_parameters.m_lockType);
}
} // namespace Velmo::ODBC
