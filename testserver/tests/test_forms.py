"""Trino forms that the driver's escape rewriting produces: bracketed query blocks, POSITION, EXTRACT,
the string and date functions, and dates, times and timestamps moved by intervals. Expected values come
from Trino's documented semantics, with Python's datetime and zoneinfo as the calendar oracle."""

import datetime
import unittest
import zoneinfo

from trino_testserver.testing import ProtocolClient

from tests.base import ServerTest, strict_body_variant


class FormTest(ServerTest):
    def check(self, cases):
        """Cases (expression, Trino type, value) each run as SELECT expression."""
        for expr, ttype, value in cases:
            cols, rows = self.query("SELECT " + expr)
            self.assertEqual((cols[0]["type"], rows), (ttype, [[value]]), expr)

    def check_errors(self, cases):
        """Cases (statement, error name, message) that fail."""
        for sql, name, message in cases:
            err = self.error_of(sql)
            self.assertEqual((err["errorName"], err["message"]), (name, message), sql)


class QueryBlockTest(FormTest):
    def test_bracketed_queries(self):
        cols, rows = self.query("(SELECT 'X')")
        self.assertEqual(([(c["name"], c["type"]) for c in cols], rows), ([("_col0", "varchar(1)")], [["X"]]))
        self.assertEqual(self.query("((SELECT 'X'))")[1], [["X"]])
        cases = [
            ("(SELECT name FROM tpch.tiny.nation ORDER BY name LIMIT 2) UNION ALL SELECT name FROM tpch.tiny.region "
             "WHERE regionkey = 0", [["ALGERIA"], ["ARGENTINA"], ["AFRICA"]]),
            ("SELECT name FROM tpch.tiny.region WHERE regionkey = 0 UNION ALL (SELECT name FROM tpch.tiny.nation "
             "ORDER BY name LIMIT 2)", [["AFRICA"], ["ALGERIA"], ["ARGENTINA"]]),
            ("(SELECT n FROM numbers WHERE n < 2) UNION ALL (SELECT n FROM numbers WHERE n > 8)", [[0], [1], [9]]),
            # the LIMIT belongs to its block, not to the union
            ("SELECT count(*) FROM ((SELECT name FROM tpch.tiny.nation LIMIT 2) UNION ALL "
             "SELECT name FROM tpch.tiny.region) t", [[7]]),
            ("(SELECT n FROM numbers) ORDER BY n DESC LIMIT 2", [[9], [8]]),
            ("WITH t AS ((SELECT n FROM numbers ORDER BY n LIMIT 1) UNION ALL SELECT 7) SELECT n FROM t",
             [[0], [7]]),
            ("(VALUES 1, 2) UNION ALL SELECT 3", [[1], [2], [3]]),
            # brackets of calls and scalar subqueries stay as they are
            ("SELECT abs((SELECT -3)), ((SELECT 4))", [[3, 4]]),
            ("SELECT n FROM numbers WHERE n IN ((SELECT 2), 3)", [[2], [3]]),
        ]
        for sql, rows in cases:
            self.assertEqual(self.query(sql)[1], rows, sql)
        cols, _ = self.query("(SELECT n, name FROM numbers LIMIT 1) UNION ALL SELECT 5, 'five'")
        self.assertEqual([(c["name"], c["type"]) for c in cols], [("n", "integer"), ("name", "varchar(10)")])


