"""Scalar functions that Trino has and SQLite lacks, registered on the engine's connection."""

import base64
import datetime
import decimal
import functools
import json
import math
import random
import re
import struct
import uuid

from . import datetimes
from .errors import TrinoError
from .types import (INTERVALS, NUMERIC, canonical_decimal, canonical_time, canonical_timestamp, ds_millis, encode_value,
                    fmt_ds, fmt_ym, java_double, parse_type, stored_datetime, to_bytes, ym_months)


def _text(v):
    if isinstance(v, bytes):
        return v.decode("utf-8", "replace")
    return v if isinstance(v, str) else str(v)


def register(db, conn):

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
    def local(form, p):
        d = now_local()[0]
        digits = ("%06d" % d.microsecond + "0" * 6)[:p]
        return d.strftime(form) + ("." + digits if p else "")

    reg("trino_localtimestamp", 0, lambda: local("%Y-%m-%d %H:%M:%S", 3), False)
    reg("trino_localtime", 0, lambda: local("%H:%M:%S", 3), False)
    reg("trino_localtimestamp", 1, lambda p: local("%Y-%m-%d %H:%M:%S", p), False)
    reg("trino_localtime", 1, lambda p: local("%H:%M:%S", p), False)
    # SQLite turns a NaN into NULL, so NaN travels as text
    reg("trino_nan", 0, lambda: "NaN")
    reg("random", 0, lambda: random.random(), False)
    reg("rand", 0, lambda: random.random(), False)
    reg("uuid", 0, lambda: str(uuid.uuid4()), False)

    def chr_(n):
        return None if n is None else chr(int(n))

    reg("chr", 1, chr_)
    reg("codepoint", 1, lambda s: None if s is None else ord(_text(s)))

    reg("strpos", 2, lambda h, n: None if h is None or n is None else strpos(_text(h), _text(n), 1))
    reg("strpos", 3, lambda h, n, k: None if h is None or n is None or k is None else
        strpos(_text(h), _text(n), int(k)))
    for name in ("substr", "substring"):
        reg(name, 2, lambda s, a: None if s is None or a is None else substr(_text_or_bytes(s), int(a)))
        reg(name, 3, lambda s, a, n: None if s is None or a is None or n is None else
            substr(_text_or_bytes(s), int(a), int(n)))
    reg("rpad", 3, lambda s, n, p: None if s is None or n is None or p is None else rpad(_text(s), int(n), _text(p)))
    reg("repeat", 2, lambda v, n: None if n is None else repeat(v, int(n)))
    reg("array_join", 2, lambda a, d: None if a is None or d is None else array_join(a, _text(d)))
    reg("array_join", 3, lambda a, d, r: None if a is None or d is None or r is None else
        array_join(a, _text(d), _text(r)))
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

    def part(name, field):
        reg(name, 1, lambda v: None if v is None else datetimes.extract(field, v))

    for name in ("day_of_month", "day", "day_of_year", "doy", "day_of_week", "dow", "year", "month", "quarter",
                 "week", "week_of_year", "hour", "minute", "second", "millisecond"):
        part(name, name)

    def extract(field, v, type_text):
        if v is None:
            return None
        base = _type(type_text).base if type_text else ""
        return datetimes.extract(field, v, _INTERVAL_KINDS.get(base))

    reg("trino_extract", 3, extract)
    reg("date_diff", 3, lambda unit, a, b: None if unit is None or a is None or b is None else
        datetimes.date_diff(_text(unit), a, b))
    reg("date_add", 3, lambda unit, n, v: None if unit is None or n is None or v is None else
        datetimes.date_add(_text(unit), int(n), v))

    def cast(v, target, source="", try_=False):
        if v is None:
            return None
        try:
            return _cast(v, _type(target), _type(source) if source else None, session)
        except TrinoError:
            if try_:
                return None
            raise

    reg("trino_cast", 2, lambda v, target: cast(v, target))
    reg("trino_cast", 3, lambda v, target, source: cast(v, target, source))
    reg("trino_try_cast", 2, lambda v, target: cast(v, target, try_=True))
    reg("trino_try_cast", 3, lambda v, target, source: cast(v, target, source, True))
    reg("trino_encode", 2, lambda v, target: v if v is None else json.dumps(encode_value(parse_type(target), v)))
    reg("trino_arith", 4, arithmetic)
    reg("trino_interval_arith", 5, interval_arithmetic)
    reg("trino_array", -1, lambda *items: json.dumps([_element(x) for x in items]))
    reg("trino_subscript", 3, subscript)
    conn.create_aggregate("trino_array_agg", 1, _ArrayAggregate)
    reg("trino_row", -1, lambda *items: json.dumps([_element(x) for x in items]))
    reg("trino_map", 0, lambda: "{}")
    reg("trino_map", 2, make_map)
    reg("nan", 0, lambda: "NaN")
    reg("infinity", 0, lambda: float("inf"))


