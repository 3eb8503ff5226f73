"""Queries of one session and of one transaction run side by side, as on a server; a statement delay holds
each statement on its own request only."""

import threading
import time

from tests.base import ServerTest
from trino_testserver.testing import ProtocolClient

SHORT = "SELECT count(*) FROM numbers"


def long_query(k):
    """A query that counts 15000 * 25 * 25 * 2^k joined rows, and that count."""
    regions = "".join(", tpch.tiny.region r%d" % i for i in range(k))
    where = " AND ".join("r%d.regionkey < 2" % i for i in range(k))
    return ("SELECT count(*) FROM tpch.tiny.orders a, tpch.tiny.nation b, tpch.tiny.nation c%s%s"
            % (regions, " WHERE " + where if where else ""), 15000 * 25 * 25 * 2 ** k)


class ConcurrencyTest(ServerTest):

    def session(self, headers=None):
        client = ProtocolClient(self.server.base_url, dict(self.client.headers, **(headers or {})))
        self.addCleanup(client.close)
        return client

    def start_transaction(self):
        page = self.final("START TRANSACTION", {"X-Trino-Transaction-Id": "none"})
        tid = page.header("X-Trino-Started-Transaction-Id")[0]
        self.addCleanup(lambda: self.session({"X-Trino-Transaction-Id": tid}).run("ROLLBACK"))
        return {"X-Trino-Transaction-Id": tid}

    def written_transaction(self):
        """A transaction that has written (it works on its own copy)."""
        h = self.start_transaction()
        self.final("INSERT INTO conc_t VALUES (1)", h)
        return h

    def long_enough(self):
        """A long query that takes 0.8 s or more here (a margin over the 0.3 s the cases need, as the time of one
        run varies on a loaded machine), and its count."""
        self.query("SELECT count(*) FROM tpch.tiny.orders")     # the table is filled first
        for k in range(1, 7):
            sql, count = long_query(k)
            start = time.time()
            self.query(sql)
            if time.time() - start >= 0.8:
                break
        return sql, count

    def run_beside_long(self, sql, headers):
        """Runs the short query once the long one runs, both with `headers`: both answers, the time of the
        short one, and of the long one alone before."""
        self.query(SHORT, headers)      # the tables are filled before the long query starts
        self.query("SELECT count(*) FROM tpch.tiny.orders", headers)
        start = time.time()
        self.query(sql, headers)
        out = {"alone": time.time() - start}
        seen = len(self.server.requests())

        def run_long():
            out["long"] = self.session(headers).run(sql)

        thread = threading.Thread(target=run_long)
        thread.start()
        try:
            deadline = time.time() + 10
            while not any(sql in e["body"] for e in self.server.requests(seen)) and time.time() < deadline:
                time.sleep(0.01)
            time.sleep(0.1)     # the long query is in SQLite now
            start = time.time()
            out["short"] = self.session(headers).run(SHORT)
            out["short_time"] = time.time() - start
        finally:
            thread.join(60)
        return out

    def test_a_long_read_does_not_hold_back_other_queries(self):
        self.final("CREATE TABLE conc_t (k integer)")
        self.addCleanup(lambda: self.final("DROP TABLE conc_t"))
        cases = [
            ("one session", lambda: {}),
            ("one transaction", self.start_transaction),
            ("one transaction that has written", self.written_transaction),
        ]
        sql, count = self.long_enough()
        for name, headers in cases:
            with self.subTest(name):
                h = headers()
                out = self.run_beside_long(sql, h)
                self.assertEqual(out["short"][1], [[10]])
                self.assertGreater(out["alone"], 0.3)
                # waiting for the long one would take the rest of its time (all but 0.1 s)
                self.assertLess(out["short_time"], out["alone"] / 3,
                                "short %.2f s, long alone %.2f s" % (out["short_time"], out["alone"]))
                self.assertEqual(out["long"][1], [[count]], out["long"][2][-1].body)

    def test_concurrent_writes_of_one_transaction_and_outside_are_all_kept(self):
        self.final("CREATE TABLE conc_w (k integer, who varchar)")
        self.addCleanup(lambda: self.final("DROP TABLE conc_w"))
        tx = self.start_transaction()
        errors = []

        def writer(who, headers):
            client = self.session(headers)
            for k in range(10):
                cols, rows, pages = client.run("INSERT INTO conc_w VALUES (%d, '%s')" % (k, who))
                if "error" in pages[-1].json:
                    errors.append(pages[-1].body)

        threads = [threading.Thread(target=writer, args=("tx", tx)) for _ in range(4)]
        threads += [threading.Thread(target=writer, args=("auto", {})) for _ in range(4)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(60)
        self.assertEqual(errors, [])
        # the transaction reads its own writes (on its copy, taken at its first write); nobody else does
        # until COMMIT
        self.assertEqual(self.query("SELECT count(*) FROM conc_w WHERE who = 'tx'", tx)[1], [[40]])
        self.assertEqual(self.query("SELECT who, count(*) FROM conc_w GROUP BY who ORDER BY who")[1],
                         [["auto", 40]])
        self.final("COMMIT", tx)
        self.assertEqual(self.query("SELECT who, count(*) FROM conc_w GROUP BY who ORDER BY who")[1],
                         [["auto", 40], ["tx", 40]])

    def test_statement_delay_holds_each_statement_on_its_own(self):
        self.server.configure(statement_delay=0.5)
        times = []

        def one():
            start = time.time()
            cols, rows, pages = self.session().run(SHORT)
            times.append((time.time() - start, rows))

        start = time.time()
        threads = [threading.Thread(target=one) for _ in range(8)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(30)
        total = time.time() - start
        self.assertEqual([r for _, r in times], [[[10]]] * 8)
        self.assertTrue(all(t >= 0.5 for t, _ in times), times)
        self.assertLess(total, 2.0)     # one after another: 4 s
