"""The SQL texts the driver sends, translated onto SQLite."""

import concurrent.futures
import datetime
import unittest

from trino_testserver.testing import ProtocolClient, SubprocessServer
from trino_testserver.wire import java_url_encode

from tests.base import SESSION, ServerTest


class MetadataTest(ServerTest):
    def test_show_catalogs_and_schemas(self):
        cols, rows = self.query("SHOW CATALOGS")
        self.assertEqual(cols[0]["name"], "Catalog")
        self.assertEqual(cols[0]["type"], "varchar(6)")
        self.assertEqual(rows, [["memory"], ["system"], ["tpch"]])
        cols, rows = self.query("SHOW SCHEMAS FROM memory")
        self.assertEqual(cols[0]["name"], "Schema")
        self.assertEqual(rows, [["default"], ["information_schema"], ["sales"]])
        # the client's rewrite upper-cases and quotes the catalog name
        self.assertEqual(self.query('SHOW SCHEMAS FROM "TPCH"')[1], [["gen"], ["information_schema"], ["tiny"]])
        self.assertEqual(self.query("SHOW SCHEMAS")[1][0], ["default"])
        self.assertEqual(self.error_of('SHOW SCHEMAS FROM "MY-CAT"')["errorName"], "CATALOG_NOT_FOUND")
        self.assertEqual(self.query("SHOW SCHEMAS FROM system")[1],
                         [["information_schema"], ["jdbc"], ["runtime"]])

    def test_information_schema_tables_as_sent(self):
        sql = ('select * from "memory"."information_schema"."tables" WHERE TABLE_SCHEMA=\'sales\' AND '
               "TABLE_NAME LIKE 'ord%'")
        cols, rows = self.query(sql)
        self.assertEqual([c["name"] for c in cols], ["table_catalog", "table_schema", "table_name", "table_type"])
        self.assertEqual(rows, [["memory", "sales", "orders", "BASE TABLE"]])
        # LIKE is case-sensitive
        self.assertEqual(self.query(sql.replace("'ord%'", "'ORD%'"))[1], [])
        union = ('select * from "memory"."information_schema"."tables" WHERE TABLE_NAME=\'numbers\' UNION ALL '
                 'select * from "tpch"."information_schema"."tables" WHERE TABLE_NAME=\'nation\'')
        self.assertEqual(self.query(union)[1], [["memory", "default", "numbers", "BASE TABLE"],
                                                ["tpch", "tiny", "nation", "BASE TABLE"]])
        esc = ('select * from "memory"."information_schema"."tables" WHERE TABLE_NAME LIKE \'all\\_types%\' '
               "ESCAPE '\\'")
        self.assertEqual(len(self.query(esc)[1]), 1)
        multi = ('select * from "memory"."information_schema"."tables" WHERE TABLE_SCHEMA=\'sales\' AND '
                 "table_catalog LIKE 'mem%'")
        self.assertEqual(len(self.query(multi)[1]), 3)
        # values are not quote-escaped by the client: a quote in a value is a syntax error, as on a real server
        self.assertEqual(self.error_of('select * from "memory"."information_schema"."tables" WHERE '
                                       "TABLE_NAME='o'brien'")["errorName"], "SYNTAX_ERROR")

    def test_information_schema_columns_as_sent(self):
        sql = ('select * from "memory"."information_schema"."columns" WHERE TABLE_SCHEMA=\'sales\' AND '
               "TABLE_NAME='orders'")
        cols, rows = self.query(sql)
        self.assertEqual([c["type"] for c in cols[:8]], ["varchar"] * 4 + ["bigint"] + ["varchar"] * 3)
        self.assertEqual(rows[0][:8], ["memory", "sales", "orders", "order_id", 1, None, "NO", "bigint"])
        self.assertEqual(rows[2][7], "decimal(12,2)")
        self.assertEqual([r[4] for r in rows], [1, 2, 3, 4, 5, 6])
        _, rows = self.query('select * from "memory"."information_schema"."columns" WHERE '
                             "TABLE_NAME='all_types' AND COLUMN_NAME='c_timestamp_tz_6'")
        self.assertEqual(rows[0][7], "timestamp(6) with time zone")

    def test_system_jdbc_as_sent(self):
        cols, rows = self.query("select TABLE_CAT, TABLE_SCHEM, TABLE_NAME, TABLE_TYPE FROM system.jdbc.tables "
                                "WHERE TABLE_CAT='memory' AND TABLE_SCHEM='sales'")
        self.assertEqual(rows, [["memory", "sales", "customers", "TABLE"], ["memory", "sales", "orders", "TABLE"],
                                ["memory", "sales", "big_orders", "VIEW"]])
        self.assertEqual([c["type"] for c in cols], ["varchar"] * 4)
        sql = ("SELECT TABLE_CAT, TABLE_SCHEM, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, COLUMN_DEF, IS_NULLABLE, "
               "TYPE_NAME, REMARKS, DATA_TYPE, TYPE_NAME, COLUMN_SIZE, BUFFER_LENGTH, DECIMAL_DIGITS, "
               "NUM_PREC_RADIX FROM system.jdbc.columns WHERE TABLE_SCHEM='sales' AND TABLE_NAME='orders'")
        cols, rows = self.query(sql)
        self.assertEqual(len(cols), 15)
        self.assertEqual(cols[4]["type"], "bigint")
        self.assertEqual(rows[2][:8], ["memory", "sales", "orders", "amount", 3, None, "YES", "decimal(12,2)"])
        self.assertEqual(rows[2][9], 3)
        self.assertEqual(rows[2][13], 2)

    def test_a_view_is_listed_as_view_and_reads_its_table(self):
        _, rows = self.query('select * from "memory"."information_schema"."tables" WHERE TABLE_SCHEMA=\'sales\'')
        self.assertIn(["memory", "sales", "big_orders", "VIEW"], rows)
        self.assertIn(["memory", "sales", "orders", "BASE TABLE"], rows)
        _, rows = self.query("select TABLE_TYPE FROM system.jdbc.tables WHERE TABLE_NAME='big_orders'")
        self.assertEqual(rows, [["VIEW"]])
        self.assertIn(["VIEW"], self.query("select * from system.jdbc.table_types")[1])
        cols, rows = self.query("SELECT order_id, amount FROM memory.sales.big_orders ORDER BY order_id")
        self.assertEqual([c["type"] for c in cols], ["bigint", "decimal(12,2)"])
        self.assertEqual(rows, [[100, "250.00"], [102, "1234.50"]])
        _, rows = self.query('select * from "memory"."information_schema"."columns" WHERE TABLE_NAME=\'big_orders\'')
        self.assertEqual([r[3] for r in rows], ["order_id", "customer_id", "amount"])

    def test_bare_select_from_fails_like_a_server(self):
        self.assertEqual(self.error_of("select * from ")["errorName"], "SYNTAX_ERROR")

    def test_show_tables_columns_describe(self):
        self.assertEqual(self.query("SHOW TABLES FROM tpch.tiny")[1],
                         [["customer"], ["lineitem"], ["nation"], ["orders"], ["region"]])
        cols, rows = self.query("SHOW COLUMNS FROM memory.sales.orders")
        self.assertEqual([c["name"] for c in cols], ["Column", "Type", "Extra", "Comment"])
        self.assertEqual(rows[2][:2], ["amount", "decimal(12,2)"])
        self.assertEqual(self.query("DESCRIBE numbers")[1][0][:2], ["n", "integer"])

    def test_broken_catalog(self):
        self.server.configure(broken_catalogs=["broken"])
        self.assertIn(["broken"], self.query("SHOW CATALOGS")[1])
        err = self.error_of('select * from "broken"."information_schema"."tables"')
        self.assertEqual(err["errorName"], "GENERIC_INTERNAL_ERROR")
        self.server.configure(broken_catalogs=[])


