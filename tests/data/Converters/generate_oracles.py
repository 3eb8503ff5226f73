#!/usr/bin/env python3
"""Reference tables of the SQL-to-C converters, computed with Python's standard library alone (decimal,
fractions, math, struct, random).

The tables are generated once and kept beside this script; the converter tests read them (the exact-number
text, date and time text and GUID text tables of the conversion functors, in ../ConversionFunctors, serve the
converters too). Run without arguments to write the tables again, or with --check DIR to compare freshly
generated tables with those in DIR (exit status 1 on any difference).

Results are written as the converter tests spell them: "" for none, else the SQLSTATE and, for the results
that carry one, the kind ("22003:2", "01S07:1", "01004"); "-" is a target left untouched, "*" a value not
compared.

  numeric_struct.tsv        exact numbers into SQL_NUMERIC_STRUCT: value, precision, scale, struct
                            ("precision,scale,+value"), result
  double_text.tsv           REAL and DOUBLE values as C CHAR and C WCHAR (UTF-16) text, the shortest that
                            reads back as the same value: source, value (float.hex), target, buffer length,
                            text, length, result
  text_double.tsv           text into C DOUBLE and C FLOAT, rounded to the nearest value of the type (a
                            result nearer zero than the smallest normal value is zero): text, target, the
                            value's bytes (little-endian hexadecimal), result
  narrowing.tsv             integer, approximate and exact values into the integer and bit C types at the
                            edges of their ranges: source, value, target, value written, result
  interval_reexpression.tsv intervals re-expressed in another interval C type: source, fields, source
                            seconds precision, target, target leading precision, target seconds precision,
                            struct ("KIND -fields"), result
  hex_text.tsv              binary values as hexadecimal C CHAR and C WCHAR (UTF-16) text: bytes, target,
                            buffer length, text, length, result
  text_forms.tsv            narrow and wide text at the edges of the number grammar (number_text.py: blanks
                            of every kind, signs alone, special words and spellings, exponent forms, empty
                            text) into integer, NUMERIC, BIT, FLOAT and DOUBLE targets: behaviour rows
                            (source, value, target, buffer length, setup, result, length, value written; a
                            text with control characters as "hex:" of its bytes)
"""

import decimal
import fractions
import math
import os
import random
import struct
import sys

from decimal import Decimal

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(HERE))
import oracle_tables  # noqa: E402  (the shared frame, one folder up)
sys.path.insert(0, HERE)
import number_text  # noqa: E402
decimal.getcontext().prec = 400
UNTOUCHED = "-"
ANY = "*"


def truncation(negative):
    return "01S07:0" if negative else "01S07:1"


# ---- exact numbers into SQL_NUMERIC_STRUCT

def numeric_struct(value, precision, scale):
    """The struct holds the value at the scale, its dropped digits truncated. Digits a negative scale drops
    from the integer part are an overflow, not a truncation; the digits counted against the precision are
    those of the value at the scale, and at least the scale's (a scale above the precision fits nothing)."""
    d = Decimal(value)
    negative = d < 0
    overflow = "22003:1" if negative else "22003:0"
    scaled = d.scaleb(scale)
    kept = int(scaled)  # toward zero: digits beyond the scale are dropped, not rounded
    if scale < 0 and abs(d - Decimal(kept).scaleb(-scale)) >= 1:
        return ANY, overflow
    digits = len(str(abs(kept)))
    needed = digits - scale if scale < 0 else max(digits, scale)
    if needed > precision:
        return ANY, overflow
    # The struct takes the value's sign, a negative zero's and a truncated negative value's included.
    sign = "-" if d.is_signed() else "+"
    return f"{precision},{scale},{sign}{abs(kept)}", truncation(negative) if scaled != kept else ""


