"""Answers as a real Trino server gives them: errors, values, SHOW output, paging of row counts,
request checks and the query and server documents."""

import re
import unittest

from trino_testserver.testing import ProtocolClient
from trino_testserver.wire import java_url_decode

from tests.base import SESSION, ServerTest, strict_body_variant

NO_PARAMETRIC = {k: v for k, v in SESSION.items() if k != "X-Trino-Client-Capabilities"}


class ResultTest(ServerTest):
    def test_arithmetic_and_cast_failures(self):
        cases = [
            ("SELECT 1 / 0", "DIVISION_BY_ZERO", 8, "Division by zero"),
            ("SELECT 5 % 0", "DIVISION_BY_ZERO", 8, "Division by zero"),
            ("SELECT n / (n - n) FROM numbers", "DIVISION_BY_ZERO", 8, "Division by zero"),
            ("SELECT 1.5 / 0", "DIVISION_BY_ZERO", 8, "Division by zero"),
            ("SELECT 2147483647 + 1", "NUMERIC_VALUE_OUT_OF_RANGE", 19, "integer addition overflow: 2147483647 + 1"),
            ("SELECT c_integer * 2 FROM all_types WHERE id = 1", "NUMERIC_VALUE_OUT_OF_RANGE", 19,
             "integer multiplication overflow: 2147483647 * 2"),
            ("SELECT c_bigint - 1 FROM all_types WHERE id = 3", "NUMERIC_VALUE_OUT_OF_RANGE", 19,
             "bigint subtraction overflow: -9223372036854775808 - 1"),
            ("SELECT CAST(300 AS tinyint)", "NUMERIC_VALUE_OUT_OF_RANGE", 19, "Out of range for tinyint: 300"),
            ("SELECT CAST(c_bigint AS integer) FROM all_types WHERE id = 1", "NUMERIC_VALUE_OUT_OF_RANGE", 19,
             "Out of range for integer: 9223372036854775807"),
            ("SELECT CAST('300' AS tinyint)", "INVALID_CAST_ARGUMENT", 9, "Cannot cast '300' to TINYINT"),
            ("SELECT CAST('abc' AS integer)", "INVALID_CAST_ARGUMENT", 9, "Cannot cast 'abc' to INT"),
            ("SELECT CAST('1.5' AS bigint)", "INVALID_CAST_ARGUMENT", 9, "Cannot cast '1.5' to BIGINT"),
            ("SELECT CAST('x' AS double)", "INVALID_CAST_ARGUMENT", 9, "Cannot cast 'x' to DOUBLE"),
            ("SELECT CAST(1e20 AS bigint)", "INVALID_CAST_ARGUMENT", 9, "Unable to cast 1.0E20 to bigint"),
            ("SELECT CAST(nan() AS integer)", "INVALID_CAST_ARGUMENT", 9, "Unable to cast NaN to integer"),
            ("SELECT CAST('2024-02-30' AS date)", "INVALID_CAST_ARGUMENT", 9, "Value cannot be cast to date: 2024-02-30"),
            ("SELECT CAST('yes' AS boolean)", "INVALID_CAST_ARGUMENT", 9, "Cannot cast 'yes' to BOOLEAN"),
        ]
        for sql, name, code, message in cases:
            err = self.error_of(sql)
            self.assertEqual((err["errorName"], err["errorCode"], err["message"]), (name, code, message), sql)
            self.assertNotIn("errorLocation", err, sql)

    def test_arithmetic_results_and_types(self):
        cases = [
            ("SELECT 7 / 2, -7 / 2, -7 % 3, 7 % -3", ["integer"] * 4, [3, -3, -1, 1]),
            ("SELECT 7.0 / 2, 1.5 * 2, 0.1 + 0.2", ["decimal(2,1)", "decimal(12,1)", "decimal(2,1)"],
             ["3.5", "3.0", "0.3"]),
            ("SELECT 1e0 / 0, -1e0 / 0, 0e0 / 0, 5e0 % 0", ["double"] * 4, ["Infinity", "-Infinity", "NaN", "NaN"]),
            ("SELECT n + 1, n * 2.5, n - 1e0 FROM numbers WHERE n = 2", ["integer", "decimal(12,1)", "double"],
             [3, "5.0", 1.0]),
            ("SELECT c_tinyint + 1, c_smallint - c_tinyint, c_decimal_10_2 * 2 FROM all_types WHERE id = 1",
             ["integer", "smallint", "decimal(20,2)"], [128, 32640, "24691357.80"]),
            ("SELECT c_tinyint + c_smallint FROM all_types WHERE id = 1", "smallint addition overflow: 127 + 32767"),
            ("SELECT TRY_CAST('300' AS tinyint), CAST(2.5 AS integer), CAST(-2.5e0 AS bigint)",
             ["tinyint", "integer", "bigint"], [None, 3, -3]),
        ]
        for sql, types, *row in cases:
            if not row:
                self.assertEqual(self.error_of(sql)["message"], types, sql)
                continue
            row = row[0]
            cols, rows = self.query(sql)
            self.assertEqual([c["type"] for c in cols], types, sql)
            self.assertEqual(rows, [row], sql)

    def test_timestamps_rounding_past_year_9999(self):
        c = ProtocolClient(self.server.base_url, NO_PARAMETRIC)
        self.addCleanup(c.close)
        cols, rows, pages = c.run("SELECT * FROM memory.default.all_types ORDER BY id", raw=self.raw_body)
        self.assertNotIn("error", pages[-1].json)
        row = dict(zip([x["name"] for x in cols], rows[3]))
        self.assertEqual((row["c_timestamp_3"], row["c_timestamp_6"], row["c_timestamp_9"]),
                         ("9999-12-31 23:59:59.999", "+10000-01-01 00:00:00.000", "+10000-01-01 00:00:00.000"))
        self.assertEqual(row["c_timestamp_tz_6"], "+10000-01-01 00:00:00.000 UTC")
        cols, rows = self.query("SELECT CAST(TIMESTAMP '9999-12-31 23:59:59.9999' AS timestamp(3)), "
                                "CAST(TIMESTAMP '2024-12-31 23:59:59.9996' AS timestamp(3))")
        self.assertEqual(rows, [["+10000-01-01 00:00:00.000", "2025-01-01 00:00:00.000"]])

    def test_constructors_and_special_doubles(self):
        cases = [
            ("ARRAY[1, 2, 3]", "array(integer)", [1, 2, 3]),
            ("ARRAY['a', 'bc']", "array(varchar(2))", ["a", "bc"]),
            ("ARRAY[1.5, NULL]", "array(decimal(2,1))", ["1.5", None]),
            ("ARRAY[]", "array(unknown)", []),
            ("MAP(ARRAY['a', 'b'], ARRAY[1, 2])", "map(varchar(1), integer)", {"a": 1, "b": 2}),
            ("MAP()", "map(unknown, unknown)", {}),
            ("ROW(1, 'x', 2.5)", "row(integer, varchar(1), decimal(2,1))", [1, "x", "2.5"]),
            ("ARRAY[ARRAY[1], ARRAY[2, 3]]", "array(array(integer))", [[1], [2, 3]]),
            ("nan()", "double", "NaN"),
            ("infinity()", "double", "Infinity"),
            ("-infinity()", "double", "-Infinity"),
            ("CAST(ROW(1, 'a') AS ROW(x integer, y varchar))", "row(x integer, y varchar)", [1, "a"]),
        ]
        for expr, ttype, value in cases:
            cols, rows = self.query("SELECT " + expr)
            self.assertEqual((cols[0]["type"], rows[0][0]), (ttype, value), expr)
        err = self.error_of("SELECT MAP(ARRAY[1, 1], ARRAY[2, 3])")
        self.assertEqual((err["errorName"], err["message"]),
                         ("INVALID_FUNCTION_ARGUMENT", "Duplicate map keys (1) are not allowed"))

    def test_values_with_column_aliases(self):
        cases = [
            ("SELECT a FROM (VALUES 0) t(a)", [("a", "integer")], [[0]]),
            ("SELECT t.id, t.name FROM (VALUES (1, 'a'), (2, 'bcd')) AS t(id, name) ORDER BY t.id",
             [("id", "integer"), ("name", "varchar(3)")], [[1, "a"], [2, "bcd"]]),
            ("SELECT * FROM (VALUES (1, NULL), (2, 2.5)) v(x, y)", [("x", "integer"), ("y", "decimal(2,1)")],
             [[1, None], [2, "2.5"]]),
            ("VALUES 1, 2", [("_col0", "integer")], [[1], [2]]),
            ("SELECT * FROM (VALUES ('a', 1)) v", [("_col0", "varchar(1)"), ("_col1", "integer")], [["a", 1]]),
            ("SELECT x FROM (SELECT n FROM numbers WHERE n < 2) s(x) ORDER BY x", [("x", "integer")], [[0], [1]]),
            ("WITH w(k) AS (VALUES 5) SELECT k FROM w", [("k", "integer")], [[5]]),
        ]
        for sql, columns, rows in cases:
            cols, got = self.query(sql)
            self.assertEqual([(c["name"], c["type"]) for c in cols], columns, sql)
            self.assertEqual(got, rows, sql)
        err = self.error_of("SELECT * FROM (VALUES (1, 2)) t(a)")
        self.assertEqual((err["errorName"], err["errorCode"]), ("MISMATCHED_COLUMN_ALIASES", 61))

    def test_interval_negation_and_products_keep_the_whole_value(self):
        ym, ds = "interval year to month", "interval day to second"
        cases = [
            ("-(INTERVAL '0' YEAR)", ym, "0-0"),
            ("-(INTERVAL '2' YEAR)", ym, "-2-0"),
            ("-(INTERVAL '0' MONTH)", ym, "0-0"),
            ("-(INTERVAL '3' MONTH)", ym, "-0-3"),
            ("-(INTERVAL '27' MONTH)", ym, "-2-3"),
            ("-(INTERVAL '1-2' YEAR TO MONTH)", ym, "-1-2"),
            ("-(INTERVAL '0' DAY)", ds, "0 00:00:00.000"),
            ("-(INTERVAL '1' DAY)", ds, "-1 00:00:00.000"),
            ("-(INTERVAL '25' HOUR)", ds, "-1 01:00:00.000"),
            ("-(INTERVAL '90' MINUTE)", ds, "-0 01:30:00.000"),
            ("-(INTERVAL '0' SECOND)", ds, "0 00:00:00.000"),
            ("-(INTERVAL '0.001' SECOND)", ds, "-0 00:00:00.001"),
            ("-(INTERVAL '1.5' SECOND)", ds, "-0 00:00:01.500"),
            ("-(INTERVAL '2 03' DAY TO HOUR)", ds, "-2 03:00:00.000"),
            ("-(INTERVAL '2 03:04' DAY TO MINUTE)", ds, "-2 03:04:00.000"),
            ("-(INTERVAL '2 03:04:05.678' DAY TO SECOND)", ds, "-2 03:04:05.678"),
            ("-(INTERVAL '03:04' HOUR TO MINUTE)", ds, "-0 03:04:00.000"),
            ("-(INTERVAL '03:04:05.6' HOUR TO SECOND)", ds, "-0 03:04:05.600"),
            ("-(INTERVAL '04:05.006' MINUTE TO SECOND)", ds, "-0 00:04:05.006"),
            ("-(INTERVAL -'3' MONTH)", ym, "0-3"),
            ("-(-(INTERVAL '1' DAY))", ds, "1 00:00:00.000"),
            ("-(-(INTERVAL '27' MONTH))", ym, "2-3"),
            ("-(-(-(INTERVAL '0.25' SECOND)))", ds, "-0 00:00:00.250"),
            ("INTERVAL '3' MONTH * -1", ym, "-0-3"),
            ("INTERVAL '14' MONTH * -1", ym, "-1-2"),
            ("INTERVAL '1' DAY * -1", ds, "-1 00:00:00.000"),
            ("INTERVAL '0' DAY * -1", ds, "0 00:00:00.000"),
            ("-1 * INTERVAL '0.5' SECOND", ds, "-0 00:00:00.500"),
            ("INTERVAL '1' DAY * 1.5", ds, "1 12:00:00.000"),
            ("INTERVAL '0' DAY - INTERVAL '1' DAY", ds, "-1 00:00:00.000"),
            ("INTERVAL '0' YEAR - INTERVAL '3' MONTH", ym, "-0-3"),
            ("INTERVAL '1' DAY + INTERVAL -'0.5' SECOND", ds, "0 23:59:59.500"),
        ]
        for expr, ttype, value in cases:
            cols, rows = self.query("SELECT " + expr)
            self.assertEqual((cols[0]["type"], rows), (ttype, [[value]]), expr)
        cols, rows = self.query("SELECT -c_interval_ym, -c_interval_ds FROM all_types WHERE id = 1")
        self.assertEqual(rows, [["-1-2", "-3 04:05:06.789"]])

    def test_interval_operators_take_only_their_operands(self):
        # Trino has + and - of intervals of one family and * by a number; any other operand is refused
        for expr in ("'3' + INTERVAL '0' HOUR", "INTERVAL '0' DAY + '3'", "'3' * INTERVAL '1' HOUR",
                     "3 + INTERVAL '0' HOUR", "INTERVAL '1' MONTH + INTERVAL '1' DAY",
                     "INTERVAL '1' DAY * INTERVAL '1' DAY", "INTERVAL '1' YEAR - 1"):
            err = self.error_of("SELECT " + expr)
            self.assertEqual(err["errorName"], "TYPE_MISMATCH", expr)
            self.assertIn("Cannot apply operator", err["message"], expr)

    def test_json_from_a_cast_and_from_a_literal(self):
        cases = [
            ("JSON '{\"a\":1}'", '{"a":1}'),
            ("CAST(JSON '{\"a\":1}' AS json)", '{"a":1}'),
            ("CAST(JSON '[1,2]' AS json)", "[1,2]"),
            ("CAST(CAST(JSON '\"x\"' AS json) AS json)", '"x"'),
            ("CAST('abc' AS json)", '"abc"'),
            ("CAST(CAST(NULL AS json) AS json)", None),
        ]
        for expr, value in cases:
            cols, rows = self.query("SELECT " + expr)
            self.assertEqual((cols[0]["type"], rows), ("json", [[value]]), expr)

    def test_typeof_names_the_type(self):
        cases = [
            ("NULL", "unknown"),
            ("CAST(NULL AS integer)", "integer"),
            ("CAST(NULL AS varchar(3))", "varchar(3)"),
            ("CAST(NULL AS decimal(10,2))", "decimal(10,2)"),
            ("CAST(NULL AS json)", "json"),
            ("INTERVAL '1' DAY", "interval day to second"),
            ("'ab'", "varchar(2)"),
        ]
        for expr, name in cases:
            cols, rows = self.query("SELECT typeof(%s)" % expr)
            self.assertEqual((cols[0]["type"], rows), ("varchar", [[name]]), expr)

    def test_varbinary_in_maps_arrays_and_rows_is_base64_once(self):
        cases = [
            ("MAP(ARRAY[X'76616C7565'], ARRAY[1])", "map(varbinary, integer)", {"dmFsdWU=": 1}),
            ("MAP(ARRAY[X'01', X'02FF', X''], ARRAY['a', 'b', 'c'])", "map(varbinary, varchar(1))",
             {"AQ==": "a", "Av8=": "b", "": "c"}),
            ("MAP(CAST(ARRAY[] AS array(varbinary)), CAST(ARRAY[] AS array(integer)))", "map(varbinary, integer)", {}),
            ("MAP(ARRAY[1], ARRAY[X'76616C7565'])", "map(integer, varbinary)", {"1": "dmFsdWU="}),
            ("ARRAY[X'76616C7565', NULL]", "array(varbinary)", ["dmFsdWU=", None]),
            ("ROW(X'76616C7565')", "row(varbinary)", ["dmFsdWU="]),
        ]
        for expr, ttype, value in cases:
            cols, rows = self.query("SELECT " + expr)
            self.assertEqual((cols[0]["type"], rows), (ttype, [[value]]), expr)

    def test_show_output_types_and_like(self):
        cols, rows = self.query("SHOW CATALOGS")
        self.assertEqual((cols[0]["type"], rows), ("varchar(6)", [["memory"], ["system"], ["tpch"]]))
        self.assertEqual(self.query("SHOW CATALOGS LIKE 't%'")[1], [["tpch"]])
        cols, rows = self.query("SHOW SESSION")
        widths = [max(len(r[k]) for r in rows) for k in range(5)]
        self.assertEqual([c["type"] for c in cols], ["varchar(%d)" % w for w in widths])
        cols, rows = self.query("SHOW SESSION LIKE 'join%'")
        self.assertEqual([r[0] for r in rows], ["join_distribution_type", "join_reordering_strategy"])
        self.assertEqual([c["type"] for c in cols], ["varchar(%d)" % w for w in widths])
        self.assertEqual(self.query("SHOW SESSION LIKE 'nothing'")[1], [])
        self.assertEqual(self.query("SHOW SCHEMAS FROM memory")[0][0]["type"], "varchar")


