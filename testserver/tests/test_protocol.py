"""Paging, answer shapes, request headers and the statement lifecycle."""

import json
import socket
import threading
import time
import unittest

from trino_testserver.testing import ProtocolClient, header

from tests.base import SESSION, ServerTest


class PagingTest(ServerTest):
    config = {"rows_per_page": 3}

    def test_pages_follow_queued_running_finished(self):
        cols, rows, pages = self.run_sql("SELECT n, name FROM numbers ORDER BY n")
        self.assertEqual([r[0] for r in rows], list(range(10)))
        states = [p.json["stats"]["state"] for p in pages]
        self.assertEqual(states[0], "QUEUED")
        self.assertEqual(states[-1], "FINISHED")
        self.assertEqual(len(pages), 2 + 4 + 1)  # POST, queued, 4 data pages, final
        ids = {p.json["id"] for p in pages}
        self.assertEqual(len(ids), 1)
        for p in pages:
            self.assertNotIn("queryId", p.json)
        for p in pages[:-1]:
            self.assertTrue(p.json["nextUri"].startswith(self.server.base_url + "/v1/statement/"))
        self.assertNotIn("nextUri", pages[-1].json)
        self.assertNotIn("columns", pages[0].json)
        self.assertNotIn("data", pages[0].json)
        self.assertNotIn("data", pages[-1].json)
        self.assertEqual(pages[-1].json["columns"], cols)

    def test_post_answer_is_queued_with_absolute_queued_uri(self):
        a = self.client.post("SELECT 1")
        self.assertEqual(a.status, 200)
        self.assertIn("/v1/statement/queued/", a.json["nextUri"])
        self.assertTrue(a.json["nextUri"].startswith("http://127.0.0.1:%d/" % self.server.port))

    def test_next_uri_uses_request_host(self):
        a = self.client.post("SELECT 1", headers={"Host": "example.test:9999"})
        self.assertTrue(a.json["nextUri"].startswith("http://example.test:9999/v1/statement/"))

    def test_json_is_compact_and_state_found_by_text_search(self):
        _, _, pages = self.run_sql("SELECT version()")
        for p in pages:
            text = p.body.decode()
            self.assertNotIn('": ', text)
            self.assertNotIn(", \"", text)
            start = text.index('"state":') + 9
            self.assertEqual(text[start:text.index('"', start)], p.json["stats"]["state"])

    def test_configured_queued_and_running_pages(self):
        self.server.configure(queued_pages=2, running_pages=2)
        _, rows, pages = self.run_sql("SELECT 1")
        states = [p.json["stats"]["state"] for p in pages]
        self.assertEqual(states, ["QUEUED"] * 4 + ["RUNNING"] * 3 + ["FINISHED"])
        self.assertEqual(rows, [[1]])
        for p in pages[:6]:
            self.assertNotIn("columns", p.json)

    def test_empty_result_has_columns_but_no_data(self):
        cols, rows, pages = self.run_sql("SELECT * FROM numbers WHERE n < 0")
        self.assertEqual(rows, [])
        self.assertEqual([c["name"] for c in cols], ["n", "name"])
        self.assertFalse(any("data" in p.json for p in pages))

    def test_page_refetch_is_idempotent_and_unknown_is_404(self):
        a = self.client.post("SELECT 1")
        b1 = self.client.request("GET", a.json["nextUri"])
        b2 = self.client.request("GET", a.json["nextUri"])
        self.assertEqual(b1.json["nextUri"], b2.json["nextUri"])
        bad = a.json["nextUri"].replace(a.json["id"], "20240101_000000_00000_xxxxx")
        self.assertEqual(self.client.request("GET", bad).status, 404)
        self.assertEqual(self.client.request("GET", self.server.base_url + "/v1/nothing").status, 404)

    def test_keep_alive_one_connection(self):
        _, _, pages = self.run_sql("SELECT n FROM numbers")
        self.assertEqual(self.client.conn.sock is not None, True)
        self.assertGreater(len(pages), 2)

    def test_page_delay_holds_data_pages(self):
        self.server.configure(page_delay=0.2)
        t0 = time.monotonic()
        self.run_sql("SELECT 1")
        self.assertGreaterEqual(time.monotonic() - t0, 0.2)


