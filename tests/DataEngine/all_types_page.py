#!/usr/bin/python3
"""The test server's page of memory.default.all_types and, independently of the wire, each seeded value as
canonical text. Line 1: the page as the server encodes it ({"columns": [...], "data": [...]}). Line 2: per row
and column the seed value's text: "NULL"; booleans 1/0; integers in decimal; real "%.9g" of the value rounded
to binary32; double "%.17g"; decimals at their column's scale; binary in lower-case hexadecimal; times and
timestamps with nine fraction digits; char(n) padded; complex values as compact JSON; everything else as
seeded."""

import decimal

decimal.getcontext().prec = 80
import json
import os
import re
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testserver"))

from trino_testserver.engine import Database, Session  # noqa: E402
from trino_testserver.seed import ALL_TYPES_COLUMNS, ALL_TYPES_ROWS  # noqa: E402


def canonical(type_text, value):
    if value is None:
        return "NULL"
    base = type_text.split("(")[0]
    if "with time zone" in type_text:
        return value
    if base == "boolean":
        return "1" if value else "0"
    if base in ("tinyint", "smallint", "integer", "bigint"):
        return str(value)
    if base == "real":
        return "%.9g" % struct.unpack("<f", struct.pack("<f", value))[0]
    if base == "double":
        return "%.17g" % value
    if base == "decimal":
        scale = int(re.search(r",\s*(\d+)\)", type_text).group(1))
        return format(decimal.Decimal(value).quantize(decimal.Decimal(1).scaleb(-scale)), "f")
    if base == "char":
        return value.ljust(int(re.search(r"\((\d+)\)", type_text).group(1)))
    if base == "varbinary":
        return value.hex()
    if base in ("time", "timestamp"):
        whole, _, fraction = value.partition(".")
        return whole + "." + fraction.ljust(9, "0")[:9]
    if base in ("array", "map", "row"):
        return json.dumps(json.loads(value), separators=(",", ":"))
    return value


def main():
    db = Database()
    result = db.execute("SELECT * FROM memory.default.all_types ORDER BY id", Session())
    page = {"columns": [{"name": n, "type": t.text()} for n, t in result.columns], "data": result.encode_rows()}
    print(json.dumps(page))
    types = [c[1].text() for c in ALL_TYPES_COLUMNS]
    print(json.dumps([[canonical(t, v) for t, v in zip(types, row)] for row in ALL_TYPES_ROWS]))


if __name__ == "__main__":
    main()
