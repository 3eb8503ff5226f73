"""Trino's Node client (trino-client from npm) against the server: what it gets must be what it
gets from a real server. tests/node/install.sh installs the client from its lock file."""

import json
import os
import shutil
import subprocess
import unittest

from trino_testserver.testing import InProcessServer, ProtocolClient

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "node")
NODE = shutil.which("node")
OPTIONS = {"catalog": "memory", "schema": "default"}
LONG_SQL = "SELECT name FROM numbers WHERE n = ? OR " + " OR ".join("name = 'never%d'" % (i % 7) for i in range(150))


def _js_int(text):
    # JavaScript numbers: integers beyond 2^53 lose their last digits
    n = int(text)
    return n if abs(n) < 2 ** 53 else float(n)


def as_javascript(value):
    return json.loads(json.dumps(value), parse_int=_js_int)


def run_node(server, steps, **options):
    """Results of the Node client's steps (see client_check.js)."""
    doc = {"server": server.base_url, "options": dict(OPTIONS, **options), "steps": steps}
    env = dict(os.environ, USER="node-tester")
    r = subprocess.run([NODE, os.path.join(HERE, "client_check.js")], input=json.dumps(doc), env=env, cwd=HERE,
                       capture_output=True, text=True, timeout=120)
    if r.returncode != 0:
        raise AssertionError("the Node client failed: %s" % r.stderr)
    return json.loads(r.stdout, parse_int=_js_int)


def q(sql, op="query"):
    return {"op": op, "sql": sql}


class NodeClientTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if NODE is None:
            raise AssertionError("node is not installed: run scripts/install-deps.sh")
        subprocess.run(["bash", os.path.join(HERE, "install.sh")], check=True, timeout=600)
        cls.server = InProcessServer(rows_per_page=100, mid_empty_pages=1)
        cls.auth_server = InProcessServer(auth="basic", users={"alice": "secret"})

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.auth_server.stop()

    def test_select_of_every_type_matches_the_protocol(self):
        sqls = ["SELECT * FROM all_types ORDER BY id",
                "SELECT ARRAY[1, 2], MAP(ARRAY['a'], ARRAY[2.5]), ROW(1, 'x'), nan(), infinity(), 7 / 2, 7.0 / 2"]
        results = run_node(self.server, [q(s) for s in sqls])
        # the same statements with the headers the Node client sends (no parametric datetime)
        pc = ProtocolClient(self.server.base_url, {"X-Trino-User": "node-tester", "X-Trino-Catalog": "memory",
                                                   "X-Trino-Schema": "default"})
        self.addCleanup(pc.close)
        for sql, got in zip(sqls, results):
            cols, rows, _ = pc.run(sql, raw=True)
            self.assertEqual(got["columns"], [{"name": c["name"], "type": c["type"]} for c in cols], sql)
            self.assertEqual(got["rows"], as_javascript(rows), sql)
        types = {c["name"]: c["type"] for c in results[0]["columns"]}
        self.assertEqual((types["c_timestamp_9"], types["c_time_tz"]), ("timestamp", "time with time zone"))
        row3, row4 = (dict(zip(types, r)) for r in results[0]["rows"][2:4])
        # without parametric datetime values round to milliseconds, past the day and year 9999 too
        self.assertEqual((row4["c_timestamp_6"], row3["c_time_9"], row4["c_real"]),
                         ("+10000-01-01 00:00:00.000", "00:00:00.000", "NaN"))
        self.assertEqual(results[1]["rows"], [[[1, 2], {"a": "2.5"}, [1, "x"], "NaN", "Infinity", 3, "3.5"]])

    def test_show_statements(self):
        results = run_node(self.server, [q("SHOW CATALOGS"), q("SHOW SCHEMAS FROM memory"),
                                         q("SHOW TABLES FROM memory.sales"), q("SHOW COLUMNS FROM memory.sales.orders"),
                                         q("SHOW SESSION LIKE 'query_max_r%'")])
        self.assertEqual(results[0]["rows"], [["memory"], ["system"], ["tpch"]])
        self.assertEqual(results[0]["columns"], [{"name": "Catalog", "type": "varchar(6)"}])
        self.assertEqual(results[1]["rows"], [["default"], ["information_schema"], ["sales"]])
        self.assertEqual(results[2]["rows"], [["big_orders"], ["customers"], ["orders"]])
        self.assertEqual(results[3]["rows"][2][:2], ["amount", "decimal(12,2)"])
        self.assertEqual([r[0] for r in results[4]["rows"]], ["query_max_run_time"])

    def test_session_properties_and_set_session(self):
        show = q("SHOW SESSION LIKE 'query_max_run_time'")
        results = run_node(self.server, [show, q("SET SESSION query_max_run_time = '3h'"), show, q("SELECT 1")],
                           session={"query_max_run_time": "2h"})
        self.assertEqual(results[0]["rows"][0][1], "2h")
        self.assertEqual(results[1]["updateType"], "SET SESSION")
        self.assertEqual(results[2]["rows"][0][1], "3h")

    def test_prepared_statements_short_and_compressed(self):
        results = run_node(self.server, [q("PREPARE short1 FROM SELECT name FROM numbers WHERE n = ?"),
                                         q("EXECUTE short1 USING 3"), q("PREPARE long1 FROM " + LONG_SQL),
                                         q("EXECUTE long1 USING 4"), q("EXECUTE short1 USING 5"),
                                         q("DEALLOCATE PREPARE short1")])
        self.assertEqual([r.get("updateType") for r in results],
                         ["PREPARE", None, "PREPARE", None, None, "DEALLOCATE"])
        self.assertEqual([r["rows"] for r in results[1:5:2]], [[["three"]], [["four"]]])
        self.assertEqual(results[4]["rows"], [["five"]])
        # the long text travelled in its compressed form
        added = [v for e in self.server.requests() for k, v in e["headers"]
                 if k.lower() == "x-trino-prepared-statement" and "long1=%24zstd%3A" in v]
        self.assertTrue(added)

    def test_dml(self):
        results = run_node(self.server, [q("CREATE TABLE node_t (a integer, b varchar)"),
                                         q("INSERT INTO node_t VALUES (1, 'x'), (2, 'y')"),
                                         q("UPDATE node_t SET b = 'z' WHERE a = 2"), q("SELECT * FROM node_t ORDER BY a"),
                                         q("DROP TABLE node_t")])
        self.assertEqual([(r.get("updateType"), r.get("updateCount")) for r in results],
                         [("CREATE TABLE", None), ("INSERT", 2), ("UPDATE", 1), (None, None), ("DROP TABLE", None)])
        self.assertEqual(results[1]["rows"], [[2]])
        self.assertEqual(results[3]["rows"], [[1, "x"], [2, "z"]])

    def test_many_pages_with_empty_pages_between(self):
        result = run_node(self.server, [q("SELECT id, name FROM tpch.gen.rows_1050")])[0]
        self.assertEqual(len(result["rows"]), 1050)
        self.assertEqual(result["rows"][-1], [1050, "name-00001050"])
        self.assertEqual(result["state"], "FINISHED")

    def test_cancel_errors_and_query_info(self):
        self.server.configure(rows_per_page=3)
        try:
            results = run_node(self.server, [q("SELECT n FROM numbers", "cancel"), q("SELECT 1", "info"),
                                             q("select * from foobar where id = -1", "info"),
                                             q("select * from foobar where id = -1"), q("SELECT 1 / 0")])
        finally:
            self.server.configure(rows_per_page=100)
        cancel, done, failed, error, division = results
        self.assertEqual((cancel["rowsBefore"], cancel["state"], cancel["query"]), (3, "FAILED", "SELECT n FROM numbers"))
        self.assertEqual(cancel["error"]["errorName"], "USER_CANCELED")
        self.assertEqual((done["state"], done["query"], done["queryId"]), ("FINISHED", "SELECT 1", done["id"]))
        message = "line 1:15: Table 'memory.default.foobar' does not exist"
        self.assertEqual((failed["state"], failed["failureMessage"]), ("FAILED", message))
        self.assertEqual((error["error"]["message"], error["error"]["errorName"], error["error"]["errorCode"]),
                         (message, "TABLE_NOT_FOUND", 46))
        self.assertEqual(error["error"]["errorLocation"], {"lineNumber": 1, "columnNumber": 15})
        self.assertEqual(division["error"]["errorName"], "DIVISION_BY_ZERO")

    def test_basic_authentication(self):
        good, bad = (run_node(self.auth_server, [q("SELECT current_user")], auth=auth)[0]
                     for auth in (["alice", "secret"], ["alice", "wrong"]))
        self.assertEqual(good["rows"], [["alice"]])
        self.assertEqual(bad["httpStatus"], 401)


if __name__ == "__main__":
    unittest.main()
