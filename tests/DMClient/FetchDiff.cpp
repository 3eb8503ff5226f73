// A differential fetch client: the same query is fetched on two connections of one environment, one with the
// keys given plus RowWiseFetch=1 (the row path), one with the keys alone (the column-wise path), in random
// configurations drawn from a seed, and every call's outcome is compared: the return code, the rows fetched,
// the row status array, every byte of the block that holds the bound arrays (filled with a pattern before
// each fetch, with guard bytes around it) and the diagnostic records (SQLSTATE, native error, text, row and
// column, in order).
//
//   velmo_fetchdiff <connection string> <seed> <configurations> <max rows>
//
// It prints "seed <seed>" first, one line per configuration, and a line "DIFF ..." for each difference with
// what it was doing; the exit code is 1 when there was any. A configuration draws 1 to 8 columns of
// memory.default.edge_values (a type group, then a column of it), repeats its 7 rows by a cross join with
// memory.default.numbers, binds each column as a C type its SQL type may take (or one it may not), with a
// buffer of 0 bytes to longer than the value, with the indicator and length cells apart, together, or either
// or both absent, by column or in packed rows from odd addresses, with a bind offset, and fetches to the end
// and once more, rebinding between fetches (the row array size, the bind offset, a column's C type, buffer
// and cells, a column unbound), through SQLFetch, SQLFetchScroll or SQLExtendedFetch, sometimes under
// SQL_ATTR_MAX_ROWS.

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr std::size_t GUARD = 64;
constexpr unsigned char FILL = 0xA5;
constexpr SQLUSMALLINT STATUS_FILL = 0xBEEF;
constexpr SQLULEN FETCHED_FILL = 0x5A5A5A5A5A5A5A5AULL;

struct Column
{
    std::string m_name;
    SQLSMALLINT m_sqlType;
};

// The type groups a configuration draws its columns from, by SQL type.
enum Group
{
    G_NUMBER,
    G_DECIMAL,
    G_TEXT,
    G_BINARY,
    G_DATE,
    G_TIME,
    G_TIMESTAMP,
    G_INTERVAL,
    G_COUNT
};

Group GroupOf(SQLSMALLINT in_sqlType)
{
    switch (in_sqlType)
    {
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return G_DECIMAL;
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        return G_TEXT;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return G_BINARY;
    case SQL_TYPE_DATE:
        return G_DATE;
    case SQL_TYPE_TIME:
        return G_TIME;
    case SQL_TYPE_TIMESTAMP:
        return G_TIMESTAMP;
    default:
        return ((in_sqlType >= SQL_INTERVAL_YEAR) && (in_sqlType <= SQL_INTERVAL_MINUTE_TO_SECOND))
                   ? G_INTERVAL
                   : G_NUMBER;
    }
}

