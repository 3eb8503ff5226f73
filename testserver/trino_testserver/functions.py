"""Scalar functions that Trino has and SQLite lacks, registered on the engine's connection."""

import calendar
import datetime
import decimal
import json
import math
import random
import re
import uuid

from .errors import TrinoError
from .types import (canonical_decimal, canonical_time, canonical_timestamp, ds_millis, fmt_ds, fmt_ym,
                    parse_type, stored_datetime, to_bytes, ym_months, encode_value)


def _text(v):
    if isinstance(v, bytes):
        return v.decode("utf-8", "replace")
    return v if isinstance(v, str) else str(v)


def _parse_dt(v):
    """A datetime of a date, time or timestamp text (zone text dropped)."""
    s = _text(v).strip()
    m = re.match(r"^(-?\d{4,6}-\d{1,2}-\d{1,2})(?:[ T](\d{1,2}:\d{2}(?::\d{2}(?:\.\d+)?)?))?", s)
    if m:
        y, mo, d = (int(x) for x in m.group(1).lstrip("-").split("-"))
        base = datetime.datetime(y, mo, d)
        if m.group(2):
            base += _tdelta(m.group(2))
        return base, m.group(2) is None
    m = re.match(r"^(\d{1,2}:\d{2}(?::\d{2}(?:\.\d+)?)?)", s)
    if m:
        return datetime.datetime(1970, 1, 1) + _tdelta(m.group(1)), False
    raise TrinoError("INVALID_FUNCTION_ARGUMENT", "Value cannot be cast to timestamp: %s" % s)


def _tdelta(text):
    parts = text.split(":")
    h, mi = int(parts[0]), int(parts[1])
    sec = decimal.Decimal(parts[2]) if len(parts) > 2 else decimal.Decimal(0)
    return datetime.timedelta(hours=h, minutes=mi, seconds=float(sec))


def _add_months(dt, n):
    y, m = divmod(dt.month - 1 + n, 12)
    y += dt.year
    d = min(dt.day, calendar.monthrange(y, m + 1)[1])
    return dt.replace(year=y, month=m + 1, day=d)


_UNITS_MS = {"millisecond": 1, "second": 1000, "minute": 60000, "hour": 3600000, "day": 86400000,
             "week": 7 * 86400000}


