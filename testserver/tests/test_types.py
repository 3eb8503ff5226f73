"""Column descriptions and JSON value encodings of every type."""

import base64
import json
import unittest

from trino_testserver.types import parse_type

from tests.base import SESSION, ServerTest

# column -> (type text, signature arguments, value of row 1, value of row 3)
EXPECTED = {
    "c_boolean": ("boolean", [], True, False),
    "c_tinyint": ("tinyint", [], 127, -128),
    "c_smallint": ("smallint", [], 32767, -32768),
    "c_integer": ("integer", [], 2147483647, -2147483648),
    "c_bigint": ("bigint", [], 9223372036854775807, -9223372036854775808),
    "c_real": ("real", [], 1.5, -0.25),
    "c_double": ("double", [], 3.141592653589793, 1e300),
    "c_decimal_10_2": ("decimal(10,2)", [10, 2], "12345678.90", "-0.01"),
    "c_decimal_38_0": ("decimal(38,0)", [38, 0], "12345678901234567890123456789012345678",
                       "-99999999999999999999999999999999999999"),
    "c_decimal_38_10": ("decimal(38,10)", [38, 10], "1234567890123456789012345678.1234567890", "-0.0000000001"),
    "c_varchar_20": ("varchar(20)", [20], "hello", "ünïcødé ✓"),
    "c_varchar": ("varchar", [2147483647], "variable text", ""),
    "c_char_10": ("char(10)", [10], "abc       ", "x         "),
    "c_varbinary": ("varbinary", [], base64.b64encode(b"\x00\x01binary\xff").decode(), ""),
    "c_json": ("json", [], '{"a":1,"b":[true,null]}', "[]"),
    "c_date": ("date", [], "2024-01-31", "1970-01-01"),
    "c_time_0": ("time(0)", [0], "10:11:12", "00:00:00"),
    "c_time_3": ("time(3)", [3], "10:11:12.123", "23:59:59.999"),
    "c_time_6": ("time(6)", [6], "10:11:12.123456", "00:00:00.000001"),
    "c_time_9": ("time(9)", [9], "10:11:12.123456789", "23:59:59.999999999"),
    "c_time_tz": ("time(3) with time zone", [3], "10:11:12.123+01:00", "00:00:00.000-05:30"),
    "c_timestamp_0": ("timestamp(0)", [0], "2024-01-31 10:11:12", "1970-01-01 00:00:00"),
    "c_timestamp_3": ("timestamp(3)", [3], "2024-01-31 10:11:12.123", "1999-12-31 23:59:59.999"),
    "c_timestamp_6": ("timestamp(6)", [6], "2024-01-31 10:11:12.123456", "2000-02-29 12:00:00.000001"),
    "c_timestamp_9": ("timestamp(9)", [9], "2024-01-31 10:11:12.123456789", "1900-01-01 00:00:00.000000001"),
    "c_timestamp_tz_3": ("timestamp(3) with time zone", [3], "2024-01-31 10:11:12.123 UTC",
                         "2000-01-01 00:00:00.000 America/New_York"),
    "c_timestamp_tz_6": ("timestamp(6) with time zone", [6], "2024-01-31 10:11:12.123456 Europe/Berlin",
                         "2038-01-19 03:14:07.000000 +02:00"),
    "c_interval_ym": ("interval year to month", [], "1-2", "-0-11"),
    "c_interval_ds": ("interval day to second", [], "3 04:05:06.789", "-1 00:00:00.001"),
    "c_array": ("array(integer)", None, [1, 2, 3], []),
    "c_map": ("map(varchar, integer)", None, {"k1": 1, "k2": None}, {}),
    "c_row": ("row(x integer, y varchar)", None, [7, "seven"], [None, None]),
    "c_uuid": ("uuid", [], "12151fd2-7586-11e9-8f9e-2a86e4085a59", "00000000-0000-0000-0000-000000000000"),
    "c_ipaddress": ("ipaddress", [], "192.168.0.1", "2001:db8::1"),
}