// C types a column of the group is bound as: those its SQL type converts to, and a few it does not (07006
// on both paths).
std::vector<SQLSMALLINT> CTypesOf(Group in_group)
{
    std::vector<SQLSMALLINT> types = {SQL_C_CHAR,   SQL_C_WCHAR, SQL_C_DEFAULT,
                                      SQL_C_BINARY, SQL_C_CHAR,  SQL_C_WCHAR};
    const std::vector<SQLSMALLINT> numbers = {SQL_C_BIT,     SQL_C_STINYINT, SQL_C_UTINYINT, SQL_C_SSHORT,
                                              SQL_C_USHORT,  SQL_C_SLONG,    SQL_C_ULONG,    SQL_C_SBIGINT,
                                              SQL_C_UBIGINT, SQL_C_FLOAT,    SQL_C_DOUBLE,   SQL_C_NUMERIC};
    const std::vector<SQLSMALLINT> intervals = {
        SQL_C_INTERVAL_YEAR,          SQL_C_INTERVAL_MONTH,          SQL_C_INTERVAL_YEAR_TO_MONTH,
        SQL_C_INTERVAL_DAY,           SQL_C_INTERVAL_HOUR,           SQL_C_INTERVAL_SECOND,
        SQL_C_INTERVAL_DAY_TO_SECOND, SQL_C_INTERVAL_HOUR_TO_MINUTE, SQL_C_INTERVAL_MINUTE_TO_SECOND};
    switch (in_group)
    {
    case G_NUMBER:
    case G_DECIMAL:
        types.insert(types.end(), numbers.begin(), numbers.end());
        types.push_back(SQL_C_TYPE_DATE);
        types.push_back(SQL_C_INTERVAL_DAY);
        break;
    case G_TEXT:
        types.insert(types.end(),
                     {SQL_C_SLONG, SQL_C_DOUBLE, SQL_C_NUMERIC, SQL_C_TYPE_DATE, SQL_C_TYPE_TIME,
                      SQL_C_TYPE_TIMESTAMP, SQL_C_GUID, SQL_C_BIT, SQL_C_INTERVAL_DAY_TO_SECOND});
        break;
    case G_BINARY:
        types.insert(types.end(), {SQL_C_BINARY, SQL_C_CHAR, SQL_C_WCHAR, SQL_C_SLONG});
        break;
    case G_DATE:
        types.insert(types.end(), {SQL_C_TYPE_DATE, SQL_C_TYPE_TIMESTAMP, SQL_C_TYPE_TIME, SQL_C_SLONG});
        break;
    case G_TIME:
        types.insert(types.end(), {SQL_C_TYPE_TIME, SQL_C_TYPE_TIMESTAMP, SQL_C_TYPE_DATE});
        break;
    case G_TIMESTAMP:
        types.insert(types.end(), {SQL_C_TYPE_TIMESTAMP, SQL_C_TYPE_DATE, SQL_C_TYPE_TIME, SQL_C_DOUBLE});
        break;
    case G_INTERVAL:
        types.insert(types.end(), intervals.begin(), intervals.end());
        types.insert(types.end(), {SQL_C_SLONG, SQL_C_DOUBLE, SQL_C_NUMERIC});
        break;
    default:
        break;
    }
    return types;
}

// Where a bound column's indicator and length cells are.
enum Cells
{
    CELLS_TOGETHER,
    CELLS_APART,
    CELLS_LENGTH_ONLY,
    CELLS_INDICATOR_ONLY,
    CELLS_NONE,
    CELLS_COUNT
};

// The bytes a cell of the column takes: the buffer length, at least the largest fixed C type.
constexpr SQLLEN MIN_CELL = 32;

struct Binding
{
    int m_column = 0; // result column, from 1
    SQLSMALLINT m_cType = SQL_C_CHAR;
    SQLLEN m_bufferLength = 0;
    Cells m_cells = CELLS_TOGETHER;
    bool m_isBound = true;
};

enum FetchKind
{
    FETCH_SCROLL,
    FETCH_PLAIN,
    FETCH_EXTENDED
};

struct Config
{
    std::vector<int> m_tableColumns; // indexes into the table's columns
    int m_repeats = 1;
    std::vector<Binding> m_bindings;
    SQLULEN m_maxRowSet = 2;
    SQLULEN m_rowSet = 2;
    bool m_isRowWise = false;
    SQLLEN m_rowSize = 0;
    SQLLEN m_maxCell = 0; // per column: the cell capacity (largest buffer it may get)
    std::vector<SQLLEN> m_capacities;
    std::vector<std::size_t> m_dataOffsets, m_lengthOffsets, m_indicatorOffsets;
    std::size_t m_blockSize = 0;
    SQLLEN m_bindOffset = 0;
    SQLLEN m_maxBindOffset = 0;
    bool m_hasStatus = true;
    bool m_hasFetched = true;
    FetchKind m_fetch = FETCH_SCROLL;
    SQLULEN m_maxRows = 0;
    std::string m_query;
};

// One side of the comparison: a connection, its statement and its application memory.
struct Side
{
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
    std::vector<unsigned char> m_block;
    std::vector<SQLUSMALLINT> m_status;
    SQLULEN m_fetched = 0;
    SQLLEN m_offset = 0;
};

struct Outcome
{
    SQLRETURN m_rc = 0;
    std::vector<std::string> m_records;
};

