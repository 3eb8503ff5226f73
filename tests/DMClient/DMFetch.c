/* Fetches and values: arrays of rows and columns in every C type, long texts, parameter arrays, the
 * changes of row set cells, SQLGetData, SQLExtendedFetch and row sets. */
#include "DMClient.h"

/* FNV-1a over bytes, continued from a hash. */
static unsigned long long Hash(unsigned long long hash, const void* bytes, size_t count)
{
    const unsigned char* at = (const unsigned char*)bytes;
    for (size_t i = 0; i < count; ++i)
        hash = (hash ^ at[i]) * 1099511628211ULL;
    return hash;
}

/* Runs the query and fetches its result into arrays of rowSetSize rows of the columns bound as the C types
 * and buffer lengths given, in packed rows from an odd address or column-wise from an odd address, written
 * bindOffset bytes further on through SQL_ATTR_ROW_BIND_OFFSET_PTR (0: no offset pointer); prints one line
 * per row set (see "arrays") and, when printSecond, the second row's first value after the first. */
static int FetchIntoArrays(SQLHSTMT statement, const char* query, int columns, const SQLSMALLINT* cTypes,
                           const SQLLEN* sizes, int isRowWise, int printSecond, SQLULEN rowSetSize,
                           SQLLEN bindOffset)
{
    /* Packed rows: each column's buffer then its length/indicator cell, the row one odd byte longer. */
    size_t rowSize = 1;
    for (int column = 0; column < columns; ++column)
        rowSize += (size_t)sizes[column] + sizeof(SQLLEN);
    const size_t arraysSize = rowSize * rowSetSize;
    const size_t statusAt = 1 + (size_t)bindOffset + arraysSize;
    const size_t total = statusAt + rowSetSize * sizeof(SQLUSMALLINT) + sizeof(SQLULEN) + 1;
    unsigned char* block = malloc(total);
    if (NULL == block)
        return 1;
    /* Bound at block + 1; the driver writes bindOffset bytes further on, and the bytes it must not touch
     * (the first, those the offset passes over, the last) are hashed with the rest. */
    unsigned char* const bound = block + 1;
    unsigned char* const arrays = bound + bindOffset;
    SQLULEN fetched = 0;
    SQLLEN offset = bindOffset;
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)rowSetSize, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE,
                   isRowWise ? (SQLPOINTER)rowSize : (SQLPOINTER)SQL_BIND_BY_COLUMN, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_STATUS_PTR, block + statusAt, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_OFFSET_PTR, (0 == bindOffset) ? NULL : &offset, 0);
    SQLRETURN rc = SQLExecDirect(statement, (SQLCHAR*)query, SQL_NTS);
    printf("SQLExecDirect rc=%d\n", (int)rc);
    size_t at = 0;
    unsigned char* firstData[64] = {NULL};
    for (int column = 0; column < columns; ++column)
    {
        unsigned char* data = bound + at;
        if (column < 64)
            firstData[column] = arrays + at;
        unsigned char* cell =
            data + (isRowWise ? (size_t)sizes[column] : (size_t)sizes[column] * rowSetSize);
        at += isRowWise ? (size_t)sizes[column] + sizeof(SQLLEN)
                        : ((size_t)sizes[column] + sizeof(SQLLEN)) * rowSetSize;
        if (0 == cTypes[column])
            continue;
        rc = SQLBindCol(statement, (SQLUSMALLINT)(column + 1), cTypes[column], data, sizes[column],
                        (SQLLEN*)cell);
        if (!SQL_SUCCEEDED(rc))
            printf("SQLBindCol rc=%d\n", (int)rc);
    }
    int isFirst = 1;
    for (;;)
    {
        memset(block, 0xA5, total);
        fetched = 0;
        rc = SQLFetch(statement);
        printf("SQLFetch rc=%d\n", (int)rc);
        if (!SQL_SUCCEEDED(rc) && (SQL_ERROR != rc))
            break;
        unsigned long long diagnostics = 14695981039346656037ULL;
        SQLINTEGER count = 0;
        SQLGetDiagField(SQL_HANDLE_STMT, statement, 0, SQL_DIAG_NUMBER, &count, 0, NULL);
        for (SQLSMALLINT record = 1; record <= count; ++record)
        {
            SQLCHAR state[6] = {0};
            SQLLEN row = 0;
            SQLINTEGER number = 0;
            SQLGetDiagRec(SQL_HANDLE_STMT, statement, record, state, NULL, NULL, 0, NULL);
            SQLGetDiagField(SQL_HANDLE_STMT, statement, record, SQL_DIAG_ROW_NUMBER, &row, 0, NULL);
            SQLGetDiagField(SQL_HANDLE_STMT, statement, record, SQL_DIAG_COLUMN_NUMBER, &number, 0, NULL);
            if (!printSecond)
                printf("%s %s:%ld:%d", (1 == record) ? "records" : "", (const char*)state, (long)row,
                       (int)number);
            diagnostics = Hash(diagnostics, state, 5);
            diagnostics = Hash(diagnostics, &row, sizeof row);
            diagnostics = Hash(diagnostics, &number, sizeof number);
        }
        if (!printSecond && (0 != count))
            printf("\n");
        printf("rows=%lu bytes=%016llx diagnostics=%d/%016llx\n", (unsigned long)fetched,
               Hash(14695981039346656037ULL, block, total), (int)count, diagnostics);
        if (!printSecond)
        {
            /* Per column: a hash of its elements and cells in the rows fetched. */
            printf("columns");
            for (int column = 0; (column < columns) && (column < 64); ++column)
            {
                unsigned long long hash = 14695981039346656037ULL;
                for (SQLULEN row = 0; row < fetched; ++row)
                {
                    const unsigned char* data =
                        firstData[column] + (isRowWise ? rowSize : (size_t)sizes[column]) * row;
                    const unsigned char* cell =
                        isRowWise ? data + sizes[column]
                                  : firstData[column] + (size_t)sizes[column] * rowSetSize + sizeof(SQLLEN) * row;
                    hash = Hash(Hash(hash, data, (size_t)sizes[column]), cell, sizeof(SQLLEN));
                }
                printf(" %d:%08llx", column + 1, hash & 0xFFFFFFFFULL);
            }
            printf("\n");
        }
        if (SQL_ERROR == rc)
            break;
        if (isFirst && printSecond)
        {
            /* The second row's first value, as a check that the arrays hold the rows. */
            const unsigned char* second = arrays + (isRowWise ? rowSize : (size_t)sizes[0]);
            if (SQL_C_CHAR == cTypes[0])
                printf("second %.8s\n", (const char*)second);
            else
            {
                SQLINTEGER number = 0;
                memcpy(&number, second, sizeof number);
                printf("second %d\n", (int)number);
            }
        }
        isFirst = 0;
    }
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLFreeStmt(statement, SQL_UNBIND);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_OFFSET_PTR, NULL, 0);
    free(block);
    return 0;
}