class BodyTest(ServerTest):
    def test_json_body_and_raw_body_accepted(self):
        _, rows, _ = self.client.run("SELECT 42", raw=True)
        self.assertEqual(rows, [[42]])
        _, rows, _ = self.client.run("SELECT 43")
        self.assertEqual(rows, [[43]])

    def test_strict_mode_reads_raw_sql(self):
        self.server.configure(strict_body=True)
        a = self.client.post("SELECT 1")  # a JSON body is not SQL in strict mode
        b = self.client.request("GET", a.json["nextUri"])
        while "nextUri" in b.json:
            b = self.client.request("GET", b.json["nextUri"])
        self.assertEqual(b.json["error"]["errorName"], "SYNTAX_ERROR")
        _, rows, _ = self.client.run("SELECT 2", raw=True)
        self.assertEqual(rows, [[2]])

    def test_content_type_star_is_parsed_as_json(self):
        a = self.client.request("POST", "/v1/statement", '{"query":"SELECT 7","preparedStatements":{}}',
                                {"Content-Type": "*/*"})
        self.assertEqual(a.status, 200)
        log = self.server.requests()
        self.assertEqual(log[-1]["body"], '{"query":"SELECT 7","preparedStatements":{}}')

    def test_empty_body_is_400(self):
        self.assertEqual(self.client.request("POST", "/v1/statement", "").status, 400)


class HeaderTest(ServerTest):
    def test_schema_without_catalog_is_400(self):
        c = ProtocolClient(self.server.base_url, {"X-Trino-Schema": "default", "X-Trino-User": "u"})
        self.assertEqual(c.post("SELECT 1").status, 400)
        self.assertIn(b"Schema is set but catalog is not", c.post("SELECT 1").body)
        c.close()

    def test_absent_catalog_means_none(self):
        c = ProtocolClient(self.server.base_url, {"X-Trino-User": "u"})
        _, _, pages = c.run("SELECT * FROM numbers")
        self.assertEqual(pages[-1].json["error"]["errorName"], "MISSING_CATALOG_NAME")
        _, rows, _ = c.run("SELECT count(*) FROM memory.default.numbers")
        self.assertEqual(rows, [[10]])
        c.close()

    def test_bad_session_header_is_400(self):
        for value in ("a=b=c", "novalue"):
            a = self.client.post("SELECT 1", headers={"X-Trino-Session": value})
            self.assertEqual(a.status, 400, value)
            self.assertIn(b"Invalid X-Trino-Session header", a.body)

    def test_session_values_are_url_decoded(self):
        cols, rows = self.query("SHOW SESSION", headers={"X-Trino-Session": "query_max_run_time=1%2C5h"})
        self.assertIn(["query_max_run_time", "1,5h"], [r[:2] for r in rows])

    def test_request_log_keeps_headers_in_order(self):
        self.server.clear_log()
        # every header is logged, those a proxy adds too
        sent = {"X-Trino-Session": "a=1", "Via": "1.1 proxy.test (tinyproxy/1.11.1)", "X-Forwarded-For": "10.0.0.9"}
        self.client.post("SELECT 1", headers=sent)
        e = self.server.requests()[0]
        names = [k for k, _ in e["headers"]]
        self.assertLess(names.index("X-Trino-Catalog"), names.index("X-Trino-Schema"))
        for name, value in sent.items():
            self.assertEqual(header(e, name), [value])
        self.assertEqual(e["method"], "POST")
        self.assertEqual(e["path"], "/v1/statement")
        self.assertEqual(e["status"], 200)

    def test_request_log_names_the_query_a_post_started(self):
        self.server.clear_log()
        a = self.client.post("SELECT 1")
        # a POST whose client ends it after its headers, before its text: logged, no query started
        with socket.create_connection((self.server.host, self.server.port)) as s:
            s.sendall(b"POST /v1/statement HTTP/1.1\r\nHost: test\r\nX-Trino-User: tester\r\n"
                      b"Content-Length: 8\r\n\r\n")
        deadline = time.time() + 10
        while time.time() < deadline and not (len(self.server.requests()) == 2 and
                                              self.server.requests()[1]["status"] is not None):
            time.sleep(0.01)
        log = self.server.requests()
        self.assertEqual(log[0]["query"], a.json["id"])
        self.assertEqual((log[1]["method"], log[1]["body"], log[1]["status"]), ("POST", "", 400))
        self.assertNotIn("query", log[1])

    def test_transaction_none_any_case(self):
        _, rows = self.query("SELECT 1", headers={"X-Trino-Transaction-Id": "none"})
        self.assertEqual(rows, [[1]])
        err = self.error_of("SELECT 1", headers={"X-Trino-Transaction-Id": "abc"})
        self.assertEqual(err["errorName"], "UNKNOWN_TRANSACTION")


