#!/usr/bin/python3
"""Starts the test server from any directory: python3 testserver/run.py --port 0 [options]."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from trino_testserver.__main__ import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