// The number of records, then the first 40 and the last 10: unixODBC's SQLGetDiagRec costs a copy of every
// record a call, and a row set of a thousand cut values has a thousand records.
std::vector<std::string> Records(SQLSMALLINT in_type, SQLHANDLE in_handle)
{
    std::vector<std::string> records;
    SQLINTEGER count = 0;
    SQLGetDiagField(in_type, in_handle, 0, SQL_DIAG_NUMBER, &count, 0, nullptr);
    records.push_back("records " + std::to_string(count));
    for (SQLSMALLINT number = 1; number <= count; ++number)
    {
        if ((number > 40) && (number <= count - 10))
            number = static_cast<SQLSMALLINT>(count - 10 + 1);
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR text[1024] = {};
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(
                SQLGetDiagRec(in_type, in_handle, number, state, &native, text, sizeof(text), &length)))
            break;
        SQLLEN row = 0;
        SQLINTEGER column = 0;
        if (SQL_HANDLE_STMT == in_type)
        {
            SQLGetDiagField(in_type, in_handle, number, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr);
            SQLGetDiagField(in_type, in_handle, number, SQL_DIAG_COLUMN_NUMBER, &column, 0, nullptr);
        }
        std::ostringstream line;
        line << state << " native=" << native << " row=" << row << " column=" << column << " " << text;
        records.push_back(line.str());
    }
    return records;
}

class Differ
{
  public:
    Differ(std::string in_connection, unsigned long long in_seed, int in_maxRows)
        : m_connection(std::move(in_connection)), m_random(in_seed), m_maxRows(in_maxRows)
    {
    }

