#include "TestDSIDriver/TestTableResult.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/ICollationFactory.h"
#include "DSI/Client/SqlToCBulkConverterWrapper.h"
#include "DSI/IConnection.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "TestDSIDriver/TestDSIDriverControl.h"
#include "TestDSIDriver/TestExecuteLatch.h"
#include "TestDSIDriver/TestSqlValues.h"
#include "Tools/Abort.h"

#include <algorithm>
#include <cstring>

namespace Velmo::TestDSIDriver
{
using namespace Support;

namespace
{
void LogCall(const std::string& in_operation, const std::string& in_details)
{
    TestDSIDriverControl::AppendCall("TestTableResult::" + in_operation + " " + in_details);
}

// The bytes a value is stored as in a column of that metadata.
std::string StoreValue(SqlTypeMetadata& in_metadata, const std::string& in_value)
{
    if (in_metadata.IsAnyCharacterType())
        return TestTableResult::EncodeText(in_value, in_metadata.GetEncoding());
    if (in_metadata.IsBinaryType())
        return in_value;
    return MakeSqlValueBytes(*SqlDataFactory().CreateNewSqlData(&in_metadata), in_value);
}
} // namespace

TestTableResult::TestTableResult(DSI::IConnection* in_connection, const std::vector<TestColumn>& in_columns,
                                 const std::vector<TestRow>& in_rows)
{
    for (const TestColumn& column : in_columns)
    {
        AutoPtr<SqlTypeMetadata> metadata = in_connection->GetTypeMetadataFactory()->CreateNewSqlTypeMetadata(
            column.m_sqlType, column.m_isUnsigned);
        if (metadata->IsAnyCharacterType() || metadata->IsBinaryType() ||
            (metadata->IsIntervalType() && (0 != column.m_size)))
            metadata->SetLengthOrIntervalPrecision(column.m_size);
        if (column.m_precision >= 0)
            metadata->SetPrecision(column.m_precision);
        if (column.m_scale >= 0)
            metadata->SetScale(column.m_scale);
        if (ENC_INVALID != column.m_encoding)
            metadata->SetEncoding(column.m_encoding);
        AutoPtr<DSI::DSIColumnMetadata> columnMetadata(new DSI::DSIColumnMetadata());
        columnMetadata->m_name = velmo_wstring::FromUTF8(column.m_name.c_str());
        columnMetadata->m_label = columnMetadata->m_name;
        columnMetadata->m_unnamed = column.m_name.empty();
        columnMetadata->m_nullable = DSI::DSI_NULLABLE;
        // The column size of character and binary columns comes from here, not from the type metadata.
        if (metadata->IsAnyCharacterType() || metadata->IsBinaryType())
            columnMetadata->m_columnLength = column.m_size;
        m_columns.AddColumn(
            AutoPtr<DSI::IColumn>(new DSI::DSISimpleColumn(std::move(metadata), std::move(columnMetadata))));
    }
    for (const TestRow& row : in_rows)
    {
        VELMO_ASSERT(row.size() == in_columns.size());
        std::vector<std::optional<std::string>> stored;
        for (std::uint16_t column = 0; column < row.size(); ++column)
        {
            if (row[column].has_value())
                stored.emplace_back(
                    StoreValue(*m_columns.GetColumn(column)->GetTypeMetadata(), *row[column]));
            else
                stored.emplace_back();
        }
        m_values.push_back(std::move(stored));
    }
}

TestTableResult::~TestTableResult() = default;

std::string TestTableResult::EncodeText(const std::string& in_utf8, EncodingType in_encoding)
{
    if (ENC_UTF8 == in_encoding)
        return in_utf8;
    const velmo_wstring text =
        velmo_wstring::FromUTF8(in_utf8.c_str(), static_cast<std::int32_t>(in_utf8.size()));
    const char16_t* units = text.GetConstBuffer();
    const std::size_t count = static_cast<std::size_t>(text.GetLength());
    if (ENC_UTF16_LE == in_encoding)
        return std::string(reinterpret_cast<const char*>(units), count * sizeof(char16_t));
    if (ENC_UTF32_LE != in_encoding)
        return text.GetAsAnsiString(in_encoding);
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i)
    {
        std::uint32_t codePoint = units[i];
        if ((codePoint >= 0xD800) && (codePoint < 0xDC00) && (i + 1 < count))
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (units[++i] - 0xDC00u);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((codePoint >> shift) & 0xFF));
    }
    return bytes;
}

DSI::IColumns* TestTableResult::GetSelectColumns()
{
    return &m_columns;
}

bool TestTableResult::HasRowCount()
{
    return false;
}

