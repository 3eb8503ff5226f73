"""Settings for the driver's tests: empty pages between data, compressed prepared statements,
the "queryId" member, strict INTERVAL literals and redirects to other origins."""

import json
import unittest
import urllib.parse

from trino_testserver.testing import InProcessServer, ProtocolClient
from trino_testserver.wire import decode_prepared, java_url_decode, java_url_encode

from tests.base import SESSION, ServerTest

LONG = "SELECT name FROM numbers WHERE n = ? AND (" + " OR ".join("name <> 'x%d'" % i for i in range(200)) + ")"


class EmptyPagesTest(ServerTest):
    config = {"rows_per_page": 4, "mid_empty_pages": 2}

    def test_empty_running_pages_between_data_pages(self):
        cols, rows, pages = self.run_sql("SELECT n FROM numbers ORDER BY n")
        self.assertEqual([r[0] for r in rows], list(range(10)))
        shape = ["data" if "data" in p.json else p.json["stats"]["state"] for p in pages]
        self.assertEqual(shape, ["QUEUED", "QUEUED", "data", "RUNNING", "RUNNING", "data", "RUNNING", "RUNNING",
                                 "data", "FINISHED"])
        for p in pages[3:5]:
            self.assertEqual((p.json["columns"], "nextUri" in p.json), (cols, True))
        # a client that stops at the first page without data loses every row after it
        self.assertEqual(sum(len(p.json.get("data", [])) for p in pages[:4]), 4)

    def test_default_is_none(self):
        self.server.configure(mid_empty_pages=0)
        _, _, pages = self.run_sql("SELECT n FROM numbers")
        self.assertEqual(["data" in p.json for p in pages], [False, False, True, True, True, False])


