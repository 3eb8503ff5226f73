"""Authentication modes."""

import base64
import re
import threading
import unittest
import xml.etree.ElementTree as ET

from trino_testserver.testing import ProtocolClient

from tests.base import SESSION, ServerTest


def basic(user, pw):
    return "Basic " + base64.b64encode(("%s:%s" % (user, pw)).encode()).decode()


class NoAuthTest(ServerTest):
    def test_any_request_passes(self):
        self.assertEqual(self.query("SELECT 1")[1], [[1]])
        self.assertEqual(self.client.request("GET", "/v1/info").status, 200)


class BasicAuthTest(ServerTest):
    config = {"auth": "basic", "users": {"alice": "secret", "bob": "p:w"}}

    def test_good_credentials_on_every_request(self):
        h = {"Authorization": basic("alice", "secret")}
        _, rows, pages = self.client.run("SELECT 1", headers=h)
        self.assertEqual(rows, [[1]])
        self.assertTrue(all(p.status == 200 for p in pages))
        self.assertEqual(self.client.run("SELECT 1", headers={"Authorization": basic("bob", "p:w")})[1], [[1]])

    def test_refusals(self):
        for h in ({}, {"Authorization": basic("alice", "wrong")}, {"Authorization": basic("carol", "x")},
                  {"Authorization": "Basic !!!"}, {"Authorization": "Bearer x"}):
            a = self.client.post("SELECT 1", headers=h)
            self.assertEqual(a.status, 401, h)
            self.assertEqual(a.header("WWW-Authenticate"), ['Basic realm="Trino"'])
        # pages of an authenticated query are refused without credentials too
        a = self.client.post("SELECT 1", headers={"Authorization": basic("alice", "secret")})
        self.assertEqual(self.client.request("GET", a.json["nextUri"]).status, 401)

    def test_info_is_public_unless_configured(self):
        self.assertEqual(self.client.request("GET", "/v1/info").status, 200)
        self.server.configure(info_requires_auth=True)
        self.assertEqual(self.client.request("GET", "/v1/info").status, 401)

    def test_html_refusal_is_well_formed_xhtml(self):
        self.server.configure(html_errors=True)
        a = self.client.post("SELECT 1", headers={"Authorization": basic("alice", "wrong")})
        self.assertEqual(a.status, 401)
        self.assertTrue(a.header("Content-Type")[0].startswith("text/html"))
        root = ET.fromstring(a.body)
        pre = [e.text for e in root.iter("pre")]
        self.assertEqual(pre, ["Access Denied: Invalid credentials [LDAP: error code 49 - Bad password.]"])

    def test_403_variant(self):
        self.server.configure(auth_status=403)
        self.assertEqual(self.client.post("SELECT 1").status, 403)


class BearerAuthTest(ServerTest):
    config = {"auth": "bearer", "tokens": ["good-token"]}

    def test_tokens(self):
        self.assertEqual(self.client.run("SELECT 1", headers={"Authorization": "Bearer good-token"})[1], [[1]])
        a = self.client.post("SELECT 1", headers={"Authorization": "Bearer bad"})
        self.assertEqual(a.status, 401)
        self.assertTrue(a.header("WWW-Authenticate")[0].startswith("Bearer"))
        self.assertEqual(self.client.post("SELECT 1").status, 401)


class NegotiateAuthTest(ServerTest):
    config = {"auth": "negotiate"}

    def test_challenge_then_any_token(self):
        a = self.client.post("SELECT 1")
        self.assertEqual(a.status, 401)
        self.assertEqual(a.header("WWW-Authenticate"), ["Negotiate"])
        token = base64.b64encode(b"\x60\x82fake-spnego").decode()
        self.assertEqual(self.client.run("SELECT 1", headers={"Authorization": "Negotiate " + token})[1], [[1]])
        self.assertEqual(self.client.post("SELECT 1", headers={"Authorization": "Negotiate "}).status, 401)


class OidcAuthTest(ServerTest):
    config = {"auth": "oidc", "tokens": [], "oidc_pending_polls": 2, "oidc_hold": 0.2}

    def challenge(self):
        a = self.client.post("SELECT 1")
        self.assertEqual(a.status, 401)
        lines = a.header("WWW-Authenticate")
        self.assertEqual(len(lines), 1)
        text = lines[0]
        m = re.match(r'^Bearer x_redirect_server="([^"]+)", x_token_server="([^"]+)"$', text)
        self.assertIsNotNone(m, text)
        # the client cuts the sign-in URL by position
        a_pos = text.index("x_redirect_server=")
        b_pos = text.index("x_token_server=")
        self.assertEqual(text[a_pos + 19:a_pos + 19 + (b_pos - a_pos - 22)], m.group(1))
        return m.group(1), m.group(2)

    def test_sign_in_flow(self):
        login, token_url = self.challenge()
        poller = ProtocolClient(self.server.base_url)
        # before the browser opens the sign-in page the poll is pending
        self.assertIn("nextUri", poller.request("GET", token_url).json)
        browser = ProtocolClient(self.server.base_url)
        self.assertEqual(browser.request("GET", login).status, 200)
        answers = [poller.request("GET", token_url).json for _ in range(3)]
        self.assertEqual(["nextUri" in x for x in answers], [True, False, False])
        token = answers[1]["token"]
        self.assertEqual(answers[2]["token"], token)
        # the refused request succeeds with the new token
        self.assertEqual(self.client.run("SELECT 1", headers={"Authorization": "Bearer " + token})[1], [[1]])
        attempts = self.server.oidc_attempts()
        self.assertTrue(any(v["signed_in"] for v in attempts.values()))
        for c in (poller, browser):
            c.close()
        # token requests carry no authorisation and are not refused
        log = [e for e in self.server.requests() if e["path"].startswith("/oauth2/token/")]
        self.assertTrue(all(e["status"] == 200 for e in log))

    def test_pending_poll_is_held(self):
        import time
        _, token_url = self.challenge()
        t0 = time.monotonic()
        self.assertIn("nextUri", self.client.request("GET", token_url).json)
        self.assertGreaterEqual(time.monotonic() - t0, 0.15)

    def test_sign_in_error(self):
        self.server.configure(oidc_error="access_denied: user cancelled")
        _, token_url = self.challenge()
        self.assertEqual(self.client.request("GET", token_url).json, {"error": "access_denied: user cancelled"})

    def test_unknown_attempt_404(self):
        self.assertEqual(self.client.request("GET", "/oauth2/token/nope").status, 404)


if __name__ == "__main__":
    unittest.main()
