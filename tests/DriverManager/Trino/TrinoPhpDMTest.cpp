// The shipped driver through PHP (Debian's php8.2-odbc): PDO_ODBC with the driver's own cursors, as the
// README tells PHP users to set it, reads every type of memory.default.all_types exactly, binds parameters,
// commits and rolls back in manual-commit mode (seen from a second connection) and fetches many rows over
// many pages; the odbc_* functions read every type with their default. PDO's default setting loads
// unixODBC's cursor library, whose refusal of SQLGetData leaves the columns PDO reads that way NULL, as the
// README says.

#include "TrinoDMSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TrinoPhpDMTestFile
{
namespace
{
using Velmo::TestUtils::ProcessResult;
using Velmo::TrinoDM::ALL_TYPES_NAMES;
using Velmo::TrinoDM::ALL_TYPES_TEXT;
using Velmo::TrinoDM::DelimitedRows;

class TrinoPhpDMTest : public Velmo::TrinoDM::TrinoDMTest
{
  protected:
    // A PHP script (without "<?php"): show() prints a row's cells separated by \x1e, NULL as "NULL";
    // pdo($cursors) connects PDO to the DSN with that cursor setting, errors as exceptions.
    ProcessResult Php(const std::string& in_body) const
    {
        return m_environment->RunPhp(R"(
function show(array $row) {
    echo implode("\x1e", array_map(fn($v) => $v === null ? 'NULL' : $v, $row)), "\n";
}
function pdo($cursors) {
    return new PDO('odbc:trino', null, null, [PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION,
                                              PDO::ODBC_ATTR_USE_CURSOR_LIBRARY => $cursors]);
}
)" + in_body);
    }
};

TEST_F(TrinoPhpDMTest, EveryTypeOfAllTypesThroughPdoWithTheDriversCursorsAndTheOdbcFunctions)
{
    Start();
    // PDO reads text as SQL_C_CHAR (varbinary as hexadecimal), through bound columns and, from the first
    // column whose display size is 256 or more, SQLGetData; odbc_result reads varbinary as hexadecimal text
    // with ODBC_BINMODE_CONVERT.
    const ProcessResult php = Php(R"(
$query = 'SELECT * FROM memory.default.all_types ORDER BY id';
$states = [];
foreach ([PDO::ODBC_SQL_USE_DRIVER, PDO::ODBC_SQL_USE_IF_NEEDED] as $cursors) {
    $db = pdo($cursors);
    $st = $db->query($query);
    foreach ($st->fetchAll(PDO::FETCH_NUM) as $row) show($row);
    $states[] = $st->errorCode();
}
$c = odbc_connect('trino', '', '');
$r = odbc_exec($c, $query);
odbc_binmode($r, ODBC_BINMODE_CONVERT);
while (odbc_fetch_row($r)) {
    $row = [];
    for ($i = 1; $i <= odbc_num_fields($r); $i++) $row[] = odbc_result($r, $i);
    show($row);
}
echo 'states ', implode(' ', $states), "\n";
)");
    EXPECT_CLEAN_RUN(php);
    std::vector<std::vector<std::string>> expected = ALL_TYPES_TEXT;
    for (std::size_t column = 1; column < ALL_TYPES_NAMES.size(); ++column)
        expected[1][column] = "NULL";
    // PDO's default: unixODBC's cursor library refuses SQLGetData, so c_varchar (a varchar without a length,
    // described with 2,048 characters) and every column after it come back NULL, the statement without an
    // error.
    std::vector<std::vector<std::string>> cursorLibrary = expected;
    for (std::vector<std::string>& row : cursorLibrary)
        for (std::size_t column = 12; column < row.size(); ++column)
            row[column] = "NULL";
    std::vector<std::vector<std::string>> all = expected;
    all.insert(all.end(), cursorLibrary.begin(), cursorLibrary.end());
    all.insert(all.end(), expected.begin(), expected.end());
    const std::string states = "states 00000 00000\n";
    ASSERT_TRUE(php.m_stdout.ends_with(states)) << php.m_stdout;
    const std::string output = php.m_stdout.substr(0, php.m_stdout.size() - states.size());
    EXPECT_EQ(all, DelimitedRows(output, ALL_TYPES_NAMES.size())) << php.m_stdout;
}

// Parameters of every kind PDO binds (text with characters outside the BMP, a text longer than PDO's
// pieces, integers, dates, NULLs), manual commit seen from a second connection, and ten thousand rows over
// forty pages, whose checksum equals the one folded from the server's own row generator.
TEST_F(TrinoPhpDMTest, PdoWithTheDriversCursorsBindsCommitsAndFetchesManyRows)
{
    Start({"--preencoded", "--rows-per-page", "250"});
    const ProcessResult php = Php(R"(
$db = pdo(PDO::ODBC_SQL_USE_DRIVER);
$other = pdo(PDO::ODBC_SQL_USE_DRIVER);
$count = fn() => $other->query('SELECT count(*) FROM memory.default.php_t')->fetchColumn();
$db->exec('CREATE TABLE memory.default.php_t (a bigint, b varchar, d date)');
// Bound once by reference and executed again and again, as the README tells: PDO describes a parameter
// when it is bound, which the driver answers only before the statement's first execution (or after a close).
$insert = $db->prepare('INSERT INTO memory.default.php_t VALUES (?, ?, ?)');
$insert->bindParam(1, $a);
$insert->bindParam(2, $b);
$insert->bindParam(3, $d);
$put = function () use ($insert) { $insert->execute(); echo 'inserted ', $insert->rowCount(), "\n"; };
[$a, $b, $d] = [7, "O'Brien \u{fc}\u{2713}\u{1F600}", '2024-02-29'];
$put();
[$a, $b, $d] = [8, null, null];
$put();
$db->beginTransaction();
[$a, $b, $d] = [9, str_repeat('x', 5000), '1999-12-31'];
$put();
echo 'before commit ', $count(), "\n";
$db->commit();
echo 'after commit ', $count(), "\n";
$db->beginTransaction();
[$a, $b, $d] = [10, 'rolled back', null];
$put();
$db->rollBack();
echo 'after rollback ', $count(), "\n";
$select = $db->prepare('SELECT a, b, d, ? FROM memory.default.php_t WHERE a >= ? ORDER BY a');
$select->bindValue(1, 'p');
$select->bindValue(2, 8, PDO::PARAM_INT);
$select->execute();
foreach ($select->fetchAll(PDO::FETCH_NUM) as $row) {
    show([$row[0], $row[1] === null ? null : strlen($row[1]), $row[2], $row[3]]);
}
$select = $db->prepare('SELECT a, b, d, ? FROM memory.default.php_t WHERE a >= ? ORDER BY a');
$select->execute(['q', 7]);
show($select->fetch(PDO::FETCH_NUM));
$st = $db->query('SELECT * FROM tpch.gen.rows_10000');
$rows = $total = 0;
while (($r = $st->fetch(PDO::FETCH_NUM)) !== false) {
    $rows++;
    $total += $r[0] + $r[1] + (int)round($r[2] * 4) + (int)round($r[3] * 100) + strlen($r[4])
        + (int)substr($r[5], 8, 2) + (int)substr($r[6], 17, 2) + $r[7] + ($r[8] === null ? 1 : strlen($r[8]));
}
echo "rows $rows $total\n";
)");
    EXPECT_CLEAN_RUN(php);
    const ProcessResult python = m_environment->RunPython(R"(
import sys
sys.path.insert(0, ')" + std::string(VELMO_TEST_DATA_DIR) +
                                                          R"(/../../testserver')
from trino_testserver import seed
total = 0
for i in range(10000):
    r = seed.volume_row(i)
    total += r[0] + r[1] + int(r[2] * 4) + int(r[3].replace('.', '')) + len(r[4]) + int(r[5][8:10]) + \
        int(r[6][17:19]) + r[7] + (1 if r[8] is None else len(r[8]))
print('rows 10000', total)
)");
    EXPECT_CLEAN_RUN(python);
    EXPECT_EQ("inserted 1\n"
              "inserted 1\n"
              "inserted 1\n"
              "before commit 2\n"
              "after commit 3\n"
              "inserted 1\n"
              "after rollback 3\n"
              "8\x1eNULL\x1eNULL\x1ep\n"
              "9\x1e"
              "5000\x1e"
              "1999-12-31\x1ep\n"
              "7\x1eO'Brien \u00fc\u2713\U0001F600\x1e"
              "2024-02-29\x1eq\n" +
                  python.m_stdout,
              php.m_stdout);
    // Every execution sent its values typed by the description of the prepare.
    const std::string requests = ReadRequests();
    for (const char* values : {"BIGINT '7', 'O''Brien \\u00fc\\u2713\\ud83d\\ude00', DATE '2024-02-29'",
                               "BIGINT '8', null, null", "BIGINT '9', 'xxxxxxxxxx", "', DATE '1999-12-31'",
                               "BIGINT '10', 'rolled back', null", "USING 'q', BIGINT '7'"})
        EXPECT_TRUE(Velmo::TestUtils::Contains(requests, values)) << values;
}
} // namespace
} // namespace TrinoPhpDMTestFile
