// The shipped driver through the Driver Manager's text clients and Perl: isql (ODBC 3 with a DSN and with a
// connection string, plain isql as an ODBC 2 application), iusql (the wide entry points) and DBD::ODBC read
// every type of memory.default.all_types exactly, run DML with its row counts, and show the driver's errors.

#include "TrinoDMSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TrinoIsqlDMTestFile
{
namespace
{
using Velmo::TestUtils::Contains;
using Velmo::TestUtils::ProcessResult;
using Velmo::TrinoDM::ALL_TYPES_NAMES;
using Velmo::TrinoDM::ALL_TYPES_TEXT;
using Velmo::TrinoDM::DelimitedRows;

class TrinoIsqlDMTest : public Velmo::TrinoDM::TrinoDMTest
{
};

constexpr const char ALL_TYPES_QUERY[] = "SELECT * FROM memory.default.all_types ORDER BY id\n";

TEST_F(TrinoIsqlDMTest, EveryClientShowsEveryTypeOfAllTypesExactly)
{
    Start();
    // iusql copies its input lines over themselves (strncpy with overlapping ranges): the sanitizer's check
    // of that is iusql's own fault, so it is off for iusql, whose calls into the driver stay checked.
    struct Case
    {
        const char* m_description;
        std::vector<std::string> m_arguments;
        bool m_hasHeader;
        bool m_isNarrowed;
    };
    const Case cases[] = {
        {"isql -v -3 with the DSN", {"isql", "-v", "-3", "trino", "-b", "-x0x1e", "-c"}, true, false},
        {"isql -v -3 -k", {"isql", "-v", "-3", "-k", ConnectionString(), "-b", "-x0x1e", "-c"}, true, false},
        {"plain isql (ODBC 2)", {"isql", "-v", "trino", "-b", "-x0x1e"}, false, false},
        {"iusql",
         {"env", "ASAN_OPTIONS=detect_leaks=0:replace_str=0", "iusql", "-v", "trino", "-b", "-x0x1e"},
         false,
         true},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.m_description);
        const ProcessResult client = Run(row.m_arguments, ALL_TYPES_QUERY);
        EXPECT_CLEAN_RUN(client);
        std::vector<std::vector<std::string>> expected = ALL_TYPES_TEXT;
        // iusql's delimited output writes each UTF-16 unit it read as its low byte.
        if (row.m_isNarrowed)
            expected[2][11] = "\xfcn\xef"
                              "c\xf8"
                              "d\xe9 \x13";
        if (row.m_hasHeader)
            expected.insert(expected.begin(), ALL_TYPES_NAMES);
        EXPECT_EQ(expected, DelimitedRows(client.m_stdout, ALL_TYPES_NAMES.size())) << client.m_stdout;
    }
}

TEST_F(TrinoIsqlDMTest, DmlShowsItsRowCountsAndErrorsTheirStatesAndTheDriversTexts)
{
    Start();
    const ProcessResult isql = Run({"isql", "-v", "-3", "trino"},
                                   "CREATE TABLE memory.default.dml (a bigint, b varchar)\n"
                                   "INSERT INTO memory.default.dml VALUES (1, 'a'), (2, 'b'), (3, 'c')\n"
                                   "UPDATE memory.default.dml SET b = 'z' WHERE a < 3\n"
                                   "DELETE FROM memory.default.dml WHERE a = 3\n"
                                   "DELETE FROM memory.default.dml WHERE a = 3\n"
                                   "DROP TABLE memory.default.dml\n");
    EXPECT_CLEAN_RUN(isql);
    std::vector<std::string> counts;
    for (const std::string& line : Velmo::TestUtils::SplitLines(isql.m_stdout))
    {
        if (0 == line.rfind("SQLRowCount returns ", 0))
            counts.push_back(line.substr(20));
    }
    EXPECT_EQ((std::vector<std::string>{"-1", "3", "2", "1", "0", "-1"}), counts) << isql.m_stdout;

    // Each error as isql -v shows it: ODBC 3 states, and the ODBC 2 state of plain isql.
    struct Case
    {
        const char* m_statement;
        const char* m_odbc3;
        const char* m_odbc2;
    };
    const std::string prefix = "[Quintaris][Trino] (10103) The server reported an error: ";
    const Case cases[] = {
        {"SELECT * FROM memory.default.nope", "[HY000]", "[S1000]"},
        {"SELECT 1/0", "[HY000]", "[S1000]"},
        {"SELECT CAST('x' AS integer)", "[HY000]", "[S1000]"},
        {"SELEC 1", "[HY000]", "[S1000]"},
    };
    const char* texts[] = {"line 1:30: Table 'memory.default.nope' does not exist (error code 46)",
                           "Division by zero (error code 8)", "Cannot cast 'x' to INT (error code 9)",
                           "line 1:1: mismatched input 'SELEC'. Expecting: "};
    std::string script;
    for (const Case& row : cases)
        script += std::string(row.m_statement) + "\n";
    const ProcessResult odbc3 = Run({"isql", "-v", "-3", "trino"}, script);
    const ProcessResult odbc2 = Run({"isql", "-v", "trino"}, script);
    EXPECT_CLEAN_RUN(odbc3);
    EXPECT_CLEAN_RUN(odbc2);
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].m_statement);
        EXPECT_TRUE(Contains(odbc3.m_stdout, cases[i].m_odbc3 + prefix + texts[i])) << odbc3.m_stdout;
        EXPECT_TRUE(Contains(odbc2.m_stdout, cases[i].m_odbc2 + prefix + texts[i])) << odbc2.m_stdout;
    }

    // Connect failures: no server, and no user.
    const ProcessResult noServer =
        Run({"isql", "-v", "-3", "-k", "DRIVER=Quintaris;Host=127.0.0.1;Port=1;UID=alice"});
    EXPECT_EQ(1, noServer.m_exitCode);
    EXPECT_TRUE(Contains(noServer.m_stdout,
                         "[HY000][Quintaris][Trino] (10119) The request to the server failed: "
                         "Failed to connect to 127.0.0.1 port 1"))
        << noServer.m_stdout;
    const ProcessResult badPort =
        Run({"isql", "-v", "-3", "-k", "DRIVER=Quintaris;Host=127.0.0.1;Port=99999"});
    EXPECT_EQ(1, badPort.m_exitCode);
    EXPECT_TRUE(
        Contains(badPort.m_stdout,
                 "[HY000][Quintaris][DriverSupport] (11016) The value of Port is not a port number from 0 "
                 "to 65535."))
        << badPort.m_stdout;
}