def register(db):
    conn = db.conn

    def guard(fn):
        def wrapper(*args):
            try:
                return fn(*args)
            except TrinoError as e:
                db.local.func_error = e
                raise
            except (ValueError, ArithmeticError, TypeError, OverflowError, decimal.InvalidOperation) as e:
                db.local.func_error = TrinoError("INVALID_FUNCTION_ARGUMENT", str(e) or type(e).__name__)
                raise
        return wrapper

    def reg(name, n, fn, deterministic=True):
        conn.create_function(name, n, guard(fn), deterministic=deterministic)

    def session():
        return getattr(db.local, "session", None)

    reg("version", 0, lambda: db.version)
    reg("current_user", 0, lambda: session().user if session() else None)
    reg("current_catalog", 0, lambda: session().catalog if session() else None)
    reg("current_schema", 0, lambda: session().schema if session() else None)

    def now_local():
        zone = (session().time_zone if session() else None) or "UTC"
        try:
            import zoneinfo
            tz = zoneinfo.ZoneInfo(zone)
        except Exception:
            tz = datetime.timezone.utc
            zone = "UTC"
        return datetime.datetime.now(tz), zone

    def cur_ts():
        d, zone = now_local()
        return d.strftime("%Y-%m-%d %H:%M:%S.") + "%03d %s" % (d.microsecond // 1000, zone)

    reg("trino_current_timestamp", 0, cur_ts, False)
    reg("now", 0, cur_ts, False)
    reg("trino_current_date", 0, lambda: now_local()[0].strftime("%Y-%m-%d"), False)
    reg("trino_current_time", 0, lambda: (lambda d: d.strftime("%H:%M:%S.") + "%03d" % (d.microsecond // 1000) +
                                          (d.strftime("%z")[:3] + ":" + d.strftime("%z")[3:]))(now_local()[0]), False)
    reg("trino_localtimestamp", 0, lambda: (lambda d: d.strftime("%Y-%m-%d %H:%M:%S.") + "%03d" % (
        d.microsecond // 1000))(now_local()[0]), False)
    reg("trino_localtime", 0, lambda: (lambda d: d.strftime("%H:%M:%S.") + "%03d" % (d.microsecond // 1000))(
        now_local()[0]), False)
    # SQLite turns a NaN into NULL, so NaN travels as text
    reg("trino_nan", 0, lambda: "NaN")
    reg("random", 0, lambda: random.random(), False)
    reg("rand", 0, lambda: random.random(), False)
    reg("uuid", 0, lambda: str(uuid.uuid4()), False)

    def chr_(n):
        return None if n is None else chr(int(n))

    reg("chr", 1, chr_)
    reg("codepoint", 1, lambda s: None if s is None else ord(_text(s)))

    def strpos(h, n, *inst):
        if h is None or n is None:
            return None
        return _text(h).find(_text(n)) + 1

    reg("strpos", 2, strpos)
    reg("lower", 1, lambda s: None if s is None else _text(s).lower())
    reg("upper", 1, lambda s: None if s is None else _text(s).upper())
    reg("reverse", 1, lambda s: None if s is None else _text(s)[::-1])
    reg("replace", 2, lambda s, a: None if s is None or a is None else _text(s).replace(_text(a), ""))

    def ln(x):
        if x is None:
            return None
        x = float(x)
        if x < 0:
            return "NaN"
        return float("-inf") if x == 0 else math.log(x)

    reg("ln", 1, ln)
    reg("log10", 1, lambda x: None if x is None else math.log10(float(x)))
    reg("log2", 1, lambda x: None if x is None else math.log2(float(x)))
    reg("exp", 1, lambda x: None if x is None else math.exp(float(x)))
    reg("sqrt", 1, lambda x: None if x is None else (math.sqrt(float(x)) if float(x) >= 0 else "NaN"))
    reg("power", 2, lambda x, y: None if x is None or y is None else math.pow(float(x), float(y)))
    reg("pow", 2, lambda x, y: None if x is None or y is None else math.pow(float(x), float(y)))
    reg("floor", 1, lambda x: None if x is None else (math.floor(x) if isinstance(x, float) else x))
    reg("ceil", 1, lambda x: None if x is None else (math.ceil(x) if isinstance(x, float) else x))
    reg("ceiling", 1, lambda x: None if x is None else (math.ceil(x) if isinstance(x, float) else x))
    reg("sign", 1, lambda x: None if x is None else (x > 0) - (x < 0))
    reg("pi", 0, lambda: math.pi)

    def mod(a, b):
        if a is None or b is None:
            return None
        if b == 0:
            raise TrinoError("DIVISION_BY_ZERO", "Division by zero")
        return math.fmod(a, b) if isinstance(a, float) or isinstance(b, float) else int(math.fmod(a, b))

    reg("mod", 2, mod)

    def greatest(*a):
        return None if any(x is None for x in a) else max(a)

    def least(*a):
        return None if any(x is None for x in a) else min(a)

    reg("greatest", -1, greatest)
    reg("least", -1, least)

    def concat(*a):
        if any(x is None for x in a):
            return None
        return "".join(_text(x) for x in a)

    reg("concat", -1, concat)
    reg("if", 2, lambda c, a: a if c else None)
    reg("if", 3, lambda c, a, b: a if c else b)
    reg("regexp_like", 2, lambda s, p: None if s is None or p is None else int(re.search(_text(p), _text(s)) is not None))
    reg("cardinality", 1, lambda v: None if v is None else len(json.loads(_text(v))))
    reg("to_hex", 1, lambda v: None if v is None else to_bytes(v).hex().upper())
    reg("from_utf8", 1, lambda v: None if v is None else to_bytes(v).decode("utf-8", "replace"))
    reg("to_utf8", 1, lambda v: None if v is None else to_bytes(v))

    def part(name, fn):
        def f(v):
            if v is None:
                return None
            return fn(_parse_dt(v)[0])
        reg(name, 1, f)

    part("day_of_month", lambda d: d.day)
    part("day", lambda d: d.day)
    part("day_of_year", lambda d: d.timetuple().tm_yday)
    part("doy", lambda d: d.timetuple().tm_yday)
    part("day_of_week", lambda d: d.isoweekday())
    part("dow", lambda d: d.isoweekday())
    part("year", lambda d: d.year)
    part("month", lambda d: d.month)
    part("quarter", lambda d: (d.month - 1) // 3 + 1)
    part("week", lambda d: d.isocalendar()[1])
    part("week_of_year", lambda d: d.isocalendar()[1])
    part("hour", lambda d: d.hour)
    part("minute", lambda d: d.minute)
    part("second", lambda d: d.second)
    part("millisecond", lambda d: d.microsecond // 1000)

    def date_diff(unit, a, b):
        if unit is None or a is None or b is None:
            return None
        u = _text(unit).lower()
        da, _ = _parse_dt(a)
        dbb, _ = _parse_dt(b)
        if u in _UNITS_MS:
            delta = dbb - da
            ms = (delta.days * 86400 + delta.seconds) * 1000 + delta.microseconds // 1000
            return int(ms / _UNITS_MS[u])
        if u in ("month", "quarter", "year"):
            months = (dbb.year - da.year) * 12 + (dbb.month - da.month)
            # a month counts only when it is complete
            probe = _add_months(da, months)
            if months > 0 and probe > dbb:
                months -= 1
            elif months < 0 and probe < dbb:
                months += 1
            return int(months / {"month": 1, "quarter": 3, "year": 12}[u])
        raise TrinoError("INVALID_FUNCTION_ARGUMENT", "'%s' is not a valid Timestamp field" % u)

    def date_add(unit, n, v):
        if unit is None or n is None or v is None:
            return None
        u = _text(unit).lower()
        text = _text(v).strip()
        dt, is_date = _parse_dt(text)
        n = int(n)
        if u in _UNITS_MS:
            if is_date and u not in ("day", "week"):
                raise TrinoError("INVALID_FUNCTION_ARGUMENT", "'%s' is not a valid DATE field" % u)
            dt = dt + datetime.timedelta(milliseconds=n * _UNITS_MS[u])
        elif u in ("month", "quarter", "year"):
            dt = _add_months(dt, n * {"month": 1, "quarter": 3, "year": 12}[u])
        else:
            raise TrinoError("INVALID_FUNCTION_ARGUMENT", "'%s' is not a valid Timestamp field" % u)
        if is_date:
            return dt.strftime("%Y-%m-%d")
        if re.match(r"^\d{1,2}:", text):
            return stored_datetime(canonical_time(dt.strftime("%H:%M:%S.%f"), 6))
        m = re.search(r":\d{2}\.(\d+)", text)
        p = max(len(m.group(1)) if m else 0, 6)
        zone = re.search(r"\s([A-Za-z][\w/+\-]*|[+-]\d{2}:\d{2})$", text)
        out = canonical_timestamp(dt.strftime("%Y-%m-%d %H:%M:%S.%f"), p)
        return stored_datetime(out + (" " + zone.group(1) if zone else ""))

    reg("date_diff", 3, date_diff)
    reg("date_add", 3, date_add)

    def cast(v, target, try_=False):
        if v is None:
            return None
        t = parse_type(target)
        b = t.base
        try:
            if b in ("varchar", "char", "json", "uuid", "ipaddress"):
                if isinstance(v, bytes):
                    raise TrinoError("INVALID_CAST_ARGUMENT", "Cannot cast varbinary to %s" % target)
                if isinstance(v, float):
                    s = repr(v) if not v.is_integer() or abs(v) >= 1e16 else "%.1f" % v
                    s = "NaN" if math.isnan(v) else ("Infinity" if v == float("inf") else (
                        "-Infinity" if v == float("-inf") else s))
                else:
                    s = str(v)
                if b == "json":
                    return json.dumps(v if not isinstance(v, str) else v, separators=(",", ":"))
                if b in ("varchar", "char") and t.params:
                    s = s[:t.params[0]]
                return s
            if b in ("tinyint", "smallint", "integer", "bigint"):
                if isinstance(v, str):
                    s = v.strip()
                    if s.lower() in ("true", "false"):
                        raise ValueError
                    n = int(s)
                elif isinstance(v, float):
                    if math.isnan(v) or math.isinf(v):
                        raise ValueError
                    n = int(decimal.Decimal(repr(v)).to_integral_value(rounding=decimal.ROUND_HALF_UP))
                else:
                    n = int(v)
                lim = {"tinyint": 7, "smallint": 15, "integer": 31, "bigint": 63}[b]
                if not -(1 << lim) <= n < (1 << lim):
                    raise TrinoError("NUMERIC_VALUE_OUT_OF_RANGE", "Out of range for %s: %s" % (b, n))
                return n
            if b in ("real", "double"):
                if isinstance(v, str):
                    s = v.strip()
                    s = {"infinity": "inf", "-infinity": "-inf", "nan": "nan"}.get(s.lower(), s)
                    f = float(s)
                else:
                    f = float(v)
                return "NaN" if math.isnan(f) else f
            if b == "decimal":
                return canonical_decimal(repr(v) if isinstance(v, float) else v, t)
            if b == "boolean":
                if isinstance(v, str):
                    s = v.strip().lower()
                    if s in ("true", "t", "1"):
                        return 1
                    if s in ("false", "f", "0"):
                        return 0
                    raise ValueError
                return 1 if v else 0
            if b == "date":
                return _parse_dt(v)[0].strftime("%Y-%m-%d")
            if b in ("time", "time with time zone"):
                s = _text(v).strip()
                if re.match(r"^-?\d{4}-", s):
                    parts = s.split(None, 2)
                    s = parts[1] if len(parts) > 1 else "00:00:00"
                    if b.endswith("zone") and len(parts) > 2:
                        s += parts[2] if parts[2][0] in "+-" else "+00:00"
                return stored_datetime(canonical_time(s, t.params[0], b.endswith("zone")))
            if b in ("timestamp", "timestamp with time zone"):
                s = _text(v).strip()
                if b == "timestamp":
                    s = re.sub(r"\s+([A-Za-z][\w/+\-]*|[+-]\d{2}:\d{2})$", "", s) if len(s) > 10 else s
                return stored_datetime(canonical_timestamp(s, t.params[0], b.endswith("zone"),
                                                           (session().time_zone if session() else None) or "UTC"))
            if b == "varbinary":
                return to_bytes(v)
            if b == "interval year to month":
                return fmt_ym(ym_months(_text(v)))
            if b == "interval day to second":
                return fmt_ds(ds_millis(_text(v)))
            if b in ("array", "map", "row"):
                return _text(v)
            if b == "unknown":
                return None
        except TrinoError:
            if try_:
                return None
            raise
        except (ValueError, ArithmeticError, decimal.InvalidOperation, OverflowError, IndexError):
            if try_:
                return None
            shown = _text(v) if not isinstance(v, bytes) else v.hex()
            raise TrinoError("INVALID_CAST_ARGUMENT", "Cannot cast '%s' to %s" % (shown, t.text().upper()))
        raise TrinoError("NOT_SUPPORTED", "Cannot cast to %s" % target)

    reg("trino_cast", 2, lambda v, target: cast(v, target))
    reg("trino_try_cast", 2, lambda v, target: cast(v, target, True))
    reg("trino_encode", 2, lambda v, target: v if v is None else json.dumps(encode_value(parse_type(target), v)))