class ErrorTest(ServerTest):
    def test_standard_codes_of_the_server_errors(self):
        no_catalog = {"X-Trino-User": "u"}
        no_schema = {"X-Trino-User": "u", "X-Trino-Catalog": "memory"}
        cases = [
            ("CREATE TABLE numbers (a integer)", None, "TABLE_ALREADY_EXISTS", 50),
            ("CREATE SCHEMA memory.default", None, "SCHEMA_ALREADY_EXISTS", 49),
            ("CREATE TABLE dup_t (a integer, a varchar)", None, "DUPLICATE_COLUMN_NAME", 54),
            ("DROP SCHEMA memory.sales", None, "SCHEMA_NOT_EMPTY", 34),
            ("SELECT CAST(1 AS nosuchtype)", None, "TYPE_NOT_FOUND", 43),
            ("SELECT * FROM numbers", no_catalog, "MISSING_CATALOG_NAME", 56),
            ("SELECT * FROM numbers", no_schema, "MISSING_SCHEMA_NAME", 57),
            ("SELECT DECIMAL 'x'", None, "INVALID_LITERAL", 59),
            ("SELECT * FROM numbers WHERE n = ?", None, "INVALID_PARAMETER_USAGE", 80),
            ("SELECT * FROM nosuch", None, "TABLE_NOT_FOUND", 46),
            ("SELECT * FROM nosuchcat.s.t", None, "CATALOG_NOT_FOUND", 44),
            ("SELECT * FROM memory.nosuch.t", None, "SCHEMA_NOT_FOUND", 45),
            ("SELECT nosuch FROM numbers", None, "COLUMN_NOT_FOUND", 47),
            ("SELECT nosuchfn(1)", None, "FUNCTION_NOT_FOUND", 6),
            ("SET SESSION nosuch = 1", None, "INVALID_SESSION_PROPERTY", 14),
            ("EXECUTE nosuch", None, "NOT_FOUND", 5),
        ]
        for sql, headers, name, code in cases:
            if headers:
                c = ProtocolClient(self.server.base_url, headers)
                _, _, pages = c.run(sql, raw=self.raw_body)
                c.close()
                err = pages[-1].json["error"]
            else:
                err = self.error_of(sql)
            self.assertEqual((err["errorName"], err["errorCode"], err["errorType"]), (name, code, "USER_ERROR"), sql)

    def test_parse_and_analysis_errors_are_placed(self):
        cases = [
            ("SELECT * FROM memory.default.nosuch", "line 1:15: Table 'memory.default.nosuch' does not exist"),
            ("SELECT * FROM nosuch", "line 1:15: Table 'memory.default.nosuch' does not exist"),
            ("SELECT * FROM memory.nosuch.t", "line 1:15: Schema 'nosuch' does not exist"),
            ("SELECT nosuch FROM numbers", "line 1:8: Column 'nosuch' cannot be resolved"),
            ("SELECT n,\n  nosuchfn(n) FROM numbers", "line 2:3: Function 'nosuchfn' not registered"),
            ("SELEC 1", None),
            ("  SELECT DATE '2024-13-01'", "line 1:10: '2024-13-01' is not a valid DATE literal"),
            ("SELECT TINYINT '300'", "line 1:8: '300' is not a valid TINYINT literal"),
            ("CREATE TABLE numbers (a integer)", "line 1:1: Table 'memory.default.numbers' already exists"),
            ("CREATE TABLE dup_t (a integer,\n b varchar, a bigint)",
             "line 2:13: Column name 'a' specified more than once"),
            ("SELECT * FROM numbers WHERE n = ?", "line 1:1: Incorrect number of parameters: expected 1 but found 0"),
        ]
        for sql, message in cases:
            err = self.error_of(sql)
            if message is None:
                self.assertTrue(err["message"].startswith("line 1:1: mismatched input 'SELEC'"), err["message"])
                message = err["message"]
            self.assertEqual(err["message"], message, sql)
            line, col = map(int, re.match(r"line (\d+):(\d+): ", message).groups())
            location = {"lineNumber": line, "columnNumber": col}
            info = err["failureInfo"]
            self.assertEqual((err["errorLocation"], info["errorLocation"], info["message"]),
                             (location, location, message), sql)
            generated = [f for f in info["stack"] if ".$gen." in f]
            self.assertEqual(len(generated), 1, info["stack"])
            self.assertRegex(generated[0], r"^io\.trino\.\$gen\.Trino_413____\d{8}_\d{6}_\d+\.run\(Unknown Source\)$")
        self.assertEqual(self.error_of("SELEC 1")["failureInfo"]["type"], "io.trino.sql.parser.ParsingException")
        self.assertEqual(self.error_of("SELECT * FROM nosuch")["failureInfo"]["type"], "io.trino.spi.TrinoException")


