"""Date, time and timestamp values as Trino computes with them: fields, date_add, date_diff and
arithmetic with intervals, on any year and with up to picosecond fractions (Python's datetime holds
neither), in the value's own time zone."""

import datetime
import re
import zoneinfo

from .errors import TrinoError
from .types import ds_millis, stored_datetime, ym_months

PS_SECOND = 10 ** 12
PS_MILLI = 10 ** 9
PS_DAY = 86400 * PS_SECOND

_DATE = r"([+-]?\d{4,6})-(\d{1,2})-(\d{1,2})"
_TIME = r"(\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{0,12}))?)?"
_ZONE = r"(?:\s*([+-]\d{2}:\d{2})|\s+([A-Za-z][\w/+\-]*))"
_FORMS = (("timestamp", re.compile(r"^%s[ T]%s%s?$" % (_DATE, _TIME, _ZONE))),
          ("date", re.compile(r"^%s()()()()()()$" % _DATE)),
          ("time", re.compile(r"^()()()%s%s?$" % (_TIME, _ZONE))))

# units in picoseconds; the others count months
_UNIT_PS = {"millisecond": PS_MILLI, "second": PS_SECOND, "minute": 60 * PS_SECOND, "hour": 3600 * PS_SECOND,
            "day": PS_DAY, "week": 7 * PS_DAY}
_UNIT_MONTHS = {"month": 1, "quarter": 3, "year": 12}
# the units each kind of value takes, with the word of Trino's message for the others
_KIND_UNITS = {"date": (("day", "week", "month", "quarter", "year"), "DATE"),
               "time": (("millisecond", "second", "minute", "hour"), "Time"),
               "timestamp": (tuple(_UNIT_PS) + tuple(_UNIT_MONTHS), "Timestamp")}


def days_from_civil(y, m, d):
    """Days since 1970-01-01 of a proleptic Gregorian date, for any year."""
    y -= m <= 2
    era = y // 400
    yoe = y - era * 400
    doy = (153 * (m + (-3 if m > 2 else 9)) + 2) // 5 + d - 1
    doe = yoe * 365 + yoe // 4 - yoe // 100 + doy
    return era * 146097 + doe - 719468