def numeric_struct_rows():
    rng = random.Random(1938)
    values = ["0", "-0.00", "1", "123.456", "-123.456", "1234.5", "-1234.5", "99999", "0.001", "-0.5", "-0.001",
              "1200.5", "-1500000",
              "18446744073709551615", "18446744073709551616", "-18446744073709551616.5",
              "99999999999999999999999999999999999999", "-12345678901234567890123456789.0123456789",
              "1E+5", "-1.5E+7", "0.0000000001"]
    while len(values) < 60:
        digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 36))).lstrip("0") or "0"
        values.append(str(Decimal(rng.choice(["", "-"]) + digits).scaleb(-rng.randint(-5, 20))))
    shapes = [(38, 0), (5, 2), (4, 2), (1, 0), (10, 10), (38, 10), (20, 3), (3, 5), (6, -2), (38, -3), (19, 0)]
    rows = []
    for value in values:
        for precision, scale in shapes:
            text, result = numeric_struct(value, precision, scale)
            rows.append([value, precision, scale, text, result])
    return rows


# ---- REAL and DOUBLE as text

def shortest_digits(x, is_real):
    """The significant digits and the decimal exponent of the shortest decimal that reads back as the same
    double (repr's, the nearest of the shortest), or as the same float: the fewest digits correctly rounded
    from the exact value that struct reads back as the float."""
    if not is_real:
        shortest = Decimal(repr(abs(x))).as_tuple()
        return "".join(map(str, shortest.digits)).rstrip("0"), shortest.exponent + len(shortest.digits) - 1
    for count in range(1, 10):
        text = "%.*e" % (count - 1, abs(x))
        try:
            same = struct.unpack("<f", struct.pack("<f", float(text)))[0] == abs(x)
        except OverflowError:
            same = False  # rounds past the largest float
        if same:
            mantissa, exponent = text.split("e")
            return mantissa.replace(".", ""), int(exponent)
    raise AssertionError(x)


def approximate_text(x, is_real):
    """The shortest text that reads back as the same double (float when is_real): plain for decimal exponents
    from -4 to 15 (7 for a float), else one digit, the point and the others, and a signed exponent of at
    least two digits; negative zero is zero."""
    if math.isnan(x):
        return "NaN"
    if math.isinf(x):
        return "INFINITY" if x > 0 else "-INFINITY"
    if x == 0:
        return "0"
    digits, exponent = shortest_digits(x, is_real)
    if -4 <= exponent <= (7 if is_real else 15):
        if exponent < 0:
            text = "0." + "0" * (-exponent - 1) + digits
        else:
            fraction = digits[exponent + 1:]
            text = digits[:exponent + 1].ljust(exponent + 1, "0") + ("." + fraction if fraction else "")
    else:
        text = digits[0] + ("." + digits[1:] if len(digits) > 1 else "") + "e%+03d" % exponent
    return ("-" if x < 0 else "") + text


def fit_approximate_text(text, room):
    """What of the text goes into `room` characters: (kept text, cut) or None when it does not fit."""
    if len(text) <= room:
        return text, False
    if text in ("NaN", "INFINITY", "-INFINITY"):
        return None
    if "e" in text:
        mantissa, exponent = text.split("e")
        integral = mantissa.split(".")[0]
        if room < len(integral) + 1 + len(exponent):
            return None
        digits = room - len(integral) - 1 - len(exponent) - 1
        fraction = mantissa.split(".")[1] if "." in mantissa else ""
        kept = integral + ("." + fraction[:digits] if digits > 0 else "") + "e" + exponent
        return kept, True
    before = text.index(".") if "." in text else len(text)
    if room < before:
        return None
    kept = text[:room]
    if kept.endswith("."):
        kept = kept[:-1]
    return kept, True