class PagingTest(ServerTest):
    def test_row_count_page_leads_to_a_last_page(self):
        self.run_sql("CREATE TABLE page_t (a integer)")
        self.addCleanup(self.run_sql, "DROP TABLE page_t")
        modes = [{}, {"strict_body": True}, {"prepared_mode": "body"}, {"preencoded": True}, {"running_pages": 1}]
        for mode in modes:
            self.server.configure(**mode)
            c = ProtocolClient(self.server.base_url, SESSION)
            _, rows, pages = c.run("INSERT INTO page_t VALUES (1), (2)", raw=bool(mode.get("strict_body")))
            c.close()
            data, last = pages[-2].json, pages[-1].json
            self.assertEqual((data["updateType"], data["updateCount"], data["data"]), ("INSERT", 2, [[2]]), mode)
            self.assertEqual(data["columns"][0]["name"], "rows")
            self.assertIn("nextUri", data)
            self.assertEqual((last["updateType"], last["updateCount"], last["stats"]["state"]),
                             ("INSERT", 2, "FINISHED"), mode)
            self.assertNotIn("data", last)
            self.assertNotIn("nextUri", last)
            self.server.configure(strict_body=False, prepared_mode="auto", preencoded=False, running_pages=0)

    def test_every_answer_has_the_stats_of_a_current_server(self):
        members = {"state", "queued", "scheduled", "nodes", "totalSplits", "queuedSplits", "runningSplits",
                   "completedSplits", "cpuTimeMillis", "wallTimeMillis", "queuedTimeMillis", "elapsedTimeMillis",
                   "processedRows", "processedBytes", "physicalInputBytes", "physicalWrittenBytes",
                   "internalNetworkInputBytes", "peakMemoryBytes", "spilledBytes"}
        progress = {"progressPercentage", "runningPercentage"}
        for sql in ("SELECT n FROM numbers", "SELECT * FROM nosuch", "CREATE TABLE IF NOT EXISTS numbers (a int)"):
            _, _, pages = self.run_sql(sql)
            for p in pages:
                stats = p.json["stats"]
                self.assertEqual(set(stats) - progress, members, sql)
                self.assertEqual(progress <= set(stats), stats["scheduled"], sql)
            self.assertEqual(pages[0].json["stats"]["scheduled"], False)