class FunctionTest(ServerTest):
    def one(self, expr):
        cols, rows = self.query("SELECT " + expr)
        return rows[0][0]

    def test_escape_function_output(self):
        d = "DATE '2024-01-31'"
        self.assertEqual(self.one("CHR(65)"), "A")
        self.assertEqual(self.one("LOWER('ÄBC')"), "äbc")
        self.assertEqual(self.one("UPPER('straße')"), "STRASSE")
        self.assertEqual(self.one("SUBSTR('hello', 1, 2)"), "he")
        self.assertEqual(self.one("SUBSTR('hello', -(2))"), "lo")
        self.assertEqual(self.one("SUBSTR('hello', 3)"), "llo")
        self.assertEqual(self.one("STRPOS('hello', 'l')"), 3)
        self.assertEqual(self.one("LN(1)"), 0.0)
        self.assertEqual(self.one("DAY_OF_MONTH(%s)" % d), 31)
        self.assertEqual(self.one("DAY_OF_YEAR(DATE '2024-02-01')"), 32)
        self.assertEqual(self.one("CASE DAY_OF_WEEK(%s) WHEN 7 THEN 1 ELSE DAY_OF_WEEK(%s) + 1 END" % (d, d)), 4)
        self.assertEqual(self.one("DATE_DIFF('day', DATE '2024-01-01', %s)" % d), 30)
        self.assertEqual(self.one("DATE_DIFF('month', DATE '2024-01-31', DATE '2024-02-29')"), 1)
        self.assertEqual(self.one("DATE_DIFF('month', DATE '2024-01-15', DATE '2024-02-14')"), 0)
        self.assertEqual(self.one("DATE_DIFF('year', DATE '2020-02-29', DATE '2024-02-29')"), 4)
        self.assertEqual(self.one("DATE_DIFF('second', TIMESTAMP '2024-01-01 00:00:00', "
                                  "TIMESTAMP '2024-01-01 00:01:01.5')"), 61)
        self.assertEqual(self.one("DATE_ADD('month', 1, %s)" % d), "2024-02-29")
        self.assertEqual(self.one("DATE_ADD('quarter', -1, %s)" % d), "2023-10-31")
        self.assertEqual(self.one("DATE_ADD('hour', 1, TIMESTAMP '2024-01-31 23:30:00')"), "2024-02-01 00:30:00")
        cols, _ = self.query("SELECT DATE_ADD('day', 1, TIMESTAMP '2024-01-31 23:30:00.000')")
        self.assertEqual(cols[0]["type"], "timestamp(3)")
        self.assertEqual(self.one("DATE_ADD('millisecond', 5, TIMESTAMP '2024-01-31 23:30:00.000')"),
                         "2024-01-31 23:30:00.005")
        self.assertEqual(self.one("IF(NULL IS NULL, 'b', 'a')"), "b")
        self.assertEqual(self.one("ABS(-3)"), 3)
        self.assertEqual(self.one("CONCAT('a', 'b', 'c')"), "abc")
        self.assertEqual(self.one("LENGTH('abc')"), 3)
        self.assertEqual(self.one("LTRIM('  a')"), "a")
        self.assertEqual(self.one("RTRIM('a  ')"), "a")
        self.assertEqual(self.one("REPLACE('abc', 'b', 'x')"), "axc")
        self.assertEqual(self.one("MONTH(%s)" % d), 1)
        self.assertEqual(self.one("QUARTER(%s)" % d), 1)
        self.assertEqual(self.one("WEEK(%s)" % d), 5)
        self.assertEqual(self.one("YEAR(%s)" % d), 2024)
        self.assertEqual(self.one("HOUR(TIMESTAMP '2024-01-31 10:11:12')"), 10)
        self.assertEqual(self.one("MINUTE(TIMESTAMP '2024-01-31 10:11:12')"), 11)
        self.assertEqual(self.one("SECOND(TIMESTAMP '2024-01-31 10:11:12')"), 12)
        today = datetime.datetime.now(datetime.timezone.utc).date().isoformat()
        self.assertIn(self.one("CURRENT_DATE"), (today, (datetime.date.fromisoformat(today) +
                                                         datetime.timedelta(days=1)).isoformat()))
        cols, rows = self.query("SELECT CURRENT_TIMESTAMP, CURRENT_TIME, NOW()")
        self.assertEqual([c["type"] for c in cols], ["timestamp(3) with time zone", "time(3) with time zone",
                                                     "timestamp(3) with time zone"])
        self.assertRegex(rows[0][0], r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} UTC$")
        # The local forms, with a precision or without one (3).
        cols, rows = self.query("SELECT LOCALTIMESTAMP, LOCALTIME, localtimestamp(6), localtime(0), localtimestamp (9)")
        self.assertEqual([c["type"] for c in cols], ["timestamp(3)", "time(3)", "timestamp(6)", "time(0)", "timestamp(9)"])
        for value, form in zip(rows[0], (r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}", r"\d\d:\d\d:\d\d\.\d{3}",
                                         r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{6}", r"\d\d:\d\d:\d\d",
                                         r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{9}")):
            self.assertRegex(value, "^" + form + "$")
        self.assertEqual(self.error_of("SELECT localtime(13)")["message"], "TIME precision must be in range [0, 12]: 13")
        self.assertEqual(self.one("version()"), "413")

    def test_subscripts_and_transform(self):
        self.assertEqual(self.one("ARRAY[4, 5][2]"), 5)
        self.assertEqual(self.one("ROW(1, 'a', DATE '2024-01-02')[3]"), "2024-01-02")
        self.assertEqual(self.one("MAP(ARRAY['k'], ARRAY[5])['k']"), 5)
        self.assertIsNone(self.one("CAST(NULL AS array(integer))[1]"))
        for expr, message in (("ARRAY[4][2]", "Array subscript must be less than or equal to array length: 2 > 1"),
                              ("ARRAY[4][0]", "SQL array indices start at 1"),
                              ("ARRAY[4][-1]", "Array subscript is negative: -1"),
                              ("MAP(ARRAY['k'], ARRAY[5])['x']", "Key not present in map: x")):
            self.assertEqual(self.error_of("SELECT " + expr)["message"], message)
        self.assertIn("ROW indices start at 1", self.error_of("SELECT ROW(1, 2)[3]")["message"])
        # The expression for each element, in order; a lambda variable hides a column of its name.
        cols, rows = self.query("SELECT transform(ARRAY[1, 2, 3], x -> x * 2), "
                                "transform(ARRAY[ROW('c', 'abcabc', 4)], a -> strpos(substr(a[2], a[3]), a[1]))[1], "
                                "transform(ARRAY[], x -> x), transform(CAST(NULL AS array(integer)), x -> x), "
                                "transform(ARRAY[10], a -> a + b) FROM (VALUES (1, 2)) t(a, b)")
        self.assertEqual([c["type"] for c in cols],
                         ["array(integer)", "bigint", "array(unknown)", "array(integer)", "array(integer)"])
        self.assertEqual(rows, [[[2, 4, 6], 3, [], None, [12]]])
        # Parameters are taken where they stand.
        prepared = "p=" + java_url_encode("SELECT transform(ARRAY[ROW(?, ?)], r -> concat(r[1], r[2]))[1]")
        self.assertEqual(self.query("EXECUTE p USING 'a', 'b'", {"X-Trino-Prepared-Statement": prepared})[1],
                         [["ab"]])

    def test_limit_and_describe_only_query(self):
        self.assertEqual(len(self.query("SELECT * FROM numbers LIMIT 3")[1]), 3)
        cols, rows = self.query("SELECT * FROM (SELECT n, name AS label FROM numbers) T LIMIT 0")
        self.assertEqual([c["name"] for c in cols], ["n", "label"])
        self.assertEqual(rows, [])
        # expressions keep their types although no row comes back
        cols, _ = self.query("SELECT * FROM (SELECT CAST(NULL AS varchar) AS v, 'abc' AS pad, n + 1 AS m "
                             "FROM numbers WHERE n = NULL) T LIMIT 0")
        self.assertEqual([(c["name"], c["type"]) for c in cols],
                         [("v", "varchar"), ("pad", "varchar(3)"), ("m", "integer")])

    def test_aggregates_keep_column_types(self):
        cols, rows = self.query("SELECT max(c_date), min(c_decimal_10_2), count(c_date), sum(c_integer) "
                                "FROM all_types")
        self.assertEqual([c["type"] for c in cols], ["date", "decimal(10,2)", "bigint", "bigint"])
        self.assertEqual(rows, [["9999-12-31", "-0.01", 3, -1]])
        cols, rows = self.query("SELECT coalesce(c_timestamp_3, TIMESTAMP '2000-01-01 00:00:00') FROM all_types "
                                "ORDER BY id")
        self.assertEqual(cols[0]["type"], "timestamp(3)")
        self.assertEqual(rows[1], ["2000-01-01 00:00:00.000"])

    def test_column_names(self):
        cols, _ = self.query("SELECT n, name AS Label, n + 1, \"n\" AS \"Quoted\", 1 = 1 FROM numbers")
        self.assertEqual([c["name"] for c in cols], ["n", "label", "_col2", "Quoted", "_col4"])
        self.assertEqual(cols[4]["type"], "boolean")

    def test_joins_aliases_and_ctes(self):
        sql = ("WITH big AS (SELECT order_id, customer_id FROM sales.orders WHERE amount > 50) "
               "SELECT c.name, b.order_id FROM big b JOIN memory.sales.customers c ON c.customer_id = b.customer_id "
               "ORDER BY b.order_id")
        self.assertEqual(self.query(sql)[1], [["Alice Martin", 100], ["Bob O'Brien", 102], ["Dana Schmidt", 104]])
        self.assertEqual(self.query("SELECT numbers.n FROM numbers WHERE numbers.n = 1")[1], [[1]])
        self.assertEqual(self.query("SELECT count(*) FROM tpch.tiny.nation, tpch.tiny.region")[1], [[125]])
        self.assertEqual(self.query("SELECT 1 IS DISTINCT FROM NULL, 1 IS NOT DISTINCT FROM 1")[1], [[True, True]])


class ComparisonTest(ServerTest):
    def test_datetime_literals_of_any_precision_compare_equal(self):
        cases = [
            ("c_timestamp_3 = TIMESTAMP '2024-01-31 10:11:12.123000000'", 1),
            ("c_timestamp_0 = TIMESTAMP '2024-01-31 10:11:12'", 1),
            ("c_timestamp_9 BETWEEN TIMESTAMP '2024-01-31 10:11:12.1' AND TIMESTAMP '2024-01-31 10:11:13'", 1),
            ("c_time_3 = TIME '12:00:00.5'", 4),
            ("c_time_9 = TIME '12:00:00.500000000'", 4),
            ("c_date = DATE '2024-01-31'", 1),
            ("c_decimal_10_2 = DECIMAL '-0.010'", 3),
            ("c_interval_ym = INTERVAL '1-02' YEAR TO MONTH", 1),
            ("c_interval_ds = INTERVAL '3 04:05:06.789' DAY TO SECOND", 1),
            ("c_varchar_20 = CAST('hello' AS CHAR(5))", 1),
            ("c_boolean = true AND c_tinyint = TINYINT '127'", 1),
            ("c_varbinary = VARBINARY 'abc'", 4),
        ]
        for cond, ident in cases:
            self.assertEqual(self.query("SELECT id FROM all_types WHERE " + cond)[1], [[ident]], cond)

    def test_order_of_timestamps(self):
        self.query("CREATE TABLE cmp_ts (t timestamp(3))")
        self.query("INSERT INTO cmp_ts VALUES (TIMESTAMP '2024-01-01 00:00:01'), "
                   "(TIMESTAMP '2024-01-01 00:00:00.5'), (TIMESTAMP '2024-01-01 00:00:00')")
        self.assertEqual(self.query("SELECT t FROM cmp_ts ORDER BY t")[1],
                         [["2024-01-01 00:00:00.000"], ["2024-01-01 00:00:00.500"], ["2024-01-01 00:00:01.000"]])
        self.query("DROP TABLE cmp_ts")


class TpchAndVolumeTest(ServerTest):
    def test_tpch_tiny(self):
        self.assertEqual(self.query("SELECT count(*) FROM tpch.tiny.region")[1], [[5]])
        self.assertEqual(self.query("SELECT count(*) FROM tpch.tiny.nation")[1], [[25]])
        cols, rows = self.query("SELECT * FROM tpch.tiny.orders LIMIT 1")
        self.assertEqual(cols[4]["type"], "date")
        self.assertEqual(self.error_of("INSERT INTO tpch.tiny.region VALUES (9, 'x', 'y')")["errorName"],
                         "NOT_SUPPORTED")

    def test_generated_rows_and_preencoded_pages_agree(self):
        self.server.configure(rows_per_page=7)
        cols1, rows1 = self.query("SELECT * FROM tpch.gen.rows_30")
        self.assertEqual(len(rows1), 30)
        self.assertEqual([c["type"] for c in cols1], ["bigint", "integer", "double", "decimal(12,2)", "varchar(32)",
                                                      "date", "timestamp(3)", "boolean", "varchar"])
        self.server.configure(preencoded=True)
        cols2, rows2, pages = self.run_sql("SELECT * FROM tpch.gen.rows_30")
        self.assertEqual(cols2, cols1)
        self.assertEqual(rows2, rows1)
        self.assertEqual(len(pages), 2 + 5 + 1)
        self.assertIsNone(rows1[4][8])

    def test_preencoded_mode_serves_tpch_results_again(self):
        self.server.configure(preencoded=True, rows_per_page=100)
        cols1, rows1, _ = self.run_sql("SELECT * FROM tpch.tiny.nation ORDER BY nationkey")
        cols2, rows2, _ = self.run_sql("SELECT * FROM tpch.tiny.nation ORDER BY nationkey")
        self.assertEqual((cols1, rows1), (cols2, rows2))
        self.assertEqual(len(rows1), 25)
        self.assertEqual(len(self.server.server.result_cache), 1)
        # statements on the writable catalog are never cached
        self.run_sql("SELECT * FROM numbers")
        self.assertEqual(len(self.server.server.result_cache), 1)


class DescribeTest(ServerTest):
    def describe(self, kind, text, version="413"):
        self.server.configure(version=version)
        h = {"X-Trino-Prepared-Statement-In-Body": "true"}
        return self.query_p("DESCRIBE %s stmt9" % kind, h, {"stmt9": text})

    def query_p(self, sql, h, p):
        cols, rows, pages = self.run_sql(sql, h, p)
        self.assertNotIn("error", pages[-1].json, pages[-1].body)
        return cols, rows

    def test_describe_output_of_query(self):
        cols, rows = self.describe("OUTPUT", "SELECT n, name AS label, n * 2, ? FROM numbers WHERE n = ?")
        self.assertEqual([c["name"] for c in cols],
                         ["Column Name", "Catalog", "Schema", "Table", "Type", "Type Size", "Aliased"])
        self.assertEqual(cols[5]["type"], "bigint")
        self.assertEqual(cols[6]["type"], "boolean")
        self.assertEqual(rows[0], ["n", "memory", "default", "numbers", "integer", 4, False])
        self.assertEqual(rows[1][0], "label")
        self.assertEqual(rows[1][6], True)
        self.assertEqual(rows[1][4], "varchar(10)")
        self.assertEqual(rows[2][:4], ["_col2", "", "", ""])

    def test_describe_output_of_row_count_statement(self):
        cols, rows = self.describe("OUTPUT", "INSERT INTO numbers VALUES (?, ?)")
        self.assertEqual(rows, [["rows", "", "", "", "bigint", 8, False]])

    def test_old_layout_has_an_eighth_boolean(self):
        cols, rows = self.describe("OUTPUT", "INSERT INTO numbers VALUES (?, ?)", version="0.150-e")
        self.assertEqual(len(cols), 8)
        self.assertEqual(cols[7]["type"], "boolean")
        self.assertEqual(rows[-1][7], True)
        cols, rows = self.describe("OUTPUT", "SELECT n FROM numbers", version="0.150-e")
        self.assertEqual(rows, [["n", "memory", "default", "numbers", "integer", 4, False, False]])

    def test_describe_input(self):
        cols, rows = self.describe("INPUT", "SELECT * FROM numbers WHERE n = ? AND ? = name")
        self.assertEqual([c["name"] for c in cols], ["Position", "Type"])
        self.assertEqual(rows, [[0, "integer"], [1, "varchar(10)"]])
        cols, rows = self.describe("INPUT", "INSERT INTO memory.sales.orders (order_id, amount) VALUES (?, ?)")
        self.assertEqual(rows, [[0, "bigint"], [1, "decimal(12,2)"]])
        cols, rows = self.describe("INPUT", "SELECT ?")
        self.assertEqual(rows, [[0, "unknown"]])
        cols, rows = self.describe("INPUT", "SELECT 1")
        self.assertEqual(rows, [])


class DdlTest(ServerTest):
    def test_create_insert_select_drop(self):
        self.query("CREATE SCHEMA memory.scratch")
        self.query("CREATE TABLE memory.scratch.t (id bigint NOT NULL, v varchar(5) COMMENT 'x' , "
                   "ts timestamp(3) with time zone)")
        self.assertEqual(self.error_of("CREATE TABLE memory.scratch.t (id bigint)")["errorName"],
                         "TABLE_ALREADY_EXISTS")
        self.query("CREATE TABLE IF NOT EXISTS memory.scratch.t (id bigint)")
        self.query("INSERT INTO memory.scratch.t (id, v) VALUES (1, 'a'), (2, 'b')")
        data, last = self.update("CREATE TABLE memory.scratch.t2 AS SELECT id, v FROM memory.scratch.t")
        self.assertEqual((data["data"], last["updateCount"]), ([[2]], 2))
        cols, rows = self.query("SELECT * FROM memory.scratch.t2 ORDER BY id")
        self.assertEqual([c["type"] for c in cols], ["bigint", "varchar(5)"])
        self.query("ALTER TABLE memory.scratch.t2 ADD COLUMN extra double")
        self.assertEqual(self.query("SELECT * FROM memory.scratch.t2 WHERE id = 1")[1], [[1, "a", None]])
        self.assertEqual(self.error_of("DROP SCHEMA memory.scratch")["errorName"], "SCHEMA_NOT_EMPTY")
        self.query("DROP TABLE memory.scratch.t")
        self.query("DROP TABLE memory.scratch.t2")
        self.query("DROP TABLE IF EXISTS memory.scratch.t2")
        self.assertEqual(self.error_of("DROP TABLE memory.scratch.t2")["errorName"], "TABLE_NOT_FOUND")
        self.query("DROP SCHEMA memory.scratch")

    def test_values_longer_than_their_column_are_refused(self):
        self.query("CREATE TABLE memory.default.short_t (k integer, v varchar(3), c char(3))")
        message = "Cannot truncate non-space characters when casting from %s to %s on INSERT"
        for sql, source, target in [
                ("INSERT INTO memory.default.short_t VALUES (1, 'abcdef', 'x')", "varchar(6)", "varchar(3)"),
                ("INSERT INTO memory.default.short_t (c, k) VALUES ('wxyz', 2)", "varchar(4)", "char(3)"),
                ("INSERT INTO memory.default.short_t (k, v) VALUES (3, 'ok'), (4, 'long')", "varchar(4)",
                 "varchar(3)"),
                ("INSERT INTO memory.default.short_t (k, v) SELECT n, name FROM numbers", "varchar(10)",
                 "varchar(3)")]:
            err = self.error_of(sql)
            self.assertEqual((err["errorName"], err["message"]), ("INVALID_CAST_ARGUMENT", message % (source, target)),
                             sql)
        self.query("INSERT INTO memory.default.short_t VALUES (5, 'ab    ', 'xyz  ')")
        self.query("INSERT INTO memory.default.short_t (k, v) SELECT n, name FROM numbers WHERE length(name) <= 3")
        err = self.error_of("UPDATE memory.default.short_t SET v = 'abcd' WHERE k = 5")
        self.assertEqual(err["message"], message % ("varchar(4)", "varchar(3)"))
        self.query("UPDATE memory.default.short_t SET v = 'abcd' WHERE k = 99")
        self.query("UPDATE memory.default.short_t SET c = 'pq  ' WHERE k = 5")
        self.assertEqual(self.query("SELECT k, v, c, length(v) FROM memory.default.short_t ORDER BY k")[1],
                         [[1, "one", None, 3], [2, "two", None, 3], [5, "ab ", "pq ", 3], [6, "six", None, 3]])
        self.query("DROP TABLE memory.default.short_t")
        self.assertEqual(self.error_of("SELECT * FROM memory.scratch.t")["errorName"], "SCHEMA_NOT_FOUND")

    def test_errors(self):
        self.assertEqual(self.error_of("SELECT * FROM nosuch")["errorName"], "TABLE_NOT_FOUND")
        self.assertEqual(self.error_of("SELECT nosuch FROM numbers")["errorName"], "COLUMN_NOT_FOUND")
        self.assertEqual(self.error_of("SELEC 1")["errorName"], "SYNTAX_ERROR")
        self.assertEqual(self.error_of("SELECT 1; SELECT 2")["errorName"], "SYNTAX_ERROR")
        self.assertEqual(self.error_of("SELECT nosuchfn(1)")["errorName"], "FUNCTION_NOT_FOUND")
        err = self.error_of("SELECT * FROM nosuch")
        self.assertEqual(err["errorCode"], 46)
        self.assertEqual(err["errorType"], "USER_ERROR")
        self.assertIn("stack", err["failureInfo"])


class QuotedNamesAndExtraCatalogsTest(ServerTest):
    """Names holding quotes, and empty catalogs added by the setting extra_catalogs (a server of its own)."""

    def test_names_with_quotes_and_extra_catalogs(self):
        self.update('CREATE SCHEMA memory."o\'brien"')
        self.update('CREATE TABLE memory."o\'brien"."t""q" (a integer)')
        _, rows = self.query('select * from "memory"."information_schema"."tables" WHERE TABLE_SCHEMA=\'o\'\'brien\'')
        self.assertEqual(rows, [["memory", "o'brien", 't"q', "BASE TABLE"]])
        self.assertEqual(self.query('SELECT count(*) FROM memory."o\'brien"."t""q"')[1], [[0]])
        self.update('DROP TABLE memory."o\'brien"."t""q"')
        self.server.configure(extra_catalogs=["my-cat", "it's"])
        self.assertEqual(self.query("SHOW CATALOGS")[1], [["it's"], ["memory"], ["my-cat"], ["system"], ["tpch"]])
        self.assertEqual(self.query('SHOW SCHEMAS FROM "it\'s"')[1], [["information_schema"]])
        _, rows = self.query('select * from "my-cat"."information_schema"."tables"')
        self.assertEqual({r[0] for r in rows}, {"my-cat"})


class RecreatedTableTest(unittest.TestCase):
    """A prepared INSERT, which fails on its second run, into a table dropped and created again each round:
    the statement travels in every request's header, as the driver sends it."""

    args = []

    def setUp(self):
        self.server = SubprocessServer(args=self.args)
        self.addCleanup(self.server.stop)

    def rounds(self, table, count):
        """Runs the rounds on one connection; the outcome of each statement of each round."""
        insert = "INSERT INTO %s VALUES (10 / CAST(? AS integer), ?)" % table
        c = ProtocolClient(self.server.base_url, dict(SESSION, **{
            "X-Trino-Prepared-Statement": "stmt1=" + java_url_encode(insert)}))
        outcomes = []
        try:
            for _ in range(count):
                for sql in ("DROP TABLE IF EXISTS %s" % table, "CREATE TABLE %s (id integer, s varchar)" % table,
                            "EXECUTE stmt1 USING '1', 'a'", "EXECUTE stmt1 USING '0', 'c'", "SELECT * FROM %s" % table):
                    _, rows, pages = c.run(sql, raw="--strict-body" in self.args)
                    last = pages[-1].json
                    outcomes.append((sql, last["error"]["message"] if "error" in last else last.get("updateCount"),
                                     rows if sql.startswith("SELECT") else None))
        finally:
            c.close()
        return outcomes

    def expected(self, table, count):
        return [("DROP TABLE IF EXISTS %s" % table, None, None),
                ("CREATE TABLE %s (id integer, s varchar)" % table, None, None),
                ("EXECUTE stmt1 USING '1', 'a'", 1, None), ("EXECUTE stmt1 USING '0', 'c'", "Division by zero", None),
                ("SELECT * FROM %s" % table, None, [[10, "a"]])] * count

    def still_answers(self):
        c = ProtocolClient(self.server.base_url, SESSION)
        self.assertEqual(c.run("SELECT count(*) FROM numbers", raw="--strict-body" in self.args)[1], [[10]])
        c.close()
        self.assertIsNone(self.server.proc.poll())

    def test_fifty_rounds(self):
        self.assertEqual(self.rounds("memory.default.t", 50), self.expected("memory.default.t", 50))
        self.still_answers()

    def test_four_clients_at_once(self):
        tables = ["memory.default.t%d" % k for k in range(4)]
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            outcomes = list(pool.map(self.rounds, tables, [20] * 4))
        self.assertEqual(outcomes, [self.expected(t, 20) for t in tables])
        self.still_answers()


class StrictBodyRecreatedTableTest(RecreatedTableTest):
    args = ["--strict-body"]


if __name__ == "__main__":
    unittest.main()
