"""Pieces of the server without HTTP: type texts, version rules, value forms."""

import unittest

from trino_testserver.errors import ERROR_CODES, TrinoError
from trino_testserver.types import (canonical_decimal, canonical_time, canonical_timestamp, common_super_type,
                                    ds_millis, fmt_ds, fmt_ym, interval_literal, java_double, parse_type,
                                    stored_datetime, ym_months)
from trino_testserver.version import capabilities, parse_version
from trino_testserver.wire import decode_prepared, encode_prepared, java_url_decode, java_url_encode


class TypeTextTest(unittest.TestCase):
    def test_parse_and_render(self):
        cases = [
            ("VARCHAR(20)", "varchar(20)", "varchar(20)"),
            ("decimal", "decimal(38,0)", "decimal(38,0)"),
            ("decimal(5)", "decimal(5,0)", "decimal(5,0)"),
            ("char", "char(1)", "char(1)"),
            ("int", "integer", "integer"),
            ("double precision", "double", "double"),
            ("timestamp", "timestamp(3)", "timestamp"),
            ("timestamp(9) with time zone", "timestamp(9) with time zone", "timestamp with time zone"),
            ("time(0)", "time(0)", "time"),
            ('"interval day to second"', "interval day to second", "interval day to second"),
            ("map(varchar, array(row(a bigint, b double)))", "map(varchar, array(row(a bigint, b double)))", None),
        ]
        for text, parametric, plain in cases:
            t = parse_type(text)
            self.assertEqual(t.text(), parametric, text)
            if plain:
                self.assertEqual(t.text(False), plain, text)

    def test_bad_types(self):
        for text in ("varchar(", "decimal(40,2)", "nosuchtype", "array()", "timestamp(13)"):
            with self.assertRaises(TrinoError, msg=text):
                parse_type(text)


class ErrorCodeTest(unittest.TestCase):
    def test_standard_codes(self):
        cases = {"GENERIC_USER_ERROR": 0, "SYNTAX_ERROR": 1, "DIVISION_BY_ZERO": 8, "ALREADY_EXISTS": 12,
                 "NOT_SUPPORTED": 13, "NUMERIC_VALUE_OUT_OF_RANGE": 19, "READ_ONLY_VIOLATION": 23,
                 "INCOMPATIBLE_CLIENT": 27, "SCHEMA_NOT_EMPTY": 34, "TYPE_NOT_FOUND": 43, "CATALOG_NOT_FOUND": 44,
                 "TABLE_NOT_FOUND": 46, "SCHEMA_ALREADY_EXISTS": 49, "TABLE_ALREADY_EXISTS": 50,
                 "DUPLICATE_COLUMN_NAME": 54, "MISSING_CATALOG_NAME": 56, "MISSING_SCHEMA_NAME": 57,
                 "INVALID_LITERAL": 59, "MISMATCHED_COLUMN_ALIASES": 61, "INVALID_PARAMETER_USAGE": 80,
                 "NESTED_ROW_PATTERN_RECOGNITION": 100, "QUERY_EXCEEDED_COMPILER_LIMIT": 129,
                 "GENERIC_INTERNAL_ERROR": 65536, "CATALOG_STORE_ERROR": 65566,
                 "GENERIC_INSUFFICIENT_RESOURCES": 131072, "EXCEEDED_WRITE_LIMIT": 131083,
                 "UNSUPPORTED_TABLE_TYPE": 133001}
        for name, code in cases.items():
            self.assertEqual(ERROR_CODES[name][0], code, name)
        self.assertEqual(len({c for c, _ in ERROR_CODES.values()}), len(ERROR_CODES))
        self.assertEqual({t for _, t in ERROR_CODES.values()},
                         {"USER_ERROR", "INTERNAL_ERROR", "INSUFFICIENT_RESOURCES", "EXTERNAL"})
        e = TrinoError("TABLE_NOT_FOUND", "Table 't' does not exist", at=(2, 7))
        self.assertEqual((e.code, e.message, e.to_json()["errorLocation"]),
                         (46, "line 2:7: Table 't' does not exist", {"lineNumber": 2, "columnNumber": 7}))


class PreparedEncodingTest(unittest.TestCase):
    def test_compressed_from_the_threshold_on(self):
        base = "SELECT 1 FROM numbers WHERE " + "n = 1 OR " * 300
        for length, compressed in ((2047, False), (2048, True)):
            text = base[:length]
            value = encode_prepared(text)
            self.assertEqual(value.startswith("$zstd:"), compressed, length)
            self.assertEqual(decode_prepared(value), text)
            if compressed:
                self.assertRegex(value, r"^\$zstd:[A-Za-z0-9_-]+=*$")
        self.assertEqual(encode_prepared(base, threshold=0), base)
        self.assertEqual(encode_prepared(base, min_gain=len(base)), base)
        with self.assertRaises(ValueError):
            decode_prepared("$zstd:bm90IHpzdGQ=")


class VersionTest(unittest.TestCase):
    def test_version_rules(self):
        cases = {
            "413": (413, 0, "Foundation"), "2.1": (2, 1, "Foundation"), "0.141": (0, 141, "Community"),
            "0.300": (0, 300, "Community"), "0.213-e.12": (0, 213, "Enterprise"), "0.213-e": (0, 213, "Enterprise"),
            "0.300-SNAPSHOT": (0, 300, "Enterprise"), "413-e.1": None, "": None, ".1": None, "1.": None,
            "0.140": None, "x.1": None,
        }
        for text, expected in cases.items():
            self.assertEqual(parse_version(text), expected, text)

    def test_capabilities(self):
        self.assertFalse(capabilities("413")["prepared_in_body"])
        self.assertTrue(capabilities("0.213-e")["prepared_in_body"])
        self.assertFalse(capabilities("0.300")["prepared_in_body"])
        self.assertFalse(capabilities("0.150-e")["update_described_as_rows"])
        self.assertTrue(capabilities("0.150")["update_described_as_rows"])
        self.assertTrue(capabilities("garbage")["prepared_in_body"])  # client default 0.206 Enterprise


