"""What a client infers from a server version text (major, minor, edition)."""

import re


def parse_version(text):
    """(major, minor, edition) of a version text, or None when malformed.
    The edition is "Foundation", "Community" or "Enterprise"."""
    if not text or text[0] == "." or text[-1] == ".":
        return None
    dot = text.find(".")
    major_text = text if dot < 0 else text[:dot]
    if not major_text.isdigit():
        # a major number followed by a suffix (e.g. "413-e.1") is malformed
        return None
    major = int(major_text)
    rest = ""
    minor = 0
    if dot >= 0:
        m = re.match(r"\d+", text[dot + 1:])
        if not m:
            return None
        minor = int(m.group(0))
        rest = text[dot + 1 + m.end():]
    if major > minor:
        return major, minor, "Foundation"
    if major == 0 and minor < 141:
        return None
    if not rest:
        return major, minor, "Community"
    edition = "Enterprise"
    i = 0
    while i < len(rest):
        c = rest[i]
        if c == "." or c.isdigit():
            i += 1
            continue
        if c == "-":
            if i + 1 < len(rest) and rest[i + 1] in "et" and not (i + 2 < len(rest) and rest[i + 2].isalpha()):
                edition = "Enterprise"
                i += 2
                continue
            i += 1
            continue
        break
    return major, minor, edition


def capabilities(text):
    """The client's capability flags for a server version text."""
    v = parse_version(text)
    if v is None:
        v = (0, 206, "Enterprise")
    major, minor, edition = v
    e = edition == "Enterprise"
    return {
        "major": major, "minor": minor, "edition": edition,
        "update_described_as_rows": (not e) or major != 0 or minor >= 155,
        "prepared_in_body": e and (major != 0 or minor >= 152),
        "char_supported": major != 0 or (minor >= 148 if e else minor >= 153),
        "real_supported": major != 0 or minor >= 152,
        "tinyint_smallint_supported": major != 0 or minor >= 148,
    }
