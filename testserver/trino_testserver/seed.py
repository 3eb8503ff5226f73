"""Seed data: catalogs, schemas, tables and rows of a fresh server.

Catalogs:
  memory  - schemas "default" and "sales"; writable (CREATE/INSERT/UPDATE/DELETE/DROP)
  tpch    - schema "tiny" (TPC-H-like tables, generated on first use) and schema "gen",
            where any table named rows_<N> yields N generated rows of mixed types
  system  - schema "jdbc" with the JDBC metadata tables
Every catalog has an "information_schema" with "tables", "columns" and "schemata".
"""

import datetime
import re

from .types import parse_type, stored_datetime

T = parse_type

# the table holding every type the driver maps; row 2 is all NULLs
ALL_TYPES_COLUMNS = [
    ("id", T("integer"), False),
    ("c_boolean", T("boolean")),
    ("c_tinyint", T("tinyint")),
    ("c_smallint", T("smallint")),
    ("c_integer", T("integer")),
    ("c_bigint", T("bigint")),
    ("c_real", T("real")),
    ("c_double", T("double")),
    ("c_decimal_10_2", T("decimal(10,2)")),
    ("c_decimal_38_0", T("decimal(38,0)")),
    ("c_decimal_38_10", T("decimal(38,10)")),
    ("c_varchar_20", T("varchar(20)")),
    ("c_varchar", T("varchar")),
    ("c_char_10", T("char(10)")),
    ("c_varbinary", T("varbinary")),
    ("c_json", T("json")),
    ("c_date", T("date")),
    ("c_time_0", T("time(0)")),
    ("c_time_3", T("time(3)")),
    ("c_time_6", T("time(6)")),
    ("c_time_9", T("time(9)")),
    ("c_time_tz", T("time(3) with time zone")),
    ("c_timestamp_0", T("timestamp(0)")),
    ("c_timestamp_3", T("timestamp(3)")),
    ("c_timestamp_6", T("timestamp(6)")),
    ("c_timestamp_9", T("timestamp(9)")),
    ("c_timestamp_tz_3", T("timestamp(3) with time zone")),
    ("c_timestamp_tz_6", T("timestamp(6) with time zone")),
    ("c_interval_ym", T("interval year to month")),
    ("c_interval_ds", T("interval day to second")),
    ("c_array", T("array(integer)")),
    ("c_map", T("map(varchar,integer)")),
    ("c_row", T("row(x integer, y varchar)")),
    ("c_uuid", T("uuid")),
    ("c_ipaddress", T("ipaddress")),
]

ALL_TYPES_ROWS = [
    [1, 1, 127, 32767, 2147483647, 9223372036854775807, 1.5, 3.141592653589793, "12345678.90",
     "12345678901234567890123456789012345678", "1234567890123456789012345678.1234567890",
     "hello", "variable text", "abc", b"\x00\x01binary\xff", '{"a":1,"b":[true,null]}', "2024-01-31",
     "10:11:12", "10:11:12.123", "10:11:12.123456", "10:11:12.123456789", "10:11:12.123+01:00",
     "2024-01-31 10:11:12", "2024-01-31 10:11:12.123", "2024-01-31 10:11:12.123456",
     "2024-01-31 10:11:12.123456789", "2024-01-31 10:11:12.123 UTC", "2024-01-31 10:11:12.123456 Europe/Berlin",
     "1-2", "3 04:05:06.789", "[1,2,3]", '{"k1":1,"k2":null}', '[7,"seven"]',
     "12151fd2-7586-11e9-8f9e-2a86e4085a59", "192.168.0.1"],
    [2] + [None] * (len(ALL_TYPES_COLUMNS) - 1),
    [3, 0, -128, -32768, -2147483648, -9223372036854775808, -0.25, 1e300, "-0.01",
     "-99999999999999999999999999999999999999", "-0.0000000001", "ünïcødé ✓", "", "x", b"",
     "[]", "1970-01-01", "00:00:00", "23:59:59.999", "00:00:00.000001", "23:59:59.999999999", "00:00:00.000-05:30",
     "1970-01-01 00:00:00", "1999-12-31 23:59:59.999", "2000-02-29 12:00:00.000001", "1900-01-01 00:00:00.000000001",
     "2000-01-01 00:00:00.000 America/New_York", "2038-01-19 03:14:07.000000 +02:00",
     "-0-11", "-1 00:00:00.001", "[]", "{}", "[null,null]",
     "00000000-0000-0000-0000-000000000000", "2001:db8::1"],
    [4, 1, 0, 0, 0, 0, float("nan"), float("inf"), "0.00", "0", "0E-10", "it's", "tab\tnew\nline", "padded", b"abc",
     '"string"', "9999-12-31", "12:00:00", "12:00:00.500", "12:00:00.500000", "12:00:00.500000000",
     "12:00:00.500+00:00", "9999-12-31 23:59:59", "9999-12-31 23:59:59.999", "9999-12-31 23:59:59.999999",
     "9999-12-31 23:59:59.999999999", "9999-12-31 23:59:59.999 UTC", "9999-12-31 23:59:59.999999 UTC",
     "100-0", "0 00:00:00.000", "[null]", '{"a":0}', '[0,""]',
     "ffffffff-ffff-ffff-ffff-ffffffffffff", "::1"],
]
ALL_TYPES_ROWS[3][7] = float("-inf")


