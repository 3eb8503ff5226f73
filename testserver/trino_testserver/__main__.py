"""Command line: python3 -m trino_testserver --port 0 [options]."""

import argparse
import json
import os
import signal
import sys
import threading

from .server import DEFAULTS, TrinoServer


def main(argv=None):
    p = argparse.ArgumentParser(prog="trino_testserver", description="Trino-protocol test server")
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, default=8080, help="0 picks a free port")
    p.add_argument("--version", dest="server_version", default=DEFAULTS["version"],
                   help="version text reported by /v1/info and version()")
    p.add_argument("--rows-per-page", type=int, default=DEFAULTS["rows_per_page"])
    p.add_argument("--queued-pages", type=int, default=0)
    p.add_argument("--running-pages", type=int, default=0)
    p.add_argument("--mid-empty-pages", type=int, default=0, metavar="N",
                   help="empty RUNNING pages between two data pages")
    p.add_argument("--page-delay", type=float, default=0.0)
    p.add_argument("--hold", type=float, default=0.0)
    p.add_argument("--statement-delay", type=float, default=0.0, metavar="S",
                   help="seconds before each statement runs and its first answer comes")
    p.add_argument("--auth", choices=["none", "basic", "bearer", "negotiate", "oidc"], default="none")
    p.add_argument("--user", action="append", default=[], metavar="USER:PASSWORD", help="basic auth user")
    p.add_argument("--token", action="append", default=[], help="accepted bearer/OIDC token")
    p.add_argument("--keytab", help="negotiate: accept only tokens GSSAPI accepts with this service keytab")
    p.add_argument("--strict-body", action="store_true", help="POST body is always raw SQL text")
    p.add_argument("--prepared-mode", choices=["auto", "header", "body", "version"], default="auto")
    p.add_argument("--preencoded", action="store_true", help="serve tpch.gen.rows_N pages pre-encoded")
    p.add_argument("--prewarm", type=int, default=0, metavar="N",
                   help="encode the pages of tpch.gen.rows_N at start (with --preencoded)")
    p.add_argument("--workers", type=int, default=1, metavar="N",
                   help="serve from N processes accepting on one socket (the pages of --preencoded volume "
                        "queries from any of them; settings, faults and log per process)")
    p.add_argument("--no-failure-info", action="store_true")
    p.add_argument("--query-id-member", action="store_true", help='answers carry "queryId" next to "id"')
    p.add_argument("--strict-literals", action=argparse.BooleanOptionalAction, default=DEFAULTS["strict_literals"],
                   help="refuse INTERVAL texts that do not match their qualifier (default on)")
    p.add_argument("--prepared-compression-threshold", type=int, metavar="N",
                   default=DEFAULTS["prepared_compression_threshold"],
                   help="X-Trino-Added-Prepare carries statements of N characters or more compressed (0: never)")
    p.add_argument("--prepared-compression-min-gain", type=int, metavar="N",
                   default=DEFAULTS["prepared_compression_min_gain"])
    p.add_argument("--second-listener", action="store_true",
                   help="serve on a second port too (printed as TRINO_TESTSERVER_SECOND_PORT)")
    p.add_argument("--config", help="JSON file of settings (and \"faults\")")
    p.add_argument("--log-file", help="append every request as a JSON line")
    p.add_argument("--tls-cert")
    p.add_argument("--tls-key")
    p.add_argument("--verbose", action="store_true")
    a = p.parse_args(argv)

    config = {"version": a.server_version, "rows_per_page": a.rows_per_page, "queued_pages": a.queued_pages,
              "running_pages": a.running_pages, "mid_empty_pages": a.mid_empty_pages, "page_delay": a.page_delay,
              "statement_delay": a.statement_delay,
              "hold": a.hold, "auth": a.auth, "users": dict(u.split(":", 1) for u in a.user), "tokens": a.token,
              "keytab": a.keytab, "strict_body": a.strict_body, "prepared_mode": a.prepared_mode,
              "preencoded": a.preencoded, "failure_info": not a.no_failure_info,
              "query_id_member": a.query_id_member, "strict_literals": a.strict_literals,
              "prepared_compression_threshold": a.prepared_compression_threshold,
              "prepared_compression_min_gain": a.prepared_compression_min_gain,
              "second_listener": a.second_listener}
    if a.config:
        with open(a.config, encoding="utf-8") as f:
            config.update(json.load(f))
    tls = (a.tls_cert, a.tls_key) if a.tls_cert else None
    srv = TrinoServer((a.host, a.port), config, tls=tls, quiet=not a.verbose, log_file=a.log_file)
    try:
        children = srv.fork_workers(a.workers)
    except ValueError as e:
        p.error(str(e))
    if a.prewarm:
        # in every process after the fork (see fork_workers)
        srv.prewarm(a.prewarm)
    if children is None:
        srv.worker_ready()
        return _serve_worker(srv)
    srv.wait_for_workers()
    print("TRINO_TESTSERVER_PORT=%d" % srv.port, flush=True)
    if srv.second_port:
        print("TRINO_TESTSERVER_SECOND_PORT=%d" % srv.second_port, flush=True)
    print("listening on %s://%s:%d" % ("https" if tls else "http", a.host, srv.port), file=sys.stderr, flush=True)

    def stop(signum, frame):
        for pid in children:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        threading.Thread(target=srv.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    try:
        srv.serve_forever(poll_interval=0.2)
    finally:
        srv.server_close()
        for pid in children:
            try:
                os.waitpid(pid, 0)
            except ChildProcessError:
                pass
    return 0


def _serve_worker(srv):
    """A forked worker process: serves until SIGTERM (its parent's stop or end), then leaves at once."""
    def stop(signum, frame):
        threading.Thread(target=srv.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, signal.SIG_IGN)   # a terminal's Ctrl-C reaches the parent, which stops it
    try:
        srv.serve_forever(poll_interval=0.2)
    finally:
        srv.server_close()
        sys.stdout.flush()
        os._exit(0)


if __name__ == "__main__":
    sys.exit(main())