/* The C type and buffer length a column of a bulk query is bound as. */
struct Binding
{
    SQLSMALLINT cType;
    SQLLEN size;
};

/* Fetches the bulk query's result (the test driver's TEST_BULK_QUERY, or with isNumbers its
 * TEST_BULK_NUMBERS_QUERY) into 1000-row arrays, bound in packed rows from an odd address or column-wise from
 * an odd address: per row set the return code, the rows fetched, a hash of every byte of the arrays and of
 * the status array, and the diagnostics' count and hash (state, row, column); after the first row set the
 * second row's first value ("second <text>", a number for the numbers query). */
int Arrays(const char* connectionString, const char* query, int isRowWise, int isNumbers)
{
    /* The integer, REAL and FLOAT columns of the numbers query. */
    static const struct Binding NUMBER_BINDINGS[] = {
        {SQL_C_SLONG, 4}, {SQL_C_CHAR, 4},   {SQL_C_USHORT, 2},   {SQL_C_WCHAR, 10},  {SQL_C_SBIGINT, 8},
        {SQL_C_SLONG, 4}, {SQL_C_CHAR, 12},  {SQL_C_NUMERIC, 19}, {SQL_C_DOUBLE, 8},  {SQL_C_DOUBLE, 8},
        {SQL_C_CHAR, 9},  {SQL_C_WCHAR, 16}, {SQL_C_SLONG, 4},    {SQL_C_NUMERIC, 19}};
    static const struct Binding TEXT_BINDINGS[] = {
        {SQL_C_CHAR, 8},   {SQL_C_SLONG, 4},    {SQL_C_WCHAR, 24}, {SQL_C_CHAR, 12},
        {SQL_C_DOUBLE, 8}, {SQL_C_STINYINT, 1}, {SQL_C_CHAR, 9},   {SQL_C_BINARY, 10},
        {SQL_C_CHAR, 9},   {SQL_C_NUMERIC, 19}, {SQL_C_SBIGINT, 8}};
    const struct Binding* bindings = isNumbers ? NUMBER_BINDINGS : TEXT_BINDINGS;
    const int columns = isNumbers ? (int)(sizeof NUMBER_BINDINGS / sizeof NUMBER_BINDINGS[0])
                                  : (int)(sizeof TEXT_BINDINGS / sizeof TEXT_BINDINGS[0]);
    SQLSMALLINT cTypes[sizeof NUMBER_BINDINGS / sizeof NUMBER_BINDINGS[0]];
    SQLLEN sizes[sizeof NUMBER_BINDINGS / sizeof NUMBER_BINDINGS[0]];
    for (int column = 0; column < columns; ++column)
    {
        cTypes[column] = bindings[column].cType;
        sizes[column] = bindings[column].size;
    }
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    const SQLHSTMT statement = ConnectOrReport(connectionString, &environment, &connection);
    if (SQL_NULL_HSTMT == statement)
        return 1;
    const int failed = FetchIntoArrays(statement, query, columns, cTypes, sizes, isRowWise, 1, ROWS, 0);
    Disconnect(environment, connection, statement);
    return failed;
}

/* The buffer length a column bound as the C type gets: the type's size when it has one, else room for
 * most values of the query and too little for some. */
static SQLLEN BufferLengthOf(SQLSMALLINT cType)
{
    switch (cType)
    {
    case SQL_C_CHAR:
        return 24;
    case SQL_C_WCHAR:
        return 48;
    case SQL_C_BINARY:
    case SQL_C_DEFAULT:
        return 32;
    case SQL_C_BIT:
    case SQL_C_STINYINT:
    case SQL_C_UTINYINT:
    case SQL_C_TINYINT:
        return 1;
    case SQL_C_SSHORT:
    case SQL_C_USHORT:
    case SQL_C_SHORT:
        return 2;
    case SQL_C_SLONG:
    case SQL_C_ULONG:
    case SQL_C_LONG:
    case SQL_C_FLOAT:
        return 4;
    case SQL_C_SBIGINT:
    case SQL_C_UBIGINT:
    case SQL_C_DOUBLE:
        return 8;
    case SQL_C_TYPE_DATE:
    case SQL_C_TYPE_TIME:
        return 6;
    case SQL_C_TYPE_TIMESTAMP:
    case SQL_C_GUID:
        return 16;
    case SQL_C_NUMERIC:
        return 19;
    default:
        return (SQLLEN)sizeof(SQL_INTERVAL_STRUCT);
    }
}