@functools.lru_cache(maxsize=512)
def _type(text):
    return parse_type(text)


_INTERVAL_KINDS = {"interval year to month": "ym", "interval day to second": "ds"}


def strpos(text, sub, instance):
    """The (code point) position of the instance-th `sub` in `text`, counted from the end when negative;
    0 when there is none."""
    if instance == 0:
        raise TrinoError("INVALID_FUNCTION_ARGUMENT", "'instance' must be a positive or negative number.")
    if not sub:
        return 1
    at = len(text) if instance < 0 else -1
    for _ in range(abs(instance)):
        at = text.rfind(sub, 0, at + len(sub) - 1) if instance < 0 else text.find(sub, at + 1)
        if at < 0:
            return 0
    return at + 1


def _text_or_bytes(v):
    return v if isinstance(v, bytes) else _text(v)


def substr(value, start, length=None):
    """Trino's substr of a text (in code points) or of bytes: positions count from 1, a negative start from the
    end; a start of 0, before the beginning or past the end, and a length below 1 give an empty value."""
    n = len(value)
    if start == 0 or n == 0 or (length is not None and length <= 0):
        return value[:0]
    first = start - 1 if start > 0 else n + start
    if not 0 <= first < n:
        return value[:0]
    return value[first:] if length is None else value[first:first + length]


