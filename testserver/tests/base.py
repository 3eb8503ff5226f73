"""Shared set-up for the server's own tests."""

import json
import unittest

from trino_testserver.server import DEFAULTS
from trino_testserver.testing import InProcessServer, ProtocolClient

SESSION = {"X-Trino-Catalog": "memory", "X-Trino-Schema": "default",
           "X-Trino-Client-Capabilities": "PARAMETRIC_DATETIME", "X-Trino-User": "tester"}


def strict_body_variant(cls):
    """The same tests against a server in --strict-body mode (raw SQL bodies)."""
    return type("StrictBody" + cls.__name__, (cls,), {"config": dict(cls.config, strict_body=True), "raw_body": True,
                                                     "__module__": cls.__module__})


class ServerTest(unittest.TestCase):
    """A fresh in-process server per test class, a keep-alive client per test."""

    config = {}
    raw_body = False        # statements go as raw SQL bodies (for --strict-body servers)

    @classmethod
    def setUpClass(cls):
        cls.server = InProcessServer(**cls.config)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def setUp(self):
        self.server.configure(**dict(DEFAULTS, **self.config))
        self.server.clear_faults()
        self.client = ProtocolClient(self.server.base_url, SESSION)

    def tearDown(self):
        self.client.close()

    def run_sql(self, sql, headers=None, prepared=None):
        cols, rows, pages = self.client.run(sql, prepared=prepared, headers=headers, raw=self.raw_body)
        last = pages[-1]
        self.assertEqual(last.status, 200, last.body)
        return cols, rows, pages

    def query(self, sql, headers=None):
        """(columns, rows) of a statement that must succeed."""
        cols, rows, pages = self.run_sql(sql, headers)
        err = pages[-1].json.get("error")
        self.assertIsNone(err, err)
        return cols, rows

    def error_of(self, sql, headers=None, prepared=None):
        _, _, pages = self.run_sql(sql, headers, prepared)
        last = pages[-1].json
        self.assertIn("error", last, json.dumps(last))
        self.assertEqual(last["stats"]["state"], "FAILED")
        self.assertNotIn("nextUri", last)
        return last["error"]

    def final(self, sql, headers=None, prepared=None):
        """The last page (an Answer) of a statement that must succeed."""
        _, _, pages = self.run_sql(sql, headers, prepared)
        self.assertNotIn("error", pages[-1].json, pages[-1].body)
        return pages[-1]

    def update(self, sql, headers=None, prepared=None):
        """The page with the count or result of a statement that must succeed, and its last page."""
        _, _, pages = self.run_sql(sql, headers, prepared)
        self.assertNotIn("error", pages[-1].json, pages[-1].body)
        return pages[-2].json, pages[-1].json