class ValueFormTest(unittest.TestCase):
    def test_datetime_forms(self):
        self.assertEqual(canonical_timestamp("2024-12-31 23:59:59.9996", 3), "2025-01-01 00:00:00.000")
        self.assertEqual(canonical_timestamp("9999-12-31 23:59:59.9999", 3), "+10000-01-01 00:00:00.000")
        self.assertEqual(canonical_timestamp("9999-12-31 23:59:59.5 UTC", 0, True), "+10000-01-01 00:00:00 UTC")
        self.assertEqual(canonical_timestamp("2000-02-28 23:59:59.9", 0), "2000-02-29 00:00:00")
        self.assertEqual(canonical_timestamp("2024-01-31 10:11:12", 6), "2024-01-31 10:11:12.000000")
        self.assertEqual(canonical_timestamp("2024-01-31 10:11:12.5 +1:00", 0, True), "2024-01-31 10:11:13 +01:00")
        self.assertEqual(canonical_time("23:59:59.9999", 3), "00:00:00.000")
        self.assertEqual(canonical_time("01:02:03", 0, True), "01:02:03+00:00")
        self.assertEqual(stored_datetime("10:00:00.120000 UTC"), "10:00:00.12 UTC")
        self.assertEqual(stored_datetime("2024-01-01 10:00:00.000"), "2024-01-01 10:00:00")
        with self.assertRaises(ValueError):
            canonical_timestamp("2024-02-30 00:00:00", 3)

    def test_interval_forms(self):
        self.assertEqual(fmt_ym(ym_months("-1-02")), "-1-2")
        self.assertEqual(fmt_ym(ym_months("14")), "1-2")
        self.assertEqual(fmt_ds(ds_millis("1 02:03:04.5")), "1 02:03:04.500")
        self.assertEqual(fmt_ds(ds_millis("-0 00:00:00.001")), "-0 00:00:00.001")
        self.assertEqual(fmt_ds(ds_millis("90", "minute")), "0 01:30:00.000")

    def test_interval_literals(self):
        cases = [("1-2", "YEAR", "MONTH", ("ym", 14)), ("7", "YEAR", None, ("ym", 84)), ("-5", "MONTH", None, ("ym", -5)),
                 ("2 03:04:05.6", "DAY", "SECOND", ("ds", 183845600)), ("2 03", "DAY", "MINUTE", ("ds", 183600000)),
                 ("1:30", "MINUTE", "SECOND", ("ds", 90000)), ("1-2", "MONTH", None, None), ("1", "MONTH", "YEAR", None),
                 ("1 2", "DAY", None, None), ("-1-2-3", "YEAR", "MONTH", None), ("", "DAY", None, None),
                 ("1.5", "HOUR", None, None), ("1 -1", "DAY", "HOUR", None)]
        for value, start, end, expected in cases:
            if expected is None:
                with self.assertRaises(TrinoError, msg=value) as cm:
                    interval_literal(value, start, end)
                self.assertEqual(cm.exception.name, "INVALID_LITERAL")
            else:
                self.assertEqual(interval_literal(value, start, end), expected, value)

    def test_java_texts(self):
        cases = [(1e20, "1.0E20"), (100.0, "100.0"), (0.001, "0.001"), (0.0001, "1.0E-4"), (1234567.0, "1234567.0"),
                 (12345678.0, "1.2345678E7"), (-2.5e-7, "-2.5E-7"), (float("nan"), "NaN"), (float("-inf"), "-Infinity"),
                 (-0.0, "-0.0")]
        for value, text in cases:
            self.assertEqual(java_double(value), text)
        self.assertEqual(java_url_encode("a b*c~d$:=,.-_é"), "a+b*c%7Ed%24%3A%3D%2C.-_%C3%A9")
        self.assertEqual(java_url_decode("a+b*c%7Ed%24"), "a b*c~d$")

    def test_super_types(self):
        T = parse_type
        cases = [("integer", "bigint", "bigint"), ("integer", "decimal(2,1)", "decimal(11,1)"),
                 ("varchar(3)", "varchar(5)", "varchar(5)"), ("varchar(3)", "varchar", "varchar"),
                 ("unknown", "date", "date"), ("real", "bigint", "real"), ("decimal(5,2)", "double", "double"),
                 ("timestamp(3)", "timestamp(6)", "timestamp(6)"), ("date", "varchar", None)]
        for a, b, expected in cases:
            got = common_super_type(T(a), T(b))
            self.assertEqual(got.text() if got else None, expected, (a, b))

    def test_decimal_forms(self):
        t = parse_type("decimal(5,2)")
        self.assertEqual(canonical_decimal("1.005", t), "1.01")
        self.assertEqual(canonical_decimal("-0.001", t), "0.00")
        self.assertEqual(canonical_decimal(12, t), "12.00")
        with self.assertRaises(TrinoError):
            canonical_decimal("1234", t)


if __name__ == "__main__":
    unittest.main()
