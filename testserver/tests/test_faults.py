"""Fault injection, errors and warnings."""

import http.client
import threading
import time
import unittest
import xml.etree.ElementTree as ET

from trino_testserver.testing import ProtocolClient

from tests.base import SESSION, ServerTest, strict_body_variant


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

    def test_path_filter(self):
        self.server.add_fault(target="cancel", path="/v1/query/refused", status=502, times=5)
        self.assertEqual(self.client.request("DELETE", "/v1/query/other").status, 404)
        self.assertEqual(self.client.request("DELETE", "/v1/query/refused").status, 502)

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

    def test_served_then_the_answer_lost(self):
        # the statement runs (a second client sees its row), then its answer is lost: the connection closes
        # with no answer, or a gateway's 504 stands in for it; the log holds the one POST
        self.assertEqual(self.client.run("CREATE TABLE lost (a integer)")[2][-1].status, 200)
        self.server.add_fault(target="post", sql="VALUES (1)", drop_after=True)
        self.server.add_fault(target="post", sql="VALUES (2)", status_after=504, body="Gateway Timeout")
        since = len(self.server.requests())
        with self.assertRaises((http.client.HTTPException, ConnectionError)):
            self.client.post("INSERT INTO lost VALUES (1)", raw=True)
        self.client.close()
        c = ProtocolClient(self.server.base_url, SESSION)
        answer = c.post("INSERT INTO lost VALUES (2)", raw=True)
        self.assertEqual((answer.status, answer.body), (504, b"Gateway Timeout"))
        self.assertEqual(c.run("SELECT a FROM lost ORDER BY a")[1], [[1], [2]])
        c.close()
        posts = [(e["body"], e["status"]) for e in self.server.requests(since) if e["body"].startswith("INSERT")]
        self.assertEqual(posts, [("INSERT INTO lost VALUES (1)", 0), ("INSERT INTO lost VALUES (2)", 504)])
        # each fires once: the same statements are answered again
        self.client = ProtocolClient(self.server.base_url, SESSION)
        self.assertEqual(self.client.run("INSERT INTO lost VALUES (1)", raw=True)[2][-1].status, 200)

    def test_close_after_the_answer(self):
        # requests on one connection share a client port; "close" answers, then ends the connection
        self.server.add_fault(target="any", sql="SELECT 7", close=True, times=100)
        since = len(self.server.requests())
        self.assertEqual(self.client.run("SELECT 6")[1], [[6]])
        self.assertEqual(self.client.run("SELECT 6")[1], [[6]])
        kept = {e["client_port"] for e in self.server.requests(since)}
        self.assertEqual(len(kept), 1)
        since = len(self.server.requests())
        answer = self.client.post("SELECT 7")
        self.assertEqual((answer.status, answer.header("Connection")), (200, ["close"]))
        # http.client opens a new connection for the next request once the server said close
        self.assertEqual(self.client.request("GET", answer.json["nextUri"]).status, 200)
        ports = [e["client_port"] for e in self.server.requests(since)]
        self.assertEqual((len(ports), len(set(ports)), ports[0] in kept), (2, 2, True))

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

    def test_error_on_a_later_page(self):
        # three pages of rows, then the failure in place of the fourth; no later page, and asked again the
        # failing page answers the same
        self.server.add_fault(target="page", skip=4, sql="FROM tpch.tiny.lineitem",
                              error={"message": "Division by zero", "errorName": "DIVISION_BY_ZERO"})
        sql = "SELECT orderkey, linenumber, comment FROM tpch.tiny.lineitem WHERE orderkey < 3000"
        cols, rows, pages = self.run_sql(sql)
        self.assertEqual([len(p.json.get("data", [])) for p in pages], [0, 0, 1000, 1000, 1000, 0])
        self.assertEqual(rows, self.query(sql)[1][:3000])
        self.assert_failed_after_rows(pages, cols, "DIVISION_BY_ZERO", "Division by zero")

    def test_query_failing_on_a_later_row(self):
        # the row with orderkey 2049 divides by zero; 2023 rows come before it, of which the complete pages
        # of 500 are served
        self.server.configure(rows_per_page=500)
        sql = "SELECT orderkey, 1 / (orderkey - 2049) FROM tpch.tiny.lineitem WHERE orderkey < 3000"
        cols, rows, pages = self.run_sql(sql)
        self.assertEqual([len(p.json.get("data", [])) for p in pages], [0, 0, 500, 500, 500, 500, 0])
        before = self.query(sql.replace("< 3000", "< 2049"))[1]
        self.assertEqual((len(before), rows), (2023, before[:2000]))
        self.assert_failed_after_rows(pages, cols, "DIVISION_BY_ZERO", "Division by zero")
        self.assertNotIn("errorLocation", pages[-1].json["error"])
        # a failure before the first page is complete fails the query at once, as before
        _, rows, pages = self.run_sql("SELECT 10 / (n - 5) FROM numbers")
        self.assertEqual((rows, len(pages), pages[-1].json["error"]["errorName"]), ([], 3, "DIVISION_BY_ZERO"))

    def assert_failed_after_rows(self, pages, cols, name, message):
        last = pages[-1].json
        self.assertEqual((last["error"]["errorName"], last["error"]["message"], last["stats"]["state"]),
                         (name, message, "FAILED"))
        self.assertNotIn("nextUri", last)
        self.assertNotIn("data", last)
        # once sent, the columns come with every answer
        self.assertEqual(last["columns"], cols)
        self.assertEqual(self.client.request("GET", pages[-2].json["nextUri"]).json["error"], last["error"])
        info = self.client.request("GET", "/v1/query/" + last["id"]).json
        self.assertEqual((info["state"], info["errorCode"]["name"]), ("FAILED", name))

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