class StringFunctionTest(FormTest):
    def test_position_and_strpos(self):
        self.check([
            ("POSITION('c' IN 'abc')", "bigint", 3),
            ("POSITION('x' IN 'abc')", "bigint", 0),
            ("POSITION('' IN 'abc')", "bigint", 1),
            ("POSITION('ü' IN 'äöü')", "bigint", 3),
            ("position('b' in concat('a', 'b'))", "bigint", 2),
            ("POSITION('c' IN 'abc') + 1", "bigint", 4),
            ("strpos('abcabc', 'c')", "bigint", 3),
            ("strpos('abcabc', 'c', 1)", "bigint", 3),
            ("strpos('abcabc', 'c', 2)", "bigint", 6),
            ("strpos('abcabc', 'c', 3)", "bigint", 0),
            ("strpos('abcabc', 'c', -1)", "bigint", 6),
            ("strpos('abcabc', 'c', -2)", "bigint", 3),
            ("strpos('aaa', 'aa', 2)", "bigint", 2),
            ("strpos('aaa', 'aa', -2)", "bigint", 1),
            ("strpos('abc', '', 5)", "bigint", 1),
            ("strpos(NULL, 'a')", "bigint", None),
        ])
        cols, rows = self.query("SELECT POSITION('e' IN name), name FROM numbers WHERE POSITION('e' IN name) > 2 "
                                "ORDER BY n")
        self.assertEqual(rows, [[3, "one"], [4, "three"], [4, "five"], [4, "nine"]])
        self.check_errors([("SELECT strpos('abc', 'b', 0)", "INVALID_FUNCTION_ARGUMENT",
                            "'instance' must be a positive or negative number.")])

    def test_substr_from_either_end(self):
        # a negative start counts from the end; a start of 0, one before the beginning or past the end, and a
        # length below 1 give an empty value; the value keeps its type
        self.check([
            ("SUBSTR('abc', 2)", "varchar(3)", "bc"),
            ("SUBSTR('abc', -2)", "varchar(3)", "bc"),
            ("SUBSTR('abc', -3)", "varchar(3)", "abc"),
            ("SUBSTR('abc', -4)", "varchar(3)", ""),
            ("SUBSTR('abc', 0)", "varchar(3)", ""),
            ("SUBSTR('abc', 3)", "varchar(3)", "c"),
            ("SUBSTR('abc', 4)", "varchar(3)", ""),
            ("SUBSTR('abc', 1, 5)", "varchar(3)", "abc"),
            ("SUBSTR('abc', 2, 1)", "varchar(3)", "b"),
            ("SUBSTR('abc', 0, 2)", "varchar(3)", ""),
            ("SUBSTR('abc', -2, 5)", "varchar(3)", "bc"),
            ("SUBSTR('abc', -4, 2)", "varchar(3)", ""),
            ("SUBSTR('abc', 2, 0)", "varchar(3)", ""),
            ("SUBSTR('abc', 2, -1)", "varchar(3)", ""),
            ("SUBSTR('abc', 4, 1)", "varchar(3)", ""),
            ("SUBSTR('', 1)", "varchar(0)", ""),
            ("SUBSTRING('äöü', -2, 1)", "varchar(3)", "ö"),
            ("substring('abc', 2)", "varchar(3)", "bc"),
            ("SUBSTR(CAST(NULL AS varchar), 1)", "varchar", None),
            ("SUBSTR('abc', NULL)", "varchar(3)", None),
            ("SUBSTR(X'616263', -2)", "varbinary", "YmM="),
            ("SUBSTR(X'616263', -4)", "varbinary", ""),
        ])
        _, rows = self.query("SELECT SUBSTR(name, -4) FROM numbers WHERE n IN (1, 3) ORDER BY n")
        self.assertEqual(rows, [[""], ["hree"]])

    def test_rpad_repeat_and_array_join(self):
        self.check([
            ("rpad('ab', 5, 'xy')", "varchar", "abxyx"),
            ("rpad('abc', 2, 'x')", "varchar", "ab"),
            ("rpad('abc', 0, 'x')", "varchar", ""),
            ("rpad('', 3, ' ')", "varchar", "   "),
            ("rpad('ä', 3, 'ö')", "varchar", "äöö"),
            ("rpad(NULL, 3, 'x')", "varchar", None),
            ("repeat('ab', 3)", "array(varchar(2))", ["ab", "ab", "ab"]),
            ("repeat(7, 2)", "array(integer)", [7, 7]),
            ("repeat('x', 0)", "array(varchar(1))", []),
            ("array_join(repeat('ab', 3), '')", "varchar", "ababab"),
            ("array_join(ARRAY['a', NULL, 'c'], '-')", "varchar", "a-c"),
            ("array_join(ARRAY['a', NULL, 'c'], '-', 'n')", "varchar", "a-n-c"),
            ("array_join(ARRAY[1, 2], ', ')", "varchar", "1, 2"),
        ])
        self.check_errors([
            ("SELECT rpad('a', -1, 'x')", "INVALID_FUNCTION_ARGUMENT",
             "Target length must be in the range [0..2147483647]"),
            ("SELECT rpad('a', 3, '')", "INVALID_FUNCTION_ARGUMENT", "Padding string must not be empty"),
            ("SELECT repeat('a', -1)", "INVALID_FUNCTION_ARGUMENT",
             "count argument of repeat function must be greater than or equal to 0"),
            ("SELECT repeat('a', 10001)", "INVALID_FUNCTION_ARGUMENT",
             "count argument of repeat function must be less than or equal to 10000"),
        ])

    def test_session_functions(self):
        self.check([("current_user", "varchar", "tester"), ("current_catalog", "varchar", "memory"),
                    ("current_schema", "varchar", "default")])
        c = ProtocolClient(self.server.base_url, {"X-Trino-User": "other"})
        self.addCleanup(c.close)
        _, rows, pages = c.run("SELECT current_user, current_catalog, current_schema", raw=self.raw_body)
        self.assertNotIn("error", pages[-1].json)
        self.assertEqual(rows, [["other", None, None]])