def civil_from_days(z):
    """(year, month, day) of a day count since 1970-01-01."""
    z += 719468
    era = z // 146097
    doe = z - era * 146097
    yoe = (doe - doe // 1460 + doe // 36524 - doe // 146096) // 365
    doy = doe - (365 * yoe + yoe // 4 - yoe // 100)
    mp = (5 * doy + 2) // 153
    d = doy - (153 * mp + 2) // 5 + 1
    m = mp + (3 if mp < 10 else -9)
    return yoe + era * 400 + (m <= 2), m, d


def days_in_month(y, m):
    return days_from_civil(y + (m == 12), m % 12 + 1, 1) - days_from_civil(y, m, 1)


class Value:
    """A date, time or timestamp: `ps` are picoseconds of local time since 1970-01-01 (since midnight for a
    time), `zone` an offset ("+05:30"), a region name or None."""

    __slots__ = ("kind", "ps", "zone")

    def __init__(self, kind, ps, zone=None):
        self.kind = kind
        self.ps = ps
        self.zone = zone

    @classmethod
    def parse(cls, v):
        text = (v.decode("utf-8", "replace") if isinstance(v, bytes) else str(v)).strip()
        bad = TrinoError("INVALID_FUNCTION_ARGUMENT", "Value cannot be cast to timestamp: %s" % text)
        for kind, rx in _FORMS:
            m = rx.match(text)
            if m:
                break
        else:
            raise bad
        y, mo, d, h, mi, s, frac, offset, region = m.groups()
        ps = 0
        if kind != "time":
            y, mo, d = int(y), int(mo), int(d)
            if not (1 <= mo <= 12 and 1 <= d <= days_in_month(y, mo)):
                raise bad
            ps = days_from_civil(y, mo, d) * PS_DAY
        if kind != "date":
            h, mi, s = int(h), int(mi), int(s or 0)
            if h > 23 or mi > 59 or s > 59:
                raise bad
            ps += (h * 3600 + mi * 60 + s) * PS_SECOND + int((frac or "").ljust(12, "0"))
        return cls(kind, ps, offset or region or None)

    def text(self):
        """The stored form (fraction zeros dropped); the column type gives the digits on output."""
        if self.kind == "date":
            return _date_text(self.ps // PS_DAY)
        days, rest = divmod(self.ps, PS_DAY)
        secs, frac = divmod(rest, PS_SECOND)
        clock = stored_datetime("%02d:%02d:%02d.%012d" % (secs // 3600, secs // 60 % 60, secs % 60, frac))
        if self.kind == "time":
            return clock + (self.zone or "")
        return "%s %s%s" % (_date_text(days), clock, " " + self.zone if self.zone else "")

    def day(self):
        """The date of a date or timestamp, on its local calendar."""
        return Value("date", self.ps // PS_DAY * PS_DAY)

    def civil(self):
        return civil_from_days(self.ps // PS_DAY)

    def with_ps(self, ps):
        return Value(self.kind, ps % PS_DAY if self.kind == "time" else ps, self.zone)

    # -- the instant of a value in a region zone ---------------------------------------------------
    def _region(self):
        if self.zone is None or self.zone[0] in "+-" or self.zone.upper() in ("UTC", "Z"):
            return None
        try:
            return zoneinfo.ZoneInfo(self.zone)
        except (zoneinfo.ZoneInfoNotFoundError, ValueError):
            return None

    def offset_ps(self):
        """The value's offset from UTC at its own local time."""
        if self.zone is None:
            return 0
        if self.zone[0] in "+-":
            sign = -1 if self.zone[0] == "-" else 1
            return sign * (int(self.zone[1:3]) * 3600 + int(self.zone[4:6]) * 60) * PS_SECOND
        tz = self._region()
        local = _python_datetime(self.ps)
        if tz is None or local is None:
            return 0
        return int(local.replace(tzinfo=tz).utcoffset().total_seconds()) * PS_SECOND

    def utc_ps(self):
        return self.ps - self.offset_ps()

    def from_utc(self, utc):
        """This value's kind and zone at the instant `utc`."""
        tz = self._region()
        moment = _python_datetime(utc)
        if tz is None or moment is None:
            return self.with_ps(utc + self.offset_ps())
        offset = moment.replace(tzinfo=datetime.timezone.utc).astimezone(tz).utcoffset()
        return self.with_ps(utc + int(offset.total_seconds()) * PS_SECOND)


def _python_datetime(ps):
    days, rest = divmod(ps, PS_DAY)
    y, m, d = civil_from_days(days)
    if not 1 <= y <= 9999:
        return None
    return datetime.datetime(y, m, d) + datetime.timedelta(microseconds=rest // 10 ** 6)


def _date_text(days):
    # four-digit years, signed beyond them (Java's "uuuu" pattern)
    y, m, d = civil_from_days(days)
    if y < 0:
        return "-%04d-%02d-%02d" % (-y, m, d)
    if y > 9999:
        return "+%d-%02d-%02d" % (y, m, d)
    return "%04d-%02d-%02d" % (y, m, d)


def _java_div(a, b):
    """Java's integer division (toward zero); Java's remainder is a - b * _java_div(a, b)."""
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


def _java_rem(a, b):
    return a - b * _java_div(a, b)


def add_months(v, months):
    """`v` moved by whole months on its local calendar, the day kept or cut to the month's last."""
    days, rest = divmod(v.ps, PS_DAY)
    y, m, d = civil_from_days(days)
    y, m0 = divmod(y * 12 + m - 1 + months, 12)
    d = min(d, days_in_month(y, m0 + 1))
    return v.with_ps(days_from_civil(y, m0 + 1, d) * PS_DAY + rest)


def _check_unit(v, unit):
    unit = unit.lower()
    units, word = _KIND_UNITS[v.kind]
    if unit not in units:
        raise TrinoError("INVALID_FUNCTION_ARGUMENT", "'%s' is not a valid %s field" % (unit, word))
    return unit


def date_add(unit, n, v):
    """date_add(unit, n, v): a date, time or timestamp moved by n units. Units of a day and longer count
    on the local calendar; shorter ones move the instant (the same unless a region zone changes offset)."""
    v = Value.parse(v)
    unit = _check_unit(v, unit)
    if unit in _UNIT_MONTHS:
        return add_months(v, n * _UNIT_MONTHS[unit]).text()
    step = n * _UNIT_PS[unit]
    if unit in ("day", "week"):
        return v.with_ps(v.ps + step).text()
    return v.from_utc(v.utc_ps() + step).text()


def date_diff(unit, a, b):
    """date_diff(unit, a, b): whole units from a to b (negative when b is earlier)."""
    a, b = Value.parse(a), Value.parse(b)
    unit = _check_unit(a, unit)

    def millis(ps):
        # as a server counts: on whole milliseconds of each value
        return ps // PS_MILLI * PS_MILLI

    if unit in ("millisecond", "second", "minute", "hour"):
        return _java_div(millis(b.utc_ps()) - millis(a.utc_ps()), _UNIT_PS[unit])
    # calendar units compare local times, both seen in the first value's zone
    start, end = millis(a.ps), millis(a.from_utc(b.utc_ps()).ps)
    if unit in ("day", "week"):
        return _java_div(end - start, _UNIT_PS[unit])
    (y1, m1, _), (y2, m2, _) = civil_from_days(start // PS_DAY), civil_from_days(end // PS_DAY)
    months = (y2 - y1) * 12 + m2 - m1
    # a month counts only when it is complete
    probe = add_months(Value(a.kind, start), months).ps
    if months > 0 and probe > end:
        months -= 1
    elif months < 0 and probe < end:
        months += 1
    return _java_div(months, _UNIT_MONTHS[unit])


def plus_interval(v, interval_kind, amount, subtract=False):
    """v ± an interval (`amount` months or milliseconds), as Trino's operators compute it."""
    v = Value.parse(v)
    if subtract:
        amount = -amount
    if interval_kind == "ym":
        return add_months(v, amount).text()
    if v.kind == "date":
        if amount % 86400000:
            raise TrinoError("INVALID_FUNCTION_ARGUMENT", "Cannot subtract hour, minutes or seconds from a date"
                             if subtract else "Cannot add hour, minutes or seconds to a date")
        return v.with_ps(v.ps + amount * PS_MILLI).text()
    return v.from_utc(v.utc_ps() + amount * PS_MILLI).text()


def _week_date(days):
    """(ISO week-based year, ISO week) of a day count."""
    thursday = days - (days + 3) % 7 + 3
    y = civil_from_days(thursday)[0]
    return y, (thursday - days_from_civil(y, 1, 1)) // 7 + 1


# fields of dates, times and timestamps, read from a Value
_FIELDS = {
    "YEAR": lambda v: v.civil()[0],
    "QUARTER": lambda v: (v.civil()[1] - 1) // 3 + 1,
    "MONTH": lambda v: v.civil()[1],
    "WEEK": lambda v: _week_date(v.ps // PS_DAY)[1],
    "DAY": lambda v: v.civil()[2],
    "DAY_OF_WEEK": lambda v: (v.ps // PS_DAY + 3) % 7 + 1,
    "DAY_OF_YEAR": lambda v: v.ps // PS_DAY - days_from_civil(v.civil()[0], 1, 1) + 1,
    "YEAR_OF_WEEK": lambda v: _week_date(v.ps // PS_DAY)[0],
    "HOUR": lambda v: v.ps % PS_DAY // (3600 * PS_SECOND),
    "MINUTE": lambda v: v.ps % PS_DAY // (60 * PS_SECOND) % 60,
    "SECOND": lambda v: v.ps % PS_DAY // PS_SECOND % 60,
    "MILLISECOND": lambda v: v.ps % PS_SECOND // PS_MILLI,
    "TIMEZONE_HOUR": lambda v: _java_div(v.offset_ps() // (60 * PS_SECOND), 60),
    "TIMEZONE_MINUTE": lambda v: _java_rem(v.offset_ps() // (60 * PS_SECOND), 60),
}
# fields of intervals: year to month from months, day to second from milliseconds
_INTERVAL_FIELDS = {
    ("ym", "YEAR"): lambda n: _java_div(n, 12),
    ("ym", "MONTH"): lambda n: _java_rem(n, 12),
    ("ds", "DAY"): lambda n: _java_div(n, 86400000),
    ("ds", "HOUR"): lambda n: _java_rem(_java_div(n, 3600000), 24),
    ("ds", "MINUTE"): lambda n: _java_rem(_java_div(n, 60000), 60),
    ("ds", "SECOND"): lambda n: _java_rem(_java_div(n, 1000), 60),
    ("ds", "MILLISECOND"): lambda n: _java_rem(n, 1000),
}
# other names of fields
FIELD_NAMES = {"DAY_OF_MONTH": "DAY", "DOW": "DAY_OF_WEEK", "DOY": "DAY_OF_YEAR", "YOW": "YEAR_OF_WEEK",
               "WEEK_OF_YEAR": "WEEK"}
EXTRACT_FIELDS = ("YEAR", "QUARTER", "MONTH", "WEEK", "DAY", "DAY_OF_MONTH", "DAY_OF_WEEK", "DOW", "DAY_OF_YEAR",
                  "DOY", "YEAR_OF_WEEK", "YOW", "HOUR", "MINUTE", "SECOND", "TIMEZONE_MINUTE", "TIMEZONE_HOUR")

_DATE_TYPES = ("date", "timestamp", "timestamp with time zone")
_CLOCK_TYPES = ("time", "time with time zone", "timestamp", "timestamp with time zone")
_ZONED_TYPES = ("time with time zone", "timestamp with time zone")
# the types (bases) each EXTRACT field takes
EXTRACT_TYPES = {
    "YEAR": _DATE_TYPES + ("interval year to month",), "MONTH": _DATE_TYPES + ("interval year to month",),
    "DAY": _DATE_TYPES + ("interval day to second",), "QUARTER": _DATE_TYPES, "WEEK": _DATE_TYPES,
    "DAY_OF_MONTH": _DATE_TYPES, "DAY_OF_WEEK": _DATE_TYPES, "DOW": _DATE_TYPES, "DAY_OF_YEAR": _DATE_TYPES,
    "DOY": _DATE_TYPES, "YEAR_OF_WEEK": _DATE_TYPES, "YOW": _DATE_TYPES,
    "HOUR": _CLOCK_TYPES + ("interval day to second",), "MINUTE": _CLOCK_TYPES + ("interval day to second",),
    "SECOND": _CLOCK_TYPES + ("interval day to second",), "TIMEZONE_HOUR": _ZONED_TYPES,
    "TIMEZONE_MINUTE": _ZONED_TYPES,
}
_INTERVAL_TEXT = re.compile(r"^-?\d+-\d+$|^-?\d+ \d{2}:\d{2}:\d{2}(\.\d+)?$")


def extract(field, v, interval_kind=None):
    """A field of a date, time, timestamp or (`interval_kind` "ym" or "ds") interval value; the kind of
    an interval is read from its text when not given."""
    field = FIELD_NAMES.get(field.upper(), field.upper())
    text = v.decode("utf-8", "replace") if isinstance(v, bytes) else str(v)
    if interval_kind is None and _INTERVAL_TEXT.match(text.strip()):
        interval_kind = "ds" if " " in text.strip() else "ym"
    if interval_kind is not None:
        fn = _INTERVAL_FIELDS.get((interval_kind, field))
        if fn is None:
            raise TrinoError("INVALID_FUNCTION_ARGUMENT", "Cannot extract %s from an interval" % field)
        return fn(ym_months(text) if interval_kind == "ym" else ds_millis(text))
    return _FIELDS[field](Value.parse(v))