class RequestTest(ServerTest):
    def test_start_transaction_needs_transaction_support(self):
        err = self.error_of("START TRANSACTION")
        self.assertEqual((err["errorName"], err["errorCode"], err["message"]),
                         ("INCOMPATIBLE_CLIENT", 27, "Client does not support transactions"))
        tid = self.final("START TRANSACTION", {"X-Trino-Transaction-Id": "none"}).header(
            "X-Trino-Started-Transaction-Id")
        self.assertEqual(len(tid), 1)
        self.final("ROLLBACK", {"X-Trino-Transaction-Id": tid[0]})

    def test_user_is_required_without_authentication(self):
        c = ProtocolClient(self.server.base_url, {"X-Trino-Catalog": "memory"})
        self.addCleanup(c.close)
        for headers in ({}, {"X-Trino-User": " "}):
            a = c.post("SELECT 1", raw=self.raw_body, headers=headers)
            self.assertEqual((a.status, a.body), (400, b"User must be set"))

    def test_prepared_statement_header_must_parse(self):
        bad = [("s1=SELEC+1", "Invalid X-Trino-Prepared-Statement header: line 1:1: mismatched input 'SELEC'"),
               ("s1=SELECT+1+FROM", "Invalid X-Trino-Prepared-Statement header: line 1:14: mismatched input '<EOF>'"),
               ("s1", "Invalid X-Trino-Prepared-Statement header"),
               ("s1=%24zstd%3A%21%21", "Invalid X-Trino-Prepared-Statement header: ")]
        for value, message in bad:
            a = self.client.post("SELECT 1", headers={"X-Trino-Prepared-Statement": value}, raw=self.raw_body)
            self.assertEqual(a.status, 400, value)
            self.assertTrue(a.body.decode().startswith(message), (value, a.body))
        # names of tables are not resolved, and the value need not be encoded
        ok = {"X-Trino-Prepared-Statement": "foo=select * from bar"}
        self.assertEqual(self.query("SELECT 1", ok)[1], [[1]])

    def test_time_zone_must_be_known(self):
        err = self.error_of("SELECT 1", {"X-Trino-Time-Zone": "Mars/Olympus"})
        self.assertEqual((err["errorName"], err["errorCode"], err["message"]),
                         ("NOT_SUPPORTED", 13, "Time zone not supported: Mars/Olympus"))
        for zone in ("America/New_York", "+05:30", "utc", "Europe/berlin"):
            self.assertEqual(self.query("SELECT 1", {"X-Trino-Time-Zone": zone})[1], [[1]], zone)

    def test_header_values_are_encoded_as_java_does(self):
        text = "SELECT n FROM numbers WHERE name <> '~*' OR n = ?"
        added = self.final("PREPARE p_enc FROM " + text).header("X-Trino-Added-Prepare")
        self.assertEqual(added, ["p_enc=SELECT+n+FROM+numbers+WHERE+name+%3C%3E+%27%7E*%27+OR+n+%3D+%3F"])
        self.assertEqual(java_url_decode(added[0].split("=", 1)[1]), text)
        a = self.final("SET SESSION query_max_run_time = '1h*2~'")
        self.assertEqual(a.header("X-Trino-Set-Session"), ["query_max_run_time=1h*2%7E"])

    def test_query_document(self):
        _, _, pages = self.run_sql("SELECT n FROM numbers")
        qid = pages[0].json["id"]
        a = self.client.request("GET", "/v1/query/" + qid)
        self.assertEqual(a.status, 200)
        self.assertEqual((a.json["queryId"], a.json["state"], a.json["query"]), (qid, "FINISHED", "SELECT n FROM numbers"))
        self.assertEqual(a.json["self"], self.server.base_url + "/v1/query/" + qid)
        b = self.client.post("SELECT 2", raw=self.raw_body)
        self.assertEqual(self.client.request("DELETE", "/v1/query/" + b.json["id"]).status, 204)
        info = self.client.request("GET", "/v1/query/" + b.json["id"]).json
        self.assertEqual((info["state"], info["errorCode"]["name"]), ("FAILED", "USER_CANCELED"))
        _, _, pages = self.run_sql("SELECT * FROM nosuch")
        info = self.client.request("GET", "/v1/query/" + pages[0].json["id"]).json
        self.assertEqual((info["state"], info["failureInfo"]["message"]),
                         ("FAILED", "line 1:15: Table 'memory.default.nosuch' does not exist"))
        self.assertEqual(self.client.request("GET", "/v1/query/20240101_000000_00000_xxxxx").status, 410)

    def test_server_document(self):
        info = self.client.request("GET", "/v1/info").json
        self.assertEqual(set(info), {"nodeId", "nodeVersion", "environment", "coordinator", "coordinatorId",
                                     "starting", "state", "uptime"})
        self.assertEqual((info["nodeVersion"], info["coordinator"], info["starting"], info["state"]),
                         ({"version": "413"}, True, False, "ACTIVE"))
        self.assertEqual(info["coordinatorId"], info["nodeId"])
        self.assertRegex(info["uptime"], r"^\d+\.\d\d(us|ms|s|m|h|d)$")


StrictBodyResultTest = strict_body_variant(ResultTest)
StrictBodyErrorTest = strict_body_variant(ErrorTest)
StrictBodyRequestTest = strict_body_variant(RequestTest)

if __name__ == "__main__":
    unittest.main()