/* The targets are each column's C types (ODBC codes separated by ",", the columns by ";"); set n binds each
 * column as its n-th C type (counted round its list) and fetches the query's result as Arrays does, for every
 * n up to the longest list ("set <n>" before each); a column with an empty list stays unbound. A bind offset
 * other than 0 is set through SQL_ATTR_ROW_BIND_OFFSET_PTR. */
int TypeSets(const char* connectionString, const char* query, int isRowWise, const char* targets,
             SQLULEN rowSetSize, SQLLEN bindOffset)
{
    enum
    {
        MAX_COLUMNS = 64,
        MAX_TARGETS = 40
    };
    static SQLSMALLINT offered[MAX_COLUMNS][MAX_TARGETS];
    int counts[MAX_COLUMNS] = {0};
    int columns = 0;
    int sets = 0;
    for (const char* at = targets; ('\0' != *at) && (columns < MAX_COLUMNS);)
    {
        if (';' == *at)
        {
            ++columns;
            ++at;
            continue;
        }
        char* end = NULL;
        const long code = strtol(at, &end, 10);
        if (end == at)
            return 1;
        if (counts[columns] < MAX_TARGETS)
            offered[columns][counts[columns]++] = (SQLSMALLINT)code;
        if (counts[columns] > sets)
            sets = counts[columns];
        at = end;
        if (';' == *at)
            ++columns;
        if ('\0' != *at)
            ++at;
    }
    ++columns;
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    const SQLHSTMT statement = ConnectOrReport(connectionString, &environment, &connection);
    if (SQL_NULL_HSTMT == statement)
        return 1;
    int failed = 0;
    for (int set = 0; (set < sets) && !failed; ++set)
    {
        SQLSMALLINT cTypes[MAX_COLUMNS];
        SQLLEN sizes[MAX_COLUMNS];
        for (int column = 0; column < columns; ++column)
        {
            cTypes[column] = (0 == counts[column]) ? 0 : offered[column][set % counts[column]];
            sizes[column] = (0 == counts[column]) ? 0 : BufferLengthOf(cTypes[column]);
        }
        printf("set %d\n", set);
        failed = FetchIntoArrays(statement, query, columns, cTypes, sizes, isRowWise, 0, rowSetSize, bindOffset);
    }
    Disconnect(environment, connection, statement);
    return failed;
}

/* "<rows|columns> <row set size> <query>": the checksum of the rows of a generated volume table
 * (tpch.gen.rows_N: id bigint, int_col integer, dbl double, amount decimal(12,2), name varchar, day date, ts
 * timestamp(3), flag boolean, note varchar), read into arrays of that many rows bound by rows or by columns:
 * integers as they are, the double times 4, the decimal in cents, text by its length, the date as yyyymmdd,
 * the timestamp as milliseconds of its day, true as 1 and a NULL as 1. Prints "arrays rows=<count>
 * checksum=<sum> rowsets=<count>". */
enum
{
    VOLUME_COLUMNS = 9,
    VOLUME_TEXT = 48
};
struct VolumeRow
{
    SQLBIGINT id;
    SQLLEN idLength;
    SQLINTEGER intCol;
    SQLLEN intLength;
    SQLDOUBLE dbl;
    SQLLEN dblLength;
    SQLCHAR amount[24];
    SQLLEN amountLength;
    SQLCHAR name[VOLUME_TEXT];
    SQLLEN nameLength;
    SQL_DATE_STRUCT day;
    SQLLEN dayLength;
    SQL_TIMESTAMP_STRUCT ts;
    SQLLEN tsLength;
    SQLCHAR flag;
    SQLLEN flagLength;
    SQLCHAR note[VOLUME_TEXT];
    SQLLEN noteLength;
};

static long long CentsOf(const SQLCHAR* text)
{
    long long cents = 0;
    int negative = 0;
    for (; '\0' != *text; ++text)
    {
        if ('-' == *text)
            negative = 1;
        else if ((*text >= '0') && (*text <= '9'))
            cents = cents * 10 + (*text - '0');
    }
    return negative ? -cents : cents;
}

static long long FoldVolumeRow(const struct VolumeRow* row)
{
    long long sum =
        row->id + row->intCol + (long long)(row->dbl * 4) + CentsOf(row->amount) + row->nameLength;
    sum += row->day.year * 10000LL + row->day.month * 100 + row->day.day;
    sum += ((row->ts.hour * 60 + row->ts.minute) * 60 + row->ts.second) * 1000LL + row->ts.fraction / 1000000;
    sum += row->flag;
    sum += (SQL_NULL_DATA == row->noteLength) ? 1 : row->noteLength;
    return sum;
}

