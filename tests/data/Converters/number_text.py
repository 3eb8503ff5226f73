"""Number text read by ODBC's rules, independently of how lenient Python's own readers are (Decimal and float
accept any white space around a number, underscores between digits and spelled-out special values).

The text of a number is a numeric literal ([+-] digits [. digits] [E [+-] digits], at least one digit in the
mantissa) between spaces, the only blank; an empty text or a sign alone holds no number. The words the
converters know stand for the IEEE special values: any prefix of three to eight letters of "INFINITY", of
four to nine characters of "-INFINITY", and "NaN", all without case. Other spellings that a C library's
reader takes for a special value ("+inf", "-nan", "nan(1)") are special values out of the range of a real
type, and no number at all for an exact type.

Both oracle generators build their number-text tables (text into every number type, in each direction)
from read_number_text and NUMBER_TEXT_FORMS.
"""

import fractions
import math
import re
from decimal import Decimal

LITERAL = re.compile(r"[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?\Z")
SPELLED_SPECIAL = re.compile(r"[+-]?(nan(\([0-9A-Za-z_]*\))?|inf(inity)?)\Z", re.IGNORECASE)

EMPTY = "empty"
WORD = "word"          # payload: the IEEE value
NUMBER = "number"      # payload: the exact value (Fraction) and the literal (for Decimal)
SPELLED = "spelled"    # payload: whether the text starts with a minus sign
INVALID = "invalid"


def read_number_text(text):
    """(kind, payload) of a number text."""
    trimmed = text.strip(" ")
    if not trimmed:
        return EMPTY, None
    upper = trimmed.upper()
    if 3 <= len(upper) <= 8 and "INFINITY".startswith(upper):
        return WORD, math.inf
    if 4 <= len(upper) <= 9 and "-INFINITY".startswith(upper):
        return WORD, -math.inf
    if upper == "NAN":
        return WORD, math.nan
    if LITERAL.match(trimmed):
        return NUMBER, (fractions.Fraction(Decimal(trimmed)), trimmed)
    if SPELLED_SPECIAL.match(trimmed):
        return SPELLED, trimmed.startswith("-")
    return INVALID, None


BLANKS = "\t\n\v\f\r "


def number_text_forms():
    """Texts around the edges of the grammar: blanks of every kind before, after and around a number, signs
    alone and doubled, points without digits, exponent forms whole and broken, the special words and other
    spellings of them, digits that are not ASCII, and plain values near the ranges of the targets."""
    forms = []
    for blank in BLANKS:
        forms += [blank + "1.5", "1.5" + blank, blank + "-2" + blank, blank + "1e39", blank]
    forms += ["", "  ", "-", "+", " - ", " + ", "+-1", "-+1", "--1", ".", "-.", "+.5", "-.5", "5.", "-5.",
              "nan", "NaN", "-nan", "+nan", "nan(1)", "NAN(abc)", "inf", "+inf", "-inf", "Infinity",
              "+Infinity", "-Infinity", "infinit", "-INFINITY", "INFINITYX", "in", "-in", "-i",
              "1e5", "1E+5", "1e-5", "-1.5e2", "2.5E-1", "1e", "1e+", "e5", ".e5", "1.5e2.5", "1e5e5", "0x10",
              "1_000", "1,5", "12a", "\u0661\u0662", "\uff11\uff12",
              "0", "-0", "+0", "0.5", "-0.5", "1", "-1", "1.9999", "2", "127.9", "255", "256", "-1e-2",
              "2147483647", "2147483648", "-2147483648.5", "-2147483649", "1e10", "3.4028236e38",
              "1.7976931348623159e308", "1e-400", "12345678901234567890123456789.5"]
    return forms
