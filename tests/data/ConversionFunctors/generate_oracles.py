#!/usr/bin/env python3
"""Reference tables of the SQL-to-C conversion functors, computed with Python's standard library alone.

The tables are generated once and kept beside this script; the functor tests read them. Run without
arguments to write them again, or with --check DIR to compare freshly generated tables with those in DIR
(exit status 1 on any difference).

  exact_numeric_text.tsv  exact numbers as text (decimal): value, capacity, keep-leading-zero,
                          truncate-zero, text, length, results
  datetime_text.tsv       dates, times and timestamps as text (datetime): kind, fields, precision,
                          keep-zero-fraction, capacity, text, length, results
  value_images.tsv        binary images of date, time, timestamp and interval values (struct): kind,
                          fields, image in hexadecimal
  guid_text.tsv           GUID text (uuid): the 16 bytes in storage order, the text
"""

import datetime
import decimal
import os
import random
import struct
import sys
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(HERE))
import oracle_tables  # noqa: E402  (the shared frame, one folder up)
# Exact arithmetic for every value of the tables.
decimal.getcontext().prec = 200
NO_TEXT = "-"


def exact_numeric_text(value, capacity, keep, truncate):
    """The text of an exact number in a buffer of `capacity` bytes with a terminator, by ODBC's rule: a text
    that fits whole is written whole; otherwise the whole digits must fit (the sign and integral digits of a
    value of 1 or more, one digit for a smaller value) and the text is cut in its fraction with "01004", a
    point never left last and a smaller value keeping no fraction digit shown as "0"; otherwise nothing is
    written ("22003", the length left as it came). A written text reports the whole text's length."""
    d = decimal.Decimal(value)
    sign, digits, exponent = d.as_tuple()
    zero = not any(digits)
    negative = sign == 1 and not zero
    scale = -exponent
    if zero:
        if truncate or scale <= 0:
            whole = "0"
        else:
            whole = ("0" if keep else "") + "." + "0" * scale
    else:
        whole = format(d.copy_abs(), "f")
        if whole.startswith("0.") and not keep:
            whole = whole[1:]
        if negative:
            whole = "-" + whole
    if len(whole) + 1 <= capacity:
        return whole, len(whole), ""
    below_one = abs(d) < 1
    integral = 1 if below_one else len(str(int(abs(d)))) + (1 if negative else 0)
    if integral + 1 > capacity:
        return NO_TEXT, capacity, "NumericValOutOfRange:2"
    text = whole[:capacity - 1].rstrip(".") if whole[capacity - 2] == "." else whole[:capacity - 1]
    if below_one and "." not in text:
        text = "0"
    # A cut is a truncation toward zero of the value.
    kept = decimal.Decimal(text)
    assert abs(kept) <= abs(d) and (kept == 0 or (kept < 0) == negative), (value, capacity, text)
    return text, len(whole), "StrRightTrunc"


def exact_numeric_rows():
    rng = random.Random(20240229)
    values = ["0", "0.00", "-0.00", "1.50", "1E+2", "0.50", "-0.5", "123.45", "-123.45", "0.0000001",
              "-0.0000001", "99999999999999999999", "-1E+5", "12345678901234567890.123456789"]
    while len(values) < 40:
        digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 18))).lstrip("0") or "0"
        d = decimal.Decimal(rng.choice(["", "-"]) + digits).scaleb(-rng.randint(-4, 20))
        values.append(str(d))
    rows = []
    for value in values:
        for keep in (0, 1):
            for truncate in (0, 1):
                whole, _, _ = exact_numeric_text(value, 1000, keep, truncate)
                for capacity in range(0, len(whole) + 3):
                    text, length, results = exact_numeric_text(value, capacity, keep, truncate)
                    rows.append([value, capacity, keep, truncate, text, length, results])
    return rows


def clock_text(hour, minute, second, fraction, precision, keep, capacity, fixed, check_hidden):
    """The text of a clock with a nanosecond fraction in a buffer of `capacity` bytes, as ODBC's conversion
    tables have it: whole when it fits with its terminator; else cut in the fraction (the point goes with
    its last digit) as long as the part before the fraction fits with the terminator; else nothing. The
    length is always the whole text's."""
    shows = precision > 0 and (fraction != 0 or keep)
    full = fixed + ("." + f"{fraction:09d}"[:precision] if shows else "")
    if capacity >= len(full) + 1:
        shown = precision if shows else 0
        text = full
    else:
        if capacity < len(fixed) + 1:
            return NO_TEXT, len(full), "NumericValOutOfRange:2"
        shown = max(capacity - len(fixed) - 2, 0)
        text = fixed + ("." + f"{fraction:09d}"[:shown] if shown > 0 else "")
    hidden = f"{fraction:09d}"[shown:]
    results = check_hidden if any(c != "0" for c in hidden) else ""
    return text, len(full), results