void VolumeArrays(struct ScriptLine* line)
{
    char kind[16] = {0};
    unsigned long size = 0;
    int used = 0;
    if (2 != sscanf(line->rest, "%15s %lu %n", kind, &size, &used))
        return;
    SQLHSTMT statement = *line->statement;
    const int isRowWise = (0 == strcmp(kind, "rows"));
    const SQLULEN rowSetSize = (SQLULEN)size;
    const char* query = line->rest + used;
    struct VolumeRow* rows = calloc(rowSetSize, sizeof(struct VolumeRow));
    /* Column-wise: one array per value and per length. */
    unsigned char* columns[VOLUME_COLUMNS * 2];
    static const SQLSMALLINT C_TYPES[VOLUME_COLUMNS] = {SQL_C_SBIGINT,        SQL_C_SLONG, SQL_C_DOUBLE,
                                                        SQL_C_CHAR,           SQL_C_CHAR,  SQL_C_TYPE_DATE,
                                                        SQL_C_TYPE_TIMESTAMP, SQL_C_BIT,   SQL_C_CHAR};
    static const SQLLEN SIZES[VOLUME_COLUMNS] = {sizeof(SQLBIGINT),
                                                 sizeof(SQLINTEGER),
                                                 sizeof(SQLDOUBLE),
                                                 24,
                                                 VOLUME_TEXT,
                                                 sizeof(SQL_DATE_STRUCT),
                                                 sizeof(SQL_TIMESTAMP_STRUCT),
                                                 1,
                                                 VOLUME_TEXT};
    const size_t OFFSETS[VOLUME_COLUMNS * 2] = {
        offsetof(struct VolumeRow, id),     offsetof(struct VolumeRow, idLength),
        offsetof(struct VolumeRow, intCol), offsetof(struct VolumeRow, intLength),
        offsetof(struct VolumeRow, dbl),    offsetof(struct VolumeRow, dblLength),
        offsetof(struct VolumeRow, amount), offsetof(struct VolumeRow, amountLength),
        offsetof(struct VolumeRow, name),   offsetof(struct VolumeRow, nameLength),
        offsetof(struct VolumeRow, day),    offsetof(struct VolumeRow, dayLength),
        offsetof(struct VolumeRow, ts),     offsetof(struct VolumeRow, tsLength),
        offsetof(struct VolumeRow, flag),   offsetof(struct VolumeRow, flagLength),
        offsetof(struct VolumeRow, note),   offsetof(struct VolumeRow, noteLength)};
    SQLULEN fetched = 0;
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)rowSetSize, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE,
                   isRowWise ? (SQLPOINTER)sizeof(struct VolumeRow) : (SQLPOINTER)SQL_BIND_BY_COLUMN, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    for (int column = 0; column < VOLUME_COLUMNS; ++column)
    {
        columns[2 * column] = isRowWise ? NULL : calloc(rowSetSize, (size_t)SIZES[column]);
        columns[2 * column + 1] = isRowWise ? NULL : calloc(rowSetSize, sizeof(SQLLEN));
        SQLPOINTER value = isRowWise ? (SQLPOINTER)((unsigned char*)rows + OFFSETS[2 * column])
                                     : (SQLPOINTER)columns[2 * column];
        SQLLEN* length = isRowWise ? (SQLLEN*)((unsigned char*)rows + OFFSETS[2 * column + 1])
                                   : (SQLLEN*)columns[2 * column + 1];
        SQLBindCol(statement, (SQLUSMALLINT)(column + 1), C_TYPES[column], value, SIZES[column], length);
    }
    SQLRETURN rc = SQLExecDirect(statement, (SQLCHAR*)query, SQL_NTS);
    if (!SQL_SUCCEEDED(rc))
    {
        printf("arrays exec rc=%d\n", (int)rc);
        PrintDiagnostics(SQL_HANDLE_STMT, statement);
    }
    long long count = 0;
    long long sum = 0;
    long rowSets = 0;
    while (SQL_SUCCEEDED(rc) && SQL_SUCCEEDED(rc = SQLFetch(statement)))
    {
        ++rowSets;
        for (SQLULEN i = 0; i < fetched; ++i)
        {
            struct VolumeRow row;
            if (isRowWise)
                row = rows[i];
            else
            {
                for (int column = 0; column < VOLUME_COLUMNS; ++column)
                {
                    memcpy((unsigned char*)&row + OFFSETS[2 * column],
                           columns[2 * column] + (size_t)SIZES[column] * i, (size_t)SIZES[column]);
                    memcpy((unsigned char*)&row + OFFSETS[2 * column + 1],
                           columns[2 * column + 1] + sizeof(SQLLEN) * i, sizeof(SQLLEN));
                }
            }
            ++count;
            sum += FoldVolumeRow(&row);
        }
    }
    if (SQL_NO_DATA != rc)
    {
        printf("arrays fetch rc=%d\n", (int)rc);
        PrintDiagnostics(SQL_HANDLE_STMT, statement);
    }
    printf("arrays rows=%lld checksum=%lld rowsets=%ld\n", count, sum, rowSets);
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLFreeStmt(statement, SQL_UNBIND);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)1, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE, (SQLPOINTER)SQL_BIND_BY_COLUMN, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, NULL, 0);
    for (int column = 0; column < VOLUME_COLUMNS * 2; ++column)
        free(columns[column]);
    free(rows);
}

/* "<length> <chunk>": SELECT of a text of the length (letters in a pattern), read back by SQLGetData in
 * chunks of that many bytes. */
void LongText(struct ScriptLine* line)
{
    unsigned long textLength = 0;
    long chunkLength = 0;
    if (2 != sscanf(line->rest, "%lu %ld", &textLength, &chunkLength))
        return;
    SQLHSTMT statement = *line->statement;
    const size_t length = (size_t)textLength;
    const SQLLEN chunk = (SQLLEN)chunkLength;
    char* text = malloc(length + 1);
    char* query = malloc(length + 32);
    char* back = malloc(length + (size_t)chunk + 1);
    char* buffer = malloc((size_t)chunk);
    for (size_t i = 0; i < length; ++i)
        text[i] = (char)('a' + (i * 7 + i / 26) % 26);
    text[length] = '\0';
    snprintf(query, length + 32, "SELECT '%s'", text);
    SQLRETURN rc = SQLExecDirect(statement, (SQLCHAR*)query, SQL_NTS);
    if (SQL_SUCCEEDED(rc))
        rc = SQLFetch(statement);
    size_t total = 0;
    int chunks = 0;
    SQLLEN first = 0;
    while (SQL_SUCCEEDED(rc))
    {
        SQLLEN indicator = 0;
        rc = SQLGetData(statement, 1, SQL_C_CHAR, buffer, chunk, &indicator);
        if (!SQL_SUCCEEDED(rc))
            break;
        if (0 == chunks)
            first = indicator;
        ++chunks;
        /* A full chunk holds chunk - 1 characters and the terminator. */
        const size_t piece =
            ((SQL_NO_TOTAL == indicator) || (indicator >= chunk)) ? (size_t)chunk - 1 : (size_t)indicator;
        if (total + piece <= length)
            memcpy(back + total, buffer, piece);
        total += piece;
    }
    printf("longtext chunks=%d length=%zu first=%ld same=%d end=%d\n", chunks, total, (long)first,
           (total == length) && (0 == memcmp(back, text, length)), (int)rc);
    SQLFreeStmt(statement, SQL_CLOSE);
    free(buffer);
    free(back);
    free(query);
    free(text);
}

