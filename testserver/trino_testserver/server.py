"""The HTTP side: Trino's client protocol over http.server, with paging, authentication,
fault injection and a request log."""

import base64
import binascii
import collections
import copy
import http.server
import json
import mmap
import os
import random
import re
import signal
import socket
import ssl
import string
import threading
import time
import urllib.parse
import uuid
import zoneinfo

from .engine import Database, Session
from .errors import TrinoError, generated_class
from . import gss, seed
from .version import capabilities
from .wire import decode_prepared, encode_prepared, java_url_decode, java_url_encode

DEFAULTS = {
    "version": "413",
    "rows_per_page": 1000,
    "queued_pages": 0,          # extra QUEUED pages after the POST answer
    "running_pages": 0,         # empty RUNNING pages before the first data page
    "mid_empty_pages": 0,       # empty RUNNING pages between two data pages
    "page_delay": 0.0,          # seconds before each data page is answered
    "statement_delay": 0.0,     # seconds before each statement runs and its POST is answered
    "hold": 0.0,                # long-poll hold of QUEUED/RUNNING pages
    "query_id_member": False,   # send "queryId" next to "id" (no real server does)
    "failure_info": True,       # error objects carry "failureInfo"
    "strict_body": False,       # POST body is always raw SQL text
    "prepared_mode": "auto",    # auto (request header decides), header, body, version (the version text decides)
    "auth": "none",             # none, basic, bearer, negotiate, oidc
    "keytab": None,             # negotiate: service keytab that tokens are checked against (none: any token)
    "auth_status": 401,         # 401 or 403 for refused requests
    "users": {},                # basic: user -> password (empty: any)
    "tokens": [],               # bearer/oidc: accepted tokens
    "html_errors": False,       # refusals carry an XHTML body with a <pre> reason
    "html_reason": "Access Denied: Invalid credentials [LDAP: error code 49 - Bad password.]",
    "info_requires_auth": False,
    "oidc_pending_polls": 0,    # token endpoint answers nextUri this many times first
    "oidc_hold": 1.0,           # seconds a token poll waits for the sign-in
    "oidc_error": None,         # token endpoint answers {"error": ...}
    "preencoded": False,        # serve SELECT * FROM tpch.gen.rows_N from pre-encoded pages
    "set_cookie": None,         # a Set-Cookie value sent with every POST answer
    "broken_catalogs": [],      # listed by SHOW CATALOGS, every use fails
    "extra_catalogs": [],       # empty catalogs (only their information_schema) added to the seed ones
    "warnings": [],             # warnings sent with every query answer page
    "max_queries": 500,
    "strict_literals": True,    # INTERVAL texts must match their qualifier, as on a real server
    "prepared_compression_threshold": 2048,     # X-Trino-Added-Prepare compresses texts this long (0: never)
    "prepared_compression_min_gain": 512,       # ... when that saves this many characters at least
    "second_listener": False,   # listen on a second port too (read at start only)
}

_SLUG_CHARS = string.ascii_lowercase + string.digits
# The slug of a volume query served by several worker processes: its rows, its page size and whether its
# columns are written with parametric names, so that a worker that did not create the query serves its pages.
_VOLUME_SLUG = re.compile(r"^v(\d+)x(\d+)([pn])[a-z0-9]*$")
_VOLUME_QUERY = re.compile(r'^\s*select\s+\*\s+from\s+(?:"?tpch"?\s*\.\s*"?gen"?\s*\.\s*)?"?rows_(\d+)"?\s*;?\s*$',
                           re.I)


def dumps(obj):
    return json.dumps(obj, separators=(",", ":"), ensure_ascii=False, allow_nan=False)


class Fault:
    """One fault-injection rule (see README)."""

    KEYS = {"target", "sql", "path", "times", "seconds", "skip", "status", "body", "content_type", "html_pre", "headers",
            "drop", "delay", "malformed", "error", "warnings", "redirect", "origin", "drop_after", "status_after",
            "close"}
    ORIGINS = (None, "same", "second", "localhost")

    def __init__(self, rule):
        unknown = set(rule) - self.KEYS
        if unknown:
            raise ValueError("unknown fault keys: %s" % ", ".join(sorted(unknown)))
        if rule.get("origin") not in self.ORIGINS:
            raise ValueError("origin is one of same, second, localhost")
        self.rule = dict(rule)
        self.target = rule.get("target", "post")
        self.sql = rule.get("sql")
        self.path = rule.get("path")
        self.times = rule.get("times", None if rule.get("seconds") else 1)
        self.seconds = rule.get("seconds")
        self.skip = rule.get("skip", 0)
        self.first = None
        self.hits = 0

    def matches(self, target, sql, path=None):
        if self.target != "any" and self.target != target:
            return False
        if self.sql is not None and (sql is None or self.sql.lower() not in sql.lower()):
            return False
        if self.path is not None and (path is None or self.path not in path):
            return False
        return True

    def take(self):
        """Whether the rule fires now (consumes one use)."""
        now = time.monotonic()
        if self.skip > 0:
            self.skip -= 1
            return False
        if self.seconds is not None:
            if self.first is None:
                self.first = now
            if now - self.first > self.seconds:
                return False
        if self.times is not None:
            if self.times <= 0:
                return False
            self.times -= 1
        self.hits += 1
        return True

    @property
    def query_level(self):
        return "error" in self.rule or "warnings" in self.rule


class Query:
    def __init__(self, server, sql, session, query_id=None):
        self.id = query_id or server.new_query_id()
        self.slug = "".join(random.choice(_SLUG_CHARS) for _ in range(12))
        self.sql = sql
        self.session = session
        self.created = time.time()
        self.result = None
        self.error = None
        self.warnings = []
        self.canceled = threading.Event()
        self.plan = []
        self.columns_json = None
        self.volume = None           # (rows, page size) of a pre-encoded volume query
        self.failure_info = True
        self.state = "QUEUED"        # as far as the client has seen it
        self.token = 0               # the page last served
        self.header_prepared = False  # prepared statements travel in headers (not in the body)
        self.columns_sent = False    # an answer has carried the columns: every later one does too

    @property
    def info_state(self):
        if self.error is not None or self.canceled.is_set():
            return "FAILED"
        return self.state


