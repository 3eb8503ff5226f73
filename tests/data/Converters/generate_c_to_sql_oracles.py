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
  c_to_sql_exact.tsv            decimal text, SQL_NUMERIC_STRUCT values, and floats and doubles (as the
                                shortest text that reads back as them: repr, struct) into NUMERIC, DECIMAL,
                                VARCHAR and WVARCHAR columns (decimal)
  c_to_sql_hex.tsv              hexadecimal text into VARBINARY columns (binascii)
  c_to_sql_intervals.tsv        every application interval into every interval column of its family, values
                                at and beyond 2^32 units of the column's finest field (integer arithmetic)
  c_to_sql_text_forms.tsv       narrow and wide text at the edges of the number grammar (number_text.py:
                                blanks of every kind, signs alone, special words and spellings, exponent
                                forms, empty text) into integer, NUMERIC, BIT, REAL and DOUBLE columns; a
                                text with control characters as "hex:" of its bytes (decimal, fractions)
  c_to_sql_datetime.tsv         dates of years -9999 to 9999 (leap days included), times and timestamps with
                                fractions into text, DATE, TIME and TIMESTAMP columns (calendar); a time
                                takes the injected day 1999-12-31 into a TIMESTAMP
"""

import binascii
import calendar
import decimal
import fractions
import os
import random
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import oracle_tables  # noqa: E402
from generate_oracles import approximate_text, nearest_float32  # noqa: E402  (the SQL-to-C generator beside this one)
import number_text  # noqa: E402
from generate_oracles import text_into_bit, text_into_integer, text_into_real, text_value, word_overflow  # noqa: E402

decimal.getcontext().prec = 300
NOTHING = "-"
DBL_MIN = 2.2250738585072014e-308
DBL_MAX = 1.7976931348623157e308
FLT_MIN = 1.1754943508222875e-38
FLT_MAX = 3.4028234663852886e38


def row(source, value, target, length, setup, state, converted, expected):
    return [source, value, target, length, setup, state, converted, expected]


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
    """The stored value as the tests render it: its digits at its scale, a leading zero below 1, a zero
    without a sign (a negative value cut to zero keeps its sign byte, which a zero shows no sign of)."""
    return format(value if value else abs(value), "f")


def adjust(value, precision, scale):
    """The value brought to a NUMERIC or DECIMAL column's precision and scale, or the state that refuses it.
    As ODBC's conversion tables have it, lost whole digits are out of range (22003, nothing stored) and
    fraction digits dropped by the scale are the right-truncation error (22001; the cut value is stored, as
    the integer columns keep theirs)."""
    negative = value < 0 or (value == 0 and value.is_signed())
    kind = "22003:" + by_sign(negative and value != 0)
    # A precision of 0 is none given (an application's ColumnSize 0): the whole digits are the value's, and
    # so is the scale unless one is given.
    if precision == 0 and scale == 0:
        return "", value
    if scale > precision and precision != 0:
        return kind, None
    quantum = decimal.Decimal(1).scaleb(-scale)
    adjusted = value.quantize(quantum, rounding=decimal.ROUND_DOWN)
    if precision != 0 and precision_of(adjusted) > precision:
        return kind, None
    if adjusted != value:
        return "22001", adjusted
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
    shapes = [(10, 2), (5, 2), (4, 2), (3, 0), (38, 10), (2, 3), (18, 0), (6, 6), (0, 0), (0, 2)]
    for text in exact_texts():
        value = decimal.Decimal(text.strip())
        if value == 0 and value.is_signed():
            continue
        for precision, scale in shapes:
            setup = "tp=%d ts=%d" % (precision, scale)
            for target in ("SQL_NUMERIC", "SQL_DECIMAL"):
                state, adjusted = adjust(value, precision, scale)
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
            for target in ("SQL_NUMERIC", "SQL_DECIMAL"):
                state, adjusted = adjust(value, precision, target_scale)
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
    # Floats and doubles: the value the application wrote is the shortest text that reads back as the same
    # binary value, so 0.1 fits two fraction digits while 1.25 does not fit one.
    doubles = [0.1, 0.5, 1.25, -1.25, 2.675, 0.30000000000000004, 123.456, 1e-300, 5e-324, 1e20, 1e40, -0.0,
               12345678.9, 3.141592653589793, 99.995, 1e38]
    generator = random.Random(35)
    for _ in range(30):
        doubles.append(round(generator.uniform(-1e6, 1e6), generator.randint(0, 6)))
    for source in ("C_DOUBLE", "C_FLOAT"):
        for value in doubles:
            if source == "C_FLOAT":
                if abs(value) > FLT_MAX:
                    continue
                value = struct.unpack("<f", struct.pack("<f", value))[0]
            exact = decimal.Decimal(shortest_text(value, source == "C_FLOAT"))
            for precision, scale in [(10, 2), (3, 1), (38, 0), (38, 10), (5, 3)]:
                setup = "tp=%d ts=%d" % (precision, scale)
                for target in ("SQL_NUMERIC", "SQL_DECIMAL"):
                    state, adjusted = adjust(exact, precision, scale)
                    expected = NOTHING if adjusted is None else numeric_text(adjusted)
                    rows.append(row(source, repr(value), target, 0, setup, state, 68, expected))
    # Into text columns the same shortest text, laid out as the read side shows it: whole, or refused with
    # 22001 when the column (of one character at least) is shorter, the length left at the column's. The longest texts (15 characters
    # for a float, 24 for a double) are among the extremes.
    extremes = [DBL_MAX, -DBL_MIN, 5e-324, FLT_MAX, -FLT_MIN, 1.401298464324817e-45, -1.3775193486370175e-36,
                -0.00011517628445290029, -0.00012345678901234567, 1e16, 1e15, 123456789012345.67, 1e-4, 1e-5,
                16777216.0, 123456789.0, 1234567.5, float("inf"), float("-inf"), float("nan")]
    for source in ("C_DOUBLE", "C_FLOAT"):
        is_float = source == "C_FLOAT"
        values = {}
        for value in doubles + extremes:
            if is_float:
                if FLT_MAX < abs(value) < float("inf"):
                    continue
                value = struct.unpack("<f", struct.pack("<f", value))[0]
            values.setdefault(repr(value), value)
        for value in values.values():
            text = approximate_text(value, is_float)
            for target, unit, lengths in (("SQL_VARCHAR", 1, (len(text) - 1, len(text), 40)),
                                          ("SQL_WVARCHAR", 2, (len(text) - 1, len(text)))):
                for length in (length for length in lengths if length > 0):
                    if len(text) > length:
                        rows.append(row(source, repr(value), target, length, "", "22001", unit * length,
                                        NOTHING))
                    else:
                        rows.append(row(source, repr(value), target, length, "", "", unit * len(text), text))
    return rows


def shortest_text(value, is_float):
    """The shortest decimal text that reads back as the same double (repr), or the same float."""
    if not is_float:
        return repr(value)
    for digits in range(1, 10):
        text = "%.*g" % (digits, value)
        if struct.unpack("<f", struct.pack("<f", float(text)))[0] == value:
            return text
    return repr(value)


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


# ---- Intervals into the interval columns of their family.

DAY_TIME_UNITS = {"day": 86400, "hour": 3600, "minute": 60, "second": 1}
YEAR_MONTH_UNITS = {"year": 12, "month": 1}
INTERVAL_KINDS = {
    "YEAR": ["year"], "MONTH": ["month"], "YEAR_TO_MONTH": ["year", "month"],
    "DAY": ["day"], "HOUR": ["hour"], "MINUTE": ["minute"], "SECOND": ["second"],
    "DAY_TO_HOUR": ["day", "hour"], "DAY_TO_MINUTE": ["day", "hour", "minute"],
    "DAY_TO_SECOND": ["day", "hour", "minute", "second"], "HOUR_TO_MINUTE": ["hour", "minute"],
    "HOUR_TO_SECOND": ["hour", "minute", "second"], "MINUTE_TO_SECOND": ["minute", "second"],
}
INTERVAL_SIZES = {1: 8, 2: 12, 3: 16, 4: 20, 5: 24}
UINT32_MAX = 2**32 - 1
OVERFLOW = "22015:"


def units_of(fields):
    return YEAR_MONTH_UNITS if fields[0] in YEAR_MONTH_UNITS else DAY_TIME_UNITS


def rescale_fraction(fraction, source_precision, target_precision):
    """The fraction at the column's seconds precision, or None when it cannot be shown there exactly."""
    if source_precision == 0 or target_precision == 0:
        return 0 if fraction == 0 else None
    if source_precision >= target_precision:
        divisor = 10 ** (source_precision - target_precision)
        return fraction // divisor if fraction % divisor == 0 else None
    scaled = fraction * 10 ** (target_precision - source_precision)
    return scaled if scaled <= UINT32_MAX else None