/* "<count> <query>": an INSERT of count parameter sets bound as arrays: the return code, then each set's row
 * count from SQLRowCount and SQLMoreResults ("set <count>", "more rc=<SQLRETURN>"). */
void ParameterArray(struct ScriptLine* line)
{
    unsigned long sets = 0;
    int used = 0;
    if (1 != sscanf(line->rest, "%lu %n", &sets, &used))
        return;
    SQLHSTMT statement = *line->statement;
    const SQLULEN count = (SQLULEN)sets;
    const char* query = line->rest + used;
    SQLBIGINT* numbers = calloc(count, sizeof(SQLBIGINT));
    SQLCHAR(*texts)[16] = calloc(count, 16);
    SQLLEN* lengths = calloc(count, sizeof(SQLLEN));
    SQLUSMALLINT* statuses = calloc(count, sizeof(SQLUSMALLINT));
    SQLULEN processed = 0;
    for (SQLULEN i = 0; i < count; ++i)
    {
        numbers[i] = (SQLBIGINT)(i + 1) * 1000;
        lengths[i] = snprintf((char*)texts[i], 16, "set %lu", (unsigned long)i);
    }
    SQLSetStmtAttr(statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)count, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_PARAM_STATUS_PTR, statuses, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
    SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, numbers, 0, NULL);
    SQLBindParameter(statement, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 15, 0, texts, 16, lengths);
    SQLRETURN rc = SQLExecDirect(statement, (SQLCHAR*)query, SQL_NTS);
    printf("paramarray rc=%d processed=%lu\n", (int)rc, (unsigned long)processed);
    PrintDiagnostics(SQL_HANDLE_STMT, statement);
    while (SQL_SUCCEEDED(rc))
    {
        SQLLEN rows = 0;
        SQLRowCount(statement, &rows);
        printf("set %ld\n", (long)rows);
        rc = SQLMoreResults(statement);
        printf("more rc=%d\n", (int)rc);
    }
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLFreeStmt(statement, SQL_RESET_PARAMS);
    SQLSetStmtAttr(statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)1, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_PARAM_STATUS_PTR, NULL, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_PARAMS_PROCESSED_PTR, NULL, 0);
    free(statuses);
    free(lengths);
    free(texts);
    free(numbers);
}

/* The cells of "rowsetchanges": two arrays of integers with their length cells, each cell at a mark until
 * a fetch writes it. */
#define CHANGES_CELLS 6
#define CHANGES_UNTOUCHED_VALUE (-1111)
#define CHANGES_UNTOUCHED_LENGTH (-99)
static SQLINTEGER s_changesA[CHANGES_CELLS];
static SQLLEN s_changesALength[CHANGES_CELLS];
static SQLINTEGER s_changesB[CHANGES_CELLS];
static SQLLEN s_changesBLength[CHANGES_CELLS];

/* One cell of a list: "-" when it still holds its mark. */
static void PrintCell(int index, long value, long mark)
{
    if (mark == value)
        printf("%s-", (0 == index) ? "" : ",");
    else
        printf("%s%ld", (0 == index) ? "" : ",", value);
}

static void PrintCells(const char* name, const SQLINTEGER* values, const SQLLEN* lengths)
{
    printf(" %s=", name);
    for (int i = 0; i < CHANGES_CELLS; ++i)
        PrintCell(i, (long)values[i], CHANGES_UNTOUCHED_VALUE);
    printf(" %slen=", name);
    for (int i = 0; i < CHANGES_CELLS; ++i)
        PrintCell(i, (long)lengths[i], CHANGES_UNTOUCHED_LENGTH);
}

/* One SQLFetch of "rowsetchanges" with every cell at its mark first: "rowsetchanges <step> rc=<SQLRETURN>
 * fetched=<rows> a=<cells> alen=<length cells> b=<cells> blen=<length cells>", "-" for a cell left alone. */
static void FetchChangesStep(SQLHSTMT statement, const char* step, const SQLULEN* fetched)
{
    for (int i = 0; i < CHANGES_CELLS; ++i)
    {
        s_changesA[i] = s_changesB[i] = CHANGES_UNTOUCHED_VALUE;
        s_changesALength[i] = s_changesBLength[i] = CHANGES_UNTOUCHED_LENGTH;
    }
    const SQLRETURN rc = SQLFetch(statement);
    printf("rowsetchanges %s rc=%d fetched=%lu", step, (int)rc,
           SQL_SUCCEEDED(rc) ? (unsigned long)*fetched : 0UL);
    PrintCells("a", s_changesA, s_changesALength);
    PrintCells("b", s_changesB, s_changesBLength);
    printf("\n");
    PrintDiagnostics(SQL_HANDLE_STMT, statement);
}

/* Sets a pointer field of record 1 of a descriptor. */
static void SetRecordPointer(SQLHDESC descriptor, SQLSMALLINT field, SQLPOINTER value)
{
    SQLSetDescField(descriptor, 1, field, value, SQL_IS_POINTER);
}

/* Record 1 of the statement's ARD changed between fetches under a bind offset of 8 bytes (two values, one
 * length cell), through each way an application has: SQLBindCol again (same C type and buffers, other
 * buffers, another C type), SQLSetDescField of each pointer, SQLSetDescRec, SQLCopyDesc from a descriptor of
 * the connection, a null data pointer (which unbinds the column) and back; then row sets of three rows with
 * SQLBindCol again between them. */