class _Listener(http.server.ThreadingHTTPServer):
    """What every listening socket of the server shares: TLS on the connection's own thread and
    quiet handling of clients that go away."""

    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 128

    def get_request(self):
        # the listening socket of several worker processes is non-blocking (a worker that loses the race
        # for a connection goes back to waiting); the connection itself blocks
        request, client_address = self.socket.accept()
        request.setblocking(True)
        return request, client_address

    def finish_request(self, request, client_address):
        if self.tls_context is not None:
            try:
                request = self.tls_context.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                return
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        # a client that went away mid-answer is not the server's problem
        pass


class _SecondListener(_Listener):
    """A second port serving the same queries, settings and log (another origin for redirects)."""

    def __init__(self, main, address):
        self.main = main
        super().__init__(address, Handler)

    def __getattr__(self, name):
        return getattr(self.main, name)


class TrinoServer(_Listener):
    def __init__(self, address=("127.0.0.1", 0), config=None, tls=None, quiet=True, log_file=None):
        self.lock = threading.RLock()
        self.config = copy.deepcopy(DEFAULTS)
        self.faults = []
        self.log = []
        self.log_file = log_file
        self.queries = collections.OrderedDict()
        self.oidc_attempts = {}
        self.quiet = quiet
        self.counter = 0
        self.id_step = 1            # worker processes number their queries apart: counter = index + k * workers
        self.workers = 1
        self.worker_index = 0
        self.connections = None     # with workers: the open connections of each process, in shared memory
        self.connections_lock = threading.Lock()
        self.page_cache = {}
        self.result_cache = {}
        if config:
            self.configure(**config)
        self.db = Database(self.config["version"])
        self.db.broken_catalogs = set(self.config["broken_catalogs"])
        for cat in self.config["extra_catalogs"]:
            self.db.add_catalog(cat)
        self.db.strict_literals = bool(self.config["strict_literals"])
        self.started = time.time()
        self.start_stamp = time.strftime("%Y%m%d_%H%M%S", time.gmtime(self.started))
        self.node_id = str(uuid.uuid4())
        self.tls_context = None
        if tls:
            self.tls_context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            self.tls_context.load_cert_chain(tls[0], tls[1])
        super().__init__(address, Handler)
        self.second = None
        if self.config["second_listener"]:
            self.second = _SecondListener(self, (address[0], 0))
            threading.Thread(target=self.second.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True).start()

    @property
    def port(self):
        return self.server_address[1]

    @property
    def second_port(self):
        return self.second.server_address[1] if self.second else None

    def generated_class(self):
        return generated_class(self.config["version"], self.start_stamp)

    def shutdown(self):
        if self.second is not None:
            self.second.shutdown()
        super().shutdown()

    def server_close(self):
        if self.second is not None:
            self.second.server_close()
        super().server_close()

    # -- configuration ----------------------------------------------------
    def configure(self, **kw):
        with self.lock:
            faults = kw.pop("faults", None)
            for k, v in kw.items():
                if k not in DEFAULTS:
                    raise ValueError("unknown setting: %s" % k)
                self.config[k] = v
            if faults is not None:
                self.faults = [self._fault(f) for f in faults]
            db = getattr(self, "db", None)
            if db is not None:
                db.version = self.config["version"]
                db.broken_catalogs = set(self.config["broken_catalogs"])
                for cat in self.config["extra_catalogs"]:
                    db.add_catalog(cat)
                db.strict_literals = bool(self.config["strict_literals"])

    def _fault(self, rule):
        f = Fault(rule)
        if rule.get("origin") == "second" and not self.config["second_listener"]:
            raise ValueError("a redirect to the second listener needs second_listener")
        return f

    def add_fault(self, **rule):
        with self.lock:
            self.faults.append(self._fault(rule))

    def clear_faults(self):
        with self.lock:
            self.faults = []

    def fire(self, target, sql, query_level=False, path=None):
        """The first matching fault that fires, or None."""
        with self.lock:
            for f in self.faults:
                if f.query_level == query_level and f.matches(target, sql, path) and f.take():
                    return f
        return None

    def new_query_id(self):
        with self.lock:
            self.counter += self.id_step
            return time.strftime("%Y%m%d_%H%M%S", time.gmtime()) + "_%05d_%s" % (
                self.counter, "".join(random.choice(_SLUG_CHARS[:26]) for _ in range(5)))

    def add_log(self, entry):
        with self.lock:
            entry["seq"] = len(self.log)
            self.log.append(entry)
            if self.log_file:
                # the file gets the request as received; the status is in the in-memory log
                with open(self.log_file, "a", encoding="utf-8") as f:
                    f.write(json.dumps(entry) + "\n")

    def requests(self, since=0):
        with self.lock:
            return [dict(e) for e in self.log[since:]]

    def clear_log(self):
        with self.lock:
            self.log = []

    def prewarm(self, rows):
        """Encodes the pages of tpch.gen.rows_<rows> ahead of the first query."""
        size = max(1, int(self.config["rows_per_page"]))
        for start in range(0, rows, size):
            key = (start, min(start + size, rows))
            if key not in self.page_cache:
                self.page_cache[key] = dumps([seed.volume_row(i) for i in range(*key)]).encode("utf-8")

    def fork_workers(self, count):
        """Serves from count processes in all: this one and count - 1 forked children that accept on the
        same listening socket. Each process keeps its own queries, settings, faults and log; the pages of a
        pre-encoded volume query are served by any of them (its URIs carry what its pages need). Returns
        the children's process ids in the parent, None in a child. Fork before filling caches: memory
        written before the fork is shared copy-on-write, and the processes' allocations would then copy it
        page by page for as long as they serve (a page fault each, costly under virtualisation); each child
        calls worker_ready() once it can serve, and the parent's wait_for_workers() returns then."""
        if count <= 1:
            return []
        if self.second is not None:
            raise ValueError("worker processes do not serve a second listener")
        self.workers = count
        self.id_step = count
        self.connections = memoryview(mmap.mmap(-1, 8 * count)).cast("q")
        self.socket.setblocking(False)
        parent = os.getpid()
        children = []
        self._ready, ready = os.pipe()
        for index in range(1, count):
            pid = os.fork()
            if pid == 0:
                self.counter = index
                self.worker_index = index
                _die_with_parent(parent)
                os.close(self._ready)
                self._ready = ready
                return None
            children.append(pid)
        os.close(ready)
        return children

    def worker_ready(self):
        os.close(self._ready)

    def wait_for_workers(self):
        """Returns once every child called worker_ready() (or ended)."""
        if self.workers > 1:
            while os.read(self._ready, 1):
                pass
            os.close(self._ready)

    def get_request(self):
        # A connection stays with the process that accepts it: the process with the fewest open connections
        # takes it, so that clients with a connection each spread over the processes.
        counts = self.connections
        if counts is not None and counts[self.worker_index] > min(counts):
            time.sleep(0.001)
            raise BlockingIOError("a process with fewer connections accepts")
        request, client_address = super().get_request()
        if counts is not None:
            with self.connections_lock:
                counts[self.worker_index] += 1
        return request, client_address

    def shutdown_request(self, request):
        super().shutdown_request(request)
        if self.connections is not None:
            with self.connections_lock:
                self.connections[self.worker_index] -= 1

    def volume_query(self, query_id, slug):
        """A volume query another worker created, rebuilt from its id and slug (None: not one)."""
        m = _VOLUME_SLUG.match(slug) if self.workers > 1 else None
        if m is None:
            return None
        rows, size = int(m.group(1)), int(m.group(2))
        if rows > seed.VOLUME_MAX_ROWS or size < 1:
            return None
        session = Session()
        if m.group(3) == "p":
            session.capabilities.add("PARAMETRIC_DATETIME")
        q = Query(self, "SELECT * FROM tpch.gen.rows_%d" % rows, session, query_id)
        q.slug = slug
        q.volume = (rows, size)
        q.failure_info = self.config["failure_info"]
        q.warnings = list(self.config["warnings"])
        return q

    def remember(self, q):
        with self.lock:
            self.queries[q.id] = q
            while len(self.queries) > self.config["max_queries"]:
                self.queries.popitem(last=False)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True
    server_version = "TrinoTestServer"
    sys_version = ""
    # A fault that lets the request be served and then replaces its answer (drop_after, status_after).
    _after_fault = None

    def version_string(self):
        return self.server_version

    def log_message(self, fmt, *args):
        if not self.server.quiet:
            super().log_message(fmt, *args)

    # -- plumbing ---------------------------------------------------------
    def _body(self):
        n = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(n) if n > 0 else b""

    def _base(self):
        host = self.headers.get("Host") or "%s:%d" % self.server.server_address[:2]
        scheme = "https" if self.server.tls_context is not None else "http"
        return "%s://%s" % (scheme, host)

    def _origin(self, which):
        """The base URL of the request's origin, of the other listener ("second"), or of the other
        name of loopback ("localhost" for a client that used 127.0.0.1, and back)."""
        if which in (None, "same"):
            return self._base()
        srv = self.server
        host, port = srv.server_address[:2]
        given = self.headers.get("Host")
        if given:
            name, sep, p = given.rpartition(":")
            host, port = (name, int(p)) if sep and p.isdigit() else (given, port)
        if which == "second":
            port = srv.main.port if isinstance(srv, _SecondListener) else srv.second_port
        else:
            host = "127.0.0.1" if host == "localhost" else "localhost"
        scheme = "https" if srv.tls_context is not None else "http"
        return "%s://%s:%d" % (scheme, host, port)

    def _send(self, status, body=b"", content_type="application/json", headers=()):
        after, self._after_fault = self._after_fault, None
        if after is not None and after.get("drop_after"):
            # the request was served: its answer is lost as a relay that resets the connection loses it
            return self._drop()
        if after is not None and after.get("close"):
            headers = list(headers) + [("Connection", "close")]
            self.close_connection = True
        elif after is not None:
            status = int(after["status_after"])
            body = after.get("body", "")
            content_type = after.get("content_type", "text/plain")
            headers = [tuple(h) for h in after.get("headers", [])]
        if isinstance(body, str):
            body = body.encode("utf-8")
        self.send_response(status)
        if content_type:
            self.send_header("Content-Type", content_type)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self._entry["status"] = status
        if self.command == "HEAD":
            body = b""
        if len(body) <= 65536:
            # a small answer leaves in one write
            self._headers_buffer.append(b"\r\n" + body)
            self.flush_headers()
        else:
            self.end_headers()
            self.wfile.write(body)

    def _json(self, obj, headers=()):
        self._send(200, dumps(obj) if not isinstance(obj, (bytes, str)) else obj, "application/json", headers)

    def _drop(self):
        self._entry["status"] = 0
        self.close_connection = True
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def _begin(self):
        body = self._body() if self.command in ("POST", "PUT") else b""
        path = self.path
        self._entry = {"time": time.time(), "method": self.command, "path": path,
                       "headers": [[k, v] for k, v in self.headers.items()],
                       "body": body.decode("utf-8", "replace"), "status": None, "port": self.server.server_address[1],
                       "client_port": self.client_address[1] if isinstance(self.client_address, tuple) else None}
        self._auth_user = None
        self._after_fault = None
        if not self.path.startswith("/_test/"):
            self.server.add_log(self._entry)
        return body

    def do_GET(self):
        self._handle()

    def do_POST(self):
        self._handle()

    def do_DELETE(self):
        self._handle()

    def do_PUT(self):
        self._handle()

    def _handle(self):
        body = self._begin()
        url = urllib.parse.urlsplit(self.path)
        path = url.path
        if path.startswith("/_redirected"):
            path = path[len("/_redirected"):]
        if path.startswith("/_test/"):
            return self._admin(path, url.query, body)
        try:
            self._route(path, body)
        except (ConnectionError, ssl.SSLError):
            self.close_connection = True
        except Exception as e:  # a server bug still gets an answer
            if self._entry.get("status") is None:
                self._send(500, "Internal error: %s: %s" % (type(e).__name__, e), "text/plain")
            else:
                raise

    # -- routing ----------------------------------------------------------
    def _route(self, path, body):
        srv = self.server
        cfg = srv.config
        method = self.command
        parts = [p for p in path.split("/") if p]
        if path.startswith("/oauth2/"):
            return self._oauth(parts)
        if method == "GET" and path == "/v1/info":
            target, sql = "info", None
        elif method == "POST" and path == "/v1/statement":
            target, sql = "post", None
        elif method == "GET" and len(parts) == 6 and parts[:2] == ["v1", "statement"]:
            target, sql = "page", None
        elif method == "DELETE" and len(parts) == 3 and parts[:2] == ["v1", "query"]:
            target, sql = "cancel", None
        elif method == "GET" and len(parts) == 3 and parts[:2] == ["v1", "query"]:
            target, sql = "query", None
        elif method == "DELETE" and len(parts) == 6 and parts[:2] == ["v1", "statement"]:
            target, sql = "abandon", None
        else:
            return self._send(404, "Not Found: %s %s" % (method, path), "text/plain")
        q = None
        if target in ("page", "cancel", "abandon", "query"):
            q = srv.queries.get(parts[2] if target in ("cancel", "query") else parts[3])
            if q is None and target in ("page", "abandon"):
                q = srv.volume_query(parts[3], parts[4])
                if q is not None:
                    self._plan(q)
                    srv.remember(q)
            sql = q.sql if q else None
        elif target == "post":
            try:
                sql = self._statement_text(body)
            except ValueError:
                sql = None
        fault = srv.fire(target, sql, path=path)
        if fault is not None:
            if self._apply_fault(fault, q):
                return
        if not (target == "info" and not cfg["info_requires_auth"]):
            if not self._authenticate():
                return
        if target == "info":
            return self._json({"nodeId": srv.node_id, "nodeVersion": {"version": cfg["version"]},
                               "environment": "test", "coordinator": True, "coordinatorId": srv.node_id,
                               "starting": False, "state": "ACTIVE", "uptime": _duration(time.time() - srv.started)})
        if target == "query":
            if q is None:
                return self._send(410, b"", None)
            return self._json(self._query_info(q))
        if target == "post":
            return self._post(body)
        if target == "page":
            if q is None or q.slug != parts[4]:
                return self._send(404, "Query not found", "text/plain")
            return self._page(q, parts[2], int(parts[5]) if parts[5].isdigit() else -1)
        if q is None:
            return self._send(404, "Query not found", "text/plain")
        if target == "abandon" and q.slug != parts[4]:
            return self._send(404, "Query not found", "text/plain")
        q.canceled.set()
        return self._send(204, b"", None)

    def _apply_fault(self, f, q):
        """Applies a request-level fault; True when the answer has been sent."""
        rule = f.rule
        if rule.get("delay"):
            if q is not None:
                q.canceled.wait(rule["delay"])
            else:
                time.sleep(rule["delay"])
        if rule.get("drop_after") or "status_after" in rule or rule.get("close"):
            # the request is served as usual; its answer is then replaced (see _send)
            self._after_fault = rule
            return False
        if rule.get("drop"):
            self._drop()
            return True
        if rule.get("redirect"):
            loc = rule["redirect"].replace("{path}", self.path)
            if loc.startswith("/"):
                loc = self._origin(rule.get("origin")) + loc
            # a redirect may carry a body, as gateways and proxies send one
            body = rule.get("body", "")
            self._send(int(rule.get("status", 307)), body, rule.get("content_type", "text/html") if body else None,
                       [("Location", loc)] + [tuple(h) for h in rule.get("headers", [])])
            return True
        if rule.get("malformed"):
            self._send(200, rule.get("body", '{"id":"broken","nextUri":'), "application/json")
            return True
        if "status" in rule:
            status = int(rule["status"])
            ctype = rule.get("content_type", "text/plain")
            body = rule.get("body", "")
            if "html_pre" in rule:
                ctype = rule.get("content_type", "text/html;charset=utf-8")
                body = html_page(status, rule["html_pre"])
            self._send(status, body, ctype, [tuple(h) for h in rule.get("headers", [])])
            return True
        return False

    # -- authentication ---------------------------------------------------
    def _refuse(self, challenge=None):
        cfg = self.server.config
        headers = [("WWW-Authenticate", challenge)] if challenge else []
        if cfg["html_errors"]:
            self._send(cfg["auth_status"], html_page(cfg["auth_status"], cfg["html_reason"]),
                       "text/html;charset=utf-8", headers)
        else:
            self._send(cfg["auth_status"], "Unauthorized", "text/plain;charset=utf-8", headers)
        return False

    def _authenticate(self):
        cfg = self.server.config
        mode = cfg["auth"]
        if mode == "none":
            return True
        auth = self.headers.get("Authorization") or ""
        scheme, _, cred = auth.partition(" ")
        scheme = scheme.lower()
        if mode == "basic":
            if scheme == "basic":
                try:
                    user, sep, pw = base64.b64decode(cred.strip(), validate=True).decode("utf-8").partition(":")
                except (binascii.Error, UnicodeDecodeError):
                    user, sep, pw = "", "", ""
                if sep and (not cfg["users"] and user or cfg["users"].get(user) == pw and user in cfg["users"]):
                    self._auth_user = user
                    return True
            return self._refuse('Basic realm="Trino"')
        if mode == "bearer":
            if scheme == "bearer" and cred.strip() in cfg["tokens"]:
                return True
            return self._refuse('Bearer realm="Trino", token_type="JWT"')
        if mode == "negotiate":
            if scheme == "negotiate":
                try:
                    token = base64.b64decode(cred.strip(), validate=True)
                except binascii.Error:
                    token = b""
                if token and not cfg["keytab"]:
                    return True
                if token:
                    try:
                        self._auth_user = gss.accept(token, cfg["keytab"])
                        return True
                    except (gss.GssError, OSError):
                        pass
            return self._refuse("Negotiate")
        if mode == "oidc":
            if scheme == "bearer" and cred.strip() in cfg["tokens"]:
                return True
            aid = "".join(random.choice(_SLUG_CHARS) for _ in range(16))
            with self.server.lock:
                self.server.oidc_attempts[aid] = {"signed_in": threading.Event(), "polls": 0, "token": None}
            base = self._base()
            return self._refuse('Bearer x_redirect_server="%s/oauth2/login/%s", x_token_server="%s/oauth2/token/%s"'
                                % (base, aid, base, aid))
        return self._refuse()

    def _oauth(self, parts):
        srv = self.server
        cfg = srv.config
        if len(parts) != 3 or parts[1] not in ("login", "token"):
            return self._send(404, "Not Found", "text/plain")
        attempt = srv.oidc_attempts.get(parts[2])
        if attempt is None:
            return self._send(404, "Unknown sign-in attempt", "text/plain")
        if parts[1] == "login":
            attempt["signed_in"].set()
            return self._send(200, "<html><body><p>Signed in. You may close this window.</p></body></html>",
                              "text/html;charset=utf-8")
        if cfg["oidc_error"]:
            return self._json({"error": cfg["oidc_error"]})
        if not attempt["signed_in"].is_set():
            attempt["signed_in"].wait(cfg["oidc_hold"])
        with srv.lock:
            if attempt["signed_in"].is_set() and attempt["polls"] >= cfg["oidc_pending_polls"]:
                if attempt["token"] is None:
                    attempt["token"] = "tok-" + "".join(random.choice(_SLUG_CHARS) for _ in range(24))
                    cfg["tokens"] = list(cfg["tokens"]) + [attempt["token"]]
                return self._json({"token": attempt["token"]})
            attempt["polls"] += 1
        return self._json({"nextUri": self._base() + "/oauth2/token/" + parts[2]})

    # -- statements -------------------------------------------------------
    def _statement_text(self, body):
        text = body.decode("utf-8")
        if self.server.config["strict_body"]:
            return text
        stripped = text.lstrip()
        if stripped.startswith("{"):
            try:
                doc = json.loads(text)
            except ValueError:
                return text
            if isinstance(doc, dict) and isinstance(doc.get("query"), str):
                return doc["query"]
        return text

    def _session(self, body):
        """The session a statement request describes; raises ValueError(message) on a bad header.
        Returns it with the names of the prepared statements that came in headers."""
        h = self.headers
        cfg = self.server.config
        s = Session()
        s.user = (h.get("X-Trino-User") or "").strip() or self._auth_user
        if not s.user and cfg["auth"] == "none":
            raise ValueError("User must be set")
        s.source = h.get("X-Trino-Source")
        s.catalog = h.get("X-Trino-Catalog") or None
        s.schema = h.get("X-Trino-Schema") or None
        if s.schema and not s.catalog:
            raise ValueError("Schema is set but catalog is not")
        s.time_zone = h.get("X-Trino-Time-Zone") or "UTC"
        tid = h.get("X-Trino-Transaction-Id")
        s.transaction_support = tid is not None
        tid = (tid or "").strip()
        s.transaction_id = None if not tid or tid.upper() == "NONE" else tid
        s.client_tags = h.get("X-Trino-Client-Tags")
        for v in h.get_all("X-Trino-Client-Capabilities") or []:
            s.capabilities.update(x.strip() for x in v.split(","))
        s.properties = _pairs(h.get_all("X-Trino-Session"), "X-Trino-Session")
        s.extra_credentials = _pairs(h.get_all("X-Trino-Extra-Credential"), "X-Trino-Extra-Credential")
        s.roles = _pairs(h.get_all("X-Trino-Role"), "X-Trino-Role")
        header = "X-Trino-Prepared-Statement"
        for k, v in _pairs(h.get_all(header), header, decode_key=True, decode_value=False).items():
            s.prepared[k] = _prepared_value(header, java_url_decode(v))
        from_headers = set(s.prepared)
        mode = cfg["prepared_mode"]
        in_body = (h.get("X-Trino-Prepared-Statement-In-Body") or "").strip().lower() == "true"
        if mode == "version":
            s.prepared_in_body = capabilities(cfg["version"])["prepared_in_body"]
        else:
            s.prepared_in_body = in_body if mode == "auto" else mode == "body"
        if not cfg["strict_body"]:
            try:
                doc = json.loads(body.decode("utf-8")) if body.lstrip().startswith(b"{") else None
            except ValueError:
                doc = None
            if isinstance(doc, dict) and isinstance(doc.get("preparedStatements"), dict):
                for k, v in doc["preparedStatements"].items():
                    if isinstance(v, str) and (s.prepared_in_body or k not in s.prepared):
                        # in body mode texts come back as the server sent them; in header
                        # mode the client echoes the URL-encoded header value
                        s.prepared[k] = _prepared_value("preparedStatements", v if s.prepared_in_body else
                                                        java_url_decode(v))
                        from_headers.discard(k)
        return s, from_headers

    def _post(self, body):
        srv = self.server
        cfg = srv.config
        try:
            sql = self._statement_text(body)
        except UnicodeDecodeError:
            return self._send(400, "Request body is not UTF-8", "text/plain")
        if not sql.strip():
            return self._send(400, "SQL statement is empty", "text/plain")
        try:
            session, from_headers = self._session(body)
            for name in sorted(from_headers):
                try:
                    srv.db.check_statement(session.prepared[name], session)
                except TrinoError as e:
                    raise ValueError("Invalid X-Trino-Prepared-Statement header: %s" % e.message)
        except ValueError as e:
            return self._send(400, str(e), "text/plain")
        q = Query(srv, sql, session)
        # the in-memory log names the query this POST started (the file has the request as received)
        self._entry["query"] = q.id
        q.failure_info = cfg["failure_info"]
        q.warnings = list(cfg["warnings"])
        q.header_prepared = not session.prepared_in_body
        qf = srv.fire("post", sql, query_level=True)
        if qf is not None:
            if "warnings" in qf.rule:
                q.warnings += [_warning(w) for w in qf.rule["warnings"]]
            if "error" in qf.rule:
                _fail(q, qf.rule["error"])
        if q.error is None and not _known_zone(session.time_zone):
            q.error = TrinoError("NOT_SUPPORTED", "Time zone not supported: %s" % session.time_zone)
        if cfg["statement_delay"]:
            # a coordinator's latency, on this request's own thread (other queries go on meanwhile)
            time.sleep(float(cfg["statement_delay"]))
        if q.error is None:
            m = _VOLUME_QUERY.match(sql) if cfg["preencoded"] else None
            if m and int(m.group(1)) <= seed.VOLUME_MAX_ROWS:
                q.volume = (int(m.group(1)), max(1, int(cfg["rows_per_page"])))
                if srv.workers > 1:
                    q.slug = "v%dx%d%s%s" % (q.volume + ("p" if session.parametric else "n", q.slug[:6]))
            else:
                try:
                    key = (sql.strip(), session.catalog, session.schema, session.parametric)
                    q.result = srv.result_cache.get(key) if cfg["preencoded"] else None
                    if q.result is None:
                        q.result = srv.db.execute(sql, session)
                        q.result.encode_rows(session.parametric)
                        if cfg["preencoded"] and q.result.update_type is None and q.result.error is None and \
                                q.result.catalogs == {"tpch"}:
                            # results of the read-only generated catalog are served again from memory
                            with srv.lock:
                                if len(srv.result_cache) >= 16:
                                    srv.result_cache.pop(next(iter(srv.result_cache)))
                                srv.result_cache[key] = q.result
                except TrinoError as e:
                    q.error = e
                except Exception as e:  # an engine fault still answers like a server
                    q.error = TrinoError("GENERIC_INTERNAL_ERROR", "%s: %s" % (type(e).__name__, e))
        self._plan(q)
        srv.remember(q)
        headers = []
        if cfg["set_cookie"]:
            headers.append(("Set-Cookie", cfg["set_cookie"]))
        page = self._page_head(q)
        page["nextUri"] = self._uri(q, 1)
        page["stats"] = self._stats(q, "QUEUED")
        page["warnings"] = q.warnings
        self._json(page, headers)

    def _page_head(self, q):
        page = {"id": q.id}
        if self.server.config["query_id_member"]:
            page["queryId"] = q.id
        page["infoUri"] = self._base() + "/ui/query.html?" + q.id
        return page

    def _plan(self, q):
        cfg = self.server.config
        # token 0 is the POST answer; the first GET goes to the queued resource, as on a real server
        plan = ["post"] + ["queued"] * (1 + int(cfg["queued_pages"]))
        size = max(1, int(cfg["rows_per_page"]))
        late = q.error is None and q.volume is None and q.result.error is not None
        if late and len(q.result.rows) < size:
            # no page of rows was complete before the failure: the query fails at once
            q.error, late = q.result.error, False
        if q.error is not None:
            q.plan = plan + ["failed"]
            return
        plan += ["running"] * int(cfg["running_pages"])
        if q.volume is None and q.result.update_type is not None:
            # the page with the row count (or result) still leads on to a last page without data
            q.plan = plan + ["update", "update_final"]
            return
        n, size = q.volume if q.volume is not None else (len(q.result.rows), size)
        if late:
            # the pages complete before the failure come, then the failure in place of the page that met it
            n -= n % size
        for i in range(0, n, size):
            if i:
                plan += ["mid"] * int(cfg["mid_empty_pages"])
            plan.append(("data", i, min(i + size, n)))
        plan.append("failed" if late else "final")
        q.plan = plan

    def _uri(self, q, token):
        kind = "queued" if q.plan[token] == "queued" else "executing"
        return "%s/v1/statement/%s/%s/%s/%d" % (self._base(), kind, q.id, q.slug, token)

    def _columns(self, q):
        if q.columns_json is None:
            parametric = q.session.parametric
            if q.volume is not None:
                cols = [t.column(n, parametric) for n, t in seed.VOLUME_COLUMNS]
            else:
                cols = [t.column(n, parametric) for n, t in q.result.columns]
            q.columns_json = dumps(cols).encode("utf-8")
        return q.columns_json

    def _stats(self, q, state):
        scheduled = q.error is None and state != "QUEUED"
        # progress: the share of the pages served
        progress = None
        if scheduled:
            progress = 100.0 if state == "FINISHED" else round(100.0 * q.token / (len(q.plan) - 1), 1)
        return _stats(state, scheduled, progress, int((time.time() - q.created) * 1000))

    def _prepared_changes(self, q, page, headers):
        """Prepared statements a statement added or deallocated: JSON members in body mode,
        headers as a real server writes them otherwise."""
        r = q.result
        cfg = self.server.config
        if not q.header_prepared:
            if r.added_prepared is not None:
                page["addedPreparedStatements"] = r.added_prepared
            if r.deallocated is not None:
                page["deallocatedPreparedStatements"] = r.deallocated
            return
        for name, text in (r.added_prepared or {}).items():
            value = encode_prepared(text, int(cfg["prepared_compression_threshold"]),
                                    int(cfg["prepared_compression_min_gain"]))
            headers.append(("X-Trino-Added-Prepare", "%s=%s" % (java_url_encode(name), java_url_encode(value))))
        for name in r.deallocated or []:
            headers.append(("X-Trino-Deallocated-Prepare", java_url_encode(name)))

    def _page(self, q, kind, token):
        srv = self.server
        cfg = srv.config
        if token < 1 or token >= len(q.plan):
            return self._send(404, "Query not found", "text/plain")
        step = q.plan[token]
        if (step == "queued") != (kind == "queued"):
            return self._send(404, "Query not found", "text/plain")
        qf = srv.fire("page", q.sql, query_level=True)
        if qf is not None and "warnings" in qf.rule:
            q.warnings = q.warnings + [_warning(w) for w in qf.rule["warnings"]]
        if qf is not None and "error" in qf.rule and step != "failed":
            # the query fails here, whatever pages it had left
            _fail(q, qf.rule["error"])
            q.plan[token:] = ["failed"]
            step = "failed"
        if isinstance(step, tuple) and cfg["page_delay"]:
            q.canceled.wait(cfg["page_delay"])
        elif step in ("queued", "running", "mid") and cfg["hold"]:
            q.canceled.wait(cfg["hold"])
        q.token = token
        page = self._page_head(q)
        headers = []
        data = None
        if q.canceled.is_set():
            err = TrinoError("USER_CANCELED", "Query was canceled")
            q.state = "FAILED"
            page["stats"] = self._stats(q, "FAILED")
            page["error"] = err.to_json(q.failure_info, srv.generated_class())
        elif step == "queued":
            page["nextUri"] = self._uri(q, token + 1)
            page["stats"] = self._stats(q, "QUEUED")
        elif step in ("running", "mid"):
            q.state = "RUNNING"
            page["nextUri"] = self._uri(q, token + 1)
            if step == "mid":
                page["columns"] = "\x00COLUMNS\x00"
            page["stats"] = self._stats(q, "RUNNING")
        elif step == "failed":
            if q.error is None:
                q.error = q.result.error
            q.state = "FAILED"
            if q.columns_sent:
                page["columns"] = "\x00COLUMNS\x00"
            page["stats"] = self._stats(q, "FAILED")
            page["error"] = q.error.to_json(q.failure_info, srv.generated_class())
        elif step in ("update", "update_final"):
            r = q.result
            q.state = "RUNNING" if step == "update" else "FINISHED"
            if step == "update":
                page["nextUri"] = self._uri(q, token + 1)
            page["columns"] = "\x00COLUMNS\x00"
            if step == "update":
                page["data"] = r.rows
            page["stats"] = self._stats(q, q.state)
            self._prepared_changes(q, page, headers)
            headers += [(k, v) for k, v in r.headers]
        elif step == "final":
            q.state = "FINISHED"
            page["columns"] = "\x00COLUMNS\x00"
            page["stats"] = self._stats(q, "FINISHED")
        else:
            _, start, end = step
            q.state = "RUNNING"
            page["nextUri"] = self._uri(q, token + 1)
            page["columns"] = "\x00COLUMNS\x00"
            page["data"] = "\x00DATA\x00"
            page["stats"] = self._stats(q, "RUNNING")
            data = self._data(q, start, end)
        page["warnings"] = q.warnings
        if step in ("update", "update_final") and q.result.update_type is not None and not q.canceled.is_set():
            page["updateType"] = q.result.update_type
            if q.result.update_count is not None:
                page["updateCount"] = q.result.update_count
        # the page is written around placeholders, which are then replaced by the
        # (possibly cached) encoded columns and rows
        text = dumps(page).encode("utf-8")
        if "columns" in page:
            q.columns_sent = True
            text = text.replace(b'"\\u0000COLUMNS\\u0000"', self._columns(q), 1)
        if data is not None:
            head, _, tail = text.partition(b'"\\u0000DATA\\u0000"')
            text = b"".join((head, data, tail))
        self._json(text, headers)

    def _query_info(self, q):
        """What GET /v1/query/{id} answers: the query's id, state, text and failure."""
        s = q.session
        state = q.info_state
        info = {"queryId": q.id,
                "session": {"queryId": q.id, "user": s.user, "source": s.source, "catalog": s.catalog,
                            "schema": s.schema, "timeZone": s.time_zone, "systemProperties": s.properties},
                "state": state, "self": self._base() + "/v1/query/" + q.id,
                "fieldNames": [n for n, _ in q.result.columns] if q.result is not None else [],
                "query": q.sql, "scheduled": q.error is None and state != "QUEUED",
                "finalQueryInfo": state in ("FINISHED", "FAILED"), "warnings": q.warnings}
        if q.result is not None and q.result.update_type is not None:
            info["updateType"] = q.result.update_type
        err = q.error if q.error is not None else (
            TrinoError("USER_CANCELED", "Query was canceled") if q.canceled.is_set() else None)
        if err is not None:
            info["errorType"] = err.error_type
            info["errorCode"] = {"code": err.code, "name": err.name, "type": err.error_type}
            info["failureInfo"] = dict(err.failure_info(self.server.generated_class()),
                                       errorCode=info["errorCode"])
        return info

    def _data(self, q, start, end):
        if q.volume is None:
            data = q.result.pages.get((start, end))
            if data is None:
                data = dumps(q.result.rows[start:end]).encode("utf-8")
                with self.server.lock:
                    # (another request may be changing the cache)
                    if q.result in self.server.result_cache.values():
                        q.result.pages[(start, end)] = data
            return data
        srv = self.server
        key = (start, end)
        data = srv.page_cache.get(key)
        if data is None:
            # generated values are already in their wire form (timestamp(3) reads the same
            # with and without parametric names)
            data = dumps([seed.volume_row(i) for i in range(start, end)]).encode("utf-8")
            with srv.lock:
                if len(srv.page_cache) > 20000:
                    srv.page_cache.clear()
                srv.page_cache[key] = data
        return data

    # -- test administration ----------------------------------------------
    def _admin(self, path, query, body):
        srv = self.server
        try:
            if path == "/_test/log" and self.command == "GET":
                since = int(urllib.parse.parse_qs(query).get("since", ["0"])[0])
                return self._json(srv.requests(since))
            if path == "/_test/log" and self.command == "DELETE":
                srv.clear_log()
                return self._send(204, b"", None)
            if path == "/_test/config" and self.command == "GET":
                return self._json(srv.config)
            if path == "/_test/config" and self.command == "POST":
                srv.configure(**json.loads(body.decode("utf-8") or "{}"))
                return self._send(204, b"", None)
            if path == "/_test/faults" and self.command == "POST":
                rule = json.loads(body.decode("utf-8"))
                for f in (rule if isinstance(rule, list) else [rule]):
                    srv.add_fault(**f)
                return self._send(204, b"", None)
            if path == "/_test/faults" and self.command == "DELETE":
                srv.clear_faults()
                return self._send(204, b"", None)
            if path == "/_test/oidc" and self.command == "GET":
                with srv.lock:
                    return self._json({k: {"signed_in": v["signed_in"].is_set(), "polls": v["polls"],
                                           "token": v["token"]} for k, v in srv.oidc_attempts.items()})
        except (ValueError, TypeError) as e:
            return self._send(400, str(e), "text/plain")
        return self._send(404, "Not Found", "text/plain")


