#!/usr/bin/python3
"""What the project's Trino-protocol test server makes of SQL literals. Reads one JSON string per line, a list
of literals; runs "SELECT " + that list with strict literals and writes one line per input: the column types
joined by "|", a tab and the row as the server encodes it in compact JSON; or "error", a tab and the message."""

import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testserver"))

from trino_testserver.engine import Database, Session  # noqa: E402


def main():
    db = Database()
    session = Session()
    for line in sys.stdin:
        literals = json.loads(line)
        try:
            result = db.execute("SELECT " + literals, session)
            answer = "|".join(t.text() for _, t in result.columns) + "\t" + json.dumps(
                result.encode_rows()[0], separators=(",", ":"))
        except Exception as error:  # the server's refusal is the answer
            answer = "error\t%s: %s" % (type(error).__name__, str(error).replace("\n", " "))
        sys.stdout.write(answer + "\n")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