class HoldTest(ServerTest):
    """Holds for timeout tests: a statement's POST, its later pages, /v1/info and catalog queries."""

    config = {"rows_per_page": 3}

    def timed(self, fn, *args):
        t0 = time.monotonic()
        result = fn(*args)
        return result, time.monotonic() - t0

    def test_statement_post_held(self):
        self.server.add_fault(target="post", sql="FROM numbers", delay=0.5)
        (_, rows, _), seconds = self.timed(self.run_sql, "SELECT n FROM numbers")
        self.assertEqual((len(rows), seconds >= 0.5), (10, True))
        # the hold is over, and other statements never waited
        self.assertLess(self.timed(self.run_sql, "SELECT n FROM numbers")[1], 0.5)

    def test_later_pages_held_until_the_query_is_deleted(self):
        for ending in ("DELETE of the query", "DELETE of its next page"):
            # the queued page and two data pages pass, the third data page is held
            self.server.add_fault(target="page", sql="FROM numbers", skip=3, delay=30)
            pages = [self.client.post("SELECT n FROM numbers", raw=self.raw_body)]
            rows = []
            for _ in range(3):
                pages.append(self.client.request("GET", pages[-1].json["nextUri"]))
                rows += pages[-1].json.get("data", [])
            self.assertEqual(rows, [[0], [1], [2], [3], [4], [5]], ending)
            held = {}

            def fetch():
                c = ProtocolClient(self.server.base_url, SESSION)
                held["answer"], held["seconds"] = self.timed(c.request, "GET", pages[-1].json["nextUri"])
                c.close()

            t = threading.Thread(target=fetch)
            t.start()
            time.sleep(0.3)
            other = ProtocolClient(self.server.base_url, SESSION)
            target = "/v1/query/" + pages[0].json["id"] if ending.endswith("query") else pages[-1].json["nextUri"]
            self.assertEqual(other.request("DELETE", target).status, 204, ending)
            other.close()
            t.join(10)
            answer = held["answer"].json
            self.assertEqual((answer["error"]["errorName"], answer["stats"]["state"]), ("USER_CANCELED", "FAILED"))
            self.assertNotIn("nextUri", answer)
            self.assertLess(held["seconds"], 5, ending)

    def test_info_and_catalog_queries_held(self):
        self.server.add_fault(target="info", delay=0.4)
        info, seconds = self.timed(self.client.request, "GET", "/v1/info")
        self.assertEqual((info.json["nodeVersion"], seconds >= 0.4), ({"version": "413"}, True))
        self.server.add_fault(target="post", sql="information_schema", delay=0.4)
        (_, rows, _), seconds = self.timed(
            self.run_sql, "SELECT table_name FROM memory.information_schema.tables WHERE table_name = 'numbers'")
        self.assertEqual((rows, seconds >= 0.4), ([["numbers"]], True))


StrictBodyQueryErrorTest = strict_body_variant(QueryErrorTest)
StrictBodyHoldTest = strict_body_variant(HoldTest)


if __name__ == "__main__":
    unittest.main()