class CaseTest(FormTest):
    def test_results_have_their_common_super_type(self):
        # a CASE answers the value of its first true branch, else of ELSE, else NULL, in the common super type
        # of its results; a comparison of the whole CASE is a boolean
        self.check([
            ("CASE WHEN 1 = 0 THEN 0 ELSE 5 END", "integer", 5),
            ("CASE WHEN 1 = 1 THEN 0 ELSE 5 END", "integer", 0),
            ("CASE WHEN 1 = 0 THEN 1 END", "integer", None),
            ("CASE WHEN 1 = 0 THEN 1 WHEN 2 > 1 THEN 2 ELSE 3 END", "integer", 2),
            ("CASE 2 WHEN 1 THEN 'a' WHEN 2 THEN 'bcd' END", "varchar(3)", "bcd"),
            ("CASE 3 WHEN 1 THEN 'a' END", "varchar(1)", None),
            ("CASE 'x' WHEN 'y' THEN 1 ELSE 2 END", "integer", 2),
            ("CASE WHEN true THEN 1 ELSE 2.5 END", "decimal(11,1)", "1.0"),
            ("CASE WHEN false THEN 1 ELSE BIGINT '7' END", "bigint", 7),
            ("CASE WHEN true THEN 1 ELSE 1e0 END", "double", 1.0),
            ("CASE WHEN true THEN DATE '2024-01-02' ELSE TIMESTAMP '2024-01-02 03:04:05.123' END", "timestamp(3)",
             "2024-01-02 00:00:00.000"),
            ("CASE WHEN 1 = 1 THEN true ELSE false END", "boolean", True),
            ("CASE WHEN 1 = 1 THEN NULL END", "unknown", None),
            ("CASE WHEN true THEN NULL ELSE 'x' END", "varchar(1)", None),
            ("CASE WHEN true THEN CASE WHEN false THEN 1 END ELSE 2 END", "integer", None),
            ("CASE WHEN 1 = 1 THEN 10 ELSE 20 END + 1", "integer", 11),
            ("CASE WHEN 1 = 1 THEN 1 END = 1", "boolean", True),
            ("CASE DAY_OF_WEEK(DATE '2024-01-07') WHEN 7 THEN 1 ELSE DAY_OF_WEEK(DATE '2024-01-07') + 1 END",
             "bigint", 1),
        ])
        cols, rows = self.query("SELECT n, CASE WHEN n < 2 THEN 'low' WHEN n < 5 THEN 'mid' END AS band FROM numbers "
                                "WHERE n IN (1, 4, 7) ORDER BY n")
        self.assertEqual(([(c["name"], c["type"]) for c in cols], rows),
                         ([("n", "integer"), ("band", "varchar(3)")], [[1, "low"], [4, "mid"], [7, None]]))

    def test_results_without_a_common_type_are_refused(self):
        self.check_errors([
            ("SELECT CASE WHEN true THEN 'a' ELSE 1 END", "TYPE_MISMATCH",
             "line 1:37: All CASE results must be the same type or coercible to a common type. Cannot find common "
             "type between varchar(1) and integer, all types (without duplicates): [varchar(1), integer]"),
            ("SELECT CASE WHEN true THEN 1", "SYNTAX_ERROR", "line 1:8: mismatched input '<EOF>'"),
        ])


