"""A small SQL tokenizer and the token-level helpers of the translator."""

import re

from .errors import TrinoError

_TOKEN = re.compile(r"""
    (?P<ws>\s+)
  | (?P<comment>--[^\n]*|/\*.*?\*/)
  | (?P<str>'(?:[^']|'')*')
  | (?P<qid>"(?:[^"]|"")*")
  | (?P<num>(?:\d+\.\d*|\.\d+|\d+)(?:[eE][+-]?\d+)?)
  | (?P<id>[A-Za-z_][A-Za-z0-9_$@]*)
  | (?P<op><>|!=|<=|>=|\|\||=>|->|::|[-+*/%(),.;=<>?\[\]{}:|&^~])
""", re.S | re.X)


class Tok:
    """A token; `pos` is its (line, column) in the statement text, None for tokens the
    translator made."""

    __slots__ = ("kind", "text", "ttype", "pos")

    def __init__(self, kind, text, ttype=None, pos=None):
        self.kind = kind
        self.text = text
        self.ttype = ttype
        self.pos = pos

    @property
    def upper(self):
        return self.text.upper() if self.kind == "id" else None

    def is_kw(self, *words):
        return self.kind == "id" and self.text.upper() in words

    def is_op(self, *ops):
        return self.kind == "op" and self.text in ops

    def ident(self):
        """The identifier's name as Trino resolves it (lower case)."""
        if self.kind == "qid":
            return self.text[1:-1].replace('""', '"').lower()
        return self.text.lower()

    def __repr__(self):
        return "Tok(%s,%r)" % (self.kind, self.text)


def tokenize(sql, keep_ws=True):
    out = []
    pos = 0
    n = len(sql)
    line, line_start = 1, 0
    while pos < n:
        m = _TOKEN.match(sql, pos)
        where = (line, pos - line_start + 1)
        if not m:
            if sql[pos] == "'":
                raise TrinoError("SYNTAX_ERROR", "unterminated string literal", at=where)
            raise TrinoError("SYNTAX_ERROR", "token recognition error at: '%s'" % sql[pos], at=where)
        kind = m.lastgroup
        text = m.group(kind)
        breaks = text.count("\n")
        if breaks:
            line += breaks
            line_start = pos + text.rindex("\n") + 1
        pos = m.end()
        if kind == "comment":
            kind = "ws"
            text = " "
        if kind == "ws" and not keep_ws:
            continue
        out.append(Tok(kind, text, None, where))
    return out


def end_position(sql):
    """(line, column) just past the end of a statement text."""
    line = sql.count("\n") + 1
    return line, len(sql) - (sql.rfind("\n") + 1) + 1


def join(tokens):
    return "".join(t.text for t in tokens)


def sig(tokens):
    """Indexes of the non-blank tokens."""
    return [i for i, t in enumerate(tokens) if t.kind != "ws"]


def words(sql, n=4):
    """The first n keywords/identifiers of a statement, upper-cased."""
    out = []
    for t in tokenize(sql, keep_ws=False):
        if t.kind in ("id",):
            out.append(t.text.upper())
        else:
            out.append(t.text)
        if len(out) >= n:
            break
    return out


def sql_string(s):
    return "'" + str(s).replace("'", "''") + "'"


def unquote_string(text):
    return text[1:-1].replace("''", "'")


def strip_statement(sql):
    s = sql.strip()
    while s.endswith(";"):
        s = s[:-1].rstrip()
    return s


def count_params(tokens):
    return sum(1 for t in tokens if t.kind == "op" and t.text == "?")


def split_top(tokens, sep=","):
    """Splits a token list at top-level separators (outside brackets)."""
    parts = [[]]
    depth = 0
    for t in tokens:
        if t.kind == "op" and t.text in ("(", "["):
            depth += 1
        elif t.kind == "op" and t.text in (")", "]"):
            depth -= 1
        if depth == 0 and t.kind == "op" and t.text == sep:
            parts.append([])
            continue
        parts[-1].append(t)
    return parts


def match_paren(tokens, i):
    """Index of the bracket closing the one at i."""
    depth = 0
    for j in range(i, len(tokens)):
        t = tokens[j]
        if t.kind == "op" and t.text in ("(", "["):
            depth += 1
        elif t.kind == "op" and t.text in (")", "]"):
            depth -= 1
            if depth == 0:
                return j
    raise TrinoError("SYNTAX_ERROR", "mismatched input '<EOF>'", at=tokens[i])


def like_to_regex(pattern, escape=None):
    out = []
    i = 0
    while i < len(pattern):
        c = pattern[i]
        if escape and c == escape and i + 1 < len(pattern):
            out.append(re.escape(pattern[i + 1]))
            i += 2
            continue
        if c == "%":
            out.append(".*")
        elif c == "_":
            out.append(".")
        else:
            out.append(re.escape(c))
        i += 1
    return re.compile("^" + "".join(out) + "$", re.S)