def _pairs(values, header, decode_key=False, decode_value=True):
    """Splits X-Trino-* "name=value" headers as a Trino server does."""
    out = {}
    for v in values or []:
        for item in v.split(","):
            item = item.strip()
            if not item:
                continue
            kv = item.split("=")
            if len(kv) != 2:
                raise ValueError("Invalid %s header" % header)
            k = kv[0].strip()
            if decode_key:
                k = java_url_decode(k)
            out[k] = java_url_decode(kv[1].strip()) if decode_value else kv[1].strip()
    return out


def _prepared_value(where, value):
    """A prepared statement's text from its (URL-decoded) value, which may be compressed."""
    try:
        return decode_prepared(value)
    except (ValueError, UnicodeDecodeError, OSError) as e:
        raise ValueError("Invalid %s header: %s" % (where, e) if where.startswith("X-") else
                         "Invalid prepared statement %s: %s" % (where, e))


_ZONES = None


def _known_zone(zone):
    """Whether a time zone is one a Trino server knows: a region name (any case) or an offset."""
    global _ZONES
    if re.fullmatch(r"[+-](0\d|1[0-4]):[0-5]\d", zone):
        return True
    if _ZONES is None:
        try:
            _ZONES = {z.lower() for z in zoneinfo.available_timezones()} | {"utc", "z"}
        except Exception:  # no zone data: every name passes
            _ZONES = set()
    return not _ZONES or zone.lower() in _ZONES


