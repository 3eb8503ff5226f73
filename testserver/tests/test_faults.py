"""Fault injection, errors and warnings."""

import http.client
import time
import unittest
import xml.etree.ElementTree as ET

from trino_testserver.testing import ProtocolClient

from tests.base import SESSION, ServerTest


class StatusFaultTest(ServerTest):
    def test_503_n_times_then_normal(self):
        self.server.add_fault(target="post", status=503, times=2)
        self.assertEqual(self.client.post("SELECT 1").status, 503)
        self.assertEqual(self.client.post("SELECT 1").status, 503)
        self.assertEqual(self.client.run("SELECT 1")[1], [[1]])

    def test_502_504_for_a_time_window(self):
        self.server.add_fault(target="page", status=504, seconds=0.3)
        a = self.client.post("SELECT 1")
        self.assertEqual(self.client.request("GET", a.json["nextUri"]).status, 504)
        time.sleep(0.35)
        self.assertEqual(self.client.request("GET", a.json["nextUri"]).status, 200)

    def test_skip_then_fail_the_second_page(self):
        self.server.add_fault(target="page", status=500, skip=1, body="boom")
        a = self.client.post("SELECT 1")
        b = self.client.request("GET", a.json["nextUri"])
        self.assertEqual(b.status, 200)
        c = self.client.request("GET", b.json["nextUri"])
        self.assertEqual((c.status, c.body), (500, b"boom"))

    def test_sql_filter(self):
        self.server.add_fault(target="post", sql="from numbers", status=400)
        self.assertEqual(self.client.run("SELECT 1")[1], [[1]])
        self.assertEqual(self.client.post("SELECT * FROM NUMBERS").status, 400)

    def test_html_pre_body(self):
        self.server.add_fault(target="post", status=401, html_pre="Access Denied: Unauthorized user",
                              headers=[["WWW-Authenticate", "Basic realm=\"Trino\""]])
        a = self.client.post("SELECT 1")
        self.assertEqual(a.status, 401)
        self.assertTrue(a.header("Content-Type")[0].startswith("text/html"))
        self.assertEqual([e.text for e in ET.fromstring(a.body).iter("pre")], ["Access Denied: Unauthorized user"])
        self.assertEqual(a.header("WWW-Authenticate"), ['Basic realm="Trino"'])

    def test_info_and_delete_targets(self):
        self.server.add_fault(target="info", status=500)
        self.assertEqual(self.client.request("GET", "/v1/info").status, 500)
        info = self.client.request("GET", "/v1/info")
        self.assertEqual(info.json["nodeVersion"], {"version": "413"})
        self.server.add_fault(target="cancel", status=500)
        a = self.client.post("SELECT 1")
        self.assertEqual(self.client.request("DELETE", "/v1/query/" + a.json["id"]).status, 500)
        self.server.add_fault(target="abandon", status=503)
        self.assertEqual(self.client.request("DELETE", a.json["nextUri"]).status, 503)

    def test_drop_connection(self):
        self.server.add_fault(target="post", drop=True)
        with self.assertRaises((http.client.HTTPException, ConnectionError)):
            self.client.post("SELECT 1")
        c = ProtocolClient(self.server.base_url, SESSION)
        self.assertEqual(c.run("SELECT 1")[1], [[1]])
        c.close()

    def test_malformed_page(self):
        self.server.add_fault(target="page", malformed=True)
        a = self.client.post("SELECT 1")
        b = self.client.request("GET", a.json["nextUri"])
        self.assertEqual(b.status, 200)
        self.assertIsNone(b.json)

    def test_delay(self):
        self.server.add_fault(target="post", delay=0.3)
        t0 = time.monotonic()
        self.assertEqual(self.client.run("SELECT 1")[1], [[1]])
        self.assertGreaterEqual(time.monotonic() - t0, 0.3)

    def test_redirect(self):
        self.server.add_fault(target="post", redirect="/_redirected/v1/statement")
        a = self.client.post("SELECT 1")
        self.assertEqual(a.status, 307)
        loc = a.header("Location")[0]
        self.assertEqual(loc, self.server.base_url + "/_redirected/v1/statement")
        b = self.client.request("POST", loc, '{"query":"SELECT 5","preparedStatements":{}}')
        self.assertEqual(b.status, 200)

    def test_redirect_with_a_page(self):
        self.server.add_fault(target="post", redirect="/_redirected/v1/statement", body="<html>Moved</html>")
        a = self.client.post("SELECT 1")
        self.assertEqual(a.status, 307)
        self.assertEqual(a.body, b"<html>Moved</html>")
        self.assertEqual(a.header("Content-Type"), ["text/html"])

    def test_unknown_fault_key_is_refused(self):
        with self.assertRaises(ValueError):
            self.server.add_fault(target="post", stauts=500)


class QueryErrorTest(ServerTest):
    def test_injected_error_with_and_without_failure_info(self):
        self.server.add_fault(sql="SELECT 1", error={"message": "Access Denied: Cannot select", "errorCode": 4,
                                                    "errorName": "PERMISSION_DENIED", "errorType": "USER_ERROR",
                                                    "failureInfo": False})
        err = self.error_of("SELECT 1")
        self.assertEqual(err, {"message": "Access Denied: Cannot select", "errorCode": 4,
                               "errorName": "PERMISSION_DENIED", "errorType": "USER_ERROR"})
        self.server.add_fault(sql="SELECT 2", error={"message": "bad", "errorName": "GENERIC_INTERNAL_ERROR"})
        err = self.error_of("SELECT 2")
        self.assertEqual(err["errorCode"], 65536)
        self.assertEqual(err["errorType"], "INTERNAL_ERROR")
        self.assertIsInstance(err["failureInfo"]["stack"], list)

    def test_failure_info_setting(self):
        self.server.configure(failure_info=False)
        err = self.error_of("SELECT * FROM nosuch")
        self.assertNotIn("failureInfo", err)
        self.assertIsInstance(err["errorCode"], int)

    def test_failed_page_shape(self):
        _, _, pages = self.run_sql("SELECT * FROM nosuch")
        self.assertEqual(pages[0].json["stats"]["state"], "QUEUED")
        last = pages[-1].body.decode()
        start = last.index('"state":') + 9
        self.assertEqual(last[start:last.index('"', start)], "FAILED")
        self.assertNotIn("nextUri", pages[-1].json)


class WarningTest(ServerTest):
    def test_configured_warnings_on_every_page(self):
        w = {"warningCode": {"code": 12, "name": "W"}, "message": "m"}
        self.server.configure(warnings=[w])
        _, _, pages = self.run_sql("SELECT 1")
        for p in pages:
            self.assertEqual(p.json["warnings"], [w])

    def test_fault_warnings_for_one_query(self):
        self.server.add_fault(sql="from numbers", warnings=[{"code": 7, "name": "DEPRECATED", "message": "old"}])
        _, _, pages = self.run_sql("SELECT n FROM numbers")
        self.assertEqual(pages[-1].json["warnings"],
                         [{"warningCode": {"code": 7, "name": "DEPRECATED"}, "message": "old"}])
        _, _, pages = self.run_sql("SELECT 1")
        self.assertEqual(pages[-1].json["warnings"], [])

    def test_page_warnings(self):
        self.server.add_fault(target="page", sql="SELECT 3", warnings=["late"], times=1)
        _, _, pages = self.run_sql("SELECT 3")
        self.assertEqual(pages[0].json["warnings"], [])
        self.assertEqual(pages[-1].json["warnings"][0]["message"], "late")


if __name__ == "__main__":
    unittest.main()