def double_text_rows():
    rng = random.Random(2147483647)
    doubles = [0.1, 1 / 3, 2 / 3, 1234.5678, -1234.5678, 1e20, -1.2345678901234567e20, 1e-15, 9.9e-16, 1e-5,
               2147483647.5, 2147483648.0, -2147483647.0, 123456789012345.5, 0.125, 2.5, 3.5, 5e-324,
               1.7976931348623157e308, -0.0, 0.0, 3.0e9, float("nan"), float("inf"), float("-inf"),
               0.999999999999999944, 1e16, 12.25]
    reals = [0.1, 12.5, 1234567.5, 1234568.5, 123456789.0, 3.0e9, 1.5e-8, 9.9999999, -0.3333333, 1e20,
             3.4028234663852886e38, 1.401298464324817e-45, float("nan"), float("-inf")]
    for _ in range(24):
        doubles.append(rng.choice([-1, 1]) * rng.random() * 10 ** rng.randint(-20, 25))
        reals.append(struct.unpack("<f", struct.pack("<f", rng.choice([-1, 1]) * rng.random() *
                                                     10 ** rng.randint(-12, 12)))[0])
    reals = [struct.unpack("<f", struct.pack("<f", r))[0] for r in reals]
    rows = []
    for source, values, is_real in (("SQL_DOUBLE", doubles, False), ("SQL_REAL", reals, True)):
        for x in values:
            text = approximate_text(x, is_real)
            negative = math.copysign(1, x) < 0 and x != 0
            for capacity in range(0, len(text) + 3):
                fit = fit_approximate_text(text, capacity - 1)
                if fit is None:
                    rows.append([source, x.hex(), "C_CHAR", capacity, UNTOUCHED, len(text), "22003:2"])
                else:
                    rows.append([source, x.hex(), "C_CHAR", capacity, fit[0], len(text),
                                 truncation(negative) if fit[1] else ""])
            for capacity in range(0, 2 * len(text) + 4):
                room = (capacity - 2) // 2 if capacity >= 2 else -1
                fit = fit_approximate_text(text, room)
                if fit is None:
                    rows.append([source, x.hex(), "C_WCHAR", capacity, UNTOUCHED, 2 * len(text), "22003:2"])
                else:
                    rows.append([source, x.hex(), "C_WCHAR", capacity, fit[0], 2 * len(text),
                                 truncation(negative) if fit[1] else ""])
    return rows


# ---- text into C DOUBLE and C FLOAT

FLOAT_MIN_NORMAL = fractions.Fraction(2) ** -126
FLOAT_MAX = (2 - fractions.Fraction(2) ** -23) * fractions.Fraction(2) ** 127


def nearest_float32(exact):
    """The binary32 value nearest to a Fraction (ties to even); None when it rounds beyond the largest."""
    if exact == 0:
        return 0.0
    negative = exact < 0
    magnitude = abs(exact)
    exponent = math.floor(math.log2(magnitude))
    while fractions.Fraction(2) ** exponent > magnitude:
        exponent -= 1
    while fractions.Fraction(2) ** (exponent + 1) <= magnitude:
        exponent += 1
    step = fractions.Fraction(2) ** (max(exponent, -126) - 23)
    units = magnitude / step
    whole = math.floor(units)
    rest = units - whole
    if rest > fractions.Fraction(1, 2) or (rest == fractions.Fraction(1, 2) and whole % 2 == 1):
        whole += 1
    value = whole * step
    if value > FLOAT_MAX:
        return None
    result = struct.unpack("<f", struct.pack("<f", float(value)))[0]
    assert fractions.Fraction(result) == value
    return -result if negative else result


def text_to_double(text, is_double):
    trimmed = text.strip(" ")
    word = trimmed.upper()
    special = None
    if len(word) >= 3 and "INFINITY".startswith(word):
        special = float("inf")
    elif len(word) >= 4 and "-INFINITY".startswith(word):
        special = float("-inf")
    elif word == "NAN":
        special = float("nan")
    if special is not None:
        value = special
    else:
        exact = fractions.Fraction(Decimal(trimmed))
        if is_double:
            try:
                value = float(exact)  # correctly rounded
            except OverflowError:
                return UNTOUCHED, "22003:1" if exact < 0 else "22003:0"
            if abs(value) < sys.float_info.min:
                value = 0.0
        else:
            value = nearest_float32(exact)
            if value is None:
                return UNTOUCHED, "22003:1" if exact < 0 else "22003:0"
            if abs(fractions.Fraction(value)) < FLOAT_MIN_NORMAL:
                value = 0.0
    packed = struct.pack("<d", value) if is_double else struct.pack("<f", value)
    return packed.hex().upper(), ""


