"""Trino types: parsing of type texts, type signatures and JSON value encoding."""

import base64
import datetime
import decimal
import json
import math
import re
import struct

from .errors import TrinoError


class TType:
    """A parsed Trino type. `base` is the raw type name, `params` its numeric
    arguments, `children` the element types (array, map, row) and `fields`
    the row field names."""

    __slots__ = ("base", "params", "children", "fields")

    def __init__(self, base, params=(), children=(), fields=()):
        self.base = base
        self.params = tuple(params)
        self.children = tuple(children)
        self.fields = tuple(fields)

    def __eq__(self, other):
        return isinstance(other, TType) and self.text() == other.text()

    def __hash__(self):
        return hash(self.text())

    def __repr__(self):
        return "TType(%s)" % self.text()

    # -- names -----------------------------------------------------------
    def text(self, parametric=True):
        b = self.base
        if b in ("decimal", "varchar", "char") and self.params:
            return "%s(%s)" % (b, ",".join(str(p) for p in self.params))
        if b in ("time", "timestamp"):
            return "%s(%d)" % (b, self.params[0]) if parametric else b
        if b in ("time with time zone", "timestamp with time zone"):
            head = b.split(" ")[0]
            if parametric:
                return "%s(%d) with time zone" % (head, self.params[0])
            return b
        if b == "array":
            return "array(%s)" % self.children[0].text(parametric)
        if b == "map":
            return "map(%s, %s)" % (self.children[0].text(parametric), self.children[1].text(parametric))
        if b == "row":
            return "row(%s)" % ", ".join(
                (("%s %s" % (f, c.text(parametric))) if f else c.text(parametric))
                for f, c in zip(self.fields, self.children))
        return b

    def signature(self, parametric=True):
        """The client type signature object of this type."""
        b = self.base
        args = []
        raw = b
        if b in ("decimal", "varchar", "char"):
            if b == "varchar" and not self.params:
                args = [{"kind": "LONG", "value": 2147483647}]
            else:
                args = [{"kind": "LONG", "value": p} for p in self.params]
        elif b in ("time", "timestamp", "time with time zone", "timestamp with time zone"):
            if parametric:
                args = [{"kind": "LONG", "value": self.params[0]}]
        elif b in ("array", "map"):
            args = [{"kind": "TYPE", "value": c.signature(parametric)} for c in self.children]
        elif b == "row":
            for f, c in zip(self.fields, self.children):
                named = {"typeSignature": c.signature(parametric)}
                if f:
                    named = {"fieldName": {"name": f, "delimited": False}, "typeSignature": c.signature(parametric)}
                args.append({"kind": "NAMED_TYPE", "value": named})
        return {"rawType": raw, "arguments": args}

    def column(self, name, parametric=True):
        return {"name": name, "type": self.text(parametric), "typeSignature": self.signature(parametric)}

    @property
    def precision(self):
        return self.params[0] if self.params else None

    def is_integral(self):
        return self.base in ("tinyint", "smallint", "integer", "bigint")

    def storage_class(self):
        """The SQLite affinity word used when this type is stored in a table."""
        b = self.base
        if b in ("boolean", "tinyint", "smallint", "integer", "bigint"):
            return "INT"
        if b in ("real", "double"):
            return "REAL"
        if b == "varbinary":
            return "BLOB"
        return "TEXT"


SIMPLE = {
    "boolean", "tinyint", "smallint", "integer", "bigint", "real", "double", "varbinary", "json",
    "date", "uuid", "ipaddress", "unknown", "interval year to month", "interval day to second",
    "hyperloglog", "p4hyperloglog", "qdigest", "tdigest", "setdigest",
}
ALIASES = {"int": "integer", "float": "real", "double precision": "double", "string": "varchar"}

_TOK = re.compile(r'\s*(?:(\d+)|("(?:[^"]|"")*")|([A-Za-z_][A-Za-z0-9_]*)|([(),]))')


def _tokens(text):
    pos = 0
    out = []
    text = text.strip()
    while pos < len(text):
        m = _TOK.match(text, pos)
        if not m or m.end() == pos:
            raise TrinoError("TYPE_NOT_FOUND", "Unknown type: %s" % text)
        pos = m.end()
        if m.group(1):
            out.append(("num", m.group(1)))
        elif m.group(2):
            out.append(("qid", m.group(2)[1:-1].replace('""', '"')))
        elif m.group(3):
            out.append(("id", m.group(3).lower()))
        else:
            out.append(("p", m.group(4)))
    return out