def _dates():
    """Dates around year and ISO-week boundaries and a leap day."""
    return [datetime.date(2020, 12, 31), datetime.date(2021, 1, 1), datetime.date(2021, 1, 4),
            datetime.date(2024, 2, 29), datetime.date(2024, 12, 30), datetime.date(1999, 1, 3)]


class ExtractTest(FormTest):
    def test_date_fields_of_dates_and_timestamps(self):
        def fields(d):
            iso = d.isocalendar()
            return {"YEAR": d.year, "QUARTER": (d.month - 1) // 3 + 1, "MONTH": d.month, "WEEK": iso[1],
                    "DAY": d.day, "DAY_OF_MONTH": d.day, "DAY_OF_WEEK": iso[2], "DOW": iso[2],
                    "DAY_OF_YEAR": d.timetuple().tm_yday, "DOY": d.timetuple().tm_yday, "YEAR_OF_WEEK": iso[0],
                    "YOW": iso[0]}

        for d in _dates():
            for literal in ("DATE '%s'" % d, "TIMESTAMP '%s 23:59:59.999'" % d, "TIMESTAMP '%s 00:00:00 -05:30'" % d,
                            "TIMESTAMP '%s 12:00:00.123456789 Europe/Berlin'" % d):
                exprs = ["EXTRACT(%s FROM %s)" % (f, literal) for f in fields(d)]
                cols, rows = self.query("SELECT " + ", ".join(exprs))
                self.assertEqual([c["type"] for c in cols], ["bigint"] * len(exprs), literal)
                self.assertEqual(dict(zip(fields(d), rows[0])), fields(d), literal)

    def test_clock_and_zone_fields(self):
        new_york = zoneinfo.ZoneInfo("America/New_York")
        summer = datetime.datetime(2024, 7, 1, 12, tzinfo=new_york).utcoffset() // datetime.timedelta(hours=1)
        self.check([
            ("EXTRACT(HOUR FROM TIMESTAMP '2024-01-31 23:58:59.999')", "bigint", 23),
            ("EXTRACT(MINUTE FROM TIMESTAMP '2024-01-31 23:58:59.999')", "bigint", 58),
            ("EXTRACT(SECOND FROM TIMESTAMP '2024-01-31 23:58:59.999')", "bigint", 59),
            ("EXTRACT(HOUR FROM TIME '07:08:09.5')", "bigint", 7),
            ("EXTRACT(MINUTE FROM TIME '07:08:09.5')", "bigint", 8),
            ("EXTRACT(SECOND FROM TIME '07:08:09.5')", "bigint", 9),
            ("EXTRACT(HOUR FROM TIME '07:08:09 +05:30')", "bigint", 7),
            ("EXTRACT(HOUR FROM TIMESTAMP '2024-01-31 10:11:12 America/New_York')", "bigint", 10),
            ("EXTRACT(TIMEZONE_HOUR FROM TIMESTAMP '2024-01-31 10:11:12 -05:30')", "bigint", -5),
            ("EXTRACT(TIMEZONE_MINUTE FROM TIMESTAMP '2024-01-31 10:11:12 -05:30')", "bigint", -30),
            ("EXTRACT(TIMEZONE_HOUR FROM TIMESTAMP '2024-01-31 10:11:12 +05:45')", "bigint", 5),
            ("EXTRACT(TIMEZONE_MINUTE FROM TIMESTAMP '2024-01-31 10:11:12 +05:45')", "bigint", 45),
            ("EXTRACT(TIMEZONE_HOUR FROM TIMESTAMP '2024-01-31 10:11:12 UTC')", "bigint", 0),
            ("EXTRACT(TIMEZONE_HOUR FROM TIMESTAMP '2024-07-01 12:00:00 America/New_York')", "bigint", summer),
            ("EXTRACT(TIMEZONE_MINUTE FROM TIME '07:08:09 -03:30')", "bigint", -30),
        ])

    def test_interval_fields(self):
        # Java's division and remainder: the signs follow the value
        self.check([
            ("EXTRACT(YEAR FROM INTERVAL '3-7' YEAR TO MONTH)", "bigint", 3),
            ("EXTRACT(MONTH FROM INTERVAL '3-7' YEAR TO MONTH)", "bigint", 7),
            ("EXTRACT(YEAR FROM INTERVAL -'1-2' YEAR TO MONTH)", "bigint", -1),
            ("EXTRACT(MONTH FROM INTERVAL -'1-2' YEAR TO MONTH)", "bigint", -2),
            ("EXTRACT(DAY FROM INTERVAL '3 04:05:06.789' DAY TO SECOND)", "bigint", 3),
            ("EXTRACT(HOUR FROM INTERVAL '3 04:05:06.789' DAY TO SECOND)", "bigint", 4),
            ("EXTRACT(MINUTE FROM INTERVAL '3 04:05:06.789' DAY TO SECOND)", "bigint", 5),
            ("EXTRACT(SECOND FROM INTERVAL '3 04:05:06.789' DAY TO SECOND)", "bigint", 6),
            ("EXTRACT(HOUR FROM INTERVAL -'1 02:03:04' DAY TO SECOND)", "bigint", -2),
            ("EXTRACT(SECOND FROM INTERVAL -'1 02:03:04' DAY TO SECOND)", "bigint", -4),
        ])

    def test_columns_nulls_and_refusals(self):
        cols, rows = self.query("SELECT EXTRACT(YEAR FROM c_date), extract(day FROM c_timestamp_9), "
                                "EXTRACT(MONTH FROM c_interval_ym) FROM all_types ORDER BY id")
        self.assertEqual(rows, [[2024, 31, 2], [None, None, None], [1970, 1, -11], [9999, 31, 0]])
        self.assertEqual(self.query("SELECT n FROM numbers WHERE EXTRACT(YEAR FROM DATE '2024-01-01') - 2020 = n")[1],
                         [[4]])
        self.check_errors([
            ("SELECT EXTRACT(fortnight FROM DATE '2024-01-01')", "SYNTAX_ERROR",
             "line 1:8: Invalid EXTRACT field: fortnight"),
            ("SELECT EXTRACT(HOUR FROM DATE '2024-01-01')", "TYPE_MISMATCH",
             "line 1:26: Cannot extract HOUR from date"),
            ("SELECT EXTRACT(YEAR FROM TIME '10:00:00')", "TYPE_MISMATCH",
             "line 1:26: Cannot extract YEAR from time(0)"),
            ("SELECT EXTRACT(TIMEZONE_HOUR FROM TIMESTAMP '2024-01-01 00:00:00')", "TYPE_MISMATCH",
             "line 1:35: Cannot extract TIMEZONE_HOUR from timestamp(0)"),
            ("SELECT EXTRACT(DAY_OF_MONTH FROM INTERVAL '1' DAY)", "TYPE_MISMATCH",
             "line 1:34: Cannot extract DAY_OF_MONTH from interval day to second"),
            ("SELECT EXTRACT(YEAR FROM 'x')", "TYPE_MISMATCH", "line 1:26: Cannot extract YEAR from varchar(1)"),
        ])