class CancelTest(ServerTest):
    def test_cancel_and_abandon(self):
        a = self.client.post("SELECT 1")
        qid = a.json["id"]
        self.assertEqual(self.client.request("DELETE", "/v1/query/" + qid).status, 204)
        self.assertEqual(self.client.request("DELETE", "/v1/query/20240101_000000_00000_zzzzz").status, 404)
        b = self.client.request("GET", a.json["nextUri"])
        self.assertEqual(b.json["error"]["errorName"], "USER_CANCELED")
        self.assertEqual(b.json["stats"]["state"], "FAILED")
        c = self.client.post("SELECT 2")
        self.assertEqual(self.client.request("DELETE", c.json["nextUri"]).status, 204)
        self.assertEqual(self.client.request("DELETE", c.json["nextUri"].replace(c.json["id"], "x")).status, 404)

    def test_cancel_ends_a_held_page_promptly(self):
        self.server.configure(page_delay=20)
        a = self.client.post("SELECT n FROM numbers")
        q = self.client.request("GET", a.json["nextUri"])
        result = {}

        def fetch():
            c = ProtocolClient(self.server.base_url, SESSION)
            result["answer"] = c.request("GET", q.json["nextUri"])
            c.close()

        t = threading.Thread(target=fetch)
        t0 = time.monotonic()
        t.start()
        time.sleep(0.2)
        other = ProtocolClient(self.server.base_url, SESSION)
        self.assertEqual(other.request("DELETE", "/v1/query/" + a.json["id"]).status, 204)
        other.close()
        t.join(10)
        self.assertLess(time.monotonic() - t0, 5)
        self.assertEqual(result["answer"].json["error"]["errorName"], "USER_CANCELED")
        self.assertNotIn("nextUri", result["answer"].json)


