"""The command line entry and the subprocess helper."""

import json
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from trino_testserver.testing import PACKAGE_DIR, ProtocolClient, SubprocessServer, header


def start(*args):
    env = dict(os.environ, PYTHONPATH=PACKAGE_DIR)
    p = subprocess.Popen([sys.executable, "-m", "trino_testserver", "--port", "0"] + list(args),
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, text=True)
    line = p.stdout.readline()
    return p, int(line.strip().split("=", 1)[1])


class CommandLineTest(unittest.TestCase):
    def test_stops_cleanly_on_sigterm_and_sigint(self):
        for sig in (signal.SIGTERM, signal.SIGINT):
            p, port = start("--version", "0.300")
            c = ProtocolClient("http://127.0.0.1:%d" % port)
            self.assertEqual(c.request("GET", "/v1/info").json["nodeVersion"]["version"], "0.300")
            c.close()
            p.send_signal(sig)
            self.assertEqual(p.wait(10), 0)
            p.stdout.close()
            p.stderr.close()

    def test_options_and_log_file(self):
        fd, path = tempfile.mkstemp()
        os.close(fd)
        try:
            p, port = start("--rows-per-page", "4", "--auth", "basic", "--user", "u:p", "--log-file", path)
            c = ProtocolClient("http://127.0.0.1:%d" % port, {"Authorization": "Basic dTpw",
                                                              "X-Trino-Catalog": "memory",
                                                              "X-Trino-Schema": "default"})
            _, rows, pages = c.run("SELECT n FROM numbers")
            c.close()
            self.assertEqual(len(rows), 10)
            self.assertEqual(len(pages), 2 + 3 + 1)
            p.terminate()
            p.wait(10)
            p.stdout.close()
            p.stderr.close()
            with open(path, encoding="utf-8") as f:
                entries = [json.loads(line) for line in f]
            self.assertEqual(entries[0]["method"], "POST")
            self.assertEqual(header(entries[0], "authorization"), ["Basic dTpw"])
        finally:
            os.unlink(path)


class NewOptionsTest(unittest.TestCase):
    def test_options_of_the_driver_tests(self):
        args = ["--mid-empty-pages", "1", "--rows-per-page", "5", "--query-id-member", "--no-strict-literals",
                "--prepared-compression-threshold", "0", "--second-listener", "--keytab", "/nonexistent.keytab",
                "--statement-delay", "0.25"]
        with SubprocessServer(args=args) as s:
            self.assertIsNotNone(s.second_port)
            c = ProtocolClient("http://127.0.0.1:%d" % s.second_port, {"X-Trino-User": "u"})
            start = time.time()
            _, rows, pages = c.run("SELECT n FROM memory.default.numbers")
            self.assertGreaterEqual(time.time() - start, 0.25)
            self.assertEqual(len(rows), 10)
            self.assertEqual(["data" in p.json for p in pages], [False, False, True, False, True, False])
            self.assertTrue(all(p.json["queryId"] == p.json["id"] for p in pages))
            self.assertEqual(c.run("SELECT INTERVAL '1-2' MONTH")[1], [["1-2"]])
            text = "SELECT 1 WHERE " + "1 = 1 AND " * 300 + "true"
            added = c.run("PREPARE p FROM " + text)[2][-1].header("X-Trino-Added-Prepare")
            self.assertFalse(added[0].startswith("p=%24zstd"))
            c.close()
            config = s.settings()
            self.assertEqual((config["keytab"], config["strict_literals"], config["second_listener"],
                              config["statement_delay"]), ("/nonexistent.keytab", False, True, 0.25))


class WorkersTest(unittest.TestCase):
    def test_pages_read_through_other_worker_processes_match_one_process(self):
        sql = "SELECT * FROM tpch.gen.rows_2500"
        args = ["--preencoded", "--rows-per-page", "700"]
        sessions = [{"X-Trino-User": "u"},
                    {"X-Trino-User": "u", "X-Trino-Client-Capabilities": "PARAMETRIC_DATETIME"}]
        with SubprocessServer(args=args) as one:
            expected = []
            for h in sessions:
                c = ProtocolClient(one.base_url, h)
                expected.append(c.run(sql)[:2])
                c.close()
        self.assertEqual([len(rows) for _, rows in expected], [2500, 2500])
        workers = 3
        p, port = start(*args, "--workers", str(workers))
        clients = []
        try:
            with open("/proc/%d/task/%d/children" % (p.pid, p.pid)) as f:
                children = [int(pid) for pid in f.read().split()]
            self.assertEqual(len(children), workers - 1)
            # a keep-alive connection stays with the worker that accepted it, which its query ids name
            # (worker k numbers its queries k, k + workers, ...); open connections spread over the workers
            by_worker = {}
            for _ in range(workers):
                c = ProtocolClient("http://127.0.0.1:%d" % port, sessions[0])
                clients.append(c)
                first = c.post("SELECT * FROM tpch.gen.rows_10")
                by_worker.setdefault(int(first.json["id"].split("_")[2]) % workers, c)
            self.assertEqual(sorted(by_worker), list(range(workers)))
            creator, reader = by_worker[0], by_worker[1]
            for h, (columns, rows) in zip(sessions, expected):
                with self.subTest(session=h):
                    page = creator.post(sql, headers=h)
                    got_columns, got_rows = None, []
                    while page.json.get("nextUri"):
                        page = reader.request("GET", page.json["nextUri"], headers=h)
                        self.assertEqual(page.status, 200)
                        got_columns = page.json.get("columns", got_columns)
                        got_rows += page.json.get("data") or []
                    self.assertEqual(page.json["stats"]["state"], "FINISHED")
                    self.assertEqual((got_columns, got_rows), (columns, rows))
            # a query another worker created is abandoned through this one
            uri = creator.post(sql).json["nextUri"]
            self.assertEqual(reader.request("DELETE", uri).status, 204)
        finally:
            for c in clients:
                c.close()
            p.send_signal(signal.SIGTERM)
            self.assertEqual(p.wait(10), 0)
            p.stdout.close()
            p.stderr.close()
        for pid in children:
            with self.assertRaises(ProcessLookupError):
                os.kill(pid, 0)


class SubprocessHelperTest(unittest.TestCase):
    def test_configure_faults_and_log_through_admin_endpoints(self):
        with SubprocessServer(version="0.213-e", rows_per_page=2) as s:
            c = ProtocolClient(s.base_url, {"X-Trino-Catalog": "memory", "X-Trino-Schema": "default",
                                            "X-Trino-User": "u"})
            self.assertEqual(c.run("SELECT version()")[1], [["0.213-e"]])
            s.configure(version="0.150-e")
            self.assertEqual(c.run("SELECT version()")[1], [["0.150-e"]])
            s.add_fault(target="post", status=503, times=1)
            self.assertEqual(c.post("SELECT 1").status, 503)
            s.clear_log()
            c.run("SELECT n FROM numbers WHERE n < 3")
            log = s.requests()
            self.assertEqual([e["method"] for e in log], ["POST", "GET", "GET", "GET", "GET"])
            self.assertEqual(json.loads(log[0]["body"])["query"], "SELECT n FROM numbers WHERE n < 3")
            self.assertEqual(s.requests(since=4)[0]["seq"], 4)
            c.close()


if __name__ == "__main__":
    unittest.main()