class DateFunctionTest(FormTest):
    def test_date_add_every_unit(self):
        base = datetime.datetime(2024, 1, 31, 23, 30, 15, 250000)
        text = "TIMESTAMP '2024-01-31 23:30:15.250'"
        for unit in ("millisecond", "second", "minute", "hour", "day", "week"):
            for n in (1999, -1999):
                self.check([("date_add('%s', %d, %s)" % (unit, n, text), "timestamp(3)",
                             (base + datetime.timedelta(**{unit + "s": n})).isoformat(" ", "milliseconds"))])
        self.check([
            ("date_add('month', 1, %s)" % text, "timestamp(3)", "2024-02-29 23:30:15.250"),
            ("date_add('quarter', 1, %s)" % text, "timestamp(3)", "2024-04-30 23:30:15.250"),
            ("date_add('year', -1, TIMESTAMP '2024-02-29 00:00:00')", "timestamp(0)", "2023-02-28 00:00:00"),
            ("date_add('MONTH', 13, DATE '2024-01-31')", "date", "2025-02-28"),
            ("date_add('day', -1, DATE '2024-03-01')", "date", "2024-02-29"),
            ("date_add('week', 2, DATE '2024-12-25')", "date", "2025-01-08"),
            ("date_add('quarter', -1, DATE '2024-05-31')", "date", "2024-02-29"),
            ("date_add('year', 1, DATE '2024-02-29')", "date", "2025-02-28"),
            ("date_add('millisecond', 1, TIMESTAMP '2024-01-01 00:00:00.123456789')", "timestamp(9)",
             "2024-01-01 00:00:00.124456789"),
            ("date_add('second', 86, TIMESTAMP '2020-03-01 00:00:00')", "timestamp(0)", "2020-03-01 00:01:26"),
            ("date_add('day', -1, TIMESTAMP '2020-03-01 00:00:00 UTC')", "timestamp(0) with time zone",
             "2020-02-29 00:00:00 UTC"),
            ("date_add('hour', 3, TIME '23:00:00.5')", "time(1)", "02:00:00.5"),
            ("date_add('minute', -61, TIME '00:30:00')", "time(0)", "23:29:00"),
            ("date_add('millisecond', 1, TIME '10:00:00.000')", "time(3)", "10:00:00.001"),
            ("date_add('hour', 1, TIME '10:00:00 +05:30')", "time(0) with time zone", "11:00:00+05:30"),
        ])

    def test_date_add_in_a_region_zone(self):
        # units up to an hour move the instant, longer ones the local time (across the spring-forward change)
        new_york = zoneinfo.ZoneInfo("America/New_York")
        start = datetime.datetime(2024, 3, 10, 1, 30, tzinfo=new_york)
        after_hour = (start.astimezone(datetime.timezone.utc) + datetime.timedelta(hours=1)).astimezone(new_york)
        self.check([
            ("date_add('hour', 1, TIMESTAMP '2024-03-10 01:30:00 America/New_York')", "timestamp(0) with time zone",
             after_hour.strftime("%Y-%m-%d %H:%M:%S America/New_York")),
            ("date_add('day', 1, TIMESTAMP '2024-03-09 12:00:00 America/New_York')", "timestamp(0) with time zone",
             "2024-03-10 12:00:00 America/New_York"),
        ])

    def test_date_diff_every_unit(self):
        a, b = datetime.datetime(2023, 11, 5, 10, 0, 0, 500000), datetime.datetime(2024, 2, 29, 9, 59, 59)
        texts = ("TIMESTAMP '2023-11-05 10:00:00.500'", "TIMESTAMP '2024-02-29 09:59:59'")
        span = b - a
        for unit in ("millisecond", "second", "minute", "hour", "day", "week"):
            size = datetime.timedelta(**{unit + "s": 1})
            whole = span // size
            self.check([("date_diff('%s', %s, %s)" % (unit, texts[0], texts[1]), "bigint", whole),
                        ("date_diff('%s', %s, %s)" % (unit, texts[1], texts[0]), "bigint", -whole)])
        self.check([
            # a month counts when it is complete: 2023-11-05 10:00:00.5 to 2024-02-05 10:00:00.5 is three
            ("date_diff('month', %s, %s)" % texts, "bigint", 3),
            ("date_diff('month', %s, %s)" % texts[::-1], "bigint", -3),
            ("date_diff('quarter', %s, %s)" % texts, "bigint", 1),
            ("date_diff('year', %s, %s)" % texts, "bigint", 0),
            ("date_diff('year', DATE '2020-02-29', DATE '2024-02-28')", "bigint", 3),
            ("date_diff('month', DATE '2024-01-31', DATE '2024-02-29')", "bigint", 1),
            ("date_diff('week', DATE '2024-01-01', DATE '2024-01-14')", "bigint", 1),
            ("date_diff('day', DATE '2024-03-02', DATE '2024-02-28')", "bigint", -3),
            ("date_diff('hour', TIME '10:30:00', TIME '09:00:00')", "bigint", -1),
            ("date_diff('millisecond', TIMESTAMP '2020-06-01 12:30:45.000000000', "
             "TIMESTAMP '2020-06-02 12:30:45.123456789')", "bigint", 86400123),
            ("date_diff('hour', TIMESTAMP '2024-01-01 00:00:00 UTC', TIMESTAMP '2024-01-01 00:00:00 +05:00')",
             "bigint", -5),
            # counted on the whole milliseconds of each value
            ("date_diff('millisecond', TIMESTAMP '2024-01-01 00:00:00.0009', TIMESTAMP '2024-01-01 00:00:00.0011')",
             "bigint", 1),
        ])

    def test_units_a_value_does_not_take(self):
        self.check_errors([
            ("SELECT date_add('hour', 1, DATE '2024-01-01')", "INVALID_FUNCTION_ARGUMENT",
             "'hour' is not a valid DATE field"),
            ("SELECT date_add('day', 1, TIME '10:00:00')", "INVALID_FUNCTION_ARGUMENT",
             "'day' is not a valid Time field"),
            ("SELECT date_add('fortnight', 1, TIMESTAMP '2024-01-01 00:00:00')", "INVALID_FUNCTION_ARGUMENT",
             "'fortnight' is not a valid Timestamp field"),
            ("SELECT date_diff('second', DATE '2024-01-01', DATE '2024-01-02')", "INVALID_FUNCTION_ARGUMENT",
             "'second' is not a valid DATE field"),
            ("SELECT date_diff('month', TIME '10:00:00', TIME '11:00:00')", "INVALID_FUNCTION_ARGUMENT",
             "'month' is not a valid Time field"),
        ])