class AllTypesTest(ServerTest):
    def setUp(self):
        super().setUp()
        self.cols, self.rows = self.query("SELECT * FROM all_types ORDER BY id")
        self.by_name = {c["name"]: i for i, c in enumerate(self.cols)}

    def test_every_column_type_and_signature(self):
        for name, (ttext, args, _, _) in EXPECTED.items():
            col = self.cols[self.by_name[name]]
            self.assertEqual(col["type"], ttext, name)
            sig = col["typeSignature"]
            self.assertEqual(sig["rawType"], parse_type(ttext).base, name)
            self.assertNotIn("literalArguments", sig)
            if args is not None:
                self.assertEqual([a["value"] for a in sig["arguments"]], args, name)
                for a in sig["arguments"]:
                    self.assertEqual(a["kind"], "LONG")

    def test_values_of_every_type(self):
        for name, (_, _, v1, v3) in EXPECTED.items():
            i = self.by_name[name]
            self.assertEqual(self.rows[0][i], v1, name)
            self.assertEqual(self.rows[2][i], v3, name)

    def test_nulls_of_every_type(self):
        self.assertEqual(self.rows[1][0], 2)
        self.assertEqual(self.rows[1][1:], [None] * (len(self.cols) - 1))
        # a result holding only the NULL row still knows every column's type
        cols, rows = self.query("SELECT * FROM all_types WHERE id = 2")
        self.assertEqual([c["type"] for c in cols], [c["type"] for c in self.cols])

    def test_special_doubles_are_strings(self):
        _, rows = self.query("SELECT c_real, c_double FROM all_types WHERE id = 4")
        self.assertEqual(rows, [["NaN", "-Infinity"]])
        cols, rows, pages = self.run_sql("SELECT c_double FROM all_types WHERE id = 4")
        self.assertIn(b'"-Infinity"', pages[-2].body)

    def test_double_numbers_have_fraction_or_exponent(self):
        _, _, pages = self.run_sql("SELECT c_double FROM all_types WHERE id IN (1, 3) ORDER BY id")
        text = pages[-2].body.decode()
        self.assertIn("[3.141592653589793]", text)
        self.assertIn("[1e+300]", text)
        _, _, pages = self.run_sql("SELECT DOUBLE '2'")
        self.assertIn("[[2.0]]", pages[-2].body.decode())

    def test_complex_types_are_json_values(self):
        cols, _, pages = self.run_sql("SELECT c_array, c_map, c_row FROM all_types WHERE id = 1")
        text = pages[-2].body.decode()
        self.assertIn('"data":[[[1,2,3],{"k1":1,"k2":null},[7,"seven"]]]', text)
        row_sig = cols[2]["typeSignature"]
        self.assertEqual(row_sig["arguments"][0]["kind"], "NAMED_TYPE")
        self.assertEqual(row_sig["arguments"][0]["value"]["fieldName"]["name"], "x")
        self.assertEqual(cols[1]["typeSignature"]["arguments"][0]["kind"], "TYPE")

    def test_without_parametric_capability_datetime_names_are_plain(self):
        h = dict(SESSION)
        del h["X-Trino-Client-Capabilities"]
        from trino_testserver.testing import ProtocolClient
        c = ProtocolClient(self.server.base_url, h)
        cols, rows, _ = c.run("SELECT c_time_9, c_timestamp_6, c_timestamp_tz_6, c_time_tz FROM all_types WHERE id = 1")
        c.close()
        self.assertEqual([x["type"] for x in cols],
                         ["time", "timestamp", "timestamp with time zone", "time with time zone"])
        self.assertEqual(rows[0][:2], ["10:11:12.123", "2024-01-31 10:11:12.123"])
        self.assertEqual(cols[1]["typeSignature"]["arguments"], [])


