#!/usr/bin/env python3
"""Reference tables of the C-to-SQL converters, computed with Python's standard library alone.

Each table holds behaviour rows (the columns of the converter tests' behaviour tables): source type, value,
target type, column length, setup, SQLSTATE with kind, converted length, and the target's value ("-" when
nothing was stored, "hex:..." for the bytes of a floating-point value). The tables are generated once and
kept beside this script; the C-to-SQL converter tests run every row. Run without arguments to write them
again, or with --check DIR to compare freshly generated tables with those in DIR (exit status 1 on any
difference).

  c_to_sql_text_to_approx.tsv   decimal text into REAL and DOUBLE (float, struct)
  c_to_sql_integer_bounds.tsv   integers, integer text and floating-point values at the bounds of every
                                integer column (int, fractions)
  c_to_sql_exact.tsv            decimal text and SQL_NUMERIC_STRUCT values into NUMERIC, DECIMAL and
                                VARCHAR columns (decimal)
  c_to_sql_hex.tsv              hexadecimal text into VARBINARY columns (binascii)
"""

import binascii
import decimal
import fractions
import os
import random
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from generate_oracles import nearest_float32  # noqa: E402  (the SQL-to-C generator beside this one)

decimal.getcontext().prec = 300
NOTHING = "-"
DBL_MIN = 2.2250738585072014e-308
DBL_MAX = 1.7976931348623157e308
FLT_MIN = 1.1754943508222875e-38
FLT_MAX = 3.4028234663852886e38


def row(source, value, target, length, setup, state, converted, expected):
    return "\t".join([source, value, target, str(length), setup, state, str(converted), expected])


def by_sign(negative):
    return "1" if negative else "0"


# ---- Decimal text into REAL and DOUBLE.


def approx_texts():
    texts = [
        "0", "-0", "1", "-1", "0.1", "3.14159", "  42.5  ", "1E5", "123456789012345678901234567890",
        "1e308", "1.7976931348623157e308", "1.7976931348623159e308", "1e309", "-1e309",
        "2.2250738585072014e-308", "2.2250738585072011e-308", "4.9e-324", "-4.9e-324",
        "3.4028234663852886e38", "3.4028235e38", "3.4028236e38", "-3.4028236e38",
        "1.1754943508222875e-38", "1.17549435e-38", "1.1754942e-38", "1e-39", "-1e39", "16777217",
        "0.30000000000000004", "9007199254740993",
    ]
    generator = random.Random(32)
    for _ in range(160):
        digits = "".join(generator.choice("0123456789") for _ in range(generator.randint(1, 19)))
        point = generator.randint(0, len(digits))
        mantissa = digits[:point] + "." + digits[point:] if point < len(digits) else digits
        exponent = generator.choice(["", "e%d" % generator.randint(-330, 330), "E%d" % generator.randint(-45, 45)])
        texts.append(generator.choice(["", "-"]) + mantissa + exponent)
    return texts


def text_to_approx_rows():
    """A double is read from the text and too large a one refused; a float is read from the text itself
    (one rounding) and refused when it rounds beyond the largest float; values below the smallest normal
    number of the type are stored as 0."""
    rows = []
    for text in approx_texts():
        stripped = text.strip(" ")
        for target, is_double in (("SQL_REAL", False), ("SQL_DOUBLE", True)):
            size = 8 if is_double else 4
            if is_double:
                value = float(stripped)
                too_large = not abs(value) <= DBL_MAX
                smallest = DBL_MIN
            else:
                exact = fractions.Fraction(decimal.Decimal(stripped))
                # Far outside the float range the answer needs no rounding.
                if abs(exact) > 10**39:
                    value = None
                elif 0 < abs(exact) < fractions.Fraction(1, 10**50):
                    value = 0.0
                else:
                    value = nearest_float32(exact)
                too_large = value is None
                smallest = FLT_MIN
            if too_large:
                rows.append(row("C_CHAR", text, target, 0, "", "22003:" + by_sign(stripped.startswith("-")),
                                size, NOTHING))
                continue
            stored = 0.0 if abs(value) < smallest else value
            image = struct.pack("<d" if is_double else "<f", stored)
            rows.append(row("C_CHAR", text, target, 0, "", "", size, "hex:" + image.hex().upper()))
    return rows


