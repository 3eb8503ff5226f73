#!/usr/bin/env python3
"""Every message key the ODBC layer posts gets the parameters its text names.

Walks the ODBC package of the message file and every source file of src/ODBC. Each use of a key constant
OdbcErr<Key> is read with the call around it: the parameters given are the elements of a braced list after the
key, or those a helper of POSTING_HELPERS adds. A key whose text names %N% posted with fewer than N parameters
is reported with its place. Usage: check_message_parameters.py SOURCE_ROOT
"""

import pathlib
import re
import sys
import xml.etree.ElementTree as ElementTree

# Helpers that take a key and add parameters of their own: name -> the number they add. None: one parameter
# when a value follows the key, none otherwise.
POSTING_HELPERS = {
    'ThrowColumnError': 1,
    'ThrowInconsistent': 1,
    'ThrowState': None,
    'ThrowCallback': None,
}
# Calls that only wrap the key on its way to the posting call.
KEY_WRAPPERS = ('velmo_wstring',)
# Places a key appears without being posted: it is compared, named or passed on to one of these.
NOT_POSTED = re.compile(r'(==|!=|X\(|case\s|velmo_wstring\s+\w+\s*=|NoDataException)')


def message_texts(path):
    """The ODBC component's texts by key."""
    texts = {}
    for package in ElementTree.parse(path).getroot().iter('Package'):
        if package.get('Name', '').upper() != 'ODBC' and package.get('ID') != '1':
            continue
        for error in package:
            if error.get('Key'):
                texts[error.get('Key')] = error.text or ''
    return texts


def needed_parameters(text):
    return max((int(n) for n in re.findall(r'%(\d+)%', text)), default=0)


def enclosing_call(source, position):
    """The name of the call whose argument list holds the position, and its arguments after the position."""
    depth = 0
    start = position
    while start > 0:
        start -= 1
        char = source[start]
        if char in ')]}':
            depth += 1
        elif char in '([{':
            if depth == 0:
                if char != '(':
                    return None, ''
                break
            depth -= 1
    else:
        return None, ''
    name = re.search(r'([A-Za-z_][A-Za-z_0-9:]*)\s*(<[^<>]*>)?\s*$', source[:start])
    depth = 0
    end = position
    while end < len(source):
        char = source[end]
        if char in '([{':
            depth += 1
        elif char in ')]}':
            if depth == 0:
                break
            depth -= 1
        end += 1
    return (name.group(1) if name else None), source[position:end]


def top_level_items(text):
    items, depth, current = [], 0, ''
    for char in text:
        if char in '([{<' and not (char == '<' and current.rstrip().endswith('<')):
            depth += 1
        elif char in ')]}>':
            depth -= 1
        if char == ',' and depth == 0:
            items.append(current.strip())
            current = ''
        else:
            current += char
    if current.strip():
        items.append(current.strip())
    return items


def given_parameters(name, rest):
    """The parameters given after the key, or None when they are passed in a variable (not counted)."""
    numbered = re.fullmatch(r'KEL_LOCALIZABLE_DIAG(\d)', name or '')
    if numbered:
        return int(numbered.group(1))
    if re.search(r'\bNumberParameter\(', rest):
        return 1
    braced = re.search(r'\{(.*)\}', rest, re.S)
    if braced:
        return len(top_level_items(braced.group(1)))
    arguments = top_level_items(rest)[1:]
    for argument in arguments:
        if re.search(r'(?i)param', argument):
            return None
    helper = name.split('::')[-1] if name else ''
    if helper in POSTING_HELPERS and POSTING_HELPERS[helper] is None:
        return 1 if arguments else 0
    return POSTING_HELPERS.get(helper, 0)


def scan(source, texts):
    """(line, key, needed, given) of every key posted with fewer parameters than its text names."""
    failures = []
    for match in re.finditer(r'\bOdbcErr([A-Za-z0-9_]+)\b', source):
        key = match.group(1)
        needed = needed_parameters(texts.get(key, ''))
        if needed == 0:
            continue
        line_start = source.rfind('\n', 0, match.start()) + 1
        if NOT_POSTED.search(source[line_start:match.start()]) or source[match.end():match.end() + 2] == '\n':
            continue
        name, rest = enclosing_call(source, match.start())
        while name in KEY_WRAPPERS:
            wrapper = source.rfind(name, 0, match.start())
            name, rest = enclosing_call(source, wrapper)
        if name is None or name == 'NoDataException':
            continue
        given = given_parameters(name, rest)
        if given is not None and given < needed:
            failures.append((source.count('\n', 0, match.start()) + 1, key, needed, given))
    return failures


# The scan itself: postings it must report, and postings it must accept.
SELF_CHECK = [
    ('VELMO_THROW(ErrorException(DIAG_INVALID_DSCPTR_INDEX, ODBC_ERROR, OdbcErrInvalidDescIndex));', 1),
    ('ThrowODBCInternalException(ODBCInternalException(OdbcErrInvalidDescFieldIdent));', 1),
    ('VELMO_THROW(ErrorException(S, ODBC_ERROR, velmo_wstring(OdbcErrFetchTypeNotSupported)));', 1),
    ('VELMO_THROW(ErrorException(S, ODBC_ERROR, OdbcErrInvalidDescIndex, NumberParameter(in_record)));', 0),
    ('VELMO_THROW(ErrorException(S, ODBC_ERROR, velmo_wstring(OdbcErrInvalidAttrIdent),\n'
     '                           std::vector<velmo_wstring>{text}));', 0),
    ('ThrowColumnError(DIAG_INVALID_DSCPTR_INDEX, OdbcErrInvalidColNumInResultSet, in_column);', 0),
    ('VELMO_THROW(ErrorException(S, ODBC_ERROR, OdbcErrNotAllParamsPopulated, {number}));', 1),
]


def main():
    root = pathlib.Path(sys.argv[1])
    texts = message_texts(root / 'src/DSI/Messages/en-US/ODBCMessages.xml')
    failures = []
    for source, expected in SELF_CHECK:
        if len(scan(source, texts)) != expected:
            failures.append(f'the scan misreads: {source}')
    sources = {path: path.read_text() for path in sorted((root / 'src/ODBC').rglob('*.[ch]*'))}
    # The helpers trusted to add parameters must be seen doing it.
    for helper in POSTING_HELPERS:
        bodies = [source[match.end():source.find('\n}', match.end())] for source in sources.values()
                  for match in re.finditer(r'void ' + helper + r'\([^;{]*\)\s*\{', source)]
        if not any('NumberParameter(' in body for body in bodies):
            failures.append(f'{helper} adds no parameter')
    for path, source in sources.items():
        for line, key, needed, given in scan(source, texts):
            failures.append(f'{path.relative_to(root)}:{line}: {key} needs {needed} parameters, given {given}')
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