class CompressedPreparedTest(ServerTest):
    def added(self, text, headers=None):
        value = self.final("PREPARE big FROM " + text, headers).header("X-Trino-Added-Prepare")[0]
        name, encoded = value.split("=", 1)
        return name, encoded

    def test_long_statements_travel_compressed_and_come_back(self):
        name, encoded = self.added(LONG)
        self.assertEqual(name, "big")
        self.assertTrue(encoded.startswith("%24zstd%3A"), encoded[:20])
        self.assertLess(len(encoded), len(LONG) // 2)
        self.assertEqual(decode_prepared(java_url_decode(encoded)), LONG)
        # the client echoes the value in the header, or in the body; either way the server reads it
        h = {"X-Trino-Prepared-Statement": "big=" + encoded}
        self.assertEqual(self.query_prepared("EXECUTE big USING 3", h, None), [["three"]])
        self.assertEqual(self.query_prepared("EXECUTE big USING 4", None, {"big": encoded}), [["four"]])
        self.assertEqual(self.query_prepared("EXECUTE big USING 5", {"X-Trino-Prepared-Statement-In-Body": "true"},
                                             {"big": java_url_decode(encoded)}), [["five"]])

    def query_prepared(self, sql, headers, prepared):
        _, rows, pages = self.run_sql(sql, headers, prepared)
        self.assertNotIn("error", pages[-1].json, pages[-1].body)
        return rows

    def test_when_texts_stay_plain(self):
        short = "SELECT n FROM numbers WHERE n = ?"
        self.assertEqual(self.added(short)[1], java_url_encode(short))
        # an incompressible text gains too little
        noisy = "SELECT '" + "".join(chr(0x4e00 + (i * 7919) % 20000) for i in range(2100)) + "'"
        self.assertEqual(java_url_decode(self.added(noisy)[1]), noisy)
        self.server.configure(prepared_compression_threshold=0)
        self.assertEqual(java_url_decode(self.added(LONG)[1]), LONG)
        # body mode carries texts as they are
        body = self.final("PREPARE big FROM " + LONG, {"X-Trino-Prepared-Statement-In-Body": "true"}).json
        self.assertEqual(body["addedPreparedStatements"], {"big": LONG})

    def test_broken_compressed_value_is_refused(self):
        for value in ("big=%24zstd%3AAAAA", "big=%24zstd%3A%2A%2A"):
            a = self.client.post("SELECT 1", headers={"X-Trino-Prepared-Statement": value})
            self.assertEqual(a.status, 400, value)
            self.assertTrue(a.body.startswith(b"Invalid X-Trino-Prepared-Statement header: "), a.body)


class QueryIdMemberTest(ServerTest):
    def test_only_on_request(self):
        for setting, present in ((False, False), (True, True)):
            self.server.configure(query_id_member=setting)
            _, _, pages = self.run_sql("SELECT n FROM numbers")
            for p in pages:
                self.assertEqual("queryId" in p.json, present)
                if present:
                    self.assertEqual(p.json["queryId"], p.json["id"])
                self.assertIn(p.json["id"], p.json["infoUri"])
            self.assertTrue(all(p.json["id"] in p.json["nextUri"] for p in pages[:-1]))


class StrictLiteralTest(ServerTest):
    REFUSED = [("INTERVAL '1-2' MONTH", "Invalid INTERVAL MONTH value: 1-2"),
               ("INTERVAL '3 04:05' DAY", "Invalid INTERVAL DAY value: 3 04:05"),
               ("INTERVAL '1.5' MINUTE", "Invalid INTERVAL MINUTE value: 1.5"),
               ("INTERVAL '1 -02' DAY TO HOUR", "Invalid INTERVAL DAY TO HOUR value: 1 -02"),
               ("INTERVAL '10:30' DAY TO SECOND", "Invalid INTERVAL DAY TO SECOND value: 10:30"),
               ("INTERVAL ' 1' DAY", "Invalid INTERVAL DAY value:  1")]
    ACCEPTED = [("INTERVAL '1-2' YEAR TO MONTH", "1-2"), ("INTERVAL '1' YEAR TO MONTH", "1-0"),
                ("INTERVAL '-1-11' YEAR TO MONTH", "-1-11"), ("INTERVAL '3 04:05' DAY TO MINUTE", "3 04:05:00.000"),
                ("INTERVAL '3 04' DAY TO SECOND", "3 04:00:00.000"), ("INTERVAL '90' MINUTE", "0 01:30:00.000"),
                ("INTERVAL '1.5' SECOND", "0 00:00:01.500"), ("INTERVAL -'2' HOUR", "-0 02:00:00.000"),
                ("INTERVAL '-0 00:00:01' DAY TO SECOND", "-0 00:00:01.000")]

    def test_texts_must_match_the_qualifier(self):
        for literal, message in self.REFUSED:
            err = self.error_of("SELECT " + literal)
            self.assertEqual((err["errorName"], err["errorCode"], err["message"]), ("INVALID_LITERAL", 59, message))
        for literal, value in self.ACCEPTED:
            self.assertEqual(self.query("SELECT " + literal)[1], [[value]], literal)
        err = self.error_of("SELECT INTERVAL 5 DAY")
        self.assertEqual((err["errorName"], err["errorLocation"]), ("SYNTAX_ERROR", {"lineNumber": 1, "columnNumber": 17}))

    def test_lenient_setting(self):
        self.server.configure(strict_literals=False)
        self.assertEqual(self.query("SELECT INTERVAL '1-2' MONTH, INTERVAL '3 04:05' DAY")[1],
                         [["1-2", "3 04:05:00.000"]])


class RedirectTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = InProcessServer(second_listener=True)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def setUp(self):
        self.server.clear_faults()
        self.server.clear_log()

    def follow(self, base, headers=None):
        c = ProtocolClient(base, dict(SESSION, **(headers or {})))
        self.addCleanup(c.close)
        return c.post("SELECT 1", headers={"Authorization": "Basic dTpw"})

    def test_to_the_second_listener(self):
        second = self.server.second_port
        self.assertNotIn(second, (None, self.server.port))
        self.server.add_fault(target="post", redirect="/v1/statement", origin="second")
        a = self.follow(self.server.base_url)
        self.assertEqual(a.status, 307)
        loc = urllib.parse.urlsplit(a.header("Location")[0])
        self.assertEqual((loc.hostname, loc.port, loc.path), ("127.0.0.1", second, "/v1/statement"))
        # the second listener serves the same server: the query runs, and its pages name that origin
        c = ProtocolClient("http://127.0.0.1:%d" % second, SESSION)
        self.addCleanup(c.close)
        _, rows, pages = c.run("SELECT 1")
        self.assertEqual(rows, [[1]])
        self.assertTrue(pages[0].json["nextUri"].startswith("http://127.0.0.1:%d/" % second))
        self.assertEqual({e["port"] for e in self.server.requests()}, {self.server.port, second})
        # from the second listener, "second" names the first one
        self.server.add_fault(target="post", redirect="/v1/statement", origin="second")
        back = urllib.parse.urlsplit(c.post("SELECT 1").header("Location")[0])
        self.assertEqual(back.port, self.server.port)

    def test_to_the_other_name_of_loopback(self):
        self.server.add_fault(target="post", redirect="/_redirected/v1/statement", origin="localhost", times=2)
        a = self.follow(self.server.base_url)
        self.assertEqual(a.header("Location"), ["http://localhost:%d/_redirected/v1/statement" % self.server.port])
        b = self.follow(self.server.base_url, {"Host": "localhost:%d" % self.server.port})
        self.assertEqual(b.header("Location"), ["http://127.0.0.1:%d/_redirected/v1/statement" % self.server.port])
        # the headers a client carried to each origin are in the log
        log = self.server.requests()
        self.assertEqual([e["status"] for e in log], [307, 307])
        self.assertTrue(all(["Basic dTpw"] == [v for k, v in e["headers"] if k == "Authorization"] for e in log))

    def test_redirects_that_carry_a_body(self):
        second = self.server.second_port
        page = "<html><body><h1>Moved</h1></body></html>"
        self.server.add_fault(target="post", redirect="/v1/statement", origin="second", body=page)
        a = self.follow(self.server.base_url)
        self.assertEqual((a.status, a.body.decode(), a.header("Content-Type")), (307, page, ["text/html"]))
        self.assertEqual(urllib.parse.urlsplit(a.header("Location")[0]).port, second)
        # a page sent on to the other listener under its own path
        self.server.add_fault(target="page", redirect="{path}", origin="second", status=308, body="moved",
                              content_type="text/plain", skip=1)
        c = ProtocolClient(self.server.base_url, SESSION)
        self.addCleanup(c.close)
        queued = c.request("GET", c.post("SELECT n FROM memory.default.numbers ORDER BY n").json["nextUri"])
        moved = c.request("GET", queued.json["nextUri"])
        self.assertEqual((moved.status, moved.body), (308, b"moved"))
        loc = urllib.parse.urlsplit(moved.header("Location")[0])
        self.assertEqual((loc.port, loc.path), (second, urllib.parse.urlsplit(queued.json["nextUri"]).path))
        other = ProtocolClient("http://127.0.0.1:%d" % second, SESSION)
        self.addCleanup(other.close)
        self.assertEqual(other.request("GET", moved.header("Location")[0]).json["data"], [[n] for n in range(10)])
        first = self.server.port
        self.assertEqual([(e["port"], e["status"]) for e in self.server.requests()],
                         [(first, 307), (first, 200), (first, 200), (first, 308), (second, 200)])

    def test_second_origin_needs_the_listener(self):
        with InProcessServer() as plain:
            with self.assertRaises(ValueError):
                plain.add_fault(target="post", redirect="/v1/statement", origin="second")
            with self.assertRaises(ValueError):
                plain.add_fault(target="post", redirect="/v1/statement", origin="elsewhere")
            self.assertIsNone(plain.second_port)


if __name__ == "__main__":
    unittest.main()