class StatementAnswerTest(ServerTest):
    def test_ddl_and_session_answers_carry_boolean_result(self):
        _, _, pages = self.run_sql("CREATE TABLE proto_t1 (a integer)")
        for p in pages[:-2]:
            self.assertNotIn("columns", p.json)
            self.assertNotIn("updateType", p.json)
        data, last = pages[-2].json, pages[-1].json
        self.assertEqual(data["updateType"], "CREATE TABLE")
        self.assertEqual(data["columns"][0]["name"], "result")
        self.assertEqual(data["columns"][0]["type"], "boolean")
        self.assertEqual(data["data"], [[True]])
        self.assertIn("nextUri", data)
        self.assertNotIn("updateCount", data)
        self.assertEqual((last["updateType"], last["columns"]), ("CREATE TABLE", data["columns"]))
        self.assertNotIn("data", last)
        self.assertNotIn("nextUri", last)
        self.run_sql("DROP TABLE proto_t1")

    def test_row_count_answers(self):
        self.run_sql("CREATE TABLE proto_t2 (a integer, b varchar)")
        data, _ = self.update("INSERT INTO proto_t2 VALUES (1, 'x'), (2, 'y'), (3, 'z')")
        self.assertEqual(data["updateType"], "INSERT")
        self.assertEqual(data["columns"][0], {"name": "rows", "type": "bigint",
                                              "typeSignature": {"rawType": "bigint", "arguments": []}})
        self.assertEqual(data["data"], [[3]])
        self.assertEqual(self.update("UPDATE proto_t2 SET b = 'w' WHERE a > 1")[0]["data"], [[2]])
        self.assertEqual(self.final("DELETE FROM proto_t2 WHERE a = 1").json["updateType"], "DELETE")
        self.assertEqual(self.query("SELECT a, b FROM proto_t2 ORDER BY a")[1], [[2, "w"], [3, "w"]])
        self.run_sql("DROP TABLE proto_t2")

    def test_set_session_and_reset_headers(self):
        a = self.final("SET SESSION query_max_run_time = '1h 30m'")
        self.assertEqual(a.json["updateType"], "SET SESSION")
        self.assertEqual(a.header("X-Trino-Set-Session"), ["query_max_run_time=1h+30m"])
        a = self.final("RESET SESSION query_max_run_time")
        self.assertEqual(a.header("X-Trino-Clear-Session"), ["query_max_run_time"])
        self.assertEqual(a.header("X-Trino-Set-Session"), [])
        err = self.error_of("SET SESSION no_such_property = 1")
        self.assertEqual(err["errorName"], "INVALID_SESSION_PROPERTY")

    def test_set_role_header(self):
        a = self.final("SET ROLE admin IN memory")
        self.assertEqual(a.json["updateType"], "SET ROLE")
        self.assertEqual(a.header("X-Trino-Set-Role"), ["memory=ROLE%7Badmin%7D"])
        self.assertEqual(self.final("SET ROLE ALL").header("X-Trino-Set-Role"), ["system=ALL"])
        self.assertEqual(self.final("SET ROLE none IN tpch").header("X-Trino-Set-Role"), ["tpch=NONE"])

    def test_transactions(self):
        self.run_sql("CREATE TABLE proto_tx (a integer)")
        none = {"X-Trino-Transaction-Id": "NONE"}
        a = self.final("START TRANSACTION ISOLATION LEVEL READ UNCOMMITTED, READ WRITE", none)
        self.assertEqual(a.json["updateType"], "START TRANSACTION")
        tid = a.header("X-Trino-Started-Transaction-Id")[0]
        h = {"X-Trino-Transaction-Id": tid}
        self.assertEqual(self.error_of("START TRANSACTION", h)["errorName"], "NOT_SUPPORTED")
        self.final("INSERT INTO proto_tx VALUES (1)", h)
        b = self.final("ROLLBACK", h)
        self.assertEqual(b.json["updateType"], "ROLLBACK")
        self.assertEqual(b.header("X-Trino-Clear-Transaction-Id"), ["true"])
        self.assertEqual(self.query("SELECT count(*) FROM proto_tx")[1], [[0]])
        tid = self.final("START TRANSACTION", none).header("X-Trino-Started-Transaction-Id")[0]
        h = {"X-Trino-Transaction-Id": tid}
        self.final("INSERT INTO proto_tx VALUES (2)", h)
        self.assertEqual(self.final("COMMIT", h).json["updateType"], "COMMIT")
        self.assertEqual(self.query("SELECT a FROM proto_tx")[1], [[2]])
        self.assertEqual(self.error_of("COMMIT")["errorName"], "NOT_IN_TRANSACTION")
        ro = self.final("START TRANSACTION READ ONLY", none).header("X-Trino-Started-Transaction-Id")[0]
        err = self.error_of("INSERT INTO proto_tx VALUES (3)", {"X-Trino-Transaction-Id": ro})
        self.assertEqual(err["errorName"], "READ_ONLY_VIOLATION")
        self.final("ROLLBACK", {"X-Trino-Transaction-Id": ro})
        self.run_sql("DROP TABLE proto_tx")

    def test_transactions_are_isolated(self):
        self.run_sql("CREATE TABLE proto_iso (a integer)")
        none = {"X-Trino-Transaction-Id": "NONE"}

        def begin():
            tid = self.final("START TRANSACTION", none).header("X-Trino-Started-Transaction-Id")[0]
            return {"X-Trino-Transaction-Id": tid}

        def rows(h=None):
            return self.query("SELECT a FROM proto_iso ORDER BY a", h)[1]

        left_open = begin()
        self.final("INSERT INTO proto_iso VALUES (9)", left_open)
        a, b = begin(), begin()
        self.final("INSERT INTO proto_iso VALUES (1)", a)
        self.final("INSERT INTO proto_iso VALUES (2)", b)
        # each sees its own rows only; outside a transaction nobody's uncommitted rows
        self.assertEqual(rows(a), [[1]])
        self.assertEqual(rows(b), [[2]])
        self.assertEqual(rows(), [])
        self.final("INSERT INTO proto_iso VALUES (3)")
        self.assertEqual(rows(), [[3]])
        self.assertEqual(rows(a), [[1]])
        # a rollback undoes its own rows even while another transaction stays open
        self.final("ROLLBACK", b)
        self.final("COMMIT", a)
        self.assertEqual(rows(), [[1], [3]])
        c = begin()
        self.final("DELETE FROM proto_iso WHERE a = 1", c)
        self.final("UPDATE proto_iso SET a = 4 WHERE a = 3", c)
        self.assertEqual(rows(c), [[4]])
        self.assertEqual(rows(), [[1], [3]])
        self.final("COMMIT", c)
        self.assertEqual(rows(), [[4]])
        # a transaction's copy of the database holds the generated tables it reads
        d = begin()
        self.final("INSERT INTO proto_iso SELECT CAST(regionkey AS integer) FROM tpch.tiny.region", d)
        self.assertEqual(len(rows(d)), 6)
        self.final("ROLLBACK", d)
        self.assertEqual(rows(), [[4]])
        self.assertEqual(self.query("SELECT count(*) FROM tpch.tiny.region")[1], [[5]])
        self.final("ROLLBACK", left_open)
        self.assertEqual(rows(), [[4]])
        self.run_sql("DROP TABLE proto_iso")

    def test_use_answers_set_catalog_headers(self):
        a = self.final("USE tpch.tiny")
        self.assertEqual(a.header("X-Trino-Set-Catalog"), ["tpch"])
        self.assertEqual(a.header("X-Trino-Set-Schema"), ["tiny"])