class LiteralTest(ServerTest):
    def check(self, sql, ttext, value):
        cols, rows = self.query(sql)
        self.assertEqual(cols[0]["type"], ttext, sql)
        self.assertEqual(rows[0][0], value, sql)

    def test_typed_literals(self):
        cases = [
            ("SELECT TINYINT '5'", "tinyint", 5),
            ("SELECT SMALLINT '-300'", "smallint", -300),
            ("SELECT 70000", "integer", 70000),
            ("SELECT 7000000000", "bigint", 7000000000),
            ("SELECT DECIMAL '1.20'", "decimal(3,2)", "1.20"),
            ("SELECT DECIMAL '-12345678901234567890.123456789012345678'", "decimal(38,18)",
             "-12345678901234567890.123456789012345678"),
            ("SELECT 1.5", "decimal(2,1)", "1.5"),
            ("SELECT REAL '1.1'", "real", 1.1),
            ("SELECT FLOAT '2.5'", "real", 2.5),
            ("SELECT DOUBLE '1.2345678901234567'", "double", 1.2345678901234567),
            ("SELECT DOUBLE '1e+20'", "double", 1e20),
            ("SELECT 'abc'", "varchar(3)", "abc"),
            ("SELECT DATE '2024-01-31'", "date", "2024-01-31"),
            ("SELECT TIME '10:11:12'", "time(0)", "10:11:12"),
            ("SELECT TIMESTAMP '2024-01-31 10:11:12'", "timestamp(0)", "2024-01-31 10:11:12"),
            ("SELECT TIMESTAMP '2024-01-31 10:11:12.123456789'", "timestamp(9)", "2024-01-31 10:11:12.123456789"),
            ("SELECT TIMESTAMP '2024-01-31 10:11:12.5 UTC'", "timestamp(1) with time zone",
             "2024-01-31 10:11:12.5 UTC"),
            ("SELECT INTERVAL '1-02' YEAR TO MONTH", "interval year to month", "1-2"),
            ("SELECT INTERVAL '-1-11' YEAR TO MONTH", "interval year to month", "-1-11"),
            ("SELECT INTERVAL '3' YEAR", "interval year to month", "3-0"),
            ("SELECT INTERVAL '1 02:03:04.5' DAY TO SECOND", "interval day to second", "1 02:03:04.500"),
            ("SELECT INTERVAL '-0 00:00:01' DAY TO SECOND", "interval day to second", "-0 00:00:01.000"),
            ("SELECT INTERVAL '2' HOUR", "interval day to second", "0 02:00:00.000"),
            ("SELECT VARBINARY 'a''b'", "varbinary", base64.b64encode(b"a'b").decode()),
            ("SELECT X'00FF'", "varbinary", "AP8="),
            ("SELECT true", "boolean", True),
            ("SELECT NULL", "unknown", None),
            ("SELECT UUID '12151fd2-7586-11e9-8f9e-2a86e4085a59'", "uuid", "12151fd2-7586-11e9-8f9e-2a86e4085a59"),
            ("SELECT JSON '{\"a\": 1}'", "json", '{"a": 1}'),
        ]
        for sql, ttext, value in cases:
            self.check(sql, ttext, value)

    def test_casts(self):
        cases = [
            ("SELECT CAST('abc' AS CHAR(5))", "char(5)", "abc  "),
            ("SELECT CAST('abcdef' AS CHAR(3))", "char(3)", "abc"),
            ("SELECT CAST(1 AS varchar)", "varchar", "1"),
            ("SELECT CAST('42' AS integer )", "integer", 42),
            ("SELECT CAST(2.5 AS bigint)", "bigint", 3),
            ("SELECT CAST('1.005' AS decimal(10,2))", "decimal(10,2)", "1.01"),
            ("SELECT CAST(1 AS decimal )", "decimal(38,0)", "1"),
            ("SELECT CAST(TIMESTAMP '2024-01-31 10:11:12' AS date)", "date", "2024-01-31"),
            ("SELECT CAST('2024-01-31' AS timestamp)", "timestamp(3)", "2024-01-31 00:00:00.000"),
            ("SELECT CAST('10:11:12.5' AS time)", "time(3)", "10:11:12.500"),
            ("SELECT CAST('x' AS varbinary)", "varbinary", "eA=="),
            ("SELECT CAST('1-2' AS \"interval year to month\")", "interval year to month", "1-2"),
            ("SELECT CAST('1 00:00:00' AS \"interval day to second\" )", "interval day to second",
             "1 00:00:00.000"),
            ("SELECT CAST('true' AS boolean)", "boolean", True),
            ("SELECT CAST(1 AS double)", "double", 1.0),
            ("SELECT CAST(1 AS float)", "real", 1.0),
            ("SELECT CAST(1 AS tinyint)", "tinyint", 1),
            ("SELECT CAST(1 AS smallint)", "smallint", 1),
            ("SELECT TRY_CAST('x' AS integer)", "integer", None),
        ]
        for sql, ttext, value in cases:
            self.check(sql, ttext, value)
        err = self.error_of("SELECT CAST('abc' AS integer)")
        self.assertEqual(err["errorName"], "INVALID_CAST_ARGUMENT")
        err = self.error_of("SELECT CAST(300 AS tinyint)")
        self.assertEqual(err["errorName"], "NUMERIC_VALUE_OUT_OF_RANGE")

    def test_bad_literals_fail(self):
        for sql in ("SELECT DATE '2024-13-01'", "SELECT TINYINT '300'", "SELECT DECIMAL 'x'",
                    "SELECT TIMESTAMP 'yesterday'"):
            err = self.error_of(sql)
            self.assertEqual(err["errorName"], "INVALID_LITERAL", sql)

    def test_inserted_values_keep_column_types(self):
        self.query("CREATE TABLE typ_t (d decimal(10,2), ts timestamp(6), t time(3) with time zone, "
                   "b boolean, v varbinary, a array(varchar), m map(varchar, array(integer)))")
        self.query("INSERT INTO typ_t VALUES (DECIMAL '1.5', TIMESTAMP '2024-01-01 00:00:00.123456', "
                   "TIME '01:02:03.004 +05:00', true, X'41', '[\"a\"]', '{\"k\":[1]}')")
        cols, rows = self.query("SELECT * FROM typ_t")
        self.assertEqual([c["type"] for c in cols], ["decimal(10,2)", "timestamp(6)", "time(3) with time zone",
                                                     "boolean", "varbinary", "array(varchar)",
                                                     "map(varchar, array(integer))"])
        self.assertEqual(rows, [["1.50", "2024-01-01 00:00:00.123456", "01:02:03.004+05:00", True, "QQ==",
                                 ["a"], {"k": [1]}]])
        self.query("DROP TABLE typ_t")


if __name__ == "__main__":
    unittest.main()
