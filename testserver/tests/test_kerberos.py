"""Negotiate tokens checked by GSSAPI against a service keytab, with a KDC in a temporary folder."""

import base64
import os
import shutil
import subprocess
import unittest

from trino_testserver import gss
from trino_testserver.kdc import Kdc, available
from trino_testserver.testing import InProcessServer, ProtocolClient

SQL_HEADERS = {"X-Trino-Catalog": "memory", "X-Trino-Schema": "default"}


class KerberosTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not available():
            raise AssertionError("the Kerberos KDC tools are missing: run scripts/install-deps.sh")
        cls.kdc = Kdc()
        cls.service_keytab = cls.kdc.add_principal("HTTP/localhost")
        client_keytab = cls.kdc.add_principal("alice")
        cls.kdc.add_principal("HTTP/elsewhere")
        cls.kdc.kinit("alice", client_keytab)
        cls.old_env = cls.kdc.apply()
        cls.server = InProcessServer(auth="negotiate", keytab=cls.service_keytab)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        Kdc.restore(cls.old_env)
        cls.kdc.stop()

    def setUp(self):
        self.client = ProtocolClient(self.server.base_url, SQL_HEADERS)
        self.addCleanup(self.client.close)

    @staticmethod
    def negotiate(service="HTTP@localhost"):
        return {"Authorization": "Negotiate " + base64.b64encode(gss.initiate(service)).decode()}

    def test_accepted_token_gives_the_user(self):
        # every request carries a fresh token; the user comes from the client's principal
        a = self.client.post("SELECT current_user", raw=True, headers=self.negotiate())
        self.assertEqual(a.status, 200, a.body)
        rows = []
        while "nextUri" in a.json:
            a = self.client.request("GET", a.json["nextUri"], headers=self.negotiate())
            self.assertEqual(a.status, 200)
            rows += a.json.get("data", [])
        self.assertEqual(rows, [["alice@TEST.LOCAL"]])

    def test_refused_tokens(self):
        replayed = self.negotiate()
        self.assertEqual(self.client.post("SELECT 1", raw=True, headers=replayed).status, 200)
        wrong_service = self.negotiate("HTTP@elsewhere")
        for headers in (replayed, wrong_service, {"Authorization": "Negotiate " + base64.b64encode(b"\x60\x03abc").decode()},
                        {"Authorization": "Negotiate "}, {}):
            a = self.client.post("SELECT 1", raw=True, headers=headers)
            self.assertEqual(a.status, 401, headers)
            self.assertEqual(a.header("WWW-Authenticate"), ["Negotiate"])

    @unittest.skipUnless(shutil.which("curl"), "curl is not installed")
    def test_curl_negotiate(self):
        out = subprocess.run(["curl", "-s", "--negotiate", "-u", ":", "-H", "X-Trino-Catalog: memory",
                              "--data-binary", "SELECT 1", "http://localhost:%d/v1/statement" % self.server.port],
                             env=dict(os.environ, **self.kdc.env), capture_output=True, text=True, timeout=60)
        self.assertIn('"nextUri"', out.stdout, out.stderr)


if __name__ == "__main__":
    unittest.main()