def _edge_table():
    """memory.default.edge_values: every mapped type at its edges, for the differential fetch tests. Row 2
    is all NULLs; the decimals come in every precision with the scales 0, half the precision and the
    precision; the times and timestamps in every precision from 0 to 12."""
    long_text = ("0123456789abcdef" * 160 + "\u00e9\u20ac\U0001d11e") * 2
    mixed = "a\u00e9\u20ac\U0001f600" * 700
    columns = [("id", T("integer"), False), ("c_boolean", T("boolean")), ("c_tinyint", T("tinyint")),
               ("c_smallint", T("smallint")), ("c_integer", T("integer")), ("c_bigint", T("bigint")),
               ("c_real", T("real")), ("c_double", T("double"))]
    rows = [[1, 1, 127, 32767, 2147483647, 9223372036854775807, 3.4028235e38, 1.7976931348623157e308],
            [2] + [None] * 7,
            [3, 0, -128, -32768, -2147483648, -9223372036854775808, -1.4e-45, -4.9e-324],
            [4, 1, 0, 0, 0, 0, 0.0, -0.0],
            [5, 0, 1, -1, 1, -1, 1.5, 0.1],
            [6, 1, -1, 1, -1, 1, float("nan"), float("inf")],
            [7, 0, 99, 9999, 99999, 999999999999, -2.5, float("-inf")]]

    def add(name, type_text, values):
        columns.append((name, T(type_text)))
        for row, value in zip(rows, values):
            row.append(value)

    for precision in range(1, 39):
        for scale in sorted({0, precision // 2, precision}):
            integral, fraction = "9" * (precision - scale), "9" * scale
            top = (integral or "0") + ("." + fraction if scale else "")
            tiny = ("0." + "0" * (scale - 1) + "1") if scale else "1"
            mid = ("1" if precision > scale else "0") + ("." + "5".rjust(scale, "0") if scale else "")
            add("c_decimal_%d_%d" % (precision, scale), "decimal(%d,%d)" % (precision, scale),
                [top, None, "-" + top, "0", tiny, "-" + tiny, mid])
    add("c_varchar_1", "varchar(1)", ["\U0001f600", None, "", "a", "\u00e9", "\u20ac", "\U0001d11e"])
    add("c_varchar", "varchar", [long_text, None, "", "a\u00e9\u20ac\U0001f600", mixed, "x" * 2047,
                                 "\u00fc" * 1025])
    add("c_char_1", "char(1)", ["\u20ac", None, " ", "a", "\U0001f600", "\u00e9", "z"])
    add("c_char_20", "char(20)", ["abc", None, "", "\u00e9\u20ac\U0001f600", "x" * 20, "tab\tnl\n", "9"])
    add("c_json", "json", ['{"a":"\u00e9\u20ac\U0001f600"}', None, '""', "[]", '"' + "j" * 3000 + '"', "0",
                           "null"])
    add("c_varbinary", "varbinary", [b"\x00\x01binary\xff", None, b"", b"\x00", bytes(range(256)) * 12, b"a",
                                     b"\xff" * 2])
    add("c_date", "date", ["2024-02-29", None, "-0001-01-01", "0000-01-01", "9999-12-31", "10000-01-01",
                           "40000-01-01"])
    for precision in range(0, 13):
        fraction = "123456789012"[:precision]
        suffix = ("." + fraction) if precision else ""
        nines = ("." + "9" * precision) if precision else ""
        add("c_time_%d" % precision, "time(%d)" % precision,
            ["10:11:12" + suffix, None, "00:00:00", "23:59:59" + nines, "12:00:00" + suffix[:2],
             "01:02:03" + suffix, "23:59:59"])
        add("c_timestamp_%d" % precision, "timestamp(%d)" % precision,
            ["2024-01-31 10:11:12" + suffix, None, "-0001-01-01 00:00:00", "9999-12-31 23:59:59" + nines,
             "10000-01-01 00:00:00" + suffix, "1970-01-01 00:00:00" + suffix[:2], "40000-01-01 00:00:00"])
    add("c_time_tz", "time(3) with time zone", ["10:11:12.123+01:00", None, "00:00:00.000-05:30",
                                                "23:59:59.999+14:00", "12:00:00.500+00:00", "01:02:03.004-12:00",
                                                "00:00:00.000+00:00"])
    add("c_timestamp_tz_3", "timestamp(3) with time zone",
        ["2024-01-31 10:11:12.123 UTC", None, "2000-01-01 00:00:00.000 America/New_York",
         "9999-12-31 23:59:59.999 UTC", "1970-01-01 00:00:00.000 +02:00", "2038-01-19 03:14:07.000 UTC",
         "0001-01-01 00:00:00.000 UTC"])
    add("c_timestamp_tz_12", "timestamp(12) with time zone",
        ["2024-01-31 10:11:12.123456789012 UTC", None, "2000-01-01 00:00:00.000000000001 Europe/Berlin",
         "9999-12-31 23:59:59.999999999999 UTC", "1970-01-01 00:00:00.500000000000 +02:00",
         "2038-01-19 03:14:07.000000000000 UTC", "0001-01-01 00:00:00.000000000000 UTC"])
    add("c_interval_ym", "interval year to month", ["1-2", None, "-0-11", "0-0", "178956970-7", "-178956970-8",
                                                    "100-0"])
    add("c_interval_ds", "interval day to second", ["3 04:05:06.789", None, "-1 00:00:00.001", "0 00:00:00.000",
                                                    "999999999 23:59:59.999", "-999999999 23:59:59.999",
                                                    "0 00:00:00.001"])
    add("c_array", "array(integer)", ["[1,2,3]", None, "[]", "[null]", "[2147483647,-2147483648]", "[0]", "[7]"])
    add("c_map", "map(varchar,integer)", ['{"k1":1,"k2":null}', None, "{}", '{"\u20ac":0}', '{"a":1}', "{}",
                                          '{"z":-1}'])
    add("c_row", "row(x integer, y varchar)", ['[7,"seven"]', None, "[null,null]", '[0,""]',
                                               '[1,"\U0001f600"]', '[-1,"x"]', '[2,"y"]'])
    add("c_uuid", "uuid", ["12151fd2-7586-11e9-8f9e-2a86e4085a59", None, "00000000-0000-0000-0000-000000000000",
                           "ffffffff-ffff-ffff-ffff-ffffffffffff", "00000000-0000-0000-0000-000000000001",
                           "abcdefab-cdef-abcd-efab-cdefabcdefab", "12345678-1234-1234-1234-123456789abc"])
    add("c_ipaddress", "ipaddress", ["192.168.0.1", None, "2001:db8::1", "::1", "0.0.0.0", "255.255.255.255",
                                     "::"])
    return columns, rows


EDGE_COLUMNS, EDGE_ROWS = _edge_table()

TPCH_TABLES = {
    "region": [("regionkey", T("bigint")), ("name", T("varchar(25)")), ("comment", T("varchar(152)"))],
    "nation": [("nationkey", T("bigint")), ("name", T("varchar(25)")), ("regionkey", T("bigint")),
               ("comment", T("varchar(152)"))],
    "customer": [("custkey", T("bigint")), ("name", T("varchar(25)")), ("address", T("varchar(40)")),
                 ("nationkey", T("bigint")), ("phone", T("varchar(15)")), ("acctbal", T("double")),
                 ("mktsegment", T("varchar(10)")), ("comment", T("varchar(117)"))],
    "orders": [("orderkey", T("bigint")), ("custkey", T("bigint")), ("orderstatus", T("varchar(1)")),
               ("totalprice", T("double")), ("orderdate", T("date")), ("orderpriority", T("varchar(15)")),
               ("clerk", T("varchar(15)")), ("shippriority", T("integer")), ("comment", T("varchar(79)"))],
    "lineitem": [("orderkey", T("bigint")), ("partkey", T("bigint")), ("suppkey", T("bigint")),
                 ("linenumber", T("integer")), ("quantity", T("double")), ("extendedprice", T("double")),
                 ("discount", T("double")), ("tax", T("double")), ("returnflag", T("varchar(1)")),
                 ("linestatus", T("varchar(1)")), ("shipdate", T("date")), ("commitdate", T("date")),
                 ("receiptdate", T("date")), ("shipinstruct", T("varchar(25)")), ("shipmode", T("varchar(10)")),
                 ("comment", T("varchar(44)"))],
}

VOLUME_COLUMNS = [
    ("id", T("bigint")), ("int_col", T("integer")), ("dbl", T("double")), ("amount", T("decimal(12,2)")),
    ("name", T("varchar(32)")), ("day", T("date")), ("ts", T("timestamp(3)")), ("flag", T("boolean")),
    ("note", T("varchar")),
]
VOLUME_MAX_ROWS = 20_000_000
_VOLUME_NAME = re.compile(r"^rows_(\d+)$")

REGIONS = ["AFRICA", "AMERICA", "ASIA", "EUROPE", "MIDDLE EAST"]
NATIONS = [("ALGERIA", 0), ("ARGENTINA", 1), ("BRAZIL", 1), ("CANADA", 1), ("EGYPT", 4), ("ETHIOPIA", 0),
           ("FRANCE", 3), ("GERMANY", 3), ("INDIA", 2), ("INDONESIA", 2), ("IRAN", 4), ("IRAQ", 4), ("JAPAN", 2),
           ("JORDAN", 4), ("KENYA", 0), ("MOROCCO", 0), ("MOZAMBIQUE", 0), ("PERU", 1), ("CHINA", 2),
           ("ROMANIA", 3), ("SAUDI ARABIA", 4), ("VIETNAM", 2), ("RUSSIA", 3), ("UNITED KINGDOM", 3),
           ("UNITED STATES", 1)]


def create(db):
    """Builds the seed catalogs in a fresh database."""
    c = db.conn
    c.execute("BEGIN")
    db.create_metadata_tables()
    for cat in db.catalogs:
        db.add_catalog_views(cat)
    db.add_schema("memory", "default")
    db.add_schema("memory", "sales")
    db.add_schema("tpch", "tiny")
    db.add_schema("tpch", "gen")
    db.add_schema("system", "jdbc")
    db.add_schema("system", "runtime")
    _system_jdbc(db)

    db.create_table("memory", "default", "all_types", ALL_TYPES_COLUMNS)
    ph = ", ".join("?" * len(ALL_TYPES_COLUMNS))
    c.executemany('INSERT INTO "memory.default.all_types" VALUES (%s)' % ph,
                  [tuple(_stored(col[1], v) for col, v in zip(ALL_TYPES_COLUMNS, r)) for r in ALL_TYPES_ROWS])

    db.create_table("memory", "default", "edge_values", EDGE_COLUMNS)
    ph = ", ".join("?" * len(EDGE_COLUMNS))
    c.executemany('INSERT INTO "memory.default.edge_values" VALUES (%s)' % ph,
                  [tuple(_stored(col[1], v) for col, v in zip(EDGE_COLUMNS, r)) for r in EDGE_ROWS])

    db.create_table("memory", "default", "numbers", [("n", T("integer")), ("name", T("varchar(10)"))])
    c.executemany('INSERT INTO "memory.default.numbers" VALUES (?, ?)',
                  [(i, name) for i, name in enumerate(["zero", "one", "two", "three", "four", "five", "six",
                                                      "seven", "eight", "nine"])])

    db.create_table("memory", "sales", "customers", [
        ("customer_id", T("bigint"), False), ("name", T("varchar(50)")), ("country", T("varchar(30)")),
        ("since", T("date"))])
    c.executemany('INSERT INTO "memory.sales.customers" VALUES (?, ?, ?, ?)', [
        (1, "Alice Martin", "France", "2019-03-01"), (2, "Bob O'Brien", "Ireland", "2020-07-15"),
        (3, "Chen Wei", "China", "2021-11-30"), (4, "Dana Schmidt", "Germany", None)])
    db.create_table("memory", "sales", "orders", [
        ("order_id", T("bigint"), False), ("customer_id", T("bigint")), ("amount", T("decimal(12,2)")),
        ("order_date", T("date")), ("status", T("char(1)")), ("note", T("varchar"))])
    c.executemany('INSERT INTO "memory.sales.orders" VALUES (?, ?, ?, ?, ?, ?)', [
        (100, 1, 250.00, "2024-01-02", "F", None), (101, 1, 19.99, "2024-01-15", "O", "gift"),
        (102, 2, 1234.50, "2024-02-01", "F", None), (103, 3, 5.00, "2024-02-29", "P", "rush"),
        (104, 4, 99.95, "2024-03-10", "O", None)])

    # a view over orders, listed with the table type VIEW
    db.create_view("memory", "sales", "big_orders", [
        ("order_id", T("bigint"), False), ("customer_id", T("bigint")), ("amount", T("decimal(12,2)"))],
        'SELECT order_id, customer_id, amount FROM "memory.sales.orders" WHERE amount >= 100')

    for name, cols in TPCH_TABLES.items():
        db.create_table("tpch", "tiny", name, cols)
    c.execute("COMMIT")


def _stored(t, v):
    if isinstance(v, float) and v != v:
        return "NaN"  # SQLite would store NULL
    if v is not None and t.base in ("time", "timestamp", "time with time zone", "timestamp with time zone"):
        return stored_datetime(v)
    return v


def _system_jdbc(db):
    c = db.conn
    V, B = T("varchar"), T("bigint")
    c.execute('CREATE VIEW "system.jdbc.tables" AS SELECT table_catalog AS table_cat, table_schema AS table_schem, '
              "table_name AS table_name, CASE WHEN table_type = 'VIEW' THEN 'VIEW' ELSE 'TABLE' END AS table_type, "
              'remarks AS remarks, remarks AS type_cat, remarks AS type_schem, remarks AS type_name, '
              'remarks AS self_referencing_col_name, remarks AS ref_generation FROM "__tables"')
    db._meta_only("system", "jdbc", "tables", [(n, V) for n in (
        "table_cat", "table_schem", "table_name", "table_type", "remarks", "type_cat", "type_schem", "type_name",
        "self_referencing_col_name", "ref_generation")])
    c.execute('CREATE VIEW "system.jdbc.columns" AS SELECT table_catalog AS table_cat, table_schema AS table_schem, '
              'table_name AS table_name, column_name AS column_name, jdbc_type AS data_type, data_type AS type_name, '
              'column_size AS column_size, buffer_length AS buffer_length, decimal_digits AS decimal_digits, '
              'num_prec_radix AS num_prec_radix, nullable AS nullable, comment AS remarks, '
              'column_default AS column_def, buffer_length AS sql_data_type, buffer_length AS sql_datetime_sub, '
              'char_octet_length AS char_octet_length, ordinal_position AS ordinal_position, '
              'is_nullable AS is_nullable, comment AS scope_catalog, comment AS scope_schema, '
              'comment AS scope_table, buffer_length AS source_data_type, '
              "CASE WHEN 1 THEN 'NO' END AS is_autoincrement, CASE WHEN 1 THEN 'NO' END AS is_generatedcolumn "
              'FROM "__columns"')
    db._meta_only("system", "jdbc", "columns", [
        ("table_cat", V), ("table_schem", V), ("table_name", V), ("column_name", V), ("data_type", B),
        ("type_name", V), ("column_size", B), ("buffer_length", B), ("decimal_digits", B), ("num_prec_radix", B),
        ("nullable", B), ("remarks", V), ("column_def", V), ("sql_data_type", B), ("sql_datetime_sub", B),
        ("char_octet_length", B), ("ordinal_position", B), ("is_nullable", V), ("scope_catalog", V),
        ("scope_schema", V), ("scope_table", V), ("source_data_type", B), ("is_autoincrement", V),
        ("is_generatedcolumn", V)])
    c.execute('CREATE VIEW "system.jdbc.schemas" AS SELECT schema_name AS table_schem, catalog_name AS '
              'table_catalog FROM "__schemata"')
    db._meta_only("system", "jdbc", "schemas", [("table_schem", V), ("table_catalog", V)])
    c.execute('CREATE VIEW "system.jdbc.catalogs" AS SELECT catalog_name AS table_cat FROM "__catalogs"')
    db._meta_only("system", "jdbc", "catalogs", [("table_cat", V)])
    c.execute('CREATE VIEW "system.jdbc.table_types" AS SELECT table_type FROM (SELECT DISTINCT CASE WHEN '
              "table_type = 'VIEW' THEN 'VIEW' ELSE 'TABLE' END AS table_type FROM \"__tables\")")
    db._meta_only("system", "jdbc", "table_types", [("table_type", V)])


# -- generated data ------------------------------------------------------

class _Rand:
    """A small deterministic generator, so every server holds the same rows."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self, n):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state % n


_EPOCH = datetime.date(1992, 1, 1)
_WORDS = ["furiously", "quickly", "carefully", "blithely", "slyly", "ironic", "final", "pending", "regular",
          "express", "special", "bold", "even", "silent", "unusual", "deposits", "requests", "packages",
          "accounts", "instructions", "theodolites", "foxes", "pinto", "beans"]


def _comment(r, maxlen):
    words = [_WORDS[r.next(len(_WORDS))] for _ in range(2 + r.next(6))]
    return " ".join(words)[:maxlen]


_DAYS = [(_EPOCH + datetime.timedelta(days=i)).isoformat() for i in range(12000)]


def _day(offset):
    if 0 <= offset < len(_DAYS):
        return _DAYS[offset]
    return (_EPOCH + datetime.timedelta(days=offset)).isoformat()


def tpch_rows(name, lineitem_rows=None):
    r = _Rand(hash(name) & 0xFFFF if False else sum(map(ord, name)))
    if name == "region":
        return [(i, n, _comment(r, 152)) for i, n in enumerate(REGIONS)]
    if name == "nation":
        return [(i, n, rk, _comment(r, 152)) for i, (n, rk) in enumerate(NATIONS)]
    if name == "customer":
        segs = ["AUTOMOBILE", "BUILDING", "FURNITURE", "HOUSEHOLD", "MACHINERY"]
        return [(k, "Customer#%09d" % k, "addr-%d" % r.next(100000), r.next(25), "%02d-%03d-%03d-%04d" % (
            10 + r.next(25), r.next(1000), r.next(1000), r.next(10000)), (r.next(1099999) - 99999) / 100.0,
            segs[r.next(5)], _comment(r, 117)) for k in range(1, 1501)]
    if name == "orders":
        out = []
        for i in range(15000):
            k = (i // 8) * 32 + (i % 8) + 1
            out.append((k, 1 + r.next(1499), "FOP"[r.next(3)], r.next(50000000) / 100.0 + 800.0,
                        _day(r.next(2400)), ["1-URGENT", "2-HIGH", "3-MEDIUM", "4-NOT SPECIFIED", "5-LOW"][r.next(5)],
                        "Clerk#%09d" % (1 + r.next(1000)), 0, _comment(r, 79)))
        return out
    if name == "lineitem":
        out = []
        modes = ["AIR", "FOB", "MAIL", "RAIL", "REG AIR", "SHIP", "TRUCK"]
        instr = ["COLLECT COD", "DELIVER IN PERSON", "NONE", "TAKE BACK RETURN"]
        limit = lineitem_rows if lineitem_rows is not None else 60175
        i = 0
        while len(out) < limit:
            k = (i // 8) * 32 + (i % 8) + 1
            for ln in range(1, 2 + r.next(7)):
                if len(out) >= limit:
                    break
                q = 1 + r.next(50)
                ship = r.next(2500)
                out.append((k, 1 + r.next(2000), 1 + r.next(100), ln, float(q), q * (900 + r.next(1100)) / 1.0,
                            r.next(11) / 100.0, r.next(9) / 100.0, "ANR"[r.next(3)], "OF"[r.next(2)], _day(ship),
                            _day(ship + r.next(60) - 30), _day(ship + 1 + r.next(30)), instr[r.next(4)],
                            modes[r.next(7)], _comment(r, 44)))
            i += 1
        return out
    return []


def volume_row(i):
    """Row i (0-based) of every generated volume table."""
    n = i + 1
    return [n, (n * 7919) % 2000003 - 1000001, n * 0.25, "%d.%02d" % ((n * 37) % 1000000, n % 100),
            "name-%08d" % n, _day(n % 10000), "%s %02d:%02d:%02d.%03d" % (_day(n % 10000), n % 24, n % 60,
                                                                       (n * 7) % 60, n % 1000),
            n % 2 == 0, None if n % 5 == 0 else "note %d" % n]


def volume_rows_count(table):
    m = _VOLUME_NAME.match(table)
    return int(m.group(1)) if m else None


def materialise(db, cat, schema, table):
    """Fills a lazily generated table on its first use (marked filled once it is: readers that find the
    mark read it without waiting)."""
    key = (cat, schema, table)
    if key in db.populated:
        return
    if cat == "tpch" and schema == "tiny" and table in TPCH_TABLES:
        if not db.conn.execute('SELECT 1 FROM "tpch.tiny.%s" LIMIT 1' % table).fetchone():
            rows = tpch_rows(table, db.lineitem_rows)
            ph = ", ".join("?" * len(TPCH_TABLES[table]))
            db.conn.executemany('INSERT INTO "tpch.tiny.%s" VALUES (%s)' % (table, ph), rows)
        db.populated.add(key)
        return
    if cat == "tpch" and schema == "gen":
        n = volume_rows_count(table)
        if n is None or n > VOLUME_MAX_ROWS:
            return
        if not db.table_exists("tpch", "gen", table):
            db.create_table("tpch", "gen", table, VOLUME_COLUMNS)
            ph = ", ".join("?" * len(VOLUME_COLUMNS))
            db.conn.executemany('INSERT INTO "tpch.gen.%s" VALUES (%s)' % (table, ph),
                                (tuple(volume_row(i)) for i in range(n)))
        db.populated.add(key)