class PreparedTest(ServerTest):
    config = {"version": "413"}

    def test_header_mode_round_trip(self):
        text = "SELECT name FROM numbers WHERE n = ? OR name = 'a=b,c'"
        a = self.final("PREPARE stmt0 FROM " + text)
        self.assertEqual(a.json["updateType"], "PREPARE")
        self.assertNotIn("addedPreparedStatements", a.json)
        added = a.header("X-Trino-Added-Prepare")[0]
        name, value = added.split("=", 1)
        self.assertEqual(name, "stmt0")
        self.assertNotIn(" ", value)
        self.assertNotIn(",", value)
        # the client echoes the encoded value in the header and in the body
        h = {"X-Trino-Prepared-Statement": added}
        cols, rows = self.query_prepared("EXECUTE stmt0 USING TINYINT '3'", h, {"stmt0": value})
        self.assertEqual(rows, [["three"]])
        d = self.final("DEALLOCATE PREPARE stmt0", h, {"stmt0": value})
        self.assertEqual(d.json["updateType"], "DEALLOCATE")
        self.assertEqual(d.header("X-Trino-Deallocated-Prepare"), ["stmt0"])

    def query_prepared(self, sql, headers, prepared):
        cols, rows, pages = self.run_sql(sql, headers, prepared)
        self.assertNotIn("error", pages[-1].json, pages[-1].body)
        return cols, rows

    def test_body_mode(self):
        h = {"X-Trino-Prepared-Statement-In-Body": "true"}
        text = "SELECT n FROM numbers WHERE name = ?"
        a = self.final("PREPARE stmt1 FROM " + text, h)
        self.assertEqual(a.json["addedPreparedStatements"], {"stmt1": text})
        self.assertEqual(a.header("X-Trino-Added-Prepare"), [])
        _, rows = self.query_prepared("EXECUTE stmt1 USING 'seven'", h, {"stmt1": text})
        self.assertEqual(rows, [[7]])
        d = self.final("DEALLOCATE PREPARE stmt1", h, {"stmt1": text})
        self.assertEqual(d.json["deallocatedPreparedStatements"], ["stmt1"])
        self.assertEqual(d.header("X-Trino-Deallocated-Prepare"), [])

    def test_execute_row_count_statement(self):
        self.run_sql("CREATE TABLE prep_t (a integer, b varchar)")
        h = {"X-Trino-Prepared-Statement-In-Body": "true"}
        p = {"stmt2": "INSERT INTO prep_t VALUES (?, ?)"}
        data, last = self.update("EXECUTE stmt2 USING SMALLINT '300', 'O''Brien'", h, p)
        self.assertEqual((data["updateType"], last["updateType"]), ("INSERT", "INSERT"))
        self.assertEqual(data["data"], [[1]])
        self.assertEqual(self.query("SELECT * FROM prep_t")[1], [[300, "O'Brien"]])
        err = self.error_of("EXECUTE stmt2 USING 1", h, p)
        self.assertEqual(err["errorName"], "INVALID_PARAMETER_USAGE")
        self.run_sql("DROP TABLE prep_t")

    def test_prepare_parses_but_does_not_resolve(self):
        self.assertEqual(self.error_of("PREPARE bad FROM SELECT FROM WHERE")["errorName"], "SYNTAX_ERROR")
        self.final("PREPARE later FROM SELECT * FROM not_yet_created WHERE a = ?")

    def test_unknown_prepared_statement(self):
        self.assertEqual(self.error_of("EXECUTE nope")["errorName"], "NOT_FOUND")
        self.assertEqual(self.error_of("DEALLOCATE PREPARE nope")["errorName"], "NOT_FOUND")

    def test_parameters_left_in_direct_text_fail(self):
        self.assertEqual(self.error_of("SELECT * FROM numbers WHERE n = ?")["errorName"], "INVALID_PARAMETER_USAGE")

    def test_capability_probe_sequence(self):
        # the client registers the PREPARE text itself under the probe name
        a = self.final("PREPARE prepare_test_stmt FROM SELECT 1")
        self.assertEqual(a.header("X-Trino-Added-Prepare"), ["prepare_test_stmt=SELECT+1"])
        raw = "PREPARE prepare_test_stmt FROM SELECT 1"
        h = {"X-Trino-Prepared-Statement": "prepare_test_stmt=" + raw}
        err = self.error_of("DESCRIBE OUTPUT prepare_test_stmt", h, {"prepare_test_stmt": raw})
        self.assertEqual(err["errorName"], "NOT_SUPPORTED")
        self.final("DEALLOCATE PREPARE prepare_test_stmt", h, {"prepare_test_stmt": raw})


if __name__ == "__main__":
    unittest.main()
