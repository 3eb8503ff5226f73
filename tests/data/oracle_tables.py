"""The frame of the reference-table generators of the conversion tests: tables written as tab-separated
lines, either into the generator's folder or compared with the tables kept in a folder (--check DIR, exit
status 1 on any difference)."""

import os
import sys


def render(rows):
    return "".join("\t".join(str(field) for field in row) + "\n" for row in rows)


def run(tables, here, usage, arguments):
    """tables: file name -> function making its rows; here: the generator's folder."""
    if len(arguments) == 2 and arguments[0] == "--check":
        failed = False
        for name, make in tables.items():
            with open(os.path.join(arguments[1], name), encoding="utf-8") as kept:
                if kept.read() != render(make()):
                    print(f"{name}: differs from the table generated now", file=sys.stderr)
                    failed = True
        return 1 if failed else 0
    if arguments:
        print(usage, file=sys.stderr)
        return 2
    for name, make in tables.items():
        with open(os.path.join(here, name), "w", encoding="utf-8") as table:
            table.write(render(make()))
    return 0