TEST_F(TrinoIsqlDMTest, PerlReadsAllTypesAndCountsAParameterizedInsert)
{
    Start();
    const ProcessResult perl = Run({"perl", "-e", R"(
use strict; use warnings; use DBI;
my $dbh = DBI->connect('dbi:ODBC:DSN=trino', undef, undef, {RaiseError => 1, PrintError => 0, AutoCommit => 1});
for my $r (@{$dbh->selectall_arrayref('SELECT * FROM memory.default.all_types ORDER BY id')}) {
    print join("\x1e", map { defined $_ ? $_ : '' } @$r), "\n";
}
$dbh->do('CREATE TABLE memory.default.perl_t (a bigint, b varchar)');
my $sth = $dbh->prepare('INSERT INTO memory.default.perl_t VALUES (?, ?)');
print "count ", $sth->execute(7, "O'Brien"), "\n";
print "count ", $sth->execute(8, undef), "\n";
print join('|', map { defined $_ ? $_ : 'NULL' } map { @$_ } @{$dbh->selectall_arrayref(
    'SELECT a, b FROM memory.default.perl_t ORDER BY a')}), "\n";
$dbh->disconnect;
)"});
    EXPECT_CLEAN_RUN(perl);
    // DBD::ODBC reads varbinary as its bytes.
    std::vector<std::vector<std::string>> expected = ALL_TYPES_TEXT;
    expected[0][14] = std::string("\x00\x01"
                                  "binary\xff",
                                  9);
    expected[3][14] = "abc";
    const std::vector<std::vector<std::string>> rows = DelimitedRows(perl.m_stdout, ALL_TYPES_NAMES.size());
    EXPECT_EQ(expected, std::vector<std::vector<std::string>>(
                            rows.begin(), rows.begin() + std::min<std::size_t>(4, rows.size())));
    EXPECT_TRUE(Contains(perl.m_stdout, "count 1\ncount 1\n7|O'Brien|8|NULL\n")) << perl.m_stdout;
    EXPECT_TRUE(Contains(ReadRequests(), "EXECUTE stmt")) << ReadRequests();
}

// iusql binds no parameters: its parameterized INSERT is the server's PREPARE and EXECUTE ... USING, whose
// prepared statement the driver keeps for the connection.
TEST_F(TrinoIsqlDMTest, IusqlRunsAParameterizedInsertWithItsCountThroughTheWideEntryPoints)
{
    Start();
    const ProcessResult iusql =
        Run({"env", "ASAN_OPTIONS=detect_leaks=0:replace_str=0", "iusql", "-v", "trino"},
            "CREATE TABLE memory.default.wide_t (a bigint, b varchar)\n"
            "PREPARE ins FROM INSERT INTO memory.default.wide_t VALUES (?, ?), (?, 'x')\n"
            "EXECUTE ins USING 1, '\u00fcn\u00efc\u00f8d\u00e9 \u2713', 2\n"
            "SELECT b FROM memory.default.wide_t WHERE a = 1\n");
    EXPECT_CLEAN_RUN(iusql);
    EXPECT_TRUE(Contains(iusql.m_stdout, "SQLRowCount returns 2")) << iusql.m_stdout;
    EXPECT_TRUE(Contains(iusql.m_stdout, "\u00fcn\u00efc\u00f8d\u00e9 \u2713")) << iusql.m_stdout;
}
} // namespace
} // namespace TrinoIsqlDMTestFile