# ---- Integers at the bounds of the integer columns.

C_INTEGERS = {
    "C_STINYINT": (-2**7, 2**7 - 1), "C_TINYINT": (-2**7, 2**7 - 1), "C_UTINYINT": (0, 2**8 - 1),
    "C_SSHORT": (-2**15, 2**15 - 1), "C_SHORT": (-2**15, 2**15 - 1), "C_USHORT": (0, 2**16 - 1),
    "C_SLONG": (-2**31, 2**31 - 1), "C_LONG": (-2**31, 2**31 - 1), "C_ULONG": (0, 2**32 - 1),
    "C_SBIGINT": (-2**63, 2**63 - 1), "C_UBIGINT": (0, 2**64 - 1),
}
SQL_INTEGERS = {
    "SQL_STINYINT": (-2**7, 2**7 - 1, 1), "SQL_UTINYINT": (0, 2**8 - 1, 1),
    "SQL_SSMALLINT": (-2**15, 2**15 - 1, 2), "SQL_USMALLINT": (0, 2**16 - 1, 2),
    "SQL_SINTEGER": (-2**31, 2**31 - 1, 4), "SQL_UINTEGER": (0, 2**32 - 1, 4),
    "SQL_SBIGINT": (-2**63, 2**63 - 1, 8), "SQL_UBIGINT": (0, 2**64 - 1, 8),
}


def bound_values(low, high):
    values = {0, 1, -1, low, high, low - 1, high + 1}
    for target_low, target_high, _ in SQL_INTEGERS.values():
        values.update({target_low - 1, target_low, target_high, target_high + 1})
    return sorted(values)


def integer_outcome(value, target, unchecked=False):
    low, high, size = SQL_INTEGERS[target]
    if unchecked and low == 0:
        return "", size, str(value % 2**(8 * size))
    if value > high:
        return "22003:0", size, NOTHING
    if value < low:
        return "22003:1", size, NOTHING
    return "", size, str(value)


def integer_bounds_rows():
    rows = []
    for source, (low, high) in C_INTEGERS.items():
        for value in bound_values(low, high):
            if not low <= value <= high:
                continue
            for target in SQL_INTEGERS:
                state, size, expected = integer_outcome(value, target, source == "C_TINYINT")
                rows.append(row(source, str(value), target, 0, "", state, size, expected))
    # Integer text: any value, and a fraction stored as its integral part with the truncation error.
    for value in bound_values(-2**63, 2**64 - 1) + [2**64, -2**63 - 1, 10**30]:
        for target in SQL_INTEGERS:
            state, size, expected = integer_outcome(value, target)
            rows.append(row("C_CHAR", str(value), target, 0, "", state, size, expected))
    for text in ["1.5", "-1.5", "127.9", "-128.9", "0.5", "1e2", "12.0", "  -7  "]:
        exact = fractions.Fraction(decimal.Decimal(text.strip()))
        whole = int(exact)
        for target in SQL_INTEGERS:
            state, size, expected = integer_outcome(whole, target)
            if state == "" and exact != whole:
                state = "22001"
            rows.append(row("C_CHAR", text, target, 0, "", state, size, expected))
    # Floating-point values: compared exactly with the bounds, stored truncated; a dropped fraction is
    # the truncation error.
    doubles = [0.0, 3.9, -3.9, 0.5, -0.5, 127.0, 127.5, 128.0, -128.0, -128.5, -129.0, 255.0, 255.9, 256.0,
               32767.5, 65535.0, 65536.0, 2147483647.0, 2147483647.5, 2147483648.0, -2147483648.0,
               -2147483649.0, 4294967295.0, 4294967296.0, 2.0**63, 2.0**63 - 1024, -2.0**63, -2.0**63 - 2048,
               2.0**64, 2.0**64 - 2048, 1e300, -1e300]
    for source in ("C_DOUBLE", "C_FLOAT"):
        for value in doubles:
            if source == "C_FLOAT":
                value = struct.unpack("<f", struct.pack("<f", value))[0] if abs(value) < FLT_MAX else value
                if abs(value) >= FLT_MAX:
                    continue
            exact = fractions.Fraction(value)
            for target in SQL_INTEGERS:
                low, high, size = SQL_INTEGERS[target]
                if exact > high:
                    state, expected = "22003:0", NOTHING
                elif exact < low:
                    state, expected = "22003:1", NOTHING
                else:
                    whole = int(exact)
                    state, expected = ("22001" if exact != whole else ""), str(whole)
                rows.append(row(source, repr(value), target, 0, "", state, size, expected))
    return rows