static void RebindUnderOffset(SQLHDBC connection, SQLHSTMT statement, const char* query, SQLLEN* offset,
                              const SQLULEN* fetched)
{
    SQLHDESC ard = SQL_NULL_HDESC;
    SQLGetStmtAttr(statement, SQL_ATTR_APP_ROW_DESC, &ard, 0, NULL);
    *offset = 8;
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_OFFSET_PTR, offset, 0);
    SQLBindCol(statement, 1, SQL_C_SLONG, s_changesA, sizeof(SQLINTEGER), s_changesALength);
    SQLRETURN rc = SQLExecDirect(statement, (SQLCHAR*)query, SQL_NTS);
    printf("rowsetchanges exec rc=%d\n", (int)rc);
    FetchChangesStep(statement, "offset-bound", fetched);
    SQLBindCol(statement, 1, SQL_C_SLONG, s_changesA, sizeof(SQLINTEGER), s_changesALength);
    FetchChangesStep(statement, "rebound", fetched);
    SQLBindCol(statement, 1, SQL_C_SLONG, s_changesB, sizeof(SQLINTEGER), s_changesBLength);
    FetchChangesStep(statement, "rebound-other", fetched);
    SQLBindCol(statement, 1, SQL_C_ULONG, s_changesB, sizeof(SQLINTEGER), s_changesBLength);
    FetchChangesStep(statement, "rebound-ulong", fetched);
    SetRecordPointer(ard, SQL_DESC_DATA_PTR, s_changesA);
    FetchChangesStep(statement, "desc-data", fetched);
    SetRecordPointer(ard, SQL_DESC_OCTET_LENGTH_PTR, s_changesALength);
    SetRecordPointer(ard, SQL_DESC_INDICATOR_PTR, s_changesALength);
    FetchChangesStep(statement, "desc-lengths", fetched);
    rc = SQLSetDescRec(ard, 1, SQL_C_SLONG, 0, sizeof(SQLINTEGER), 0, 0, s_changesB, s_changesBLength,
                       s_changesBLength);
    printf("rowsetchanges setdescrec rc=%d\n", (int)rc);
    FetchChangesStep(statement, "desc-rec", fetched);
    SQLHDESC explicitDescriptor = SQL_NULL_HDESC;
    SQLAllocHandle(SQL_HANDLE_DESC, connection, &explicitDescriptor);
    SQLSetDescField(explicitDescriptor, 0, SQL_DESC_BIND_OFFSET_PTR, offset, SQL_IS_POINTER);
    SQLSetDescField(explicitDescriptor, 1, SQL_DESC_CONCISE_TYPE, (SQLPOINTER)SQL_C_SLONG, SQL_IS_SMALLINT);
    SetRecordPointer(explicitDescriptor, SQL_DESC_OCTET_LENGTH_PTR, s_changesALength);
    SetRecordPointer(explicitDescriptor, SQL_DESC_INDICATOR_PTR, s_changesALength);
    SetRecordPointer(explicitDescriptor, SQL_DESC_DATA_PTR, s_changesA);
    rc = SQLCopyDesc(explicitDescriptor, ard);
    printf("rowsetchanges copydesc rc=%d\n", (int)rc);
    SQLFreeHandle(SQL_HANDLE_DESC, explicitDescriptor);
    FetchChangesStep(statement, "copied", fetched);
    SetRecordPointer(ard, SQL_DESC_DATA_PTR, NULL);
    FetchChangesStep(statement, "desc-unbound", fetched);
    SetRecordPointer(ard, SQL_DESC_DATA_PTR, s_changesA);
    FetchChangesStep(statement, "desc-bound", fetched);
    FetchChangesStep(statement, "end", fetched);
    SQLFreeStmt(statement, SQL_CLOSE);

    rc = SQLExecDirect(statement, (SQLCHAR*)query, SQL_NTS);
    printf("rowsetchanges exec rc=%d\n", (int)rc);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)3, 0);
    FetchChangesStep(statement, "three-rows-bound", fetched);
    SQLBindCol(statement, 1, SQL_C_SLONG, s_changesA, sizeof(SQLINTEGER), s_changesALength);
    FetchChangesStep(statement, "three-rows-rebound", fetched);
    SQLBindCol(statement, 1, SQL_C_SLONG, s_changesB, sizeof(SQLINTEGER), s_changesBLength);
    FetchChangesStep(statement, "three-rows-rebound-other", fetched);
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLFreeStmt(statement, SQL_UNBIND);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)1, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_OFFSET_PTR, NULL, 0);
}

/* Fetches column 1 of the query (an integer) as SQL_C_SLONG while what lies between two fetches of one
 * cursor changes: the row array size, the bind offset, the bind type, the buffers, the binding itself. The
 * query runs twice, then twice more for RebindUnderOffset; each fetch is one FetchChangesStep line. */