def parse_type(text):
    """Parses a Trino type text (any case, blanks allowed) into a TType."""
    if isinstance(text, TType):
        return text
    toks = _tokens(text)
    # a fully quoted type name such as "interval year to month"
    if len(toks) == 1 and toks[0][0] == "qid":
        return parse_type(toks[0][1])
    t, pos = _parse(toks, 0, text)
    if pos != len(toks):
        raise TrinoError("TYPE_NOT_FOUND", "Unknown type: %s" % text)
    return t


def _parse(toks, pos, text):
    def bad():
        raise TrinoError("TYPE_NOT_FOUND", "Unknown type: %s" % text)

    if pos >= len(toks) or toks[pos][0] not in ("id", "qid"):
        bad()
    words = [toks[pos][1]]
    pos += 1
    if toks[pos - 1][0] == "id":
        if words[0] == "interval" and pos + 2 < len(toks) + 0:
            words += [x[1] for x in toks[pos:pos + 3]]
            pos += 3
        elif words[0] == "double" and pos < len(toks) and toks[pos] == ("id", "precision"):
            words.append("precision")
            pos += 1
    name = " ".join(words)
    name = ALIASES.get(name, name)
    params = []
    children = []
    fields = []
    if pos < len(toks) and toks[pos] == ("p", "("):
        pos += 1
        if name in ("array", "map", "row"):
            while True:
                fname = None
                if (name == "row" and pos + 1 < len(toks) and toks[pos][0] in ("id", "qid")
                        and toks[pos + 1][0] in ("id", "qid")
                        and toks[pos + 1][1] not in ("with", "precision", "year", "day")):
                    fname = toks[pos][1]
                    pos += 1
                child, pos = _parse(toks, pos, text)
                children.append(child)
                fields.append(fname)
                if pos < len(toks) and toks[pos] == ("p", ","):
                    pos += 1
                    continue
                break
        else:
            while pos < len(toks) and toks[pos][0] == "num":
                params.append(int(toks[pos][1]))
                pos += 1
                if pos < len(toks) and toks[pos] == ("p", ","):
                    pos += 1
        if pos >= len(toks) or toks[pos] != ("p", ")"):
            bad()
        pos += 1
    if pos + 2 < len(toks) and [x[1] for x in toks[pos:pos + 3]] == ["with", "time", "zone"]:
        name = name + " with time zone"
        pos += 3
    if name in SIMPLE:
        if params or children:
            bad()
        return TType(name), pos
    if name == "decimal":
        if not params:
            params = [38, 0]
        elif len(params) == 1:
            params.append(0)
        p, s = params
        if not (1 <= p <= 38 and 0 <= s <= p):
            raise TrinoError("INVALID_FUNCTION_ARGUMENT", "DECIMAL precision must be in range [1, 38]: %s" % text)
        return TType("decimal", params), pos
    if name in ("varchar", "char"):
        if name == "char" and not params:
            params = [1]
        if len(params) > 1:
            bad()
        return TType(name, params), pos
    if name in ("time", "timestamp", "time with time zone", "timestamp with time zone"):
        if not params:
            params = [3]
        if len(params) != 1 or params[0] > 12:
            bad()
        return TType(name, params), pos
    if name == "array" and len(children) == 1:
        return TType("array", (), children), pos
    if name == "map" and len(children) == 2:
        return TType("map", (), children), pos
    if name == "row" and children:
        return TType("row", (), children, fields), pos
    bad()


# -- value canonicalisation ------------------------------------------------

_DATE = re.compile(r"^\s*([-+]?\d{1,6})-(\d{1,2})-(\d{1,2})\s*$")
_TIME = re.compile(r"^(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,12}))?)?$")
_ZONE = re.compile(r"^(.*?\d)(?:\s*([+-]\d{1,2}(?::?\d{2})?)|\s+([A-Za-z][\w/+\-]*))$")


