#!/usr/bin/python3
"""The tests' browser: GETs the page named by its one argument, as a user who signs in would, and exits 0 when
the page answered. VELMO_FAKE_BROWSER_CA names the CA file of an HTTPS page; VELMO_FAKE_BROWSER_LOG, when set,
is a file that gets one line per run: the number of arguments and the page."""
import os
import ssl
import sys
import urllib.request

record = os.environ.get("VELMO_FAKE_BROWSER_LOG")
if record:
    with open(record, "a", encoding="utf-8") as log:
        log.write("%d %s\n" % (len(sys.argv) - 1, sys.argv[1] if len(sys.argv) > 1 else ""))
context = ssl.create_default_context(cafile=os.environ.get("VELMO_FAKE_BROWSER_CA") or None)
opener = urllib.request.build_opener(urllib.request.ProxyHandler({}), urllib.request.HTTPSHandler(context=context))
try:
    opener.open(sys.argv[1], timeout=20).read()
except Exception:  # the page did not answer: the browser "failed"
    sys.exit(1)
