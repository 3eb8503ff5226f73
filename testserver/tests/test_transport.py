"""Transport details: cookies, Expect: 100-continue, TLS, forced prepared-statement modes."""

import os
import shutil
import socket
import ssl
import subprocess
import tempfile
import unittest

from trino_testserver.testing import InProcessServer, ProtocolClient

from tests.base import SESSION, ServerTest


class TransportTest(ServerTest):
    def test_set_cookie_on_post_answers(self):
        self.server.configure(set_cookie="route=a1; Path=/")
        a = self.client.post("SELECT 1")
        self.assertEqual(a.header("Set-Cookie"), ["route=a1; Path=/"])

    def test_expect_100_continue(self):
        body = b'{"query":"SELECT 1","preparedStatements":{}}'
        s = socket.create_connection(("127.0.0.1", self.server.port), timeout=10)
        s.sendall(b"POST /v1/statement HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: */*\r\nX-Trino-User: u\r\n"
                  b"Expect: 100-continue\r\nContent-Length: %d\r\n\r\n" % len(body))
        first = s.recv(1024)
        self.assertTrue(first.startswith(b"HTTP/1.1 100"), first)
        s.sendall(body)
        data = b""
        while b"nextUri" not in data:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
        s.close()
        self.assertIn(b"HTTP/1.1 200", data)

    def test_forced_prepared_modes(self):
        self.server.configure(prepared_mode="body")
        a = self.final("PREPARE s1 FROM SELECT 1")
        self.assertEqual(a.json["addedPreparedStatements"], {"s1": "SELECT 1"})
        self.server.configure(prepared_mode="header")
        a = self.final("PREPARE s1 FROM SELECT 1", headers={"X-Trino-Prepared-Statement-In-Body": "true"})
        self.assertEqual(a.header("X-Trino-Added-Prepare"), ["s1=SELECT+1"])
        self.assertNotIn("addedPreparedStatements", a.json)

    def test_prepared_mode_from_version(self):
        self.server.configure(prepared_mode="version", version="0.213-e")
        self.assertIn("addedPreparedStatements", self.final("PREPARE s2 FROM SELECT 1").json)
        self.server.configure(version="0.300")
        self.assertEqual(self.final("PREPARE s2 FROM SELECT 1").header("X-Trino-Added-Prepare"), ["s2=SELECT+1"])

    def test_hold_of_queued_pages_and_cancel_ends_it(self):
        self.server.configure(hold=0.3)
        a = self.client.post("SELECT 1")
        import time
        t0 = time.monotonic()
        b = self.client.request("GET", a.json["nextUri"])
        self.assertGreaterEqual(time.monotonic() - t0, 0.25)
        self.assertEqual(b.json["stats"]["state"], "QUEUED")
        self.server.configure(hold=30)
        self.assertEqual(self.client.request("DELETE", "/v1/query/" + a.json["id"]).status, 204)
        t0 = time.monotonic()
        c = self.client.request("GET", a.json["nextUri"])
        self.assertLess(time.monotonic() - t0, 5)
        self.assertEqual(c.json["error"]["errorName"], "USER_CANCELED")

    def test_info_document(self):
        self.server.configure(version="0.205-e")
        a = self.client.request("GET", "/v1/info")
        self.assertEqual(a.status, 200)
        self.assertEqual(a.json["nodeVersion"], {"version": "0.205-e"})
        self.assertIn(b'"version":"0.205-e"', a.body)


@unittest.skipUnless(shutil.which("openssl"), "openssl is not installed")
class TlsTest(unittest.TestCase):
    def test_https(self):
        d = tempfile.mkdtemp()
        try:
            cert, key = os.path.join(d, "c.pem"), os.path.join(d, "k.pem")
            subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                            "-days", "1", "-subj", "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1"],
                           check=True, capture_output=True)
            with InProcessServer(tls=(cert, key)) as srv:
                self.assertTrue(srv.base_url.startswith("https://"))
                ctx = ssl.create_default_context(cafile=cert)
                import http.client
                conn = http.client.HTTPSConnection("127.0.0.1", srv.port, context=ctx, timeout=10)
                conn.request("POST", "/v1/statement", '{"query":"SELECT 1","preparedStatements":{}}',
                             {"X-Trino-User": "u"})
                r = conn.getresponse()
                body = r.read()
                conn.close()
                self.assertEqual(r.status, 200)
                self.assertIn(b'"nextUri":"https://127.0.0.1:%d/' % srv.port, body)
        finally:
            shutil.rmtree(d)


if __name__ == "__main__":
    unittest.main()