def reexpress_c_interval(source, values, negative, source_precision, target, leading, target_precision):
    """The column's fields and the last result posted: the amount in the finest unit split from the
    column's first field down; a dropped remainder or fraction, a leading field that cannot be held (more
    than 32 bits, or more digits than the column allows when it was counted in a finer unit than the
    application's) and a fraction that cannot be rescaled are kind 2; last, a leading field longer than the
    column's leading precision is kind 0 or 1 by the sign, the value kept."""
    source_fields = INTERVAL_KINDS[source]
    target_fields = INTERVAL_KINDS[target]
    units = units_of(source_fields)
    order = list(units)
    has_fraction = "second" in source_fields
    fraction = values[-1] if has_fraction else 0
    total = sum(value * units[field] for field, value in zip(source_fields, values))
    fields = [total // units[target_fields[0]]]
    rest = total % units[target_fields[0]]
    for field in target_fields[1:]:
        fields.append(rest // units[field])
        rest %= units[field]
    states = []
    if rest != 0 or (has_fraction and "second" not in target_fields and fraction != 0):
        states.append(OVERFLOW + "2")
    computed = order.index(target_fields[0]) > order.index(source_fields[0])
    if fields[0] > UINT32_MAX or (computed and len(str(fields[0])) > leading):
        states.append(OVERFLOW + "2")
        fields[0] = 0
    if "second" in target_fields:
        rescaled = rescale_fraction(fraction, source_precision, target_precision) if has_fraction else 0
        if rescaled is None:
            states.append(OVERFLOW + "2")
            rescaled = 0
        fields.append(rescaled)
    if len(str(fields[0])) > leading:
        states.append(OVERFLOW + by_sign(negative))
    return ("-" if negative else "") + " ".join(map(str, fields)), states[-1] if states else ""


def interval_rows():
    generator = random.Random(4294967296)
    rows = []
    # Leading values about the 32-bit bounds of the amount in hours, minutes, seconds and months.
    leading_values = [0, 1, 23, 25, 99, 100, 11574, 11575, 49710, 49711, 1193046, 1193047, 71582788,
                      71582789, 357913941, 357913942, 999999999, 4294967295]
    for source, source_fields in INTERVAL_KINDS.items():
        has_fraction = "second" in source_fields
        bounds = {"month": 11, "hour": 23, "minute": 59, "second": 59}
        samples = []
        for leading_value in leading_values:
            lower = [generator.randint(0, bounds[field]) for field in source_fields[1:]]
            precision = generator.choice([0, 3, 6, 9]) if has_fraction else 0
            fraction = generator.choice([0, generator.randint(0, 10**precision - 1)]) if precision else 0
            samples.append(([leading_value] + lower + ([fraction] if has_fraction else []),
                            generator.random() < 0.4, precision))
        for target, target_fields in INTERVAL_KINDS.items():
            if units_of(target_fields) is not units_of(source_fields):
                continue
            size = INTERVAL_SIZES[len(target_fields) + (1 if "second" in target_fields else 0)]
            for values, negative, precision in samples:
                for leading, target_precision in ((2, 6), (9, 3), (5, 0)):
                    setup = ("sp=%d " % precision if has_fraction else "") + "tlp=%d" % leading
                    setup += " tp=%d" % target_precision if "second" in target_fields else ""
                    expected, state = reexpress_c_interval(source, values, negative, precision, target, leading,
                                                           target_precision)
                    text = ("-" if negative else "") + " ".join(map(str, values))
                    rows.append(row("C_INTERVAL_" + source, text, "SQL_INTERVAL_" + target, 0, setup, state,
                                    size, expected))
    return rows


# ---- Dates, times and timestamps.

INJECTED_DAY = "1999-12-31"


def is_leap(year):
    """The proleptic Gregorian rule of ISO 8601, which has a year 0 and counts on below it (0, -4 and -400 are
    leap years, -1 and -100 are not); Python's remainder of a negative year is the calendar's."""
    return calendar.isleap(year)


def is_valid_date(year, month, day):
    if not -32768 <= year <= 32767 or not 1 <= month <= 12 or day < 1:
        return False
    return day <= (29 if month == 2 and is_leap(year) else calendar.mdays[month])


def is_valid_time(hour, minute, second, fraction=0):
    return hour <= 23 and minute <= 59 and second <= 61 and fraction <= 999999999


def date_text(year, month, day):
    """The text a parameter becomes: four year digits, a negative year with "-" before them."""
    return "%s%04d-%02d-%02d" % ("-" if year < 0 else "", abs(year), month, day)


def shown_date(year, month, day):
    """The tests' rendering of a stored date (printf "%04d" of the year)."""
    return "%04d-%02d-%02d" % (year, month, day)


def clock_text(hour, minute, second):
    return "%02d:%02d:%02d" % (hour, minute, second)


def shown_fraction(fraction):
    return "." + ("%09d" % fraction).rstrip("0") if fraction else ""


def datetime_rows():
    generator = random.Random(9999)
    years = [-9999, -4713, -401, -400, -101, -100, -5, -4, -1, 0, 1, 4, 100, 400, 1582, 1900, 1999, 2000,
             2023, 2024, 2100, 9999]
    years += [generator.choice([-1, 1]) * generator.randint(1, 9999) for _ in range(20)]
    days = [(1, 1), (2, 28), (2, 29), (2, 30), (1, 31), (4, 31), (12, 31), (13, 1), (0, 1), (1, 0)]
    rows = []
    for year in years:
        for month, day in days:
            value = date_text(year, month, day)
            if is_valid_date(year, month, day):
                rows.append(row("C_TYPE_DATE", value, "SQL_VARCHAR", 20, "", "", len(value), value))
                rows.append(row("C_TYPE_DATE", value, "SQL_TYPE_DATE", 0, "", "", 6, shown_date(year, month, day)))
                rows.append(row("C_TYPE_DATE", value, "SQL_TYPE_TIMESTAMP", 0, "", "", 16,
                                shown_date(year, month, day) + " 00:00:00"))
            else:
                rows.append(row("C_TYPE_DATE", value, "SQL_VARCHAR", 20, "", "22008", 11, NOTHING))
                rows.append(row("C_TYPE_DATE", value, "SQL_TYPE_DATE", 0, "", "22007", 6, NOTHING))
    times = [(0, 0, 0), (12, 34, 56), (23, 59, 59), (23, 59, 60), (23, 59, 61), (23, 59, 62), (24, 0, 0),
             (0, 60, 0)]
    for hour, minute, second in times:
        value = clock_text(hour, minute, second)
        if is_valid_time(hour, minute, second):
            rows.append(row("C_TYPE_TIME", value, "SQL_VARCHAR", 20, "", "", 8, value))
            rows.append(row("C_TYPE_TIME", value, "SQL_TYPE_TIME", 0, "", "", 12, value))
            rows.append(row("C_TYPE_TIME", value, "SQL_TYPE_TIMESTAMP", 0, "", "", 16, INJECTED_DAY + " " + value))
        else:
            rows.append(row("C_TYPE_TIME", value, "SQL_VARCHAR", 20, "", "22008", 8, NOTHING))
            rows.append(row("C_TYPE_TIME", value, "SQL_TYPE_TIMESTAMP", 0, "", "22007", 16, NOTHING))
    fractions_ = [0, 1, 500000000, 120000000, 123456789, 999999999]
    stamps = [(2024, 2, 29, 0, 0, 0), (-1, 2, 29, 23, 59, 59), (9999, 12, 31, 12, 0, 1), (1900, 2, 29, 1, 2, 3),
              (2023, 6, 15, 24, 0, 0)]
    for year, month, day, hour, minute, second in stamps:
        for fraction in fractions_:
            value = date_text(year, month, day) + " " + clock_text(hour, minute, second) + ".%09d" % fraction
            valid = is_valid_date(year, month, day) and is_valid_time(hour, minute, second, fraction)
            for precision in (0, 3, 6, 9):
                for keep_zero in (False, True):
                    setup = "sp=%d" % precision + (" tsz" if keep_zero else "")
                    room = 20 + (1 + precision if precision else 0)
                    if not valid:
                        rows.append(row("C_TYPE_TIMESTAMP", value, "SQL_VARCHAR", 40, setup, "22008", room,
                                        NOTHING))
                        continue
                    text = date_text(year, month, day) + " " + clock_text(hour, minute, second)
                    state = ""
                    if precision > 0 and (fraction != 0 or keep_zero):
                        digits = ("%09d" % fraction).rstrip("0")
                        if len(digits) > precision:
                            digits, state = "", OVERFLOW + "2"
                        text += "." + digits.ljust(precision, "0")
                    rows.append(row("C_TYPE_TIMESTAMP", value, "SQL_VARCHAR", 40, setup, state, len(text), text))
            stored = shown_date(year, month, day) + " " + clock_text(hour, minute, second)
            for precision in (0, 3, 9):
                fits = fraction % 10 ** (9 - precision) == 0
                setup = "tp=%d" % precision
                if not valid:
                    for target, size in (("SQL_TYPE_DATE", 6), ("SQL_TYPE_TIME", 12), ("SQL_TYPE_TIMESTAMP", 16)):
                        rows.append(row("C_TYPE_TIMESTAMP", value, target, 0, setup, "22007", size, NOTHING))
                    continue
                rows.append(row("C_TYPE_TIMESTAMP", value, "SQL_TYPE_TIMESTAMP", 0, setup, "" if fits else "22008",
                                16, stored + shown_fraction(fraction)))
                rows.append(row("C_TYPE_TIMESTAMP", value, "SQL_TYPE_TIME", 0, setup, "" if fits else "22008", 12,
                                clock_text(hour, minute, second) + shown_fraction(fraction) if fits else NOTHING))
            if valid:
                midnight = (hour, minute, second, fraction) == (0, 0, 0, 0)
                rows.append(row("C_TYPE_TIMESTAMP", value, "SQL_TYPE_DATE", 0, "", "" if midnight else "22008", 6,
                                shown_date(year, month, day) if midnight else NOTHING))
    return rows


# ---- Number text at the edges of the grammar.


def text_form_rows():
    """As the SQL-to-C table of the same texts, but a fraction dropped from an integer or BIT column's value
    is the right-truncation error, and an exact column takes the value at its scale or refuses it."""
    rows = []
    for text in number_text.number_text_forms():
        kind, payload = number_text.read_number_text(text)
        real = number_text.read_real_text(text)
        for source, wide in (("C_CHAR", False), ("C_WCHAR", True)):
            value = text_value(text, wide)
            for target in ("SQL_SINTEGER", "SQL_UTINYINT"):
                low, high, size = SQL_INTEGERS[target]
                state, stored = text_into_integer(kind, payload, low, high, lambda negative: "22001")
                rows.append(row(source, value, target, 0, "", state, size, stored))
            if kind == number_text.NUMBER and abs(payload[0]) >= 10 ** 28:
                # Integral digits beyond the 28 that NUMERIC(38,10) holds.
                state, stored = "22003:" + by_sign(payload[0] < 0), NOTHING
            elif kind == number_text.NUMBER:
                state, adjusted = adjust(decimal.Decimal(payload[1]), 38, 10)
                stored = NOTHING if adjusted is None else numeric_text(adjusted)
            elif kind == number_text.WORD:
                state, stored = word_overflow(payload), NOTHING
            else:
                state, stored = "22018", NOTHING
            rows.append(row(source, value, "SQL_NUMERIC", 0, "tp=38 ts=10", state, 68, stored))
            state, stored = text_into_bit(kind, payload)
            # A fraction dropped from a parameter is the right-truncation error, not a warning.
            if state.startswith("01S07"):
                state = "22001"
            rows.append(row(source, value, "SQL_BIT", 0, "", state, 1, stored))
            for target, is_double, size in (("SQL_REAL", False, 4), ("SQL_DOUBLE", True, 8)):
                state, stored = text_into_real(*real, is_double)
                rows.append(row(source, value, target, 0, "", state, size, stored))
    return rows


TABLES = {
    "c_to_sql_text_to_approx.tsv": text_to_approx_rows,
    "c_to_sql_integer_bounds.tsv": integer_bounds_rows,
    "c_to_sql_exact.tsv": exact_rows,
    "c_to_sql_hex.tsv": hex_rows,
    "c_to_sql_intervals.tsv": interval_rows,
    "c_to_sql_datetime.tsv": datetime_rows,
    "c_to_sql_text_forms.tsv": text_form_rows,
}

if __name__ == "__main__":
    sys.exit(oracle_tables.run(TABLES, HERE, __doc__, sys.argv[1:]))
