"""Helpers for tests: start a server in-process or as a subprocess, configure it,
read its request log, and a plain protocol client."""

import http.client
import json
import os
import subprocess
import sys
import tempfile
import threading
import urllib.parse
import urllib.request

from .server import TrinoServer

PACKAGE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class InProcessServer:
    """A server running on a thread of this process (port 0 by default)."""

    def __init__(self, host="127.0.0.1", port=0, tls=None, **config):
        self.server = TrinoServer((host, port), config, tls=tls)
        self.host = host
        self.port = self.server.port
        self.scheme = "https" if tls else "http"
        self.thread = threading.Thread(target=self.server.serve_forever, kwargs={"poll_interval": 0.1},
                                       daemon=True)
        self.thread.start()

    @property
    def base_url(self):
        return "%s://%s:%d" % (self.scheme, self.host, self.port)

    @property
    def second_port(self):
        """The port of the second listener (setting second_listener), else None."""
        return self.server.second_port

    @property
    def db(self):
        return self.server.db

    def configure(self, **kw):
        self.server.configure(**kw)

    def settings(self):
        return dict(self.server.config)

    def add_fault(self, **rule):
        self.server.add_fault(**rule)

    def clear_faults(self):
        self.server.clear_faults()

    def requests(self, since=0):
        return self.server.requests(since)

    def clear_log(self):
        self.server.clear_log()

    def oidc_attempts(self):
        with self.server.lock:
            return {k: {"signed_in": v["signed_in"].is_set(), "polls": v["polls"], "token": v["token"]}
                    for k, v in self.server.oidc_attempts.items()}

    def stop(self):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join(5)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


class SubprocessServer:
    """A server in a child process (python3 -m trino_testserver), driven through /_test/."""

    def __init__(self, host="127.0.0.1", args=(), python=None, **config):
        self.host = host
        self._cfg = None
        cmd = [python or sys.executable or "/usr/bin/python3", "-m", "trino_testserver", "--host", host,
               "--port", "0"]
        if config:
            fd, self._cfg = tempfile.mkstemp(suffix=".json")
            with os.fdopen(fd, "w") as f:
                json.dump(config, f)
            cmd += ["--config", self._cfg]
        cmd += list(args)
        env = dict(os.environ)
        env["PYTHONPATH"] = PACKAGE_DIR + os.pathsep + env.get("PYTHONPATH", "")
        self.proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
        line = self.proc.stdout.readline()
        if not line.startswith("TRINO_TESTSERVER_PORT="):
            self.proc.kill()
            raise RuntimeError("test server did not start: %r" % line)
        self.port = int(line.strip().split("=", 1)[1])
        self.second_port = None
        if config.get("second_listener") or "--second-listener" in args:
            self.second_port = int(self.proc.stdout.readline().strip().split("=", 1)[1])
        self.scheme = "http"

    @property
    def base_url(self):
        return "%s://%s:%d" % (self.scheme, self.host, self.port)

    def _admin(self, method, path, body=None):
        conn = http.client.HTTPConnection(self.host, self.port, timeout=10)
        try:
            data = json.dumps(body).encode() if body is not None else None
            conn.request(method, path, body=data, headers={"Content-Type": "application/json"})
            resp = conn.getresponse()
            text = resp.read()
            if resp.status >= 300:
                raise RuntimeError("%s %s: %d %s" % (method, path, resp.status, text[:200]))
            return json.loads(text) if text else None
        finally:
            conn.close()

    def configure(self, **kw):
        self._admin("POST", "/_test/config", kw)

    def settings(self):
        return self._admin("GET", "/_test/config")

    def add_fault(self, **rule):
        self._admin("POST", "/_test/faults", rule)

    def clear_faults(self):
        self._admin("DELETE", "/_test/faults")

    def requests(self, since=0):
        return self._admin("GET", "/_test/log?since=%d" % since)

    def clear_log(self):
        self._admin("DELETE", "/_test/log")

    def oidc_attempts(self):
        return self._admin("GET", "/_test/oidc")

    def stop(self):
        stop_process(self.proc)
        if self.proc.stdout:
            self.proc.stdout.close()
        if self._cfg:
            os.unlink(self._cfg)
            self._cfg = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


def stop_process(proc):
    """Ends a child process by its pid: SIGTERM, then SIGKILL after 10 s."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def header(entry, name):
    """Values of a header in a logged request, in order (name compared without case)."""
    return [v for k, v in entry["headers"] if k.lower() == name.lower()]


class Answer:
    def __init__(self, status, headers, body):
        self.status = status
        self.headers = headers          # [(name, value)]
        self.body = body                # bytes
        try:
            self.json = json.loads(body) if body else None
        except ValueError:
            self.json = None

    def header(self, name):
        return [v for k, v in self.headers if k.lower() == name.lower()]


class ProtocolClient:
    """A minimal client of the statement protocol, over one keep-alive connection."""

    def __init__(self, base_url, headers=None, timeout=30):
        u = urllib.parse.urlsplit(base_url)
        self.base_url = base_url.rstrip("/")
        self.conn = http.client.HTTPConnection(u.hostname, u.port, timeout=timeout)
        self.headers = dict(headers or {})

    def close(self):
        self.conn.close()

    def request(self, method, url, body=None, headers=None):
        u = urllib.parse.urlsplit(url if url.startswith("http") else self.base_url + url)
        h = dict(self.headers)
        h.update(headers or {})
        path = u.path + ("?" + u.query if u.query else "")
        data = body.encode("utf-8") if isinstance(body, str) else body
        self.conn.request(method, path, body=data, headers=h)
        resp = self.conn.getresponse()
        return Answer(resp.status, resp.getheaders(), resp.read())

    def post(self, sql, prepared=None, raw=False, headers=None):
        body = sql if raw else json.dumps({"query": sql, "preparedStatements": prepared or {}},
                                          separators=(",", ":"))
        h = {"Content-Type": "*/*", "Accept": "application/json, text/html"}
        h.update(headers or {})
        return self.request("POST", "/v1/statement", body, h)

    def run(self, sql, prepared=None, raw=False, headers=None):
        """Runs a statement to its end: (columns, rows, pages), pages being every Answer."""
        pages = [self.post(sql, prepared, raw, headers)]
        columns = None
        rows = []
        while True:
            a = pages[-1]
            if a.status != 200 or a.json is None:
                break
            if columns is None and "columns" in a.json:
                columns = a.json["columns"]
            rows.extend(a.json.get("data") or [])
            nxt = a.json.get("nextUri")
            if not nxt:
                break
            pages.append(self.request("GET", nxt, headers=headers))
        return columns, rows, pages