def text_double_rows():
    rng = random.Random(1701)
    texts = [" 42 ", "-0", "0.1", "1e308", "-1e308", "2.2250738585072014e-308", "1e-320", "INF", "-infinity",
             "nan", "Infinity", "3.4028235e38", "3.4028234663852886e38", "-3.4028236e38", "1.17549435e-38",
             "1e-40", "16777217", "9007199254740993", "0.30000000000000004", "1.5e-45", "123456789.123456789"]
    # Halfway between two adjacent floats, then a hair above: a value read through a double first is
    # rounded twice and lands on the wrong float.
    for _ in range(8):
        f = struct.unpack("<f", struct.pack("<f", rng.uniform(1, 1000)))[0]
        above = struct.unpack("<f", struct.pack("<I", struct.unpack("<I", struct.pack("<f", f))[0] + 1))[0]
        halfway = (Decimal(f) + Decimal(above)) / 2
        texts.append(str(halfway + Decimal("1e-40")))
        texts.append(str(halfway - Decimal("1e-40")))
        texts.append(str(halfway))
    for _ in range(20):
        texts.append(repr(rng.choice([-1, 1]) * rng.random() * 10 ** rng.randint(-40, 40)))
    rows = []
    for text in texts:
        for target, is_double in (("C_DOUBLE", True), ("C_FLOAT", False)):
            value, result = text_to_double(text, is_double)
            rows.append([text, target, value, result])
    return rows


# ---- narrowing into the integer and bit C types

INTEGER_RANGES = {
    "C_STINYINT": (-128, 127), "C_TINYINT": (-128, 127), "C_UTINYINT": (0, 255),
    "C_SSHORT": (-32768, 32767), "C_SHORT": (-32768, 32767), "C_USHORT": (0, 65535),
    "C_SLONG": (-2 ** 31, 2 ** 31 - 1), "C_LONG": (-2 ** 31, 2 ** 31 - 1), "C_ULONG": (0, 2 ** 32 - 1),
    "C_SBIGINT": (-2 ** 63, 2 ** 63 - 1), "C_UBIGINT": (0, 2 ** 64 - 1),
}
SOURCE_RANGES = {
    "SQL_STINYINT": (-128, 127), "SQL_UTINYINT": (0, 255), "SQL_SSMALLINT": (-32768, 32767),
    "SQL_USMALLINT": (0, 65535), "SQL_SINTEGER": (-2 ** 31, 2 ** 31 - 1), "SQL_UINTEGER": (0, 2 ** 32 - 1),
    "SQL_SBIGINT": (-2 ** 63, 2 ** 63 - 1), "SQL_UBIGINT": (0, 2 ** 64 - 1),
}


def integer_into(source, value, target):
    if target == "C_BIT":
        if value > 1:
            return UNTOUCHED, "22003:0"
        if value < 0:
            return UNTOUCHED, "22003:1"
        return str(value), ""
    low, high = INTEGER_RANGES[target]
    if source == "SQL_UTINYINT" and target == "C_TINYINT":
        # The one pair copied unchecked: the byte as it stands.
        return str(value - 256 if value > 127 else value), ""
    if value > high:
        return UNTOUCHED, "22003:0"
    if value < low:
        return UNTOUCHED, "22003:1"
    return str(value), ""


def approximate_into(x, target):
    """Checked on the value before it is truncated."""
    if math.isnan(x):
        return UNTOUCHED, "22003:2"
    if target == "C_BIT":
        if x >= 2:
            return UNTOUCHED, "22003:0"
        if x < 0:
            return UNTOUCHED, "22003:1"
        written = 0 if x < 1 else 1
        return str(written), "" if x == written else "01S07:1"
    low, high = INTEGER_RANGES[target]
    if x > high:
        return UNTOUCHED, "22003:0"
    if x < low:
        return UNTOUCHED, "22003:1"
    kept = int(x)
    return str(kept), "" if kept == x else truncation(x < 0)