class IntervalArithmeticTest(FormTest):
    def test_dates_times_and_timestamps_moved_by_intervals(self):
        self.check([
            ("DATE '2012-08-08' + INTERVAL '2' DAY", "date", "2012-08-10"),
            ("DATE '2012-08-08' - INTERVAL '2' DAY", "date", "2012-08-06"),
            ("INTERVAL '2' DAY + DATE '2012-08-08'", "date", "2012-08-10"),
            ("DATE '2024-01-31' + INTERVAL '1' MONTH", "date", "2024-02-29"),
            ("DATE '2024-03-31' - INTERVAL '1-1' YEAR TO MONTH", "date", "2023-02-28"),
            ("DATE '2024-01-01' + INTERVAL '48' HOUR", "date", "2024-01-03"),
            ("TIME '01:00' + INTERVAL '3' HOUR", "time(0)", "04:00:00"),
            ("TIME '01:00' - INTERVAL '3' HOUR", "time(0)", "22:00:00"),
            ("TIME '23:59:59.999' + INTERVAL '0.002' SECOND", "time(3)", "00:00:00.001"),
            ("TIME '10:00:00+02:00' + INTERVAL '1' HOUR", "time(0) with time zone", "11:00:00+02:00"),
            ("TIMESTAMP '2012-08-08 01:00' + INTERVAL '29' HOUR", "timestamp(0)", "2012-08-09 06:00:00"),
            ("TIMESTAMP '2012-08-08 01:00' - INTERVAL '29' HOUR", "timestamp(0)", "2012-08-06 20:00:00"),
            ("TIMESTAMP '2012-10-31 01:00' + INTERVAL '1' MONTH", "timestamp(0)", "2012-11-30 01:00:00"),
            ("TIMESTAMP '2012-10-31 01:00' - INTERVAL '1' MONTH", "timestamp(0)", "2012-09-30 01:00:00"),
            ("TIMESTAMP '2024-01-01 00:00:00.123456789' + INTERVAL '1.5' SECOND", "timestamp(9)",
             "2024-01-01 00:00:01.623456789"),
            ("INTERVAL '1' YEAR + TIMESTAMP '2024-02-29 12:00:00.000'", "timestamp(3)", "2025-02-28 12:00:00.000"),
            ("TIMESTAMP '2024-01-01 00:00:00 UTC' + INTERVAL '1' DAY", "timestamp(0) with time zone",
             "2024-01-02 00:00:00 UTC"),
            ("TIMESTAMP '2024-03-10 01:30:00 America/New_York' + INTERVAL '1' HOUR", "timestamp(0) with time zone",
             "2024-03-10 03:30:00 America/New_York"),
            ("TIMESTAMP '9999-12-31 23:00:00' + INTERVAL '2' HOUR", "timestamp(0)", "+10000-01-01 01:00:00"),
            ("DATE '2024-01-31' + INTERVAL '1' MONTH + INTERVAL '1' DAY", "date", "2024-03-01"),
            ("typeof(DATE '2024-01-31' + INTERVAL '1' DAY)", "varchar", "date"),
            ("CAST(NULL AS date) + INTERVAL '1' DAY", "date", None),
        ])
        cols, rows = self.query("SELECT c_date + INTERVAL '1' DAY, c_timestamp_6 - c_interval_ds FROM all_types "
                                "WHERE id = 1")
        self.assertEqual(([c["type"] for c in cols], rows),
                         (["date", "timestamp(6)"], [["2024-02-01", "2024-01-28 06:06:05.334456"]]))

    def test_refused_combinations(self):
        self.check_errors([
            ("SELECT DATE '2024-01-01' + INTERVAL '3' HOUR", "INVALID_FUNCTION_ARGUMENT",
             "Cannot add hour, minutes or seconds to a date"),
            ("SELECT DATE '2024-01-01' - INTERVAL '1.5' SECOND", "INVALID_FUNCTION_ARGUMENT",
             "Cannot subtract hour, minutes or seconds from a date"),
            ("SELECT TIME '10:00:00' + INTERVAL '1' MONTH", "TYPE_MISMATCH",
             "line 1:8: Cannot apply operator: time(0) + interval year to month"),
            ("SELECT INTERVAL '1' DAY - DATE '2024-01-01'", "TYPE_MISMATCH",
             "line 1:8: Cannot apply operator: interval day to second - date"),
        ])


StrictBodyQueryBlockTest = strict_body_variant(QueryBlockTest)
StrictBodyStringFunctionTest = strict_body_variant(StringFunctionTest)
StrictBodyCaseTest = strict_body_variant(CaseTest)
StrictBodyExtractTest = strict_body_variant(ExtractTest)
StrictBodyDateFunctionTest = strict_body_variant(DateFunctionTest)
StrictBodyIntervalArithmeticTest = strict_body_variant(IntervalArithmeticTest)

if __name__ == "__main__":
    unittest.main()