def rpad(text, size, pad):
    if not 0 <= size <= 2147483647:
        raise TrinoError("INVALID_FUNCTION_ARGUMENT", "Target length must be in the range [0..2147483647]")
    if not pad:
        raise TrinoError("INVALID_FUNCTION_ARGUMENT", "Padding string must not be empty")
    if size <= len(text):
        return text[:size]
    fill = size - len(text)
    return text + (pad * (fill // len(pad) + 1))[:fill]


def repeat(element, count):
    if count < 0:
        raise TrinoError("INVALID_FUNCTION_ARGUMENT",
                         "count argument of repeat function must be greater than or equal to 0")
    if count > 10000:
        raise TrinoError("INVALID_FUNCTION_ARGUMENT",
                         "count argument of repeat function must be less than or equal to 10000")
    return json.dumps([_element(element)] * count)


def array_join(array, delimiter, null_text=None):
    """The elements' texts joined; null elements left out, or written as `null_text`."""
    items = json.loads(_text(array))
    texts = [null_text if x is None else x if isinstance(x, str) else json.dumps(x) for x in items]
    return delimiter.join(t for t in texts if t is not None)


_INTEGRAL_BITS = {"tinyint": 8, "smallint": 16, "integer": 32, "bigint": 64}
_OPERATION = {"+": "addition", "-": "subtraction", "*": "multiplication", "/": "division", "%": "modulus"}


def _division_by_zero():
    return TrinoError("DIVISION_BY_ZERO", "Division by zero")


def _float(v):
    return float(v) if not isinstance(v, str) else float(v.strip())


def arithmetic(op, a, b, type_text):
    """a op b in the result type `type_text` ('' when unknown: taken from the values), with
    Trino's errors: division by zero and overflow of integer and decimal results fail."""
    if a is None or b is None:
        return None
    if type_text:
        t = _type(type_text)
    elif isinstance(a, int) and isinstance(b, int):
        t = _type("bigint")
    else:
        t = _type("double")
    base = t.base
    if base in _INTEGRAL_BITS:
        x, y = int(a), int(b)
        if op in "/%" and y == 0:
            raise _division_by_zero()
        if op in "/%":
            q = abs(x) // abs(y) * (1 if (x < 0) == (y < 0) else -1)
            r = q if op == "/" else x - q * y
        else:
            r = x + y if op == "+" else x - y if op == "-" else x * y
        bits = _INTEGRAL_BITS[base]
        if not -(1 << (bits - 1)) <= r < (1 << (bits - 1)):
            raise TrinoError("NUMERIC_VALUE_OUT_OF_RANGE", "%s %s overflow: %d %s %d" % (base, _OPERATION[op], x, op, y))
        return r
    if base == "decimal":
        p, s = t.params
        x, y = (decimal.Decimal(repr(v) if isinstance(v, float) else str(v).strip()) for v in (a, b))
        with decimal.localcontext() as ctx:
            ctx.prec = 100
            ctx.rounding = decimal.ROUND_HALF_UP
            if op in "/%" and y == 0:
                raise _division_by_zero()
            r = x + y if op == "+" else x - y if op == "-" else x * y if op == "*" else x / y if op == "/" else x % y
            r = r.quantize(decimal.Decimal(1).scaleb(-s))
        if r != 0 and len(r.as_tuple().digits) > p:
            raise TrinoError("NUMERIC_VALUE_OUT_OF_RANGE", "Decimal overflow")
        return format(r, "f").lstrip("-") if r == 0 else format(r, "f")
    x, y = _float(a), _float(b)
    if op == "/" and y == 0:
        r = math.nan if x == 0 or math.isnan(x) else math.copysign(math.inf, x) * math.copysign(1.0, y)
    elif op == "%":
        r = math.nan if y == 0 or math.isinf(x) else math.fmod(x, y)
    else:
        r = x + y if op == "+" else x - y if op == "-" else x * y if op == "*" else x / y
    return _floating(r, base)


def _interval_units(v, base):
    """Months or milliseconds of a stored interval value."""
    if isinstance(v, int):
        return v
    return ym_months(_text(v)) if base == "interval year to month" else ds_millis(_text(v))


def interval_arithmetic(op, a, b, type_a, type_b):
    """a op b where one operand or both are intervals (see types.interval_arithmetic_type), as Trino computes
    it on months or milliseconds: exact for whole numbers, cut toward zero after a product with any other
    number (which Trino takes as a double); the result in the interval's text form, or a date, time or
    timestamp moved by the interval."""
    if a is None or b is None:
        return None
    ta, tb = _type(type_a), _type(type_b)
    if ta.base not in INTERVALS:
        a, b, ta, tb = b, a, tb, ta
    x = _interval_units(a, ta.base)
    if tb.base not in INTERVALS and tb.base not in NUMERIC:
        # a date, time or timestamp moved by the interval (the interval never comes first in a subtraction)
        return datetimes.plus_interval(b, _INTERVAL_KINDS[ta.base], x, op == "-")
    if tb.base in INTERVALS:
        r = x + _interval_units(b, tb.base) if op == "+" else x - _interval_units(b, tb.base)
    elif tb.base in _INTEGRAL_BITS:
        r = x * int(b)
    else:
        y = _float(b)
        if math.isnan(y):
            raise TrinoError("INVALID_FUNCTION_ARGUMENT", "Cannot multiply by double NaN")
        f = x * y
        # Java's cast of a double to long: toward zero, infinities to the long's bounds
        r = int(f) if math.isfinite(f) else (1 << 63) - 1 if f > 0 else -(1 << 63)
    return fmt_ym(r) if ta.base == "interval year to month" else fmt_ds(r)


def _floating(f, base):
    """A real or double value as stored: reals rounded to 4 bytes, NaN as text (SQLite would make it NULL)."""
    if base == "real" and math.isfinite(f):
        try:
            f = struct.unpack("f", struct.pack("f", f))[0]
        except OverflowError:
            f = math.copysign(math.inf, f)
    return "NaN" if math.isnan(f) else f


def _element(v):
    if isinstance(v, bytes):
        return base64.b64encode(v).decode("ascii")
    if isinstance(v, str) and v[:1] in "[{":
        # a nested array, map or row value
        try:
            return json.loads(v)
        except ValueError:
            pass
    return v


class _ArrayAggregate:
    """The values of a transform's elements, in order, as an array."""

    def __init__(self):
        self.items = []

    def step(self, value):
        self.items.append(_element(value))

    def finalize(self):
        return json.dumps(self.items)


def subscript(value, index, type_text):
    """value[index] of an array (counted from 1), a row or a map, with Trino's errors; the element as stored."""
    if value is None or index is None:
        return None
    t = _type(type_text) if type_text else None
    items = json.loads(_text(value))
    if isinstance(items, dict):
        key = index if isinstance(index, str) else json.dumps(index)
        if key not in items:
            raise TrinoError("INVALID_FUNCTION_ARGUMENT", "Key not present in map: %s" % key)
        return _stored_element(items[key], t.children[1] if t is not None else None)
    k = int(index)
    if k == 0:
        raise TrinoError("INVALID_FUNCTION_ARGUMENT", "SQL array indices start at 1")
    if k < 0:
        raise TrinoError("INVALID_FUNCTION_ARGUMENT", "Array subscript is negative: %d" % k)
    if k > len(items):
        raise TrinoError("INVALID_FUNCTION_ARGUMENT",
                         "Array subscript must be less than or equal to array length: %d > %d" % (k, len(items)))
    element = None
    if t is not None and t.base == "array":
        element = t.children[0]
    elif t is not None and t.base == "row":
        element = t.children[k - 1]
    return _stored_element(items[k - 1], element)


def _stored_element(v, ttype):
    """An element of an array, row or map value as a column of its type stores it."""
    if isinstance(v, (list, dict)):
        return json.dumps(v)
    if isinstance(v, bool):
        return int(v)
    if ttype is not None and ttype.base == "varbinary" and isinstance(v, str):
        return base64.b64decode(v)
    return v


def make_map(keys, values):
    if keys is None or values is None:
        return None
    ks, vs = json.loads(_text(keys)), json.loads(_text(values))
    if len(ks) != len(vs):
        raise TrinoError("INVALID_FUNCTION_ARGUMENT", "Key and value arrays must be the same length")
    out = {}
    for k, v in zip(ks, vs):
        if k is None:
            raise TrinoError("INVALID_FUNCTION_ARGUMENT", "map key cannot be null")
        key = k if isinstance(k, str) else json.dumps(k)
        if key in out:
            raise TrinoError("INVALID_FUNCTION_ARGUMENT", "Duplicate map keys (%s) are not allowed" % key)
        out[key] = v
    return json.dumps(out)


# type names in cast messages, as Trino's operators write them
_CAST_NAME = {"integer": "INT"}
_JAVA_DECIMAL = re.compile(r"^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?[fFdD]?$")


def _source_kind(v, src):
    """What a value to cast is: its type's base, or one guessed from the value."""
    if src is not None and src.base != "unknown":
        return src.base
    if isinstance(v, bool) or isinstance(v, int):
        return "bigint"
    if isinstance(v, float):
        return "double"
    if isinstance(v, bytes):
        return "varbinary"
    return None


def _cast(v, t, src, session):
    b = t.base
    kind = _source_kind(v, src)
    text = _text(v) if not isinstance(v, bytes) else v.hex()

    def bad(message=None):
        return TrinoError("INVALID_CAST_ARGUMENT",
                          message or "Cannot cast '%s' to %s" % (text, _CAST_NAME.get(b, t.text().upper())))

    if b in ("varchar", "char", "json", "uuid", "ipaddress"):
        if kind == "varbinary":
            raise bad("Cannot cast varbinary to %s" % t.text())
        if kind in ("double", "real") or isinstance(v, float) and kind is None:
            s = java_double(_float(v))
        elif kind == "decimal":
            s = canonical_decimal(v if not isinstance(v, float) else repr(v), src)
        elif kind == "boolean":
            s = "true" if v in (1, True, "1", "true") else "false"
        else:
            s = str(v)
        if b == "json":
            # json stays the same text; any other value becomes a JSON string
            return text if kind == "json" else json.dumps(v, separators=(",", ":"))
        if b in ("varchar", "char") and t.params:
            s = s[:t.params[0]]
        return s
    if b in _INTEGRAL_BITS:
        bits = _INTEGRAL_BITS[b]
        lo, hi = -(1 << (bits - 1)), 1 << (bits - 1)
        if kind in ("double", "real"):
            f = _float(v)
            n = None if not math.isfinite(f) else int(decimal.Decimal(repr(f)).to_integral_value(decimal.ROUND_HALF_UP))
            if n is None or not lo <= n < hi:
                if b in ("integer", "bigint"):
                    raise bad("Unable to cast %s to %s" % (java_double(f), b))
                raise TrinoError("NUMERIC_VALUE_OUT_OF_RANGE", "Out of range for %s: %s" % (b, java_double(f)))
            return n
        if kind == "decimal":
            d = decimal.Decimal(repr(v) if isinstance(v, float) else str(v))
            n = int(d.to_integral_value(decimal.ROUND_HALF_UP))
            if not lo <= n < hi:
                raise bad("Cannot cast '%s' to %s" % (canonical_decimal(d, src), b.upper()))
            return n
        if kind in _INTEGRAL_BITS or kind == "boolean":
            n = int(v)
            if not lo <= n < hi:
                raise TrinoError("NUMERIC_VALUE_OUT_OF_RANGE", "Out of range for %s: %d" % (b, n))
            return n
        s = text.strip()
        if not re.fullmatch(r"[+-]?\d+", s) or not lo <= int(s) < hi:
            raise bad()
        return int(s)
    if b in ("real", "double"):
        if isinstance(v, (int, float)):
            f = float(v)
        else:
            s = text.strip()
            specials = {"NaN": math.nan, "Infinity": math.inf, "+Infinity": math.inf, "-Infinity": -math.inf}
            if s in specials:
                f = specials[s]
            elif _JAVA_DECIMAL.match(s):
                f = float(s.rstrip("fFdD"))
            else:
                raise bad("Cannot cast '%s' to %s" % (text, b.upper()))
        return _floating(f, b)
    if b == "decimal":
        return canonical_decimal(repr(v) if isinstance(v, float) else v, t)
    if b == "boolean":
        if isinstance(v, (int, float)):
            return 1 if v else 0
        if text in ("1", "t", "T") or text.lower() == "true":
            return 1
        if text in ("0", "f", "F") or text.lower() == "false":
            return 0
        raise bad("Cannot cast '%s' to BOOLEAN" % text)
    try:
        if b == "date":
            if kind in ("varchar", "char") and not re.fullmatch(r"\s*[+-]?\d{1,6}-\d{1,2}-\d{1,2}\s*", text):
                raise ValueError(text)
            v = datetimes.Value.parse(text)
            if v.kind == "time":
                raise ValueError(text)
            return v.day().text()
        if b in ("time", "time with time zone"):
            s = text.strip()
            if re.match(r"^-?\d{4}-", s):
                parts = s.split(None, 2)
                s = parts[1] if len(parts) > 1 else "00:00:00"
                if b.endswith("zone") and len(parts) > 2:
                    s += parts[2] if parts[2][0] in "+-" else "+00:00"
            return stored_datetime(canonical_time(s, t.params[0], b.endswith("zone")))
        if b in ("timestamp", "timestamp with time zone"):
            s = text.strip()
            if b == "timestamp":
                s = re.sub(r"\s+([A-Za-z][\w/+\-]*|[+-]\d{2}:\d{2})$", "", s) if len(s) > 10 else s
            zone = (session().time_zone if session() else None) or "UTC"
            return stored_datetime(canonical_timestamp(s, t.params[0], b.endswith("zone"), zone))
    except (ValueError, IndexError, OverflowError, TrinoError):
        what = "date" if b == "date" else "time" if b.startswith("time ") or b == "time" else "timestamp"
        raise bad("Value cannot be cast to %s: %s" % (what, text))
    try:
        if b == "varbinary":
            return to_bytes(v)
        if b == "interval year to month":
            return fmt_ym(ym_months(text))
        if b == "interval day to second":
            return fmt_ds(ds_millis(text))
    except (ValueError, ArithmeticError):
        raise bad()
    if b in ("array", "map", "row"):
        return text
    if b == "unknown":
        return None
    raise TrinoError("NOT_SUPPORTED", "Cannot cast to %s" % t.text())