def exact_into(value, target):
    """Truncated toward zero first, then checked."""
    d = Decimal(value)
    if target == "C_BIT":
        if d >= 2:
            return UNTOUCHED, "22003:0"
        if d < 0:
            return UNTOUCHED, "22003:1"
        if d == 0 or d == 1:
            return str(int(d)), ""
        return ("0", "01S07:0") if d < 1 else ("1", "01S07:1")
    low, high = INTEGER_RANGES[target]
    kept = int(d)
    if kept > high:
        return UNTOUCHED, "22003:0"
    if kept < low:
        return UNTOUCHED, "22003:1"
    return str(kept), "" if kept == d else truncation(d < 0)


def narrowing_rows():
    rows = []
    targets = list(INTEGER_RANGES) + ["C_BIT"]
    edges = sorted({edge for low, high in INTEGER_RANGES.values() for edge in (low, high)} | {0, 1, 2})
    for source, (source_low, source_high) in SOURCE_RANGES.items():
        values = sorted({v for edge in edges for v in (edge - 1, edge, edge + 1)
                         if source_low <= v <= source_high} | {source_low, source_high})
        for value in values:
            for target in targets:
                written, result = integer_into(source, value, target)
                rows.append([source, value, target, written, result])
    doubles = [0.0, -0.0, 0.5, -0.5, 1.0, 1.5, 2.0, -1.5, 127.0, 127.5, -128.0, -128.5, 255.5, 256.0,
               32767.9, -32768.9, 2147483647.0, 2147483647.5, 2147483648.0, -2147483648.5, -2147483649.0,
               4294967295.5, 4294967296.0, 9223372036854775807.0, 9223372036854774784.0, -9223372036854775808.0,
               -9223372036854777856.0, 18446744073709549568.0, 18446744073709551616.0, 1e20, float("nan"),
               float("inf"), float("-inf"), 5e-324]
    for source in ("SQL_DOUBLE", "SQL_REAL"):
        for x in doubles:
            if source == "SQL_REAL":
                try:
                    x = struct.unpack("<f", struct.pack("<f", x))[0]
                except OverflowError:
                    continue
            for target in targets:
                written, result = approximate_into(x, target)
                rows.append([source, x.hex(), target, written, result])
    exacts = ["0", "-0.5", "0.4", "1", "1.5", "2", "-1", "127.9", "128", "-128.5", "-129", "255.99", "256",
              "32767.5", "-32768.5", "65535.5", "2147483647.9", "-2147483648.9", "2147483648", "4294967295.5",
              "4294967296", "9223372036854775807.5", "-9223372036854775808.5", "9223372036854775808",
              "18446744073709551615.5", "18446744073709551616", "-1E+20", "1E+2", "-0.00"]
    for value in exacts:
        for target in targets:
            written, result = exact_into(value, target)
            rows.append(["SQL_NUMERIC", value, target, written, result])
    return rows


# ---- interval re-expression

KINDS = {  # fields from the leading one down, in the structure's slots, and whether a fraction follows
    "YEAR": ("Y", ["year"]), "MONTH": ("Y", ["month"]), "YEAR_TO_MONTH": ("Y", ["year", "month"]),
    "DAY": ("D", ["day"]), "HOUR": ("D", ["hour"]), "MINUTE": ("D", ["minute"]),
    "SECOND": ("D", ["second"]), "DAY_TO_HOUR": ("D", ["day", "hour"]),
    "DAY_TO_MINUTE": ("D", ["day", "hour", "minute"]), "DAY_TO_SECOND": ("D", ["day", "hour", "minute", "second"]),
    "HOUR_TO_MINUTE": ("D", ["hour", "minute"]), "HOUR_TO_SECOND": ("D", ["hour", "minute", "second"]),
    "MINUTE_TO_SECOND": ("D", ["minute", "second"]),
}
UNITS = {"year": 12, "month": 1, "day": 86400, "hour": 3600, "minute": 60, "second": 1}
MAX_LEADING = 999999999