def _duration(seconds):
    """A duration as a Trino server writes one ("3.25m")."""
    for unit, size in (("d", 86400), ("h", 3600), ("m", 60), ("s", 1), ("ms", 1e-3)):
        if seconds >= size:
            return "%.2f%s" % (seconds / size, unit)
    return "%.2fus" % (seconds * 1e6)


def _die_with_parent(parent):
    """A worker process ends with the process that forked it (SIGTERM when it goes)."""
    try:
        import ctypes
        ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)   # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass
    if os.getppid() != parent:
        os._exit(0)


def _fail(q, error):
    """Fails a query with an injected error {"message", "errorName", "errorCode", "errorType", "failureInfo"}."""
    q.error = TrinoError(error.get("errorName", "GENERIC_USER_ERROR"), error.get("message", "Injected failure"),
                         code=error.get("errorCode"), error_type=error.get("errorType"))
    if "failureInfo" in error:
        q.failure_info = bool(error["failureInfo"])


def _warning(w):
    if isinstance(w, dict) and "warningCode" in w:
        return w
    if isinstance(w, dict):
        return {"warningCode": {"code": int(w.get("code", 1)), "name": w.get("name", "TEST_WARNING")},
                "message": w.get("message", "")}
    return {"warningCode": {"code": 1, "name": "TEST_WARNING"}, "message": str(w)}