# ---- Exact numbers.


def precision_of(value):
    """The digits an exact value needs at its scale."""
    sign, digits, exponent = value.as_tuple()
    count = len(str(int("".join(map(str, digits))))) if digits else 1
    if exponent > 0:
        return count + exponent
    return max(count, -exponent)


def numeric_text(value):
    """The stored value as the tests render it: its digits at its scale, a leading zero below 1."""
    return format(value, "f")


def adjust(value, precision, scale, check_precision):
    """The value brought to a column's scale, or the state that refuses it."""
    negative = value < 0 or (value == 0 and value.is_signed())
    kind = "22003:" + by_sign(negative and value != 0)
    if check_precision and scale > precision:
        return kind, None
    quantum = decimal.Decimal(1).scaleb(-scale)
    adjusted = value.quantize(quantum, rounding=decimal.ROUND_DOWN)
    if adjusted != value:
        return kind, None
    if check_precision and precision_of(adjusted) > precision:
        return kind, None
    return "", adjusted


def exact_texts():
    texts = ["0", "1", "-1", "12.340", "1.234", "1.20", "-0.5", "0.005", "123456", "99999", "-99999.99",
             "1e3", "1.5E-2", "  7.25  ", "12345678901234567890123456789012345678", "0.000"]
    generator = random.Random(33)
    for _ in range(60):
        whole = "".join(generator.choice("0123456789") for _ in range(generator.randint(1, 12))).lstrip("0") or "0"
        fraction = "".join(generator.choice("0123456789") for _ in range(generator.randint(0, 8)))
        texts.append(generator.choice(["", "-"]) + whole + ("." + fraction if fraction else ""))
    return texts


def exact_rows():
    rows = []
    shapes = [(10, 2), (5, 2), (4, 2), (3, 0), (38, 10), (2, 3), (18, 0), (6, 6)]
    for text in exact_texts():
        value = decimal.Decimal(text.strip())
        if value == 0 and value.is_signed():
            continue
        for precision, scale in shapes:
            setup = "tp=%d ts=%d" % (precision, scale)
            for target, check in (("SQL_NUMERIC", True), ("SQL_DECIMAL", False)):
                state, adjusted = adjust(value, precision, scale, check)
                expected = NOTHING if adjusted is None else numeric_text(adjusted)
                rows.append(row("C_CHAR", text, target, 0, setup, state, 68, expected))
    # SQL_NUMERIC_STRUCT values read with the descriptor's scale (ss) and precision (sp).
    generator = random.Random(34)
    structs = [(12340, 1, 3), (12340, 0, 3), (5, 1, 1), (0, 1, 2), (1234, 1, 0), (10**38 - 1, 1, 0),
               (2**128 - 1, 1, 5), (7, 1, -2)]
    for _ in range(40):
        structs.append((generator.randint(0, 10**generator.randint(1, 20)), generator.randint(0, 1),
                        generator.randint(-3, 8)))
    for magnitude, positive, scale in structs:
        if 0 == magnitude:
            positive = 1
        value = decimal.Decimal(magnitude if positive else -magnitude).scaleb(-scale)
        source_value = "38,%d,%s%d" % (scale, "+" if positive else "-", magnitude)
        for precision, target_scale in [(10, 2), (4, 0), (38, 5), (5, 3)]:
            setup = "ss=%d sp=%d tp=%d ts=%d" % (scale, 20, precision, target_scale)
            for target, check in (("SQL_NUMERIC", precision < 20), ("SQL_DECIMAL", False)):
                state, adjusted = adjust(value, precision, target_scale, check)
                expected = NOTHING if adjusted is None else numeric_text(adjusted)
                rows.append(row("C_NUMERIC", source_value, target, 0, setup, state, 68, expected))
        for length in (40, 8):
            text = numeric_struct_text(value, scale)
            room = min(length, 136)
            if len(text) > room:
                rows.append(row("C_NUMERIC", source_value, "SQL_VARCHAR", length, "ss=%d" % scale, "22001",
                                room, NOTHING))
            else:
                rows.append(row("C_NUMERIC", source_value, "SQL_VARCHAR", length, "ss=%d" % scale, "",
                                len(text), text))
    return rows