def reexpress(source, values, negative, source_precision, target, leading, target_precision):
    family, source_fields = KINDS[source]
    _, target_fields = KINDS[target]
    has_fraction = "second" in source_fields
    total = sum(value * UNITS[field] for value, field in zip(values, source_fields))
    fraction = values[-1] if has_fraction else 0
    fields = []
    rest = total
    for field in target_fields:
        fields.append(rest // UNITS[field])
        rest %= UNITS[field]
    dropped = rest != 0
    if has_fraction:
        if "second" in target_fields:
            if source_precision > target_precision:
                divisor = 10 ** (source_precision - target_precision)
                dropped = dropped or fraction % divisor != 0
                fraction //= divisor
            else:
                fraction *= 10 ** (target_precision - source_precision)
        else:
            dropped = dropped or fraction != 0
            fraction = 0
    checks_day = source == "DAY_TO_HOUR" and target in ("DAY_TO_HOUR", "DAY_TO_MINUTE", "DAY_TO_SECOND")
    checks_seconds = target == "SECOND"
    sign = "-" if negative else ""
    if fields[0] > MAX_LEADING or ((checks_day or checks_seconds) and len(str(fields[0])) > leading):
        zeros = " ".join("0" for _ in range(len(target_fields) + (1 if "second" in target_fields else 0)))
        return f"{target} {sign}{zeros}", "22015:1" if negative else "22015:0"
    shown = fields + ([fraction] if "second" in target_fields else [])
    return f"{target} {sign}" + " ".join(map(str, shown)), truncation(negative) if dropped else ""


def interval_rows():
    rng = random.Random(49711)
    rows = []
    for source, (family, source_fields) in KINDS.items():
        has_fraction = "second" in source_fields
        samples = []
        leading_values = [0, 1, 23, 25, 48, 99, 100, 1000, 49710, 49711, 1193046, 1193047, 71582788,
                          71582789, 357913941, 999999999]
        for leading_value in leading_values:
            lower = [rng.randint(0, 11 if family == "Y" else 23 if f == "hour" else 59) for f in source_fields[1:]]
            precision = rng.choice([0, 3, 6, 9]) if has_fraction else 0
            fraction = rng.randint(0, 10 ** precision - 1) if has_fraction and precision else 0
            samples.append(([leading_value] + lower + ([fraction] if has_fraction else []), rng.random() < 0.4,
                            precision))
        for target, (target_family, target_fields) in KINDS.items():
            if target_family != family:
                continue
            for values, negative, precision in samples:
                for leading, target_precision in ((2, 6), (9, 3), (5, 0)):
                    text, result = reexpress(source, values, negative, precision, target, leading, target_precision)
                    rows.append([source, ("-" if negative else "") + " ".join(map(str, values)), precision,
                                 target, leading, target_precision, text, result])
    return rows


# ---- hexadecimal text

def hex_rows():
    rng = random.Random(255)
    values = ["", "01ABFF", "00", "0A1B2C3D4E5F6A7B8C9DAEBFC0D1E2F3"]
    values += ["".join(f"{rng.randint(0, 255):02X}" for _ in range(rng.randint(1, 12))) for _ in range(6)]
    rows = []
    for value in values:
        digits = len(value)
        for capacity in range(0, digits + 3):
            if capacity >= digits + 1:
                rows.append([value, "C_CHAR", capacity, value, digits, ""])
            elif capacity >= 1:
                rows.append([value, "C_CHAR", capacity, value[:2 * ((capacity - 1) // 2)], digits, "01004"])
            else:
                # Not even the terminator fits: nothing written, cut as any buffer too small (ODBC's 01004).
                rows.append([value, "C_CHAR", capacity, UNTOUCHED, digits, "01004"])
        for capacity in range(0, 2 * digits + 5):
            if capacity >= 2 * (digits + 1):
                rows.append([value, "C_WCHAR", capacity, value, 2 * digits, ""])
            elif capacity >= 2:
                shown = ((capacity // 2) - 1) & ~1
                rows.append([value, "C_WCHAR", capacity, value[:shown], 2 * digits, "01004"])
            else:
                rows.append([value, "C_WCHAR", capacity, UNTOUCHED, 2 * digits, "01004"])
    return rows


# ---- number text at the edges of the grammar, into every kind of number target

def text_value(text, wide):
    """A text as a table value: itself, or the hexadecimal of its bytes when it holds control characters."""
    if all(ord(c) >= 0x20 for c in text):
        return text
    return "hex:" + text.encode("utf-16-le" if wide else "utf-8").hex().upper()


def word_overflow(value):
    return "22003:2" if math.isnan(value) else ("22003:0" if value > 0 else "22003:1")


def text_into_integer(kind, payload, low, high, fraction_state):
    """The integral part, checked against the range; a dropped fraction gives fraction_state(negative)."""
    if kind == number_text.WORD:
        return word_overflow(payload), UNTOUCHED
    if kind != number_text.NUMBER:
        return "22018", UNTOUCHED
    exact = payload[0]
    kept = int(exact)  # toward zero
    if kept > high:
        return "22003:0", UNTOUCHED
    if kept < low:
        return "22003:1", UNTOUCHED
    return (fraction_state(exact < 0) if kept != exact else ""), str(kept)


def text_into_bit(kind, payload):
    if kind == number_text.WORD:
        return "22003:2", UNTOUCHED
    if kind != number_text.NUMBER:
        return "22018", UNTOUCHED
    return exact_into(payload[1], "C_BIT")[::-1]


def text_into_real(kind, payload, is_double):
    """The image of the value (little-endian hexadecimal) rounded once to the type, a magnitude below its
    smallest normal value stored as 0; beyond the type's range, or a spelling of a special value other than
    the words, out of range by the sign of the text."""
    if kind == number_text.SPELLED:
        return ("22003:1" if payload else "22003:0"), UNTOUCHED
    if kind not in (number_text.WORD, number_text.NUMBER):
        return "22018", UNTOUCHED
    if kind == number_text.WORD:
        value = payload
    else:
        exact = payload[0]
        if is_double:
            try:
                value = float(exact)
            except OverflowError:
                value = None
            smallest = sys.float_info.min
        else:
            # Far outside the float range the answer needs no rounding.
            if abs(exact) >= 10 ** 39:
                value = None
            elif abs(exact) < fractions.Fraction(1, 10 ** 50):
                value = 0.0
            else:
                value = nearest_float32(exact)
            smallest = float(FLOAT_MIN_NORMAL)
        if value is None:
            return ("22003:1" if exact < 0 else "22003:0"), UNTOUCHED
        if abs(value) < smallest:
            value = 0.0
    return "", "hex:" + struct.pack("<d" if is_double else "<f", value).hex().upper()


def text_form_rows():
    rows = []
    for text in number_text.number_text_forms():
        kind, payload = number_text.read_number_text(text)
        real = number_text.read_real_text(text)
        for source, wide in (("SQL_VARCHAR", False), ("SQL_WVARCHAR", True)):
            value = text_value(text, wide)
            for target, size in (("C_SLONG", 4), ("C_UTINYINT", 1)):
                low, high = INTEGER_RANGES[target]
                state, written = text_into_integer(kind, payload, low, high, truncation)
                rows.append([source, value, target, size, "", state, size, written])
            if kind == number_text.NUMBER:
                written, state = numeric_struct(payload[1], 38, 0)
                written = UNTOUCHED if state.startswith("22003") else written
            elif kind == number_text.WORD:
                state, written = word_overflow(payload), UNTOUCHED
            else:
                state, written = "22018", UNTOUCHED
            rows.append([source, value, "C_NUMERIC", 19, "", state, 19, written])
            state, written = text_into_bit(kind, payload)
            rows.append([source, value, "C_BIT", 1, "", state, 1, written])
            for target, is_double, size in (("C_FLOAT", False, 4), ("C_DOUBLE", True, 8)):
                state, written = text_into_real(*real, is_double)
                rows.append([source, value, target, size, "", state, size, written])
    return rows


TABLES = {
    "numeric_struct.tsv": numeric_struct_rows,
    "double_text.tsv": double_text_rows,
    "text_double.tsv": text_double_rows,
    "narrowing.tsv": narrowing_rows,
    "interval_reexpression.tsv": interval_rows,
    "hex_text.tsv": hex_rows,
    "text_forms.tsv": text_form_rows,
}


if __name__ == "__main__":
    sys.exit(oracle_tables.run(TABLES, HERE, __doc__, sys.argv[1:]))