def _round_fraction(frac, p):
    """(carry seconds, fraction text of p digits) of fraction digits `frac`."""
    pico = int((frac or "").ljust(12, "0")[:12] or "0")
    unit = 10 ** (12 - p)
    r = (pico + unit // 2) // unit
    if r >= 10 ** p:
        return 1, "0" * p
    return 0, (str(r).rjust(p, "0") if p else "")


def _parse_date(text):
    m = _DATE.match(text)
    if not m:
        raise ValueError(text)
    y, mo, d = int(m.group(1)), int(m.group(2)), int(m.group(3))
    if not (1 <= mo <= 12 and 1 <= d <= _days_in_month(y, mo)):
        raise ValueError(text)
    return y, mo, d


def _fmt_date(y, mo, d):
    # four-digit years, signed beyond them (Java's "uuuu" pattern)
    if y < 0:
        return "-%04d-%02d-%02d" % (-y, mo, d)
    if y > 9999:
        return "+%d-%02d-%02d" % (y, mo, d)
    return "%04d-%02d-%02d" % (y, mo, d)


def _days_in_month(y, mo):
    leap = y % 4 == 0 and (y % 100 != 0 or y % 400 == 0)
    return (31, 29 if leap else 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31)[mo - 1]


def _next_day(y, mo, d):
    """The proleptic Gregorian day after y-mo-d, for any year."""
    if d < _days_in_month(y, mo):
        return y, mo, d + 1
    if mo < 12:
        return y, mo + 1, 1
    return y + 1, 1, 1


def _split_zone(text):
    m = _ZONE.match(text.strip())
    if not m:
        return text.strip(), None
    zone = m.group(2) or m.group(3)
    if zone and m.group(2):
        z = zone
        sign, rest = z[0], z[1:].replace(":", "")
        hh = rest[:-2] if len(rest) > 2 else rest
        mm = rest[-2:] if len(rest) > 2 else "00"
        zone = "%s%02d:%s" % (sign, int(hh), mm)
    return m.group(1), zone


def _parse_time(text):
    m = _TIME.match(text.strip())
    if not m:
        raise ValueError(text)
    h, mi, s = int(m.group(1)), int(m.group(2)), int(m.group(3) or 0)
    if h > 23 or mi > 59 or s > 59:
        raise ValueError(text)
    return h * 3600 + mi * 60 + s, m.group(4) or ""


def canonical_time(text, p, with_zone=False):
    body, zone = _split_zone(text) if with_zone else (text.strip(), None)
    secs, frac = _parse_time(body)
    carry, f = _round_fraction(frac, p)
    secs = (secs + carry) % 86400
    out = "%02d:%02d:%02d" % (secs // 3600, secs // 60 % 60, secs % 60)
    if p:
        out += "." + f
    if with_zone:
        out += zone if zone else "+00:00"
    return out


def canonical_timestamp(text, p, with_zone=False, default_zone="UTC"):
    text = text.strip()
    zone = None
    if with_zone:
        text, zone = _split_zone(text)
    parts = text.replace("T", " ", 1).split(None, 1) if "T" in text[:11] else text.split(None, 1)
    y, mo, d = _parse_date(parts[0])
    secs, frac = _parse_time(parts[1]) if len(parts) > 1 else (0, "")
    carry, f = _round_fraction(frac, p)
    secs += carry
    if secs >= 86400:
        # rounding may carry past 9999-12-31, which the value then shows as year +10000
        secs -= 86400
        y, mo, d = _next_day(y, mo, d)
    out = "%s %02d:%02d:%02d" % (_fmt_date(y, mo, d), secs // 3600, secs // 60 % 60, secs % 60)
    if p:
        out += "." + f
    if with_zone:
        out += " " + (zone or default_zone)
    return out


_FRACTION = re.compile(r"(:\d\d)\.(\d*?)0*(?=$|[^\d])")


def stored_datetime(text):
    """The stored form of a time or timestamp text: trailing zeros of the fraction
    removed, so that values of any precision compare as text."""
    return _FRACTION.sub(lambda m: m.group(1) + ("." + m.group(2) if m.group(2) else ""), text, count=1)


def literal_precision(text):
    """Fraction digits written in a time or timestamp literal."""
    m = re.search(r":\d{1,2}\.(\d+)", text)
    return len(m.group(1)) if m else 0


def has_zone(text):
    return _split_zone(text.strip())[1] is not None


def ym_months(text):
    """Months of an interval-year-to-month text: 'Y-M', '-Y-M' or 'N'."""
    t = text.strip()
    m = re.match(r"^([+-])?(\d+)(?:-(\d+))?$", t)
    if not m:
        raise ValueError(text)
    months = int(m.group(2)) * 12 + int(m.group(3)) if m.group(3) is not None else int(m.group(2))
    return -months if m.group(1) == "-" else months


def fmt_ym(months):
    sign = "-" if months < 0 else ""
    months = abs(months)
    return "%s%d-%d" % (sign, months // 12, months % 12)


def ds_millis(text, unit="day"):
    """Milliseconds of an interval-day-to-second text 'D H:M:S.F', 'H:M:S' or a
    bare number read in `unit`."""
    t = text.strip()
    m = re.match(r"^([+-])?(?:(\d+)\s+)?(\d+):(\d+)(?::(\d+)(?:\.(\d+))?)?$", t)
    if m:
        days = int(m.group(2) or 0)
        h, mi = int(m.group(3)), int(m.group(4))
        s = int(m.group(5) or 0)
        frac = (m.group(6) or "").ljust(3, "0")[:3]
        ms = (((days * 24 + h) * 60 + mi) * 60 + s) * 1000 + int(frac or 0)
        return -ms if m.group(1) == "-" else ms
    m = re.match(r"^([+-])?(\d+)(?:\.(\d+))?$", t)
    if not m:
        raise ValueError(text)
    factor = {"day": 86400000, "hour": 3600000, "minute": 60000, "second": 1000}[unit]
    whole = int(m.group(2)) * factor
    if m.group(3):
        whole += int(round(float("0." + m.group(3)) * factor))
    return -whole if m.group(1) == "-" else whole


_INTERVAL_FIELDS = ("YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND")
_INTERVAL_PARTS = {"YEAR": (r"(\d+)", "-"), "MONTH": (r"(\d+)", None), "DAY": (r"(\d+)", " "),
                   "HOUR": (r"(\d+)", ":"), "MINUTE": (r"(\d+)", ":"), "SECOND": (r"(\d+)(?:\.(\d+))?", None)}
_FIELD_MILLIS = {"DAY": 86400000, "HOUR": 3600000, "MINUTE": 60000, "SECOND": 1000}


def interval_literal(value, start, end=None):
    """("ym", months) or ("ds", milliseconds) of the text of INTERVAL 'value' start [TO end], read
    as a Trino server reads it: a leading '-' negates the whole value, and the text holds the
    fields from `start` on, up to `end` at most, each unsigned. Raises TrinoError INVALID_LITERAL."""
    end = end or start
    qualifier = start if end == start else "%s TO %s" % (start, end)
    bad = TrinoError("INVALID_LITERAL", "Invalid INTERVAL %s value: %s" % (qualifier, value))
    i, j = _INTERVAL_FIELDS.index(start), _INTERVAL_FIELDS.index(end)
    if j < i or (i < 2 <= j):
        raise bad
    fields = _INTERVAL_FIELDS[i:j + 1]
    text = value[1:] if value.startswith("-") else value
    for n in range(len(fields), 0, -1):
        pattern = "".join(_INTERVAL_PARTS[f][0] + (_INTERVAL_PARTS[f][1] or "" if k < n - 1 else "")
                          for k, f in enumerate(fields[:n]))
        m = re.fullmatch(pattern, text)
        if m:
            break
    else:
        raise bad
    numbers = [int(g) if g is not None else 0 for g in m.groups()]
    sign = -1 if value.startswith("-") else 1
    if i < 2:
        months = numbers[0] * (12 if fields[0] == "YEAR" else 1) + (numbers[1] if n == 2 else 0)
        return "ym", sign * months
    total = sum(v * _FIELD_MILLIS[f] for v, f in zip(numbers, fields[:n]))
    if fields[n - 1] == "SECOND":
        total += int((m.groups()[-1] or "").ljust(3, "0")[:3] or 0)
    return "ds", sign * total


def fmt_ds(ms):
    sign = "-" if ms < 0 else ""
    ms = abs(ms)
    s, f = divmod(ms, 1000)
    mi, s = divmod(s, 60)
    h, mi = divmod(mi, 60)
    d, h = divmod(h, 24)
    return "%s%d %02d:%02d:%02d.%03d" % (sign, d, h, mi, s, f)


def canonical_decimal(value, t):
    p, s = t.params
    try:
        d = decimal.Decimal(str(value).strip()) if not isinstance(value, decimal.Decimal) else value
    except decimal.InvalidOperation:
        raise TrinoError("INVALID_CAST_ARGUMENT", "Cannot cast '%s' to %s" % (value, t.text().upper()))
    if not d.is_finite():
        raise TrinoError("INVALID_CAST_ARGUMENT", "Cannot cast '%s' to %s" % (value, t.text().upper()))
    with decimal.localcontext() as ctx:
        ctx.prec = 80
        ctx.rounding = decimal.ROUND_HALF_UP
        q = d.quantize(decimal.Decimal(1).scaleb(-s))
    digits = len(q.as_tuple().digits)
    if q != 0 and digits > p:
        raise TrinoError("NUMERIC_VALUE_OUT_OF_RANGE",
                         "Cannot cast DECIMAL '%s' to DECIMAL(%d, %d)" % (value, p, s))
    out = format(q, "f")
    if out.startswith("-") and q == 0:
        out = out[1:]
    return out


def decimal_type_of_literal(text):
    t = text.strip().lstrip("+-")
    if "." in t:
        a, b = t.split(".", 1)
    else:
        a, b = t, ""
    a = a.lstrip("0")
    p = max(len(a) + len(b), 1)
    return TType("decimal", (min(max(p, len(b)), 38), len(b)))


def real_text(f):
    """Shortest text that reads back as the same 4-byte float."""
    for n in range(6, 10):
        t = "%.*g" % (n, f)
        if struct.unpack("f", struct.pack("f", float(t)))[0] == f:
            return float(t)
    return f


def _finite(f):
    if math.isnan(f):
        return "NaN"
    if math.isinf(f):
        return "Infinity" if f > 0 else "-Infinity"
    return f


def to_bytes(v):
    if isinstance(v, (bytes, bytearray, memoryview)):
        return bytes(v)
    return str(v).encode("utf-8")


def encode_value(t, v, parametric=True):
    """The JSON value of a stored value `v` of type `t` in a result page."""
    if v is None:
        return None
    b = t.base
    if b == "boolean":
        if isinstance(v, str):
            return v.strip().lower() in ("true", "1")
        return bool(v)
    if b in ("tinyint", "smallint", "integer", "bigint"):
        if isinstance(v, str):
            return int(decimal.Decimal(v.strip()))
        return int(v)
    if b == "double":
        return _finite(float(v))
    if b == "real":
        f = float(v)
        if not math.isfinite(f):
            return _finite(f)
        try:
            f = struct.unpack("f", struct.pack("f", f))[0]
        except OverflowError:
            return "Infinity" if f > 0 else "-Infinity"
        return real_text(f)
    if b == "decimal":
        return canonical_decimal(v if not isinstance(v, float) else repr(v), t)
    if b == "char":
        s = v.decode("utf-8", "replace") if isinstance(v, bytes) else str(v)
        n = t.params[0] if t.params else 1
        return s.ljust(n)
    if b in ("varchar", "uuid", "ipaddress", "json", "unknown"):
        if isinstance(v, bytes):
            return v.decode("utf-8", "replace")
        if isinstance(v, float):
            return repr(v)
        return str(v)
    if b in ("varbinary", "hyperloglog", "p4hyperloglog", "qdigest", "tdigest", "setdigest"):
        return base64.b64encode(to_bytes(v)).decode("ascii")
    if b == "date":
        return _fmt_date(*_parse_date(str(v)))
    p = t.params[0] if t.params else 3
    if not parametric and b in ("time", "timestamp", "time with time zone", "timestamp with time zone"):
        p = 3
    if b == "time":
        return canonical_time(str(v), p)
    if b == "time with time zone":
        return canonical_time(str(v), p, True)
    if b == "timestamp":
        return canonical_timestamp(str(v), p)
    if b == "timestamp with time zone":
        return canonical_timestamp(str(v), p, True)
    if b == "interval year to month":
        return fmt_ym(ym_months(str(v))) if not isinstance(v, int) else fmt_ym(v)
    if b == "interval day to second":
        return fmt_ds(ds_millis(str(v))) if not isinstance(v, int) else fmt_ds(v)
    if b in ("array", "map", "row"):
        if isinstance(v, (bytes, str)):
            try:
                v = json.loads(v)
            except ValueError:
                return v if isinstance(v, str) else v.decode("utf-8", "replace")
        return _encode_elements(t, v, parametric)
    return v if isinstance(v, (int, float, str)) else str(v)


def _encode_elements(t, v, parametric):
    """Elements of an array, map or row value, each in its own type's JSON form."""
    if not t.children:
        return v
    try:
        if t.base == "array" and isinstance(v, list):
            return [_encode_element(t.children[0], x, parametric) for x in v]
        if t.base == "map" and isinstance(v, dict):
            kt, vt = t.children
            return {_map_key(_encode_element(kt, k, parametric)): _encode_element(vt, x, parametric)
                    for k, x in v.items()}
        if t.base == "row" and isinstance(v, list) and len(v) == len(t.children):
            return [_encode_element(c, x, parametric) for c, x in zip(t.children, v)]
    except (ValueError, TypeError, ArithmeticError, decimal.InvalidOperation, TrinoError):
        pass
    return v


def _encode_element(t, v, parametric):
    """An element of an array, map or row value; a varbinary element is kept in its stored form, its base64
    text, which is already its JSON value."""
    if isinstance(v, str) and t.base == "varbinary":
        return v
    return encode_value(t, v, parametric)


def _map_key(k):
    if isinstance(k, bool):
        return "true" if k else "false"
    return k if isinstance(k, str) else json.dumps(k)


def java_double(f):
    """The text Java gives a double (Double.toString)."""
    if math.isnan(f):
        return "NaN"
    if math.isinf(f):
        return "Infinity" if f > 0 else "-Infinity"
    if f == 0:
        return "-0.0" if math.copysign(1.0, f) < 0 else "0.0"
    sign = "-" if f < 0 else ""
    d = decimal.Decimal(repr(abs(f)))
    if 1e-3 <= abs(f) < 1e7:
        text = format(d, "f")
        return sign + (text if "." in text else text + ".0")
    digits = "".join(map(str, d.as_tuple().digits)).rstrip("0") or "0"
    return "%s%s.%sE%d" % (sign, digits[0], digits[1:] or "0", d.adjusted())


# -- type relations ----------------------------------------------------------

_INTEGRAL = ("tinyint", "smallint", "integer", "bigint")
_INTEGRAL_DIGITS = {"tinyint": 3, "smallint": 5, "integer": 10, "bigint": 19}
NUMERIC = set(_INTEGRAL) | {"real", "double", "decimal"}


def _as_decimal(t):
    return (_INTEGRAL_DIGITS[t.base], 0) if t.base in _INTEGRAL else t.params


def common_super_type(a, b):
    """The type both a and b coerce to (as in a VALUES list or CASE), None when not known."""
    if a is None or b is None:
        return None
    if a.base == "unknown":
        return b
    if b.base == "unknown" or a == b:
        return a
    if a.base in NUMERIC and b.base in NUMERIC:
        if "double" in (a.base, b.base):
            return TType("double")
        if "real" in (a.base, b.base):
            return TType("real")
        if a.base in _INTEGRAL and b.base in _INTEGRAL:
            return a if _INTEGRAL.index(a.base) >= _INTEGRAL.index(b.base) else b
        (p1, s1), (p2, s2) = _as_decimal(a), _as_decimal(b)
        s = max(s1, s2)
        return TType("decimal", (min(38, max(p1 - s1, p2 - s2) + s), s))
    if a.base in ("varchar", "char") and b.base in ("varchar", "char"):
        if not a.params or not b.params:
            return TType("varchar")
        return TType(a.base if a.base == b.base else "varchar", (max(a.params[0], b.params[0]),))
    if a.base == b.base and a.base in ("time", "timestamp", "time with time zone", "timestamp with time zone"):
        return TType(a.base, (max(a.params[0], b.params[0]),))
    if {a.base, b.base} == {"date", "timestamp"}:
        return a if a.base == "timestamp" else b
    if a.base == b.base and a.base in ("array", "map") and len(a.children) == len(b.children):
        children = [common_super_type(x, y) for x, y in zip(a.children, b.children)]
        return None if None in children else TType(a.base, (), children)
    return None


def arithmetic_type(op, a, b):
    """The result type of `a op b` for numeric operands, None when not known or not numeric."""
    if a is None or b is None:
        return None
    if a.base == "unknown" and b.base == "unknown":
        return TType("integer")
    a = b if a.base == "unknown" else a
    b = a if b.base == "unknown" else b
    if a.base not in NUMERIC or b.base not in NUMERIC:
        return None
    if a.base != "decimal" and b.base != "decimal" or "double" in (a.base, b.base) or "real" in (a.base, b.base):
        return common_super_type(a, b)
    (p1, s1), (p2, s2) = _as_decimal(a), _as_decimal(b)
    if op in "+-":
        s = max(s1, s2)
        p = 1 + s + max(p1 - s1, p2 - s2)
    elif op == "*":
        p, s = p1 + p2, s1 + s2
    elif op == "/":
        p, s = p1 + s2 + max(0, s2 - s1), max(s1, s2)
    else:
        s = max(s1, s2)
        p = min(p1 - s1, p2 - s2) + s
    return TType("decimal", (min(p, 38), min(s, 38)))


INTERVALS = ("interval year to month", "interval day to second")
DATETIMES = ("date", "time", "time with time zone", "timestamp", "timestamp with time zone")
# (interval, date-time) pairs that Trino adds: a time moves only by a day-to-second interval
_MOVABLE = {(i, d) for i in INTERVALS for d in DATETIMES if not (d.startswith("time ") or d == "time")} | {
    ("interval day to second", "time"), ("interval day to second", "time with time zone")}


def interval_arithmetic_type(op, a, b):
    """The result type of `a op b` when Trino computes it with an interval: the sum or difference of two
    intervals of one family, an interval multiplied by a number (either way round), or a date, time or
    timestamp plus or minus an interval (of its own type); None otherwise."""
    if a is None or b is None:
        return None
    if op in "+-" and a.base in INTERVALS and a.base == b.base:
        return a
    if op in "+-" and b.base in INTERVALS and a.base in DATETIMES and (b.base, a.base) in _MOVABLE:
        return a
    if op == "+" and a.base in INTERVALS and b.base in DATETIMES and (a.base, b.base) in _MOVABLE:
        return b
    if op == "*":
        if a.base in INTERVALS and b.base in NUMERIC:
            return a
        if b.base in INTERVALS and a.base in NUMERIC:
            return b
    return None


def infer_type(v):
    """The type of an untyped SQLite value."""
    if isinstance(v, bool):
        return TType("boolean")
    if isinstance(v, int):
        return TType("bigint")
    if isinstance(v, float):
        return TType("double")
    if isinstance(v, (bytes, bytearray, memoryview)):
        return TType("varbinary")
    if isinstance(v, str):
        return TType("varchar")
    return None


# JDBC type codes, as reported by system.jdbc.columns
JDBC_TYPES = {
    "boolean": 16, "tinyint": -6, "smallint": 5, "integer": 4, "bigint": -5, "real": 7, "double": 8,
    "decimal": 3, "varchar": 12, "char": 1, "varbinary": -3, "json": 12, "date": 91, "time": 92,
    "time with time zone": 2013, "timestamp": 93, "timestamp with time zone": 2014, "array": 2003,
    "map": 2000, "row": 2002, "uuid": 12, "ipaddress": 12,
}


def jdbc_type(t):
    return JDBC_TYPES.get(t.base, 2000)


def column_size(t):
    b = t.base
    fixed = {"boolean": 1, "tinyint": 3, "smallint": 5, "integer": 10, "bigint": 19, "real": 24,
             "double": 53, "date": 10}
    if b in fixed:
        return fixed[b]
    if b == "decimal":
        return t.params[0]
    if b in ("varchar", "char"):
        return t.params[0] if t.params else 2147483647
    if b in ("time", "time with time zone"):
        return 8 + (t.params[0] + 1 if t.params[0] else 0) + (6 if "zone" in b else 0)
    if b in ("timestamp", "timestamp with time zone"):
        return 19 + (t.params[0] + 1 if t.params[0] else 0) + (6 if "zone" in b else 0)
    return None


def fixed_size(t):
    sizes = {"boolean": 1, "tinyint": 1, "smallint": 2, "integer": 4, "bigint": 8, "real": 4, "double": 8,
             "date": 4, "time": 8, "interval year to month": 4, "interval day to second": 8}
    if t.base in sizes:
        return sizes[t.base]
    if t.base == "decimal":
        return 8 if t.params[0] <= 18 else 16
    if t.base in ("timestamp",):
        return 8 if t.params[0] <= 6 else 12
    if t.base in ("timestamp with time zone", "time with time zone"):
        return 8 if t.params[0] <= 3 else 12
    if t.base == "uuid":
        return 16
    if t.base == "ipaddress":
        return 16
    return 0