void RowSetChanges(struct ScriptLine* line)
{
    SQLHDBC connection = *line->connection;
    SQLHSTMT statement = *line->statement;
    const char* query = line->rest;
    SQLULEN fetched = 0;
    SQLLEN offset = 0;
    SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)1, 0);
    SQLBindCol(statement, 1, SQL_C_SLONG, s_changesA, sizeof(SQLINTEGER), s_changesALength);
    SQLRETURN rc = SQLExecDirect(statement, (SQLCHAR*)query, SQL_NTS);
    printf("rowsetchanges exec rc=%d\n", (int)rc);
    FetchChangesStep(statement, "one-row", &fetched);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)3, 0);
    FetchChangesStep(statement, "three-rows", &fetched);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)1, 0);
    FetchChangesStep(statement, "one-row-again", &fetched);
    /* The offset moves values and length cells alike: 16 bytes are four values or two lengths. */
    offset = 16;
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_OFFSET_PTR, &offset, 0);
    FetchChangesStep(statement, "offset-16", &fetched);
    offset = 8;
    FetchChangesStep(statement, "offset-8", &fetched);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_OFFSET_PTR, NULL, 0);
    FetchChangesStep(statement, "no-offset", &fetched);
    SQLBindCol(statement, 1, SQL_C_SLONG, s_changesB, sizeof(SQLINTEGER), s_changesBLength);
    FetchChangesStep(statement, "other-buffers", &fetched);
    SQLFreeStmt(statement, SQL_UNBIND);
    FetchChangesStep(statement, "unbound", &fetched);
    SQLBindCol(statement, 1, SQL_C_SLONG, s_changesA, sizeof(SQLINTEGER), s_changesALength);
    FetchChangesStep(statement, "end", &fetched);
    SQLFreeStmt(statement, SQL_CLOSE);

    /* Rows of 8 bytes over the same arrays: row 2's value is the third value, its length the second. */
    rc = SQLExecDirect(statement, (SQLCHAR*)query, SQL_NTS);
    printf("rowsetchanges exec rc=%d\n", (int)rc);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE, (SQLPOINTER)8, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)2, 0);
    FetchChangesStep(statement, "rows-of-8", &fetched);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE, (SQLPOINTER)SQL_BIND_BY_COLUMN, 0);
    FetchChangesStep(statement, "columns", &fetched);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE, (SQLPOINTER)8, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)1, 0);
    FetchChangesStep(statement, "one-row-of-8", &fetched);
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLFreeStmt(statement, SQL_UNBIND);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE, (SQLPOINTER)SQL_BIND_BY_COLUMN, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)1, 0);

    RebindUnderOffset(connection, statement, query, &offset, &fetched);
    SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, NULL, 0);
}

/* The first bytes of a buffer as hexadecimal text. */
static void PrintHex(const unsigned char* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        printf("%02x", bytes[i]);
}

/* The column bound by "bindcol", and the row set cells "fetchbound" sets. */
#define BOUND_CAPACITY 64
static unsigned char s_bound[BOUND_CAPACITY];
static SQLLEN s_boundIndicator;

/* "<column> <C type> <length>" of "getdata" and "bindcol"; 0 when the line does not hold them. */
static int ReadColumnBuffer(const char* rest, SQLUSMALLINT* out_column, SQLSMALLINT* out_cType,
                            SQLLEN* out_length)
{
    unsigned column = 0;
    int cType = 0;
    long length = 0;
    if (3 != sscanf(rest, "%u %d %ld", &column, &cType, &length))
        return 0;
    *out_column = (SQLUSMALLINT)column;
    *out_cType = (SQLSMALLINT)cType;
    *out_length = (SQLLEN)length;
    return 1;
}

/* "<column> <C type> <length>": SQLBindCol of the column into the one bound buffer (s_bound). */
void BindColumn(struct ScriptLine* line)
{
    SQLUSMALLINT column = 0;
    SQLSMALLINT cType = 0;
    SQLLEN length = 0;
    if (ReadColumnBuffer(line->rest, &column, &cType, &length))
        SQLBindCol(*line->statement, column, cType, s_bound, length, &s_boundIndicator);
}

/* "<column> <C type> <length>": SQLGetData of the column into a buffer of the length, filled with 0xEE first:
 * "getdata rc=<SQLRETURN> ind=<indicator> hex=<the buffer's first bytes, up to 64>" and the diagnostics. */
void GetDataHex(struct ScriptLine* line)
{
    SQLUSMALLINT column = 0;
    SQLSMALLINT cType = 0;
    SQLLEN bufferLength = 0;
    if (!ReadColumnBuffer(line->rest, &column, &cType, &bufferLength))
        return;
    SQLHSTMT statement = *line->statement;
    unsigned char buffer[BOUND_CAPACITY];
    memset(buffer, 0xEE, sizeof buffer);
    SQLLEN indicator = -99;
    const SQLRETURN rc = SQLGetData(statement, column, cType, buffer, bufferLength, &indicator);
    printf("getdata rc=%d ind=%ld hex=", (int)rc, (long)indicator);
    PrintHex(buffer, (size_t)((bufferLength < BOUND_CAPACITY) ? bufferLength : BOUND_CAPACITY));
    printf("\n");
    PrintDiagnostics(SQL_HANDLE_STMT, statement);
}

/* "<length>": SQLFetch with the row status array and rows-fetched cell set, the bound column's buffer filled
 * with 0xEE first: "fetchbound rc=<SQLRETURN> fetched=<rows> status=<first status, "-" when the fetch failed>
 * ind=<indicator> hex=<the buffer's first bytes, up to the length>". */
void FetchBound(struct ScriptLine* line)
{
    SQLHSTMT statement = *line->statement;
    const SQLLEN bufferLength = (SQLLEN)strtol(line->rest, NULL, 10);
    SQLUSMALLINT status[4] = {99, 99, 99, 99};
    SQLULEN fetched = 99;
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_STATUS_PTR, status, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    memset(s_bound, 0xEE, sizeof s_bound);
    s_boundIndicator = -99;
    const SQLRETURN rc = SQLFetch(statement);
    printf("fetchbound rc=%d fetched=%lu status=", (int)rc, (unsigned long)fetched);
    if (SQL_SUCCEEDED(rc))
        printf("%u", (unsigned)status[0]);
    else
        printf("-");
    printf(" ind=%ld hex=", (long)s_boundIndicator);
    PrintHex(s_bound, (size_t)((bufferLength < BOUND_CAPACITY) ? bufferLength : BOUND_CAPACITY));
    printf("\n");
    PrintDiagnostics(SQL_HANDLE_STMT, statement);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_STATUS_PTR, NULL, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, NULL, 0);
}