std::int64_t TestTableResult::RetrieveData(std::uint16_t in_column, SqlData* io_data, std::int64_t in_offset,
                                           std::intptr_t in_maxSize)
{
    TestRetrieveDataLatch::Pass();
    const std::size_t row = static_cast<std::size_t>(GetCurrentRow());
    VELMO_ASSERT(row < m_values.size() && in_column < m_values[row].size() && in_offset >= 0);
    const std::optional<std::string>& value = m_values[row][in_column];
    if (!value.has_value())
    {
        io_data->SetNull(true);
        return 0;
    }
    io_data->SetNull(false);
    const SqlTypeMetadata* metadata = io_data->GetMetadata();
    if (!metadata->IsAnyCharacterType() && !metadata->IsBinaryType())
    {
        std::memcpy(io_data->GetBuffer(), value->data(), value->size());
        return static_cast<std::int64_t>(value->size());
    }
    const std::int64_t available =
        std::max<std::int64_t>(0, static_cast<std::int64_t>(value->size()) - in_offset);
    const std::int64_t count =
        (DSI::RETRIEVE_ALL_DATA == in_maxSize) ? available : std::min<std::int64_t>(available, in_maxSize);
    io_data->SetLength(static_cast<std::uint32_t>(count));
    if (0 != count)
        std::memcpy(io_data->GetBuffer(), value->data() + in_offset, static_cast<std::size_t>(count));
    if (count < available)
        return m_reportsRemainingLength ? available : DSI::DSI_NO_TOTAL;
    return count;
}

bool TestTableResult::SupportsBulkFetch(const std::vector<std::uint16_t>& in_boundColumns)
{
    std::string columns;
    for (std::uint16_t column : in_boundColumns)
        columns += (columns.empty() ? "" : ",") + std::to_string(column);
    LogCall("SupportsBulkFetch", columns);
    return m_supportsBulkFetch;
}

void TestTableResult::SetFetchRowsetSize(std::uintptr_t in_rowsetSize)
{
    LogCall("SetFetchRowsetSize", std::to_string(in_rowsetSize));
}

void TestTableResult::SetDataNeeded(std::uint16_t in_column, bool in_isNeeded)
{
    LogCall("SetDataNeeded", std::to_string(in_column) + (in_isNeeded ? " 1" : " 0"));
    DSISimpleResultSet::SetDataNeeded(in_column, in_isNeeded);
}

void TestTableResult::SetCursorType(DSI::DSICursorType in_cursorType)
{
    LogCall("SetCursorType", std::to_string(in_cursorType));
    DSISimpleResultSet::SetCursorType(in_cursorType);
}

void TestTableResult::DoCloseCursor()
{
    LogCall("CloseCursor", "");
}

bool TestTableResult::MoveToNextRow()
{
    return static_cast<std::size_t>(GetCurrentRow()) < m_values.size();
}

std::uint64_t
TestTableResult::DoBulkFetch(std::uint64_t in_rowsWanted,
                             const std::vector<DSI::SqlToCBulkConverterWrapper*>& in_boundColumns)
{
    const std::size_t first = static_cast<std::size_t>(GetCurrentRow());
    const std::size_t count =
        (first >= m_values.size()) ? 0 : std::min<std::size_t>(in_rowsWanted, m_values.size() - first);
    LogCall("BulkFetch", std::to_string(in_rowsWanted) + " " + std::to_string(count));
    for (DSI::SqlToCBulkConverterWrapper* wrapper : in_boundColumns)
    {
        const std::uint16_t column = wrapper->GetColumnIndex();
        for (std::size_t start = first; start < first + count; start += m_segmentRows)
        {
            const std::size_t end = std::min(first + count, start + m_segmentRows);
            std::vector<BulkSourceValue> values;
            for (std::size_t row = start; row < end; ++row)
            {
                const std::optional<std::string>& value = m_values[row][column];
                values.push_back(value.has_value() ? BulkSourceValue{value->data(),
                                                                     static_cast<std::int32_t>(value->size())}
                                                   : BulkSourceValue{nullptr, BULK_SOURCE_NULL_LENGTH});
            }
            BulkSourceSegment segment;
            segment.m_layout = BULK_SEGMENT_PAIRS;
            segment.m_rowCount = static_cast<std::uint32_t>(values.size());
            segment.m_values = values.data();
            // Strided: the values copied one stride apart (aligned as value holders keep them), their
            // lengths in an array of their own.
            std::vector<std::max_align_t> strided;
            std::vector<std::int32_t> lengths;
            if (m_isStrided)
            {
                std::size_t stride = sizeof(std::max_align_t);
                for (const BulkSourceValue& value : values)
                {
                    if (value.m_length > 0)
                        stride = std::max(stride, (static_cast<std::size_t>(value.m_length) + 15) / 16 * 16);
                }
                strided.resize((values.size() * stride + sizeof(std::max_align_t) - 1) /
                               sizeof(std::max_align_t));
                char* bytes = reinterpret_cast<char*>(strided.data());
                for (std::size_t row = 0; row < values.size(); ++row)
                {
                    if (values[row].m_length > 0)
                        std::memcpy(bytes + row * stride, values[row].m_data,
                                    static_cast<std::size_t>(values[row].m_length));
                    lengths.push_back(values[row].m_length);
                }
                segment.m_layout = BULK_SEGMENT_STRIDED;
                segment.m_data = bytes;
                segment.m_dataStride = static_cast<std::int32_t>(stride);
                segment.m_lengths = lengths.data();
                segment.m_lengthStride = sizeof(std::int32_t);
            }
            wrapper->ConvertSegment(segment);
        }
    }
    return count;
}
} // namespace Velmo::TestDSIDriver