    bool Open()
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        const std::string keys[2] = {m_connection + ";RowWiseFetch=1", m_connection};
        for (int side = 0; side < 2; ++side)
        {
            SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_sides[side].m_dbc);
            SQLCHAR out[1024];
            SQLSMALLINT outLength = 0;
            const SQLRETURN rc =
                SQLDriverConnect(m_sides[side].m_dbc, nullptr,
                                 reinterpret_cast<SQLCHAR*>(const_cast<char*>(keys[side].c_str())), SQL_NTS,
                                 out, sizeof(out), &outLength, SQL_DRIVER_NOPROMPT);
            if (!SQL_SUCCEEDED(rc))
            {
                for (const std::string& record : Records(SQL_HANDLE_DBC, m_sides[side].m_dbc))
                    std::printf("connect failed: %s\n", record.c_str());
                return false;
            }
        }
        return Describe();
    }

    void Close()
    {
        for (Side& side : m_sides)
        {
            if (SQL_NULL_HSTMT != side.m_stmt)
                SQLFreeHandle(SQL_HANDLE_STMT, side.m_stmt);
            SQLDisconnect(side.m_dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, side.m_dbc);
        }
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }

    // Runs one configuration; false after a difference.
    bool Run(int in_number)
    {
        m_number = in_number;
        m_fetchNumber = 0;
        Config config = Draw();
        std::printf("config %d: %s\n", in_number, Describe(config).c_str());
        std::fflush(stdout);
        bool isSame = true;
        for (Side& side : m_sides)
        {
            if (SQL_NULL_HSTMT != side.m_stmt)
                SQLFreeHandle(SQL_HANDLE_STMT, side.m_stmt);
            SQLAllocHandle(SQL_HANDLE_STMT, side.m_dbc, &side.m_stmt);
            side.m_block.assign(config.m_blockSize, FILL);
            side.m_status.assign(config.m_maxRowSet + 8, STATUS_FILL);
            side.m_offset = config.m_bindOffset;
        }
        Outcome outcomes[2];
        for (int side = 0; side < 2; ++side)
            outcomes[side] = Prepare(m_sides[side], config);
        isSame = Compare("execute", outcomes) && isSame;
        if (!SQL_SUCCEEDED(outcomes[0].m_rc))
            return isSame;
        for (int side = 0; side < 2; ++side)
            outcomes[side] = BindAll(m_sides[side], config);
        isSame = Compare("bind", outcomes) && isSame;

        bool isEnd = false;
        for (int fetch = 0; (fetch < 2000) && isSame; ++fetch)
        {
            m_fetchNumber = fetch + 1;
            if ((fetch > 0) && (0 == m_random() % 4))
            {
                const std::string change = Rebind(config);
                for (int side = 0; side < 2; ++side)
                    outcomes[side] = ApplyRebind(m_sides[side], config);
                isSame = Compare(("rebind " + change).c_str(), outcomes) && isSame;
            }
            for (int side = 0; side < 2; ++side)
                outcomes[side] = Fetch(m_sides[side], config);
            isSame = Compare("fetch", outcomes) && isSame;
            isSame = CompareMemory(config) && isSame;
            if (isEnd)
                break;
            // One fetch more after the end.
            isEnd = (SQL_NO_DATA == outcomes[0].m_rc) || (SQL_ERROR == outcomes[0].m_rc && fetch > 1500);
        }
        for (Side& side : m_sides)
            SQLFreeStmt(side.m_stmt, SQL_CLOSE);
        return isSame;
    }

  private:
    bool Describe()
    {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, m_sides[1].m_dbc, &stmt);
        SQLRETURN rc = SQLExecDirect(
            stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>("SELECT * FROM memory.default.edge_values")),
            SQL_NTS);
        if (!SQL_SUCCEEDED(rc))
        {
            for (const std::string& record : Records(SQL_HANDLE_STMT, stmt))
                std::printf("describe failed: %s\n", record.c_str());
            return false;
        }
        SQLSMALLINT count = 0;
        SQLNumResultCols(stmt, &count);
        for (SQLUSMALLINT column = 1; column <= count; ++column)
        {
            SQLCHAR name[256];
            SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            SQLDescribeCol(stmt, column, name, sizeof(name), &nameLength, &type, &size, &digits, &nullable);
            if (column > 1)
                m_columns.push_back({reinterpret_cast<char*>(name), type});
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        for (std::size_t index = 0; index < m_columns.size(); ++index)
            m_groups[GroupOf(m_columns[index].m_sqlType)].push_back(static_cast<int>(index));
        return !m_columns.empty();
    }

    template <class T> const T& Pick(const std::vector<T>& in_values)
    {
        return in_values[m_random() % in_values.size()];
    }

    SQLLEN DrawBufferLength(SQLULEN in_rowSet)
    {
        static const std::vector<SQLLEN> lengths = {0,   0,   1,   1,    2,    3,    4,    5,  6,
                                                    7,   8,   11,  16,   17,   24,   33,   40, 64,
                                                    100, 255, 300, 1000, 4100, 6100, 13000};
        SQLLEN length = Pick(lengths);
        // Every fetch fills and compares the whole block: 64 KiB a column at most.
        while ((length > 64) && (static_cast<SQLULEN>(length) * in_rowSet > (1u << 16)))
            length /= 4;
        return length;
    }

    Binding DrawBinding(int in_resultColumn, const Column& in_column, SQLULEN in_rowSet)
    {
        Binding binding;
        binding.m_column = in_resultColumn;
        binding.m_cType = Pick(CTypesOf(GroupOf(in_column.m_sqlType)));
        binding.m_bufferLength = DrawBufferLength(in_rowSet);
        binding.m_cells = static_cast<Cells>(m_random() % CELLS_COUNT);
        return binding;
    }

    Config Draw()
    {
        Config config;
        const int columns = 1 + static_cast<int>(m_random() % 8);
        for (int index = 0; index < columns; ++index)
        {
            std::vector<int>* group = nullptr;
            while ((nullptr == group) || group->empty())
                group = &m_groups[m_random() % G_COUNT];
            config.m_tableColumns.push_back(Pick(*group));
        }
        // 7 rows, repeated: the result crosses pages and, in pages of 256 rows or more, segments.
        const int maxRepeats = std::max(1, m_maxRows / 7);
        static const std::vector<int> repeats = {1, 1, 2, 3, 5, 10, 37, 40, 73, 100};
        config.m_repeats = std::min(maxRepeats, Pick(repeats));
        static const std::vector<SQLULEN> sizes = {1,  2,   2,   3,   5,   7,   10,  14,
                                                   50, 255, 256, 257, 300, 700, 1000};
        config.m_rowSet = Pick(sizes);
        // Room for a larger row array now and then, which a rebinding may take.
        config.m_maxRowSet =
            (0 == m_random() % 4) ? std::max<SQLULEN>(config.m_rowSet, Pick(sizes)) : config.m_rowSet;
        // A few dozen fetches at most: small row arrays go over fewer rows.
        const int fetchable = static_cast<int>(std::min<SQLULEN>(40 * config.m_rowSet / 7, 1000));
        config.m_repeats = std::max(1, std::min(config.m_repeats, fetchable));
        config.m_isRowWise = (0 == m_random() % 3);
        config.m_hasStatus = (0 != m_random() % 5);
        config.m_hasFetched = (0 != m_random() % 5);
        const unsigned fetchKind = m_random() % 6;
        config.m_fetch = (fetchKind < 3) ? FETCH_SCROLL : ((fetchKind < 5) ? FETCH_PLAIN : FETCH_EXTENDED);
        if (0 == m_random() % 7)
            config.m_maxRows = 1 + m_random() % (7 * config.m_repeats + 3);
        static const std::vector<SQLLEN> offsets = {0, 0, 0, 1, 8, 16, 24, 40, 101};
        config.m_maxBindOffset = 128;
        config.m_bindOffset = Pick(offsets);

        std::ostringstream query;
        query << "SELECT ";
        for (std::size_t index = 0; index < config.m_tableColumns.size(); ++index)
            query << ((0 == index) ? "" : ", ") << "e." << m_columns[config.m_tableColumns[index]].m_name;
        query << " FROM memory.default.edge_values e, memory.default.numbers n1, memory.default.numbers n2 "
                 "WHERE n1.n * 10 + n2.n < "
              << config.m_repeats << " ORDER BY n1.n, n2.n, e.id";
        config.m_query = query.str();

        for (int index = 0; index < columns; ++index)
        {
            // A column now and then stays unbound.
            Binding binding =
                DrawBinding(index + 1, m_columns[config.m_tableColumns[index]], config.m_maxRowSet);
            binding.m_isBound = (0 != m_random() % 8) || (0 == index);
            config.m_bindings.push_back(binding);
        }
        Layout(config);
        return config;
    }

    // The cells of every column in one block: by column (each column's data, lengths and indicators for
    // the largest row set) or in packed rows of an odd size now and then.
    void Layout(Config& io_config)
    {
        const std::size_t rows = io_config.m_maxRowSet;
        io_config.m_capacities.clear();
        io_config.m_dataOffsets.clear();
        io_config.m_lengthOffsets.clear();
        io_config.m_indicatorOffsets.clear();
        std::size_t at = GUARD;
        if (io_config.m_isRowWise)
        {
            std::size_t row = 0;
            for (const Binding& binding : io_config.m_bindings)
            {
                const SQLLEN capacity = std::max<SQLLEN>(MIN_CELL, binding.m_bufferLength);
                io_config.m_capacities.push_back(capacity);
                io_config.m_dataOffsets.push_back(at + row);
                row += static_cast<std::size_t>(capacity);
                io_config.m_lengthOffsets.push_back(at + row);
                row += sizeof(SQLLEN);
                io_config.m_indicatorOffsets.push_back(at + row);
                row += sizeof(SQLLEN) + (m_random() % 3);
            }
            io_config.m_rowSize = static_cast<SQLLEN>(row);
            at += row * rows;
        }
        else
        {
            for (const Binding& binding : io_config.m_bindings)
            {
                const SQLLEN capacity = std::max<SQLLEN>(MIN_CELL, binding.m_bufferLength);
                io_config.m_capacities.push_back(capacity);
                io_config.m_dataOffsets.push_back(at);
                at += static_cast<std::size_t>(capacity) * rows + 8;
                io_config.m_lengthOffsets.push_back(at);
                at += sizeof(SQLLEN) * rows + 8;
                io_config.m_indicatorOffsets.push_back(at);
                at += sizeof(SQLLEN) * rows + 8;
            }
        }
        io_config.m_blockSize = at + static_cast<std::size_t>(io_config.m_maxBindOffset) + GUARD;
    }

    std::string Describe(const Config& in_config) const
    {
        static const char* cells[] = {"together", "apart", "length only", "indicator only", "none"};
        static const char* fetches[] = {"SQLFetchScroll", "SQLFetch", "SQLExtendedFetch"};
        std::ostringstream text;
        text << in_config.m_repeats * 7 << " rows, row array " << in_config.m_rowSet << " (up to "
             << in_config.m_maxRowSet << ") " << (in_config.m_isRowWise ? "in rows" : "by column")
             << ", bind offset " << in_config.m_bindOffset << ", " << fetches[in_config.m_fetch]
             << (in_config.m_hasStatus ? "" : ", no status array")
             << (in_config.m_hasFetched ? "" : ", no rows fetched");
        if (0 != in_config.m_maxRows)
            text << ", max rows " << in_config.m_maxRows;
        text << ";";
        for (std::size_t index = 0; index < in_config.m_bindings.size(); ++index)
        {
            const Binding& binding = in_config.m_bindings[index];
            text << " " << m_columns[in_config.m_tableColumns[index]].m_name;
            if (!binding.m_isBound)
            {
                text << " unbound";
                continue;
            }
            text << " as " << binding.m_cType << " of " << binding.m_bufferLength << " bytes, cells "
                 << cells[binding.m_cells];
        }
        return text.str();
    }

    Outcome Prepare(Side& io_side, const Config& in_config)
    {
        Outcome outcome;
        SQLHSTMT stmt = io_side.m_stmt;
        if (0 != in_config.m_maxRows)
            SQLSetStmtAttr(stmt, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(in_config.m_maxRows), 0);
        outcome.m_rc = SQLExecDirect(
            stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_config.m_query.c_str())), SQL_NTS);
        outcome.m_records = Records(SQL_HANDLE_STMT, stmt);
        return outcome;
    }

    Outcome SetArrayAttributes(Side& io_side, const Config& in_config)
    {
        Outcome outcome;
        SQLHSTMT stmt = io_side.m_stmt;
        SQLRETURN rc = SQL_SUCCESS;
        if (FETCH_EXTENDED == in_config.m_fetch)
            rc = SQLSetStmtAttr(stmt, SQL_ROWSET_SIZE, reinterpret_cast<SQLPOINTER>(in_config.m_rowSet), 0);
        else
            rc = SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE,
                                reinterpret_cast<SQLPOINTER>(in_config.m_rowSet), 0);
        outcome.m_rc = rc;
        SQLSetStmtAttr(
            stmt, SQL_ATTR_ROW_BIND_TYPE,
            reinterpret_cast<SQLPOINTER>(in_config.m_isRowWise ? in_config.m_rowSize : SQL_BIND_BY_COLUMN),
            0);
        io_side.m_offset = in_config.m_bindOffset;
        SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_OFFSET_PTR, &io_side.m_offset, 0);
        if (FETCH_EXTENDED != in_config.m_fetch)
        {
            SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR,
                           in_config.m_hasStatus ? io_side.m_status.data() : nullptr, 0);
            SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR,
                           in_config.m_hasFetched ? &io_side.m_fetched : nullptr, 0);
        }
        outcome.m_records = Records(SQL_HANDLE_STMT, stmt);
        return outcome;
    }

    SQLRETURN BindColumn(Side& io_side, const Config& in_config, std::size_t in_index)
    {
        const Binding& binding = in_config.m_bindings[in_index];
        const SQLUSMALLINT column = static_cast<SQLUSMALLINT>(binding.m_column);
        SQLHSTMT stmt = io_side.m_stmt;
        if (!binding.m_isBound)
            return SQLBindCol(stmt, column, SQL_C_CHAR, nullptr, 0, nullptr);
        unsigned char* base = io_side.m_block.data();
        SQLPOINTER data = base + in_config.m_dataOffsets[in_index];
        SQLLEN* length = reinterpret_cast<SQLLEN*>(base + in_config.m_lengthOffsets[in_index]);
        SQLLEN* indicator = reinterpret_cast<SQLLEN*>(base + in_config.m_indicatorOffsets[in_index]);
        SQLRETURN rc = SQLBindCol(stmt, column, binding.m_cType, data, binding.m_bufferLength,
                                  (CELLS_TOGETHER == binding.m_cells) ? length : nullptr);
        if (!SQL_SUCCEEDED(rc) || (CELLS_TOGETHER == binding.m_cells) || (CELLS_NONE == binding.m_cells))
            return rc;
        SQLHDESC ard = SQL_NULL_HDESC;
        SQLGetStmtAttr(stmt, SQL_ATTR_APP_ROW_DESC, &ard, 0, nullptr);
        if (CELLS_INDICATOR_ONLY != binding.m_cells)
            SQLSetDescField(ard, column, SQL_DESC_OCTET_LENGTH_PTR, length, 0);
        if (CELLS_LENGTH_ONLY != binding.m_cells)
            SQLSetDescField(ard, column, SQL_DESC_INDICATOR_PTR, indicator, 0);
        // The data pointer last: setting it checks the record whole.
        return SQLSetDescField(ard, column, SQL_DESC_DATA_PTR, data, 0);
    }

    Outcome BindAll(Side& io_side, const Config& in_config)
    {
        Outcome outcome = SetArrayAttributes(io_side, in_config);
        for (std::size_t index = 0; index < in_config.m_bindings.size(); ++index)
        {
            const SQLRETURN rc = BindColumn(io_side, in_config, index);
            outcome.m_rc = std::min<SQLRETURN>(outcome.m_rc, rc);
            for (const std::string& record : Records(SQL_HANDLE_STMT, io_side.m_stmt))
                outcome.m_records.push_back(record);
        }
        return outcome;
    }

    // Draws a change between two fetches into the configuration; says what it was.
    std::string Rebind(Config& io_config)
    {
        m_rebound = -1;
        const unsigned kind = m_random() % 4;
        if (0 == kind)
        {
            io_config.m_rowSet = 1 + m_random() % io_config.m_maxRowSet;
            return "row array " + std::to_string(io_config.m_rowSet);
        }
        if (1 == kind)
        {
            io_config.m_bindOffset = static_cast<SQLLEN>(m_random() % (io_config.m_maxBindOffset + 1));
            return "bind offset " + std::to_string(io_config.m_bindOffset);
        }
        const std::size_t index = m_random() % io_config.m_bindings.size();
        Binding& binding = io_config.m_bindings[index];
        m_rebound = static_cast<int>(index);
        if ((3 == kind) && (0 != index))
        {
            binding.m_isBound = !binding.m_isBound;
            return "column " + std::to_string(binding.m_column) + (binding.m_isBound ? " bound" : " unbound");
        }
        const Binding drawn =
            DrawBinding(binding.m_column, m_columns[io_config.m_tableColumns[index]], io_config.m_maxRowSet);
        binding.m_cType = drawn.m_cType;
        binding.m_cells = drawn.m_cells;
        binding.m_bufferLength = std::min(drawn.m_bufferLength, io_config.m_capacities[index]);
        binding.m_isBound = true;
        return "column " + std::to_string(binding.m_column) + " as " + std::to_string(binding.m_cType) +
               " of " + std::to_string(binding.m_bufferLength) + " bytes, cells " +
               std::to_string(binding.m_cells);
    }

    Outcome ApplyRebind(Side& io_side, const Config& in_config)
    {
        if (m_rebound < 0)
            return SetArrayAttributes(io_side, in_config);
        Outcome outcome;
        outcome.m_rc = BindColumn(io_side, in_config, static_cast<std::size_t>(m_rebound));
        outcome.m_records = Records(SQL_HANDLE_STMT, io_side.m_stmt);
        return outcome;
    }

    Outcome Fetch(Side& io_side, const Config& in_config)
    {
        std::fill(io_side.m_block.begin(), io_side.m_block.end(), FILL);
        std::fill(io_side.m_status.begin(), io_side.m_status.end(), STATUS_FILL);
        io_side.m_fetched = FETCHED_FILL;
        Outcome outcome;
        switch (in_config.m_fetch)
        {
        case FETCH_SCROLL:
            outcome.m_rc = SQLFetchScroll(io_side.m_stmt, SQL_FETCH_NEXT, 0);
            break;
        case FETCH_PLAIN:
            outcome.m_rc = SQLFetch(io_side.m_stmt);
            break;
        case FETCH_EXTENDED:
            outcome.m_rc = SQLExtendedFetch(io_side.m_stmt, SQL_FETCH_NEXT, 0,
                                            in_config.m_hasFetched ? &io_side.m_fetched : nullptr,
                                            in_config.m_hasStatus ? io_side.m_status.data() : nullptr);
            break;
        }
        outcome.m_records = Records(SQL_HANDLE_STMT, io_side.m_stmt);
        return outcome;
    }

    void Report(const std::string& in_what)
    {
        std::printf("DIFF seed-config %d fetch %d: %s\n", m_number, m_fetchNumber, in_what.c_str());
        std::fflush(stdout);
    }

    bool Compare(const char* in_call, const Outcome* in_outcomes)
    {
        bool isSame = true;
        if (in_outcomes[0].m_rc != in_outcomes[1].m_rc)
        {
            Report(std::string(in_call) + " rc row path " + std::to_string(in_outcomes[0].m_rc) +
                   ", column-wise " + std::to_string(in_outcomes[1].m_rc));
            isSame = false;
        }
        const std::size_t count = std::max(in_outcomes[0].m_records.size(), in_outcomes[1].m_records.size());
        for (std::size_t index = 0; index < count; ++index)
        {
            const std::string left =
                (index < in_outcomes[0].m_records.size()) ? in_outcomes[0].m_records[index] : "(none)";
            const std::string right =
                (index < in_outcomes[1].m_records.size()) ? in_outcomes[1].m_records[index] : "(none)";
            if (left != right)
            {
                Report(std::string(in_call) + " record " + std::to_string(index + 1) + " row path [" + left +
                       "], column-wise [" + right + "]");
                isSame = false;
                break;
            }
        }
        return isSame;
    }

    // Names the cell of a byte of the block.
    std::string Locate(const Config& in_config, std::size_t in_offset) const
    {
        std::ostringstream text;
        text << "byte " << in_offset;
        for (std::size_t index = 0; index < in_config.m_bindings.size(); ++index)
        {
            const SQLLEN capacity = in_config.m_capacities[index];
            const struct
            {
                const char* m_name;
                std::size_t m_start;
                SQLLEN m_size;
            } areas[] = {{"data", in_config.m_dataOffsets[index], capacity},
                         {"length", in_config.m_lengthOffsets[index], sizeof(SQLLEN)},
                         {"indicator", in_config.m_indicatorOffsets[index], sizeof(SQLLEN)}};
            for (const auto& area : areas)
            {
                const std::size_t start = area.m_start + static_cast<std::size_t>(in_config.m_bindOffset);
                if (in_offset < start)
                    continue;
                const std::size_t stride = in_config.m_isRowWise
                                               ? static_cast<std::size_t>(in_config.m_rowSize)
                                               : static_cast<std::size_t>(area.m_size);
                if (0 == stride)
                    continue;
                const std::size_t row = (in_offset - start) / stride;
                if ((row < in_config.m_maxRowSet) &&
                    ((in_offset - start) % stride < static_cast<std::size_t>(area.m_size)))
                    text << " (" << area.m_name << " of column " << in_config.m_bindings[index].m_column
                         << ", row " << row + 1 << ")";
            }
        }
        return text.str();
    }

    bool CompareMemory(const Config& in_config)
    {
        bool isSame = true;
        const Side& row = m_sides[0];
        const Side& column = m_sides[1];
        if (in_config.m_hasFetched && (row.m_fetched != column.m_fetched))
        {
            Report("rows fetched row path " + std::to_string(row.m_fetched) + ", column-wise " +
                   std::to_string(column.m_fetched));
            isSame = false;
        }
        for (std::size_t index = 0; index < row.m_status.size(); ++index)
        {
            if (row.m_status[index] != column.m_status[index])
            {
                Report("row status " + std::to_string(index + 1) + " row path " +
                       std::to_string(row.m_status[index]) + ", column-wise " +
                       std::to_string(column.m_status[index]));
                isSame = false;
                break;
            }
        }
        for (std::size_t index = 0; index < row.m_block.size(); ++index)
        {
            if (row.m_block[index] != column.m_block[index])
            {
                char bytes[64];
                std::snprintf(bytes, sizeof(bytes), ": row path %02X, column-wise %02X", row.m_block[index],
                              column.m_block[index]);
                Report(Locate(in_config, index) + bytes);
                isSame = false;
                break;
            }
        }
        return isSame;
    }

    std::string m_connection;
    std::mt19937_64 m_random;
    int m_maxRows;
    SQLHENV m_env = SQL_NULL_HENV;
    Side m_sides[2];
    std::vector<Column> m_columns;
    std::vector<int> m_groups[G_COUNT];
    int m_number = 0;
    int m_fetchNumber = 0;
    int m_rebound = -1;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc < 5)
    {
        std::fprintf(stderr, "usage: %s <connection string> <seed> <configurations> <max rows>\n", argv[0]);
        return 2;
    }
    const unsigned long long seed = std::strtoull(argv[2], nullptr, 10);
    const int configurations = std::atoi(argv[3]);
    std::printf("seed %llu\n", seed);
    Differ differ(argv[1], seed, std::atoi(argv[4]));
    if (!differ.Open())
        return 3;
    int differences = 0;
    for (int number = 0; number < configurations; ++number)
        differences += differ.Run(number) ? 0 : 1;
    differ.Close();
    std::printf("configurations %d, with differences %d\n", configurations, differences);
    return (0 == differences) ? 0 : 1;
}