/* "<column> <length>": SQLDescribeCol (ANSI) of the column with a name buffer of the length: "describe
 * rc=<SQLRETURN> length=<NameLength> hex=<the name as written, up to its terminator>" and the diagnostics. */
void DescribeHex(struct ScriptLine* line)
{
    unsigned number = 0;
    int nameLength = 0;
    if (2 != sscanf(line->rest, "%u %d", &number, &nameLength))
        return;
    SQLHSTMT statement = *line->statement;
    const SQLUSMALLINT column = (SQLUSMALLINT)number;
    const SQLSMALLINT bufferLength = (SQLSMALLINT)nameLength;
    unsigned char name[BOUND_CAPACITY];
    memset(name, 0xEE, sizeof name);
    SQLSMALLINT length = -99;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    const SQLRETURN rc =
        SQLDescribeCol(statement, column, name, bufferLength, &length, &type, &size, &digits, &nullable);
    printf("describe rc=%d length=%d hex=", (int)rc, (int)length);
    PrintHex(name, (0 == bufferLength) ? 0 : strnlen((const char*)name, (size_t)bufferLength));
    printf("\n");
    PrintDiagnostics(SQL_HANDLE_STMT, statement);
}

/* The result's columns: "columns rc=<SQLNumResultCols> count=<count>", then for each column "column <number>
 * rc=<SQLDescribeCol> name=<name> type=<SQL type> size=<column size> digits=<decimal digits>
 * nullable=<nullability>". */
void PrintColumns(struct ScriptLine* line)
{
    SQLHSTMT statement = *line->statement;
    SQLSMALLINT count = -1;
    const SQLRETURN rc = SQLNumResultCols(statement, &count);
    printf("columns rc=%d count=%d\n", (int)rc, (int)count);
    PrintDiagnostics(SQL_HANDLE_STMT, statement);
    for (SQLSMALLINT column = 1; column <= count; ++column)
    {
        SQLCHAR name[256] = {0};
        SQLSMALLINT length = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        const SQLRETURN described = SQLDescribeCol(statement, (SQLUSMALLINT)column, name, sizeof name,
                                                   &length, &type, &size, &digits, &nullable);
        printf("column %d rc=%d name=%s type=%d size=%lu digits=%d nullable=%d\n", (int)column,
               (int)described, (const char*)name, (int)type, (unsigned long)size, (int)digits, (int)nullable);
    }
}

/* "<row set size>": SQLExtendedFetch of a row set (at most 16 rows) into column 1 bound as text: "extfetch
 * rc=<SQLRETURN> rows=<count> values=<a|b|...>" and the diagnostics. */
void ExtendedFetch(struct ScriptLine* line)
{
    SQLHSTMT statement = *line->statement;
    SQLULEN rowSetSize = (SQLULEN)strtoul(line->rest, NULL, 10);
    char values[16][32];
    SQLLEN indicators[16];
    SQLUSMALLINT status[16];
    SQLULEN rows = 0;
    if (rowSetSize > 16)
        rowSetSize = 16;
    memset(values, 0, sizeof values);
    SQLBindCol(statement, 1, SQL_C_CHAR, values, sizeof values[0], indicators);
    const SQLRETURN rc = SQLExtendedFetch(statement, SQL_FETCH_NEXT, 0, &rows, status);
    printf("extfetch rc=%d rows=%lu values=", (int)rc, (unsigned long)rows);
    for (SQLULEN row = 0; (row < rows) && (row < rowSetSize); ++row)
        printf("%s%s", (0 == row) ? "" : "|", values[row]);
    printf("\n");
    PrintDiagnostics(SQL_HANDLE_STMT, statement);
    SQLFreeStmt(statement, SQL_UNBIND);
}

/* "<row set size> <query>": the query's first column bound as SQL_C_SLONG into arrays of the row set size
 * (at most 16), fetched until a fetch neither succeeds nor fails, every cell and status at a mark before each
 * fetch: "rowsets rc=<SQLRETURN> fetched=<rows fetched> values=<the values, - for one left at its mark>
 * statuses=<the row statuses, - for one left at its mark>" with the diagnostics of each. */
void RowSets(struct ScriptLine* line)
{
    SQLHSTMT statement = *line->statement;
    const char* rest = line->rest;
    int size = 0;
    int consumed = 0;
    if ((1 != sscanf(rest, "%d %n", &size, &consumed)) || (size < 1) || (size > 16))
        return;
    SQLINTEGER values[16];
    SQLLEN lengths[16];
    SQLUSMALLINT statuses[16];
    SQLULEN fetched = 0;
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)(SQLULEN)size, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_STATUS_PTR, statuses, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    SQLBindCol(statement, 1, SQL_C_SLONG, values, sizeof values[0], lengths);
    SQLRETURN rc = SQLExecDirect(statement, (SQLCHAR*)(rest + consumed), SQL_NTS);
    printf("exec rc=%d\n", (int)rc);
    for (int fetches = 0; (fetches < 40) && (SQL_NO_DATA != rc); ++fetches)
    {
        for (int i = 0; i < 16; ++i)
        {
            values[i] = -1111;
            statuses[i] = 9999;
        }
        fetched = 9999;
        rc = SQLFetch(statement);
        printf("rowsets rc=%d fetched=%ld values=", (int)rc, (long)fetched);
        for (int i = 0; i < size; ++i)
            PrintCell(i, (long)values[i], -1111);
        printf(" statuses=");
        for (int i = 0; i < size; ++i)
            PrintCell(i, (long)statuses[i], 9999);
        printf("\n");
        PrintDiagnostics(SQL_HANDLE_STMT, statement);
    }
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLFreeStmt(statement, SQL_UNBIND);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)1, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_STATUS_PTR, NULL, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, NULL, 0);
}