def _stats(state, scheduled, progress=None, elapsed=0):
    """The "stats" member of an answer, with the members of a current server (progress only once
    the query is scheduled)."""
    done = state in ("FINISHED", "FAILED")
    stats = {"state": state, "queued": state == "QUEUED", "scheduled": scheduled}
    if progress is not None:
        stats["progressPercentage"] = progress
        stats["runningPercentage"] = 0.0
    stats.update({"nodes": 1 if scheduled else 0, "totalSplits": 1 if scheduled else 0, "queuedSplits": 0,
                  "runningSplits": 1 if scheduled and not done else 0, "completedSplits": 1 if done and scheduled else 0,
                  "cpuTimeMillis": 0, "wallTimeMillis": 0, "queuedTimeMillis": 0, "elapsedTimeMillis": elapsed,
                  "processedRows": 0, "processedBytes": 0, "physicalInputBytes": 0, "physicalWrittenBytes": 0,
                  "internalNetworkInputBytes": 0, "peakMemoryBytes": 0, "spilledBytes": 0})
    return stats


def html_page(status, reason):
    from xml.sax.saxutils import escape
    return ('<html><head><title>Error %d</title></head><body><h2>HTTP ERROR %d</h2><pre>%s</pre></body></html>'
            % (status, status, escape(reason)))
