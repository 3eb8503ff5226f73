"""Pieces of the server without HTTP: type texts, version rules, value forms."""

import unittest

from trino_testserver.errors import TrinoError
from trino_testserver.types import (canonical_decimal, canonical_time, canonical_timestamp, ds_millis, fmt_ds,
                                    fmt_ym, parse_type, stored_datetime, ym_months)
from trino_testserver.version import capabilities, parse_version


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

    def test_decimal_forms(self):
        t = parse_type("decimal(5,2)")
        self.assertEqual(canonical_decimal("1.005", t), "1.01")
        self.assertEqual(canonical_decimal("-0.001", t), "0.00")
        self.assertEqual(canonical_decimal(12, t), "12.00")
        with self.assertRaises(TrinoError):
            canonical_decimal("1234", t)


if __name__ == "__main__":
    unittest.main()