def datetime_rows():
    rng = random.Random(1969)
    rows = []
    for _ in range(40):
        year, month, day = rng.randint(1, 9999), rng.randint(1, 12), rng.randint(1, 31)
        try:
            text = datetime.date(year, month, day).isoformat()
        except ValueError:
            text = None
        for capacity in (9, 10, 11, 12):
            if text is None:
                rows.append(["date", f"{year} {month} {day}", 0, 0, capacity, NO_TEXT, capacity,
                             "DatetimeFieldOverflow"])
            elif capacity >= 11:
                rows.append(["date", f"{year} {month} {day}", 0, 0, capacity, text, 10, ""])
            else:
                rows.append(["date", f"{year} {month} {day}", 0, 0, capacity, NO_TEXT, 10,
                             "NumericValOutOfRange:2"])
    for _ in range(40):
        moment = datetime.datetime(rng.randint(1, 9999), rng.randint(1, 12), rng.randint(1, 28),
                                   rng.randint(0, 23), rng.randint(0, 59), rng.randint(0, 59))
        fraction = rng.choice([0, 500000000, 123456789, rng.randint(0, 999999999)])
        precision = rng.randint(0, 9)
        keep = rng.randint(0, 1)
        clock = moment.time().isoformat()
        stamp = moment.isoformat(sep=" ")
        for capacity in range(7, 32):
            text, length, results = clock_text(moment.hour, moment.minute, moment.second, fraction, precision,
                                               keep, capacity, clock, "FractionalTrunc:1")
            rows.append(["time", f"{moment.hour} {moment.minute} {moment.second} {fraction}", precision, keep,
                         capacity, text, length, results])
            text, length, results = clock_text(moment.hour, moment.minute, moment.second, fraction, precision,
                                               keep, capacity, stamp, "FractionalTrunc:1")
            fields = f"{moment.year} {moment.month} {moment.day} {moment.hour} {moment.minute} {moment.second} {fraction}"
            rows.append(["timestamp", fields, precision, keep, capacity, text, length, results])
    return rows


# The fields of each interval kind's value, from the leading one down, and whether it has a fraction.
INTERVAL_LAYOUTS = {
    "MONTH": (1, False), "YEAR": (1, False), "YEAR_TO_MONTH": (2, False), "DAY": (1, False),
    "HOUR": (1, False), "MINUTE": (1, False), "SECOND": (1, True), "DAY_TO_HOUR": (2, False),
    "DAY_TO_MINUTE": (3, False), "DAY_TO_SECOND": (4, True), "HOUR_TO_MINUTE": (2, False),
    "HOUR_TO_SECOND": (3, True), "MINUTE_TO_SECOND": (2, True),
}


def image_rows():
    rng = random.Random(4711)
    rows = []
    for _ in range(10):
        year, month, day = rng.randint(-9999, 9999), rng.randint(1, 12), rng.randint(1, 28)
        hour, minute, second = rng.randint(0, 23), rng.randint(0, 59), rng.randint(0, 59)
        fraction = rng.randint(0, 999999999)
        rows.append(["date", f"{year} {month} {day}", struct.pack("<hHH", year, month, day).hex().upper()])
        rows.append(["time", f"{hour} {minute} {second} {fraction}",
                     struct.pack("<HHHI", hour, minute, second, fraction).hex().upper()])
        rows.append(["timestamp", f"{year} {month} {day} {hour} {minute} {second} {fraction}",
                     struct.pack("<hHHHHHI", year, month, day, hour, minute, second, fraction).hex().upper()])
    for kind, (count, has_fraction) in INTERVAL_LAYOUTS.items():
        for negative in (False, True):
            words = [rng.randint(0, 999999999)] + [rng.randint(0, 59) for _ in range(count - 1)]
            if has_fraction:
                words.append(rng.randint(0, 999999))
            image = struct.pack("<" + "I" * len(words) + "?3x", *words, negative)
            rows.append([kind, " ".join(map(str, words + [int(negative)])), image.hex().upper()])
    return rows


def guid_rows():
    rng = random.Random(314159)
    rows = []
    for _ in range(20):
        data = bytes(rng.randint(0, 255) for _ in range(16))
        rows.append([data.hex().upper(), str(uuid.UUID(bytes_le=data)).upper()])
    rows.append(["00112233445566778899AABBCCDDEEFF", str(uuid.UUID(bytes_le=bytes.fromhex(
        "00112233445566778899AABBCCDDEEFF"))).upper()])
    return rows


TABLES = {
    "exact_numeric_text.tsv": exact_numeric_rows,
    "datetime_text.tsv": datetime_rows,
    "value_images.tsv": image_rows,
    "guid_text.tsv": guid_rows,
}


if __name__ == "__main__":
    sys.exit(oracle_tables.run(TABLES, HERE, __doc__, sys.argv[1:]))