def numeric_struct_text(value, scale):
    """The text of a value at its scale without a leading zero (the default number-text options)."""
    if value == 0:
        return "0" if scale <= 0 else "." + "0" * scale
    text = format(abs(value), "f")
    if text.startswith("0."):
        text = text[1:]
    return ("-" if value < 0 else "") + text


# ---- Hexadecimal text.


def hex_rows():
    rows = []
    cases = [("", 0), ("1A2B", 0), ("0x1A2B", 0), ("0X1a2b", 0), ("ABCDEF", 2), ("ABCDEF", 3), ("AB  ", 0),
             ("AB CD", 0), ("ABC", 0), (" AB", 0), ("0x", 0), ("zz", 0), ("0xABC", 0), ("ab-cd", 0),
             ("00FF00", 1), ("  ", 0), ("0x  ", 0)]
    generator = random.Random(35)
    for _ in range(30):
        data = bytes(generator.randrange(256) for _ in range(generator.randint(0, 12)))
        cases.append((generator.choice(["", "0x"]) + data.hex(), generator.choice([0, 0, 4])))
    for text, limit in cases:
        pairs_room = len(text) // 2
        room = limit if limit != 0 and pairs_room >= limit else pairs_room
        body = text[2:] if len(text) >= 3 and text[0] == "0" and text[1] in "xX" else text
        body = body.rstrip(" ")
        valid = len(body) % 2 == 0 and all(c in "0123456789abcdefABCDEF" for c in body)
        if not valid:
            rows.append(row("C_CHAR", text, "SQL_VARBINARY", limit, "", "22018", room, NOTHING if room else ""))
            continue
        data = binascii.unhexlify(body)
        if len(data) > room:
            rows.append(row("C_CHAR", text, "SQL_VARBINARY", limit, "", "01004", room, data[:room].hex().upper()))
        else:
            rows.append(row("C_CHAR", text, "SQL_VARBINARY", limit, "", "", len(data), data.hex().upper()))
    return rows


TABLES = {
    "c_to_sql_text_to_approx.tsv": text_to_approx_rows,
    "c_to_sql_integer_bounds.tsv": integer_bounds_rows,
    "c_to_sql_exact.tsv": exact_rows,
    "c_to_sql_hex.tsv": hex_rows,
}
HEADER = "# source\tvalue\ttarget\tcolumn length\tsetup\tstate\tconverted length\texpected\n"


def render(name):
    return "# Generated by generate_c_to_sql_oracles.py: do not edit.\n" + HEADER + "".join(
        line + "\n" for line in TABLES[name]())


def main(arguments):
    if len(arguments) == 2 and arguments[0] == "--check":
        failed = False
        for name in TABLES:
            with open(os.path.join(arguments[1], name), encoding="utf-8") as kept:
                if kept.read() != render(name):
                    print("%s differs from what the generator writes" % name)
                    failed = True
        return 1 if failed else 0
    for name in TABLES:
        with open(os.path.join(HERE, name), "w", encoding="utf-8") as table:
            table.write(render(name))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
