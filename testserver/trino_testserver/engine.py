"""The SQL engine: Trino statements translated onto an in-memory SQLite database."""

import contextlib
import ctypes
import decimal
import json
import math
import re
import sys
import threading
import uuid

import sqlite3

from . import datetimes, functions, seed
from .errors import TrinoError
from .sqltext import (Tok, count_params, end_position, join, like_to_regex, match_paren, sig, split_top,
                      sql_string, tokenize, unquote_string)
from .types import (DATETIMES, INTERVALS, NUMERIC, TType, arithmetic_type, canonical_decimal, canonical_time,
                    canonical_timestamp, column_size, common_super_type, decimal_type_of_literal, ds_millis,
                    encode_value, fixed_size, fmt_ds, fmt_ym, has_zone, infer_type, interval_arithmetic_type,
                    interval_literal, jdbc_type, literal_precision, parse_type, stored_datetime, ym_months)
from .wire import java_url_encode

VARCHAR = TType("varchar")
BIGINT = TType("bigint")
INTEGER = TType("integer")
BOOLEAN = TType("boolean")
UNKNOWN = TType("unknown")
_ABSENT = object()

SYSTEM_SESSION_PROPERTIES = {
    "query_max_run_time": ("100.00d", "varchar", "Maximum run time of a query"),
    "query_max_execution_time": ("100.00d", "varchar", "Maximum execution time of a query"),
    "query_max_memory": ("20GB", "varchar", "Maximum amount of distributed memory a query can use"),
    "join_distribution_type": ("AUTOMATIC", "varchar", "Join distribution type"),
    "join_reordering_strategy": ("AUTOMATIC", "varchar", "Join reordering strategy"),
    "hash_partition_count": ("100", "integer", "Number of partitions for distributed joins and aggregations"),
    "task_concurrency": ("16", "integer", "Default number of local parallel jobs per worker"),
    "optimize_hash_generation": ("true", "boolean", "Compute hash codes for distribution, joins, and aggregations early"),
    "time_zone_id": ("", "varchar", "Time zone"),
    "required_workers_count": ("1", "integer", "Minimum number of active workers"),
    "spill_enabled": ("false", "boolean", "Enable spilling"),
}

# types of well-known functions, for result columns computed by expressions
FUNCTION_TYPES = {
    "version": VARCHAR, "count": BIGINT, "current_user": VARCHAR, "current_catalog": VARCHAR,
    "current_schema": VARCHAR, "trino_current_date": TType("date"), "trino_current_time": TType("time with time zone", (3,)),
    "trino_current_timestamp": TType("timestamp with time zone", (3,)), "trino_localtimestamp": TType("timestamp", (3,)),
    "trino_localtime": TType("time", (3,)), "now": TType("timestamp with time zone", (3,)),
    "length": BIGINT, "strpos": BIGINT, "rpad": VARCHAR, "array_join": VARCHAR, "lower": VARCHAR, "upper": VARCHAR,
    "substr": VARCHAR, "substring": VARCHAR, "concat": VARCHAR, "chr": TType("varchar", (1,)), "replace": VARCHAR,
    "ltrim": VARCHAR, "rtrim": VARCHAR, "trim": VARCHAR, "ln": TType("double"), "sqrt": TType("double"),
    "day_of_month": BIGINT, "day_of_year": BIGINT, "day_of_week": BIGINT, "year": BIGINT, "month": BIGINT,
    "quarter": BIGINT, "week": BIGINT, "hour": BIGINT, "minute": BIGINT, "second": BIGINT, "day": BIGINT,
    "date_diff": BIGINT,
    "typeof": VARCHAR, "uuid": TType("uuid"), "random": TType("double"), "rand": TType("double"),
    "nan": TType("double"), "infinity": TType("double"), "pi": TType("double"), "exp": TType("double"),
    "log10": TType("double"), "log2": TType("double"), "power": TType("double"), "pow": TType("double"),
}
# functions whose result has the type of their (first, or every) argument
_SAME_TYPE_FUNCTIONS = {"abs", "min", "max", "arbitrary", "any_value", "sign", "nullif"}
_COMMON_TYPE_FUNCTIONS = {"coalesce", "greatest", "least"}

# words next to which + - * / % are never binary arithmetic
_RESERVED = {
    "SELECT", "FROM", "WHERE", "GROUP", "BY", "ORDER", "HAVING", "LIMIT", "OFFSET", "FETCH", "FIRST", "NEXT",
    "ROWS", "ONLY", "UNION", "EXCEPT", "INTERSECT", "ALL", "DISTINCT", "AND", "OR", "NOT", "IS", "IN", "LIKE",
    "BETWEEN", "ESCAPE", "CASE", "WHEN", "THEN", "ELSE", "END", "AS", "ON", "USING", "JOIN", "VALUES", "SET",
    "INTO", "WITH", "ASC", "DESC", "NULLS", "LAST", "AT", "ZONE", "OVER", "PARTITION", "FILTER", "EXISTS", "ANY",
    "SOME", "TABLE", "RETURN", "RANGE", "PRECEDING", "FOLLOWING", "UNBOUNDED", "CURRENT", "WITHIN", "COLLATE",
}
# words after which a bracketed group is no value
_GROUP_OPENERS = {"OVER", "FILTER", "AS", "USING", "VALUES", "IN", "EXISTS", "WITHIN", "INTO", "TABLE", "ON"}
_VALUES_END = {"ORDER", "LIMIT", "OFFSET", "FETCH", "UNION", "EXCEPT", "INTERSECT"}
# type names in literal messages where the keyword is another name of the type
_TYPE_NAMES = {"INT": "INTEGER", "FLOAT": "REAL", "NUMERIC": "DECIMAL"}

_FOLLOWERS_NOT_ALIAS = {
    "WHERE", "GROUP", "ORDER", "HAVING", "LIMIT", "UNION", "EXCEPT", "INTERSECT", "ON", "USING", "JOIN",
    "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "NATURAL", "SET", "VALUES", "SELECT", "WINDOW", "FETCH",
    "OFFSET", "AS", "WITH", "DEFAULT", "OUTER", "TABLESAMPLE", "FOR", "LATERAL", "RETURNING",
}
_END_FROM = {"WHERE", "GROUP", "ORDER", "HAVING", "LIMIT", "UNION", "EXCEPT", "INTERSECT", "ON", "USING",
             "SET", "VALUES", "SELECT", "WINDOW", "FETCH", "OFFSET"}
_TYPED_LITERALS = {"DATE", "TIME", "TIMESTAMP", "DECIMAL", "NUMERIC", "TINYINT", "SMALLINT", "INTEGER", "INT",
                   "BIGINT", "REAL", "FLOAT", "DOUBLE", "VARBINARY", "CHAR", "VARCHAR", "JSON", "UUID",
                   "IPADDRESS", "BOOLEAN"}
_KEYWORD_FUNCS = {"CURRENT_DATE": "trino_current_date()", "CURRENT_TIME": "trino_current_time()",
                  "CURRENT_TIMESTAMP": "trino_current_timestamp()", "LOCALTIMESTAMP": "trino_localtimestamp()",
                  "LOCALTIME": "trino_localtime()", "CURRENT_USER": "current_user()",
                  "CURRENT_CATALOG": "current_catalog()", "CURRENT_SCHEMA": "current_schema()"}
_PRECISION_FUNCS = {"LOCALTIMESTAMP": ("trino_localtimestamp", "timestamp"), "LOCALTIME": ("trino_localtime", "time")}

_type_lock = threading.Lock()
_type_tokens = {}      # type text -> sqlite declared type
_token_types = {}      # declared type (upper) -> TType


def type_token(t):
    """The SQLite declared type that stands for Trino type `t` in tables."""
    text = t.text()
    with _type_lock:
        tok = _type_tokens.get(text)
        if tok is None:
            aff = t.storage_class()
            if t.base == "decimal" and t.params[0] <= 15:
                aff = "REAL"
            tok = "T%d_%s" % (len(_type_tokens) + 1, aff)
            _type_tokens[text] = tok
            _token_types[tok.upper()] = t
        return tok


def token_type(decl):
    if not decl:
        return None
    with _type_lock:
        return _token_types.get(decl.upper())


class _StmtInfo:
    """Reads declared types and source tables of a query's result columns
    without running it, through the SQLite library the sqlite3 module uses."""

    def __init__(self):
        self.ok = False
        try:
            if sys.implementation.name != "cpython":
                return
            lib = ctypes.CDLL("libsqlite3.so.0")
            vp = ctypes.c_void_p
            lib.sqlite3_prepare_v2.argtypes = [vp, ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(vp), vp]
            lib.sqlite3_prepare_v2.restype = ctypes.c_int
            for name in ("sqlite3_column_decltype", "sqlite3_column_table_name", "sqlite3_column_name"):
                fn = getattr(lib, name)
                fn.argtypes = [vp, ctypes.c_int]
                fn.restype = ctypes.c_char_p
            lib.sqlite3_column_count.argtypes = [vp]
            lib.sqlite3_finalize.argtypes = [vp]
            lib.sqlite3_next_stmt.argtypes = [vp, vp]
            lib.sqlite3_next_stmt.restype = vp
            lib.sqlite3_stmt_busy.argtypes = [vp]
            lib.sqlite3_reset.argtypes = [vp]
            lib.sqlite3_libversion.restype = ctypes.c_char_p
            if lib.sqlite3_libversion().decode() != sqlite3.sqlite_version:
                return
            self.lib = lib
            self.ok = True
        except (OSError, AttributeError):
            self.ok = False

    @staticmethod
    def _handle(conn):
        return ctypes.c_void_p.from_address(id(conn) + object.__basicsize__).value

    def reset_busy(self, conn):
        """Resets the statements of `conn` that have begun and not finished."""
        if not self.ok:
            return
        db = self._handle(conn)
        st = self.lib.sqlite3_next_stmt(db, None)
        while st:
            if self.lib.sqlite3_stmt_busy(st):
                self.lib.sqlite3_reset(st)
            st = self.lib.sqlite3_next_stmt(db, st)

    def describe(self, conn, sql):
        """[(declared type, table name)] per result column, or None."""
        if not self.ok:
            return None
        db = self._handle(conn)
        st = ctypes.c_void_p()
        data = sql.encode("utf-8")
        if self.lib.sqlite3_prepare_v2(db, data, len(data), ctypes.byref(st), None) != 0:
            if st:
                self.lib.sqlite3_finalize(st)
            return None
        try:
            out = []
            for i in range(self.lib.sqlite3_column_count(st)):
                d = self.lib.sqlite3_column_decltype(st, i)
                tn = self.lib.sqlite3_column_table_name(st, i)
                nm = self.lib.sqlite3_column_name(st, i)
                out.append((d.decode() if d else None, tn.decode() if tn else None, nm.decode() if nm else None))
            return out
        finally:
            self.lib.sqlite3_finalize(st)


_STMT_INFO = _StmtInfo()


class Session:
    """What a request says about its session (decoded from the X-Trino headers)."""

    def __init__(self):
        self.user = None
        self.source = None
        self.catalog = None
        self.schema = None
        self.time_zone = "UTC"
        self.transaction_id = None
        self.properties = {}
        self.roles = {}
        self.prepared = {}
        self.extra_credentials = {}
        self.client_tags = None
        self.capabilities = set()
        self.prepared_in_body = False
        self.transaction_support = False    # the request carries X-Trino-Transaction-Id

    @property
    def parametric(self):
        return "PARAMETRIC_DATETIME" in self.capabilities


class Result:
    """The outcome of one statement."""

    def __init__(self, columns=None, rows=None, update_type=None):
        self.columns = columns or []     # [(name, TType)]
        self.rows = rows or []           # stored values, encoded on output
        self.update_type = update_type
        self.update_count = None
        self.headers = []                # [(name, value)]
        self.added_prepared = None
        self.deallocated = None
        self.warnings = []
        self.encoded = False
        self.catalogs = set()            # catalogs whose tables the statement read or wrote
        self.error = None                # a TrinoError met after the rows computed before it
        self.pages = {}                  # (start, end) -> encoded rows, for results served again

    @classmethod
    def done(cls, update_type):
        return cls([("result", BOOLEAN)], [[True]], update_type)

    @classmethod
    def count(cls, update_type, n):
        r = cls([("rows", BIGINT)], [[n]], update_type)
        r.update_count = n
        return r

    def encode_rows(self, parametric=True):
        if self.encoded:
            return self.rows
        types = [t for _, t in self.columns]
        out = []
        for row in self.rows:
            out.append([encode_value(t, v, parametric) for t, v in zip(types, row)])
        self.rows = out
        self.encoded = True
        return out


class SelectItem:
    __slots__ = ("name", "ttype", "star", "aliased")

    def __init__(self, name, ttype, star=False, aliased=False):
        self.name = name
        self.ttype = ttype
        self.star = star
        self.aliased = aliased


class _Store(sqlite3.Connection):
    """A SQLite connection of the server: the shared database, or a transaction's own copy of it. It knows which
    generated tables are filled in it; a copy also logs the statements that may have changed it (unless
    `logging` is off), so that COMMIT can run them on the shared database."""

    _READ = re.compile(r"\s*(SELECT|EXPLAIN|VALUES|PRAGMA)\b", re.IGNORECASE)

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.populated = set()
        self.log = None
        self.logging = True

    def _logs(self, sql):
        return self.log is not None and self.logging and not self._READ.match(sql)

    def execute(self, sql, params=()):
        cur = super().execute(sql, params)
        if self._logs(sql):
            self.log.append((sql, params, False))
        return cur

    def executemany(self, sql, seq):
        rows = list(seq)
        cur = super().executemany(sql, rows)
        if self._logs(sql):
            self.log.append((sql, rows, True))
        return cur


def _open_store(name=":memory:"):
    # No compiled statement is kept for reuse: SQLite 3.40 reads freed memory (and the process dies) when a
    # kept EXPLAIN of an INSERT, UPDATE or DELETE runs again after its table was dropped.
    conn = sqlite3.connect(name, check_same_thread=False, isolation_level=None, cached_statements=0,
                           factory=_Store, uri=name.startswith("file:"))
    conn.execute("PRAGMA case_sensitive_like=ON")
    # a reader waits while another connection of the shared database commits a write, and a write waits
    # for the readers under way
    conn.execute("PRAGMA busy_timeout=60000")
    return conn


def sqlite_name(cat, schema, table):
    """The quoted SQLite name of a Trino table ('"' doubled)."""
    return '"%s"' % ("%s.%s.%s" % (cat, schema, table)).replace('"', '""')


class Database:
    """One server instance's data: catalogs, schemas, tables and transactions."""

    def __init__(self, version="413", lineitem_rows=None):
        self.version = version
        # The shared database: what every statement outside a transaction, and every committed transaction,
        # has written. It is one in-memory database that several SQLite connections open, so that statements
        # (of any session, also of one transaction) read it side by side, each on a connection of its own
        # taken from a pool. Writes to it take `lock` (one writer at a time, as SQLite allows); readers are
        # not excluded by it, SQLite's own locks order them against a write's commit.
        # A transaction reads the shared database until it first writes; from then on it works on its own
        # copy (taken at that moment, an in-memory database too), which nobody else sees, and COMMIT runs the
        # copy's writes on the shared database again. Its statements read the copy side by side, each on a
        # connection of its own; its writes go through one connection that logs them, one at a time (the
        # transaction's "lock"), and COMMIT and ROLLBACK wait for the write under way.
        self.lock = threading.RLock()
        self.name = "file:/trino-testserver-%s?vfs=memdb" % uuid.uuid4()
        self.main = self._connect()     # holds the shared database open; used at start and under `lock`
        self._pool = []                 # idle connections to the shared database
        self._pool_lock = threading.Lock()
        self.local = threading.local()
        self.catalogs = ["memory", "system", "tpch"]
        self.broken_catalogs = set()
        # id -> {"read_only", "lock", "store": the writing connection of its copy once it wrote (else None),
        #       "name": the copy's, "readers": idle reading connections of the copy, "ended"}
        self.transactions = {}
        self.lineitem_rows = lineitem_rows
        self.strict_literals = True     # INTERVAL texts must match their qualifier
        with self.lock, self._shared(self.main):
            seed.create(self)

    def _connect(self):
        conn = _open_store(self.name)
        functions.register(self, conn)
        if hasattr(self, "main"):
            conn.populated = self.main.populated     # the generated tables filled in the shared database
        return conn

    @contextlib.contextmanager
    def _shared(self, conn=None):
        """Runs the block with a connection to the shared database as this thread's (from the pool unless
        given); the locks the block takes through _hold are released at its end."""
        if conn is None:
            with self._pool_lock:
                conn = self._pool.pop() if self._pool else None
            taken = conn = conn or self._connect()
        else:
            taken = None
        names = ("shared", "store", "held", "reading", "tx")
        outer = [getattr(self.local, n, None) for n in names]
        for n, v in zip(names, (conn, None, [], None, None)):
            setattr(self.local, n, v)
        try:
            yield conn
        finally:
            for lock in reversed(self.local.held):
                lock.release()
            if self.local.reading is not None:
                self._give_reader(*self.local.reading)
            for n, v in zip(names, outer):
                setattr(self.local, n, v)
            if taken is not None:
                # a statement left unfinished (its cursor kept alive by a traceback) would keep
                # holding its read lock of the shared database
                _STMT_INFO.reset_busy(taken)
                with self._pool_lock:
                    self._pool.append(taken)

    def _hold(self, lock):
        """Takes `lock` until the end of the running statement."""
        lock.acquire()
        self.local.held.append(lock)

    @property
    def conn(self):
        """The connection the running statement works on: its transaction's copy, else the shared database."""
        store = getattr(self.local, "store", None)
        if store is not None:
            return store
        shared = getattr(self.local, "shared", None)
        return self.main if shared is None else shared

    @property
    def populated(self):
        return self.conn.populated

    def _writing(self):
        """The running statement writes to the shared database: it waits for, then excludes, other writers."""
        if self.lock not in self.local.held:
            self._hold(self.lock)

    def _transaction(self, tid):
        tx = self.transactions.get(tid)
        if tx is None:
            raise TrinoError("UNKNOWN_TRANSACTION", "Unknown transaction ID: %s. Possibly expired? Commands "
                             "ignored until end of transaction block" % tid)
        return tx

    def _read_copy(self, tid, tx):
        """Runs the statement on a reading connection of the transaction's copy."""
        with self._pool_lock:
            # a transaction that has ended is no longer known (a connection opened after the end would find
            # an empty database of the copy's name)
            if tx["ended"]:
                self._transaction(tid)
            reader = tx["readers"].pop() if tx["readers"] else None
            if reader is None:
                reader = _open_store(tx["name"])
                functions.register(self, reader)
                reader.populated = tx["store"].populated
        self.local.reading = (tx, reader)
        self.local.store = reader

    def _give_reader(self, tx, reader):
        _STMT_INFO.reset_busy(reader)
        with self._pool_lock:
            if not tx["ended"]:
                tx["readers"].append(reader)
                return
        reader.close()

    def _own_copy(self, tid, tx):
        """Runs the rest of the statement on the writing connection of the transaction's copy, made on its
        first write, after the write of that transaction under way; the transaction may have ended meanwhile."""
        if tx["lock"] not in self.local.held:
            self._hold(tx["lock"])
        self._transaction(tid)
        if tx["store"] is None:
            name = "file:/trino-testserver-tx-%s?vfs=memdb" % uuid.uuid4()
            store = _open_store(name)
            functions.register(self, store)
            with self.lock:
                self.conn.backup(store)
            store.populated = set(self.main.populated)
            store.log = []
            tx["name"] = name
            tx["store"] = store
        self.local.store = tx["store"]

    # -- metadata ---------------------------------------------------------
    def create_metadata_tables(self):
        v, b = type_token(VARCHAR), type_token(BIGINT)
        c = self.conn
        c.execute('CREATE TABLE "__schemata" (catalog_name %s, schema_name %s)' % (v, v))
        c.execute('CREATE TABLE "__tables" (table_catalog %s, table_schema %s, table_name %s, table_type %s, '
                  'remarks %s)' % (v, v, v, v, v))
        c.execute('CREATE TABLE "__columns" (table_catalog {v}, table_schema {v}, table_name {v}, column_name {v}, '
                  'ordinal_position {b}, column_default {v}, is_nullable {v}, data_type {v}, comment {v}, '
                  'extra_info {v}, jdbc_type {b}, column_size {b}, buffer_length {b}, decimal_digits {b}, '
                  'num_prec_radix {b}, nullable {b}, char_octet_length {b})'.format(v=v, b=b))
        c.execute('CREATE TABLE "__catalogs" (catalog_name %s)' % v)

    def add_catalog_views(self, cat):
        q = self.conn.execute
        self.conn.execute('INSERT INTO "__catalogs" VALUES (?)', (cat,))
        self.add_schema(cat, "information_schema")
        lit = "'%s'" % cat.replace("'", "''")
        q('CREATE VIEW %s AS SELECT table_catalog, table_schema, table_name, '
          'table_type FROM "__tables" WHERE table_catalog = %s' % (sqlite_name(cat, "information_schema", "tables"), lit))
        q('CREATE VIEW %s AS SELECT table_catalog, table_schema, table_name, '
          'column_name, ordinal_position, column_default, is_nullable, data_type, comment, extra_info '
          'FROM "__columns" WHERE table_catalog = %s' % (sqlite_name(cat, "information_schema", "columns"), lit))
        q('CREATE VIEW %s AS SELECT catalog_name, schema_name FROM "__schemata" '
          'WHERE catalog_name = %s' % (sqlite_name(cat, "information_schema", "schemata"), lit))
        self._meta_only(cat, "information_schema", "tables",
                        [("table_catalog", VARCHAR), ("table_schema", VARCHAR), ("table_name", VARCHAR),
                         ("table_type", VARCHAR)])
        self._meta_only(cat, "information_schema", "columns",
                        [("table_catalog", VARCHAR), ("table_schema", VARCHAR), ("table_name", VARCHAR),
                         ("column_name", VARCHAR), ("ordinal_position", BIGINT), ("column_default", VARCHAR),
                         ("is_nullable", VARCHAR), ("data_type", VARCHAR), ("comment", VARCHAR),
                         ("extra_info", VARCHAR)])
        self._meta_only(cat, "information_schema", "schemata",
                        [("catalog_name", VARCHAR), ("schema_name", VARCHAR)])

    def add_catalog(self, cat):
        """Adds an empty catalog (only its information_schema) unless it exists."""
        cat = cat.lower()
        with self.lock, self._shared():
            if cat in self.catalogs:
                return
            self.add_catalog_views(cat)
            self.catalogs.append(cat)

    def add_schema(self, cat, schema):
        self.conn.execute('INSERT INTO "__schemata" VALUES (?, ?)', (cat, schema))

    def _meta_only(self, cat, schema, table, cols, table_type="BASE TABLE"):
        self.conn.execute('INSERT INTO "__tables" VALUES (?, ?, ?, ?, NULL)', (cat, schema, table, table_type))
        for i, (name, t, *rest) in enumerate(cols):
            nullable = rest[0] if rest else True
            size = column_size(t)
            digits = None
            if t.base == "decimal":
                digits = t.params[1]
            elif t.base in ("time", "timestamp", "time with time zone", "timestamp with time zone"):
                digits = t.params[0]
            radix = 10 if t.base in ("tinyint", "smallint", "integer", "bigint", "decimal", "real", "double") else None
            octets = size if t.base in ("varchar", "char") else None
            self.conn.execute('INSERT INTO "__columns" VALUES (?,?,?,?,?,NULL,?,?,NULL,NULL,?,?,NULL,?,?,?,?)',
                              (cat, schema, table, name, i + 1, "YES" if nullable else "NO", t.text(),
                               jdbc_type(t), size, digits, radix, 1 if nullable else 0, octets))

    def create_table(self, cat, schema, table, cols, table_type="BASE TABLE"):
        """Creates a SQLite table for Trino columns [(name, TType[, nullable])]."""
        defs = []
        for name, t, *rest in cols:
            nn = "" if (not rest or rest[0]) else " NOT NULL"
            defs.append('"%s" %s%s' % (name.replace('"', '""'), type_token(t), nn))
        self.conn.execute('CREATE TABLE %s (%s)' % (sqlite_name(cat, schema, table), ", ".join(defs)))
        self._meta_only(cat, schema, table, cols, table_type)

    def create_view(self, cat, schema, table, cols, select):
        """Creates a SQLite view for Trino columns [(name, TType[, nullable])] over a SQLite SELECT."""
        self.conn.execute('CREATE VIEW %s AS %s' % (sqlite_name(cat, schema, table), select))
        self._meta_only(cat, schema, table, cols, "VIEW")

    def drop_table_meta(self, cat, schema, table):
        for t in ("__tables", "__columns"):
            self.conn.execute('DELETE FROM "%s" WHERE table_catalog=? AND table_schema=? AND table_name=?' % t,
                              (cat, schema, table))

    def table_exists(self, cat, schema, table):
        return self.conn.execute('SELECT 1 FROM "__tables" WHERE table_catalog=? AND table_schema=? AND '
                                 'table_name=?', (cat, schema, table)).fetchone() is not None

    def schema_exists(self, cat, schema):
        return self.conn.execute('SELECT 1 FROM "__schemata" WHERE catalog_name=? AND schema_name=?',
                                 (cat, schema)).fetchone() is not None

    def table_columns(self, cat, schema, table):
        return [(r[0], parse_type(r[1]), r[2] == "YES") for r in self.conn.execute(
            'SELECT column_name, data_type, is_nullable FROM "__columns" WHERE table_catalog=? AND '
            'table_schema=? AND table_name=? ORDER BY ordinal_position', (cat, schema, table))]

    def catalog_of(self, name, at=None):
        n = name.lower()
        if n in self.catalogs or n in self.broken_catalogs:
            if n in self.broken_catalogs:
                raise TrinoError("GENERIC_INTERNAL_ERROR", "Catalog '%s' failed to load: connector unavailable" % n)
            return n
        raise TrinoError("CATALOG_NOT_FOUND", "Catalog '%s' not found" % n, at=at)

    def resolve_table(self, parts, session, must_exist=True, at=None):
        """(catalog, schema, table) of a table name; failures are placed at token `at`."""
        try:
            return self._resolve_table(parts, session, must_exist)
        except TrinoError as e:
            if e.name == "GENERIC_INTERNAL_ERROR":
                raise
            raise e.locate(at)

    def _resolve_table(self, parts, session, must_exist):
        parts = [p.lower() for p in parts]
        if len(parts) == 1:
            if not session.catalog:
                raise TrinoError("MISSING_CATALOG_NAME", "Catalog must be specified when session catalog is not set")
            if not session.schema:
                raise TrinoError("MISSING_SCHEMA_NAME", "Schema must be specified when session schema is not set")
            parts = [session.catalog.lower(), session.schema.lower()] + parts
        elif len(parts) == 2:
            if not session.catalog:
                raise TrinoError("MISSING_CATALOG_NAME", "Catalog must be specified when session catalog is not set")
            parts = [session.catalog.lower()] + parts
        cat, schema, table = parts[-3:]
        self.catalog_of(cat)
        touched = getattr(self.local, "touched", None)
        if touched is not None:
            touched.add(cat)
        # Generated tables are filled where they are read; that is no write of the transaction. In the shared
        # database that is a write, done once.
        store = self.conn
        if cat == "tpch" and (cat, schema, table) not in store.populated:
            tx = getattr(self.local, "tx", None)
            with self.lock if store is not getattr(self.local, "store", None) else tx["lock"]:
                store.logging = False
                try:
                    seed.materialise(self, cat, schema, table)
                finally:
                    store.logging = True
        if must_exist:
            if not self.table_exists(cat, schema, table):
                if not self.schema_exists(cat, schema):
                    raise TrinoError("SCHEMA_NOT_FOUND", "Schema '%s' does not exist" % schema)
                raise TrinoError("TABLE_NOT_FOUND", "Table '%s.%s.%s' does not exist" % (cat, schema, table))
        return cat, schema, table

    # -- execution --------------------------------------------------------
    def execute(self, sql, session):
        """Runs one statement for `session` and returns its Result. Statements run side by side, also those
        of one session or one transaction (see __init__)."""
        with self._shared():
            self.local.session = session
            self.local.text = sql
            self.local.func_error = None
            tid = session.transaction_id
            tx = self._transaction(tid) if tid else None
            self.local.tx = tx
            if tx is not None and tx["store"] is not None:
                self._read_copy(tid, tx)
            self.local.touched = set()
            result = self._dispatch(_strip_end(sql), session)
            result.catalogs = self.local.touched
            return result

    def _dispatch(self, sql, session, toks=None):
        toks = tokenize(sql) if toks is None else toks
        s = [toks[i] for i in sig(toks)]
        if not s:
            raise TrinoError("SYNTAX_ERROR", "mismatched input '<EOF>'. Expecting: " + _STATEMENTS,
                             at=end_position(sql))
        w = [t.upper or t.text for t in s[:4]]
        w += [""] * (4 - len(w))
        first = w[0]
        if first in ("SELECT", "WITH", "VALUES", "(", "TABLE"):
            return self.run_query(toks, session)
        if first == "SHOW":
            return self.show(s, session)
        if first == "DESCRIBE" and w[1] in ("INPUT", "OUTPUT"):
            return self.describe_prepared(s, session, w[1])
        if first in ("DESCRIBE", "DESC"):
            return self.show_columns(s[1:], session)
        if first == "PREPARE":
            return self.prepare(toks, s, session)
        if first == "EXECUTE":
            return self.execute_prepared(toks, session)
        if first == "DEALLOCATE":
            return self.deallocate(s, session)
        if first == "START" and w[1] == "TRANSACTION":
            return self.start_transaction(s, session)
        if first == "COMMIT":
            return self.end_transaction(session, True)
        if first == "ROLLBACK":
            return self.end_transaction(session, False)
        if first == "SET" and w[1] == "SESSION":
            return self.set_session(s, session)
        if first == "RESET" and w[1] == "SESSION":
            return self.reset_session(s, session)
        if first == "SET" and w[1] == "ROLE":
            return self.set_role(s, session)
        if first == "USE":
            return self.use(s, session)
        if first in ("INSERT", "UPDATE", "DELETE"):
            return self.dml(toks, session, first)
        if first == "CREATE" and w[1] == "TABLE":
            return self.create_table_stmt(toks, s, session)
        if first == "CREATE" and w[1] == "SCHEMA":
            return self.create_schema(s, session)
        if first == "DROP" and w[1] == "TABLE":
            return self.drop_table(s, session)
        if first == "DROP" and w[1] == "SCHEMA":
            return self.drop_schema(s, session)
        if first == "ALTER" and w[1] == "TABLE":
            return self.alter_table(toks, s, session)
        if first in ("TRUNCATE",):
            return self.dml(tokenize("DELETE FROM " + join(toks[toks.index(s[2]):])), session, "DELETE")
        if first in ("CALL", "EXPLAIN", "GRANT", "REVOKE", "COMMENT", "ANALYZE", "MERGE", "REFRESH"):
            raise TrinoError("NOT_SUPPORTED", "This server does not support %s" % first)
        raise TrinoError("SYNTAX_ERROR", "mismatched input '%s'. Expecting: %s" % (s[0].text, _STATEMENTS), at=s[0])

    # -- translation ------------------------------------------------------
    def translate(self, toks, session, alias_targets=True):
        """Rewrites Trino SQL tokens into SQLite SQL tokens (in place copy). Column types of the
        relations the statement reads are collected in `self.local.scope` (name -> TType)."""
        self.local.scope = {}
        self.local.generated = 0
        toks = _special_forms(self._rewrite_literals(list(toks)))
        first = next((t for t in toks if t.kind != "ws"), None)
        toks = _query_blocks(toks, first is not None and (first.is_op("(") or first.is_kw(*_QUERY_WORDS)))
        toks = self._rewrite_values(toks)
        toks = self._rewrite_keywords(toks)
        toks = self._rewrite_tables(toks, session, alias_targets)
        return self._rewrite_exprs(toks)

    def _rewrite_literals(self, toks):
        out = []
        i = 0
        n = len(toks)
        while i < n:
            t = toks[i]
            if t.kind == "id":
                j = i + 1
                while j < n and toks[j].kind == "ws":
                    j += 1
                up = t.text.upper()
                if up in ("X",) and j == i + 1 and j < n and toks[j].kind == "str":
                    out.append(Tok("lit", "X" + toks[j].text, TType("varbinary")))
                    i = j + 1
                    continue
                if j < n and toks[j].kind == "str" and up in _TYPED_LITERALS and not self._prev_is_dot(out):
                    lit = self._typed_literal(up, unquote_string(toks[j].text), t)
                    lit.pos = t.pos
                    out.append(lit)
                    i = j + 1
                    continue
                if up == "INTERVAL" and j < n and toks[j].kind in ("str", "op"):
                    lit, i = self._interval_literal(toks, j)
                    lit.pos = t.pos
                    out.append(lit)
                    continue
            if t.kind == "str":
                out.append(Tok("str", t.text, TType("varchar", (len(unquote_string(t.text)),)), t.pos))
                i += 1
                continue
            out.append(t)
            i += 1
        return out

    @staticmethod
    def _prev_is_dot(out):
        for t in reversed(out):
            if t.kind == "ws":
                continue
            return t.kind == "op" and t.text == "."
        return False

    def _typed_literal(self, kw, value, at):
        def bad(tn):
            tn = tn.upper()
            raise TrinoError("INVALID_LITERAL", "'%s' is not a valid %s literal" % (value, _TYPE_NAMES.get(tn, tn)),
                             at=at)

        try:
            if kw in ("TINYINT", "SMALLINT", "INTEGER", "INT", "BIGINT"):
                v = int(value.strip())
                t = parse_type(kw.lower())
                lim = {"tinyint": 7, "smallint": 15, "integer": 31, "bigint": 63}[t.base]
                if not -(1 << lim) <= v < (1 << lim):
                    bad(kw)
                return Tok("lit", str(v), t)
            if kw in ("DECIMAL", "NUMERIC"):
                decimal.Decimal(value.strip())
                if not re.match(r"^\s*[+-]?(\d+\.?\d*|\.\d+)\s*$", value):
                    bad("decimal")
                t = decimal_type_of_literal(value.strip())
                return Tok("lit", sql_string(canonical_decimal(value, t)), t)
            if kw in ("REAL", "FLOAT", "DOUBLE"):
                v = float(value.strip())
                t = TType("double" if kw == "DOUBLE" else "real")
                if math.isnan(v):
                    return Tok("lit", "trino_nan()", t)
                if math.isinf(v):
                    return Tok("lit", "(1e999)" if v > 0 else "(-1e999)", t)
                return Tok("lit", repr(v), t)
            if kw == "BOOLEAN":
                if value.strip().lower() not in ("true", "false"):
                    bad("boolean")
                return Tok("lit", "1" if value.strip().lower() == "true" else "0", BOOLEAN)
            if kw == "DATE":
                return Tok("lit", sql_string(encode_value(TType("date"), value)), TType("date"))
            if kw == "TIME":
                p = literal_precision(value)
                if has_zone(value) and re.search(r"[+-]\d", value.strip()[5:]):
                    t = TType("time with time zone", (p,))
                    return Tok("lit", sql_string(stored_datetime(canonical_time(value, p, True))), t)
                t = TType("time", (p,))
                return Tok("lit", sql_string(stored_datetime(canonical_time(value, p))), t)
            if kw == "TIMESTAMP":
                p = literal_precision(value)
                body = value.strip()
                if len(body) > 10 and has_zone(body[10:]):
                    t = TType("timestamp with time zone", (p,))
                    return Tok("lit", sql_string(stored_datetime(canonical_timestamp(value, p, True))), t)
                t = TType("timestamp", (p,))
                return Tok("lit", sql_string(stored_datetime(canonical_timestamp(value, p))), t)
            if kw == "VARBINARY":
                return Tok("lit", "X'" + value.encode("utf-8").hex() + "'", TType("varbinary"))
            if kw == "CHAR":
                return Tok("lit", sql_string(value), TType("char", (max(len(value), 1),)))
            if kw == "VARCHAR":
                return Tok("lit", sql_string(value), TType("varchar", (len(value),)))
            if kw == "JSON":
                json.loads(value)
                return Tok("lit", sql_string(value), TType("json"))
            if kw == "UUID":
                return Tok("lit", sql_string(str(uuid.UUID(value.strip()))), TType("uuid"))
            if kw == "IPADDRESS":
                import ipaddress
                return Tok("lit", sql_string(str(ipaddress.ip_address(value.strip()))), TType("ipaddress"))
        except (ValueError, ArithmeticError, decimal.InvalidOperation):
            bad(kw.lower())
        bad(kw.lower())

    def _interval_literal(self, toks, j):
        sign = ""
        n = len(toks)
        if toks[j].kind == "op":
            if toks[j].text not in "+-":
                raise TrinoError("SYNTAX_ERROR", "mismatched input '%s'" % toks[j].text, at=toks[j])
            sign = toks[j].text
            j += 1
            while j < n and toks[j].kind == "ws":
                j += 1
        if j >= n or toks[j].kind != "str":
            at = toks[j] if j < n else toks[j - 1]
            raise TrinoError("SYNTAX_ERROR", "mismatched input '%s'. Expecting: <string>" % (
                at.text if j < n else "<EOF>"), at=at)
        value = unquote_string(toks[j].text)
        j += 1
        quals = []
        k = j
        while k < n and len(quals) < 3:
            if toks[k].kind == "ws":
                k += 1
                continue
            if toks[k].kind == "id" and toks[k].text.upper() in ("YEAR", "MONTH", "DAY", "HOUR", "MINUTE",
                                                                  "SECOND", "TO"):
                quals.append(toks[k].text.upper())
                k += 1
                j = k
                if quals[-1] != "TO" and (len(quals) == 1 or quals[-2] == "TO"):
                    # a single unit, or the end of a "X TO Y" range
                    nxt = k
                    while nxt < n and toks[nxt].kind == "ws":
                        nxt += 1
                    if not (nxt < n and toks[nxt].kind == "id" and toks[nxt].text.upper() == "TO"):
                        break
                continue
            break
        if not quals:
            raise TrinoError("SYNTAX_ERROR", "mismatched input '%s'" % (toks[k].text if k < n else "<EOF>"),
                             at=toks[k] if k < n else toks[j - 1])
        neg = sign == "-"
        if self.strict_literals:
            if len(quals) not in (1, 3) or (len(quals) == 3 and quals[1] != "TO"):
                raise TrinoError("SYNTAX_ERROR", "mismatched input '%s'" % quals[-1], at=toks[j - 1])
            kind, v = interval_literal(value, quals[0], quals[-1])
            v = -v if neg else v
            if kind == "ym":
                return Tok("lit", sql_string(fmt_ym(v)), TType("interval year to month")), j
            return Tok("lit", sql_string(fmt_ds(v)), TType("interval day to second")), j
        try:
            v = value.strip()
            if quals[0] in ("YEAR", "MONTH"):
                if re.match(r"^[+-]?\d+-\d+$", v):
                    months = ym_months(v)
                elif quals[0] == "YEAR":
                    months = ym_months(v) * 12
                else:
                    months = ym_months(v)
                if neg:
                    months = -months
                return Tok("lit", sql_string(fmt_ym(months)), TType("interval year to month")), j
            ms = ds_millis(v, quals[0].lower())
            if neg:
                ms = -ms
            return Tok("lit", sql_string(fmt_ds(ms)), TType("interval day to second")), j
        except (ValueError, KeyError):
            raise TrinoError("INVALID_LITERAL", "'%s' is not a valid INTERVAL literal" % value, at=toks[j - 1])

    def _rewrite_keywords(self, toks):
        out = []
        skip = -1
        for i, t in enumerate(toks):
            if i <= skip:
                continue
            if t.kind == "id":
                up = t.text.upper()
                if up in _PRECISION_FUNCS:
                    # localtimestamp(p), localtime(p): the value and type with p fraction digits.
                    sig_at = [k for k in range(i + 1, min(len(toks), i + 8)) if toks[k].kind != "ws"][:3]
                    if (len(sig_at) == 3 and toks[sig_at[0]].is_op("(") and toks[sig_at[1]].kind == "num"
                            and toks[sig_at[1]].text.isdigit() and toks[sig_at[2]].is_op(")")):
                        p = int(toks[sig_at[1]].text)
                        if p > 12:
                            raise TrinoError("INVALID_FUNCTION_ARGUMENT", "%s precision must be in range [0, 12]: %d"
                                             % ("TIMESTAMP" if up == "LOCALTIMESTAMP" else "TIME", p))
                        fn, kind = _PRECISION_FUNCS[up]
                        out.append(Tok("id", "%s(%d)" % (fn, p), TType(kind, (p,))))
                        skip = sig_at[2]
                        continue
                if up in _KEYWORD_FUNCS:
                    nxt = next((x for x in toks[i + 1:] if x.kind != "ws"), None)
                    if not (nxt is not None and nxt.is_op("(")) or up in ("CURRENT_USER",):
                        fn = _KEYWORD_FUNCS[up]
                        out.append(Tok("id", fn, FUNCTION_TYPES.get(fn[:-2])))
                        continue
                if up == "DISTINCT" and out:
                    # IS [NOT] DISTINCT FROM
                    k = len(out) - 1
                    while k >= 0 and out[k].kind == "ws":
                        k -= 1
                    prev = out[k] if k >= 0 else None
                    if prev is not None and (prev.is_kw("IS") or prev.is_kw("NOT")):
                        neg = prev.is_kw("NOT")
                        if neg:
                            out[k] = Tok("ws", " ")
                        else:
                            out[k] = Tok("id", "IS NOT")
                        if neg:
                            m = k - 1
                            while m >= 0 and out[m].kind == "ws":
                                m -= 1
                            out[m] = Tok("id", "IS")
                        out.append(Tok("id", "/*FROM*/"))
                        continue
                if up == "FROM":
                    k = len(out) - 1
                    while k >= 0 and out[k].kind == "ws":
                        k -= 1
                    if k >= 0 and out[k].text == "/*FROM*/":
                        continue
            out.append(t)
        return [t for t in out if t.text != "/*FROM*/"]

    def _rewrite_tables(self, toks, session, alias_targets=True):
        ctes = set()
        sg = sig(toks)
        for x, (a, b, c) in enumerate(zip(sg, sg[1:], sg[2:])):
            if toks[b].is_kw("AS") and toks[c].is_op("("):
                if toks[a].is_op(")"):
                    # a named query with a column list: name (a, b) AS (...)
                    depth, y = 0, x
                    while y >= 0:
                        depth += toks[sg[y]].is_op(")") - toks[sg[y]].is_op("(")
                        if depth == 0:
                            break
                        y -= 1
                    a = sg[y - 1] if y > 0 else a
                if toks[a].kind in ("id", "qid"):
                    ctes.add(toks[a].ident())
        out = []
        expect = [False]        # per bracket depth: a table name comes next
        in_from = [False]
        i = 0
        n = len(toks)
        last_kw = None
        while i < n:
            t = toks[i]
            if t.kind == "ws":
                out.append(t)
                i += 1
                continue
            if t.is_op("("):
                expect.append(False)
                in_from.append(False)
                out.append(t)
                i += 1
                continue
            if t.is_op(")"):
                if len(expect) > 1:
                    expect.pop()
                    in_from.pop()
                expect[-1] = False
                out.append(t)
                i += 1
                continue
            if t.kind == "id":
                up = t.text.upper()
                if up in ("FROM", "JOIN", "INTO", "TABLE") or (up == "UPDATE" and last_kw is None):
                    if not (up == "FROM" and last_kw == "DISTINCT_FROM"):
                        expect[-1] = True
                        in_from[-1] = up in ("FROM", "JOIN")
                        last_kw = up
                        out.append(t)
                        i += 1
                        continue
                if up in _END_FROM:
                    in_from[-1] = False
                    expect[-1] = False
                if not expect[-1]:
                    last_kw = up
            if t.is_op(",") and in_from[-1]:
                expect[-1] = True
                out.append(t)
                i += 1
                continue
            if expect[-1] and t.kind in ("id", "qid") and not (t.kind == "id" and t.text.upper() in (
                    "LATERAL", "UNNEST", "ONLY")):
                # an identifier chain a[.b[.c]]
                parts = [t.ident()]
                j = i + 1
                while j + 1 < n and toks[j].is_op(".") and toks[j + 1].kind in ("id", "qid"):
                    parts.append(toks[j + 1].ident())
                    j += 2
                nxt = j
                while nxt < n and toks[nxt].kind == "ws":
                    nxt += 1
                if nxt < n and toks[nxt].is_op("(") and last_kw != "INTO":
                    # a table function
                    expect[-1] = False
                    out.append(t)
                    i += 1
                    continue
                expect[-1] = False
                if len(parts) == 1 and (parts[0] in ctes or t.text.startswith('"__v')):
                    out.extend(toks[i:j])
                    i = j
                    continue
                cat, schema, table = self.resolve_table(parts, session, at=t)
                out.append(Tok("qid", sqlite_name(cat, schema, table)))
                has_alias = nxt < n and (toks[nxt].kind == "qid" or (
                    toks[nxt].kind == "id" and toks[nxt].text.upper() not in _FOLLOWERS_NOT_ALIAS) or toks[
                        nxt].is_kw("AS"))
                alias = table
                if has_alias:
                    a = nxt
                    if toks[a].is_kw("AS"):
                        a = next((m for m in range(a + 1, n) if toks[m].kind != "ws"), a)
                    alias = toks[a].ident()
                self._add_scope(alias, [(c[0], c[1]) for c in self.table_columns(cat, schema, table)])
                if not has_alias and alias_targets and last_kw != "INTO":
                    out.append(Tok("ws", " "))
                    out.append(Tok("id", 'AS "%s"' % table.replace('"', '""')))
                i = j
                continue
            expect[-1] = False
            out.append(t)
            i += 1
        return out

    def _add_scope(self, alias, cols):
        """Makes the column types of a relation known by name and by alias.name."""
        scope = self.local.scope
        for name, t in cols:
            scope.setdefault(name, t)
            if alias:
                scope["%s.%s" % (alias, name)] = t

    # -- VALUES and column aliases ------------------------------------------
    def _rewrite_values(self, toks):
        """VALUES rows are bracketed as SQLite needs them; a VALUES list or a subquery used as a
        relation becomes a named query whose columns are _col0.. or the names of its alias list,
        e.g. (VALUES 0) t(a) -> (WITH "__v1"("a") AS (VALUES (0)) SELECT * FROM "__v1") t."""
        sg = sig(toks)
        if sg and toks[sg[0]].is_kw("VALUES"):
            return self._values_query(toks, sg[0], None, None)
        out = []
        i, n = 0, len(toks)
        while i < n:
            t = toks[i]
            if t.is_op("("):
                end = match_paren(toks, i)
                inner = toks[i + 1:end]
                isg = sig(inner)
                alias, cols, after = self._alias_columns(toks, end + 1)
                if cols is None:
                    alias, cols = _named_query_columns(out)
                    after = end + 1
                    if cols is not None:
                        # name (a, b) AS (VALUES ...): the name is written already
                        if isg and inner[isg[0]].is_kw("VALUES"):
                            out += _made("(") + self._values_query(inner, isg[0], alias, cols) + _made(")")
                        else:
                            out += [t] + self._rewrite_values(inner) + [toks[end]]
                        i = after
                        continue
                if isg and inner[isg[0]].is_kw("VALUES"):
                    out += _made("(") + self._values_query(inner, isg[0], alias, cols) + _made(")")
                elif cols is not None and isg and inner[isg[0]].is_kw("SELECT", "WITH", "TABLE"):
                    out += _made("(") + self._named_query(self._rewrite_values(inner), cols) + _made(")")
                else:
                    out += [t] + self._rewrite_values(inner) + [toks[end]]
                    i = end + 1
                    continue
                if cols is not None:
                    out += [Tok("ws", " "), alias]
                i = after if cols is not None else end + 1
                continue
            if t.is_kw("VALUES"):
                rows, i = self._values_rows(toks, i + 1)
                out += [t, Tok("ws", " ")] + _join_parts(rows)
                continue
            out.append(t)
            i += 1
        return out

    def _alias_columns(self, toks, k):
        """(alias token, [column names], index after) of "[AS] alias (a, b)" at k; column names are
        None when no alias list follows."""
        j = _next_sig(toks, k)
        if j < len(toks) and toks[j].is_kw("AS"):
            j = _next_sig(toks, j + 1)
        if j >= len(toks) or toks[j].kind not in ("id", "qid") or toks[j].upper in _FOLLOWERS_NOT_ALIAS:
            return None, None, k
        alias = toks[j]
        p = _next_sig(toks, j + 1)
        if p >= len(toks) or not toks[p].is_op("("):
            return alias, None, k
        end = match_paren(toks, p)
        parts = [[x for x in part if x.kind != "ws"] for part in split_top(toks[p + 1:end])]
        if not all(len(part) == 1 and part[0].kind in ("id", "qid") for part in parts):
            return alias, None, k
        return alias, [part[0].ident() for part in parts], end + 1

    def _values_rows(self, toks, i):
        """The rows of a VALUES list starting at i, each bracketed, and the index after them."""
        j, depth = i, 0
        while j < len(toks):
            t = toks[j]
            depth += t.is_op("(", "[") - t.is_op(")", "]")
            if depth == 0 and t.upper in _VALUES_END:
                break
            j += 1
        rows = []
        for part in split_top(toks[i:j]):
            ps = [x for x in part if x.kind != "ws"]
            if not ps:
                raise TrinoError("SYNTAX_ERROR", "mismatched input ','", at=toks[i - 1])
            if ps[0].is_op("(") and match_paren(ps, 0) == len(ps) - 1:
                rows.append(_made("(") + self._rewrite_values(ps[1:-1]) + _made(")"))
            elif ps[0].is_kw("ROW") and len(ps) > 1 and ps[1].is_op("(") and match_paren(ps, 1) == len(ps) - 1:
                rows.append(_made("(") + self._rewrite_values(ps[2:-1]) + _made(")"))
            else:
                rows.append(_made("(") + self._rewrite_values(part) + _made(")"))
        return rows, j

    def _values_query(self, toks, at, alias, cols):
        """A VALUES list (toks[at] is VALUES) as a query with named, typed columns."""
        rows, j = self._values_rows(toks, at + 1)
        cells = [[[x for x in c if x.kind != "ws"] for c in split_top(r[1:-1])] for r in rows]
        width = len(cells[0])
        if cols is not None and len(cols) != width:
            raise TrinoError("MISMATCHED_COLUMN_ALIASES", "Column alias list has %d entries but '%s' has %d columns "
                             "available" % (len(cols), alias.ident(), width), at=alias)
        names = cols if cols is not None else ["_col%d" % k for k in range(width)]
        types = []
        for k in range(width):
            t = UNKNOWN
            for row in cells:
                t = common_super_type(t, self._expr_type(row[k]) if k < len(row) else None)
            types.append(t)
        self._add_scope(alias.ident() if alias is not None else None, list(zip(names, types)))
        return self._named_query(_made("VALUES ") + _join_parts(rows), names) + toks[j:]

    def _named_query(self, body, names):
        self.local.generated += 1
        name = '"__v%d"' % self.local.generated
        head = "WITH %s(%s) AS (" % (name, ", ".join('"%s"' % c.replace('"', '""') for c in names))
        return _made(head) + body + _made(") SELECT * FROM " + name)

    # -- expressions ----------------------------------------------------------
    def _rewrite_exprs(self, toks):
        """Rewrites CAST, ARRAY[...], MAP(...), ROW(...) and numeric arithmetic into the server's
        functions, which compute and fail as Trino does; operand types come from literals, the
        relations' columns and function results."""
        atoms = []      # (kind, tokens, type): kind "x" operand, "op" + - * / %, "b" anything else, "ws"
        i, n = 0, len(toks)
        while i < n:
            t = toks[i]
            if t.kind == "ws":
                atoms.append(("ws", [t], None))
                i += 1
                continue
            j = _next_sig(toks, i + 1)
            up = t.upper
            if t.kind == "id" and " " not in t.text and up not in _RESERVED and j < n and toks[j].is_op("("):
                end = match_paren(toks, j)
                atoms.append(("x",) + self._call(t, toks[j + 1:end]))
                i = end + 1
                continue
            if up == "ARRAY" and j < n and toks[j].is_op("["):
                end = match_paren(toks, j)
                args = self._rewrite_exprs(toks[j + 1:end])
                element = UNKNOWN
                for part in split_top(args):
                    part = [x for x in part if x.kind != "ws"]
                    if part:
                        element = common_super_type(element, self._expr_type(part))
                ttype = TType("array", (), (element,)) if element is not None else None
                atoms.append(("x", [Tok("id", "trino_array", ttype, t.pos)] + _made("(") + args + _made(")"), ttype))
                i = end + 1
                continue
            if t.kind in ("id", "qid") and not (t.kind == "id" and (" " in t.text or up in _RESERVED)):
                k = i + 1
                while k + 1 < n and toks[k].is_op(".") and toks[k + 1].kind in ("id", "qid"):
                    k += 2
                chain = toks[i:k]
                atoms.append(("x", chain, self._expr_type(chain)))
                i = k
                continue
            if t.is_kw("CASE"):
                end = _case_end(toks, i)
                atoms.append(("x",) + self._case(toks[i:end + 1]))
                i = end + 1
                continue
            if t.kind in ("num", "str", "lit"):
                atoms.append(("x", [t], self._expr_type([t])))
            elif t.is_op("(", "["):
                end = match_paren(toks, i)
                inner = self._rewrite_exprs(toks[i + 1:end])
                prev = next((a for a in reversed(atoms) if a[0] != "ws"), None)
                if t.is_op("[") and prev is not None and prev[0] == "x":
                    # a subscript of the value before it
                    while atoms[-1] is not prev:
                        atoms.pop()
                    atoms.pop()
                    atoms.append(("x",) + self._subscript(prev[1], prev[2], inner, t))
                    i = end + 1
                    continue
                opener = prev is not None and prev[0] == "b" and prev[1][0].upper in _GROUP_OPENERS
                if t.is_op("[") or opener:
                    atoms.append(("b", [t] + inner + [toks[end]], None))
                else:
                    inner_sig = [x for x in inner if x.kind != "ws"]
                    ttype = None if inner_sig and inner_sig[0].is_kw("SELECT", "WITH", "VALUES") else \
                        self._expr_type(inner_sig)
                    atoms.append(("x", [t] + inner + [toks[end]], ttype))
                i = end + 1
                continue
            elif t.is_op("+", "-", "*", "/", "%"):
                atoms.append(("op", [t], None))
            else:
                atoms.append(("b", [t], None))
            i += 1
        return self._fold_arithmetic(atoms)

    def _case(self, toks):
        """(tokens, type) of a CASE ... END expression: its parts rewritten, each result coerced to the
        results' common super type as a server does, which refuses results without one."""
        clauses = _case_clauses(toks)
        rewritten = [(word, self._rewrite_exprs(part)) for word, part in clauses]
        results = [([x for x in part if x.kind != "ws"], word) for word, part in rewritten
                   if word is not None and word.is_kw("THEN", "ELSE")]
        ttype = UNKNOWN
        seen = []
        for part, word in results:
            t = self._expr_type(part)
            if t is None:
                ttype = None
                break
            if t not in seen:
                seen.append(t)
            common = common_super_type(ttype, t)
            if common is None:
                raise TrinoError("TYPE_MISMATCH", "All CASE results must be the same type or coercible to a common "
                                 "type. Cannot find common type between %s and %s, all types (without duplicates): "
                                 "[%s]" % (ttype.text(), t.text(), ", ".join(x.text() for x in seen)),
                                 at=next((x for x in part if x.pos is not None), word))
            ttype = common
        out = [Tok("id", toks[0].text, ttype, toks[0].pos)]
        for word, part in rewritten:
            if word is not None:
                out += [Tok("ws", " "), word, Tok("ws", " ")]
            if word is not None and word.is_kw("THEN", "ELSE") and ttype is not None:
                source = self._expr_type([x for x in part if x.kind != "ws"])
                if source.base != "unknown" and source != ttype:
                    part = [Tok("id", "trino_cast", ttype)] + _made("(") + part + [
                        Tok("op", ","), Tok("str", sql_string(ttype.text())), Tok("op", ","),
                        Tok("str", sql_string(source.text())), Tok("op", ")")]
            out += part
        return out + [Tok("ws", " "), toks[-1]], ttype

    def _call(self, name, args):
        """(tokens, type) of a function call; CAST, MAP and ROW become the server's functions."""
        up = name.text.upper()
        if up in ("CAST", "TRY_CAST"):
            depth, as_pos = 0, None
            for k, x in enumerate(args):
                depth += x.is_op("(", "[") - x.is_op(")", "]")
                if depth == 0 and x.is_kw("AS"):
                    as_pos = k
            if as_pos is None:
                raise TrinoError("SYNTAX_ERROR", "mismatched input ')'. Expecting: 'AS'", at=name)
            type_toks = [x for x in args[as_pos + 1:] if x.kind != "ws"]
            try:
                target = parse_type(join(args[as_pos + 1:]).strip())
            except TrinoError as e:
                raise e.locate(type_toks[0] if type_toks else name)
            expr = self._rewrite_exprs(args[:as_pos])
            source = self._expr_type([x for x in expr if x.kind != "ws"])
            fname = "trino_cast" if up == "CAST" else "trino_try_cast"
            return ([Tok("id", fname, target, name.pos)] + _made("(") + expr + [
                Tok("op", ","), Tok("str", sql_string(target.text())), Tok("op", ","),
                Tok("str", sql_string(source.text() if source is not None else "")), Tok("op", ")")], target)
        if up == "TRANSFORM":
            return self._transform(name, args)
        args = self._rewrite_exprs(args)
        parts = [[x for x in p if x.kind != "ws"] for p in split_top(args)]
        parts = [p for p in parts if p]
        types = [self._expr_type(p) for p in parts]
        if up == "TYPEOF" and len(types) == 1 and types[0] is not None:
            # the argument's Trino type ("unknown" for a bare NULL), never SQLite's storage class
            return [Tok("str", sql_string(types[0].text()), VARCHAR, name.pos)], VARCHAR
        lower = up.lower()
        ttype = name.ttype
        if lower == "trino_extract" and len(parts) == 2:
            field, source = unquote_string(parts[0][0].text), types[1]
            if source is not None and source.base not in datetimes.EXTRACT_TYPES[field]:
                raise TrinoError("TYPE_MISMATCH", "Cannot extract %s from %s" % (field, source.text()),
                                 at=next((x for x in parts[1] if x.pos is not None), name))
            args = args + [Tok("op", ","), Tok("str", sql_string(source.text() if source is not None else ""))]
            ttype = BIGINT
        elif lower == "repeat" and types and types[0] is not None:
            ttype = TType("array", (), (types[0],))
        elif lower == "date_add" and len(types) == 3:
            ttype = types[2]
        elif lower in ("substr", "substring") and types and types[0] is not None and types[0].base in (
                "varchar", "char", "varbinary"):
            ttype = types[0]
        if up == "MAP":
            name = Tok("id", "trino_map", None, name.pos)
            if not parts:
                ttype = TType("map", (), (UNKNOWN, UNKNOWN))
            elif len(types) == 2 and all(x is not None and x.base == "array" for x in types):
                ttype = TType("map", (), (types[0].children[0], types[1].children[0]))
        elif up == "ROW":
            name = Tok("id", "trino_row", None, name.pos)
            if parts and None not in types:
                ttype = TType("row", (), types, [None] * len(types))
        elif ttype is None and types:
            if lower in _SAME_TYPE_FUNCTIONS:
                ttype = types[0]
            elif lower in _COMMON_TYPE_FUNCTIONS:
                ttype = types[0]
                for x in types[1:]:
                    ttype = common_super_type(ttype, x)
            elif lower == "sum" and types[0] is not None:
                b = types[0].base
                ttype = (BIGINT if b in ("tinyint", "smallint", "integer", "bigint") else
                         TType("decimal", (38, types[0].params[1])) if b == "decimal" else
                         types[0] if b in ("real", "double") else None)
        if ttype is None:
            ttype = FUNCTION_TYPES.get(lower)
        if ttype is not None:
            name = Tok(name.kind, name.text, ttype, name.pos)
        return [name] + _made("(") + args + _made(")"), ttype

    def _subscript(self, base, base_type, index, at):
        """(tokens, type) of base[index]: an array element (counted from 1), a row field (its position a
        constant) or a map value."""
        index_sig = [x for x in index if x.kind != "ws"]
        ttype = None
        if base_type is not None and base_type.base == "array":
            ttype = base_type.children[0]
        elif base_type is not None and base_type.base == "map":
            ttype = base_type.children[1]
        elif base_type is not None and base_type.base == "row":
            if len(index_sig) != 1 or index_sig[0].kind != "num" or not index_sig[0].text.isdigit():
                raise TrinoError("INVALID_FUNCTION_ARGUMENT", "Subscript expression on ROW requires a constant "
                                 "index", at=at)
            k = int(index_sig[0].text)
            if not 1 <= k <= len(base_type.children):
                raise TrinoError("INVALID_FUNCTION_ARGUMENT", "Invalid subscript index: %d. ROW indices start at 1 "
                                 "and must be less than or equal to %d" % (k, len(base_type.children)), at=at)
            ttype = base_type.children[k - 1]
        elif base_type is not None and base_type.base != "unknown":
            raise TrinoError("TYPE_MISMATCH", "Cannot use %s for subscript" % base_type.text(), at=at)
        return ([Tok("id", "trino_subscript", ttype, at.pos)] + _made("(") + base + [Tok("op", ",")] + index +
                [Tok("op", ","), Tok("str", sql_string(base_type.text() if base_type is not None else "")),
                 Tok("op", ")")], ttype)

    def _transform(self, name, args):
        """(tokens, type) of transform(array, x -> expression): the expression for each element, in order,
        in a correlated query over the elements; NULL for a NULL array."""
        parts = split_top(args)
        arrow = next((k for k, x in enumerate(parts[-1]) if x.is_op("->")), None) if len(parts) == 2 else None
        params = [x for x in parts[-1][:arrow] if x.kind != "ws"] if arrow is not None else []
        if params and params[0].is_op("(") and params[-1].is_op(")"):
            params = params[1:-1]
        if arrow is None or len(params) != 1 or params[0].kind not in ("id", "qid"):
            raise TrinoError("FUNCTION_NOT_FOUND", "Unexpected parameters for function transform. Expected: "
                             "transform(array(T), function(T,U))", at=name)
        array = self._rewrite_exprs(parts[0])
        array_type = self._expr_type([x for x in array if x.kind != "ws"])
        if array_type is not None and array_type.base not in ("array", "unknown"):
            raise TrinoError("FUNCTION_NOT_FOUND", "Unexpected parameters (%s, function) for function transform. "
                             "Expected: transform(array(T), function(T,U))" % array_type.text(), at=name)
        element = array_type.children[0] if array_type is not None and array_type.base == "array" else UNKNOWN
        variable = params[0].ident()
        scope = self.local.scope
        shadowed = scope.get(variable, _ABSENT)
        scope[variable] = element
        try:
            body = self._rewrite_exprs(parts[-1][arrow + 1:])
            body_type = self._expr_type([x for x in body if x.kind != "ws"])
        finally:
            if shadowed is _ABSENT:
                del scope[variable]
            else:
                scope[variable] = shadowed
        ttype = TType("array", (), (body_type,)) if body_type is not None else None
        quoted = '"%s"' % variable.replace('"', '""')
        return ([Tok("id", "iif", ttype, name.pos)] + _made("((") + array +
                _made(") IS NULL, NULL, (SELECT coalesce(trino_array_agg(") + body +
                _made("), '[]') FROM (SELECT value AS %s FROM json_each(" % quoted) + array +
                _made(") ORDER BY key)))"), ttype)

    def _fold_arithmetic(self, atoms):
        out = []
        i, n = 0, len(atoms)
        prev = None     # kind of the last atom written, blanks aside
        while i < n:
            kind, toks, _ = atoms[i]
            starts = kind == "x" or (kind == "op" and toks[0].text in "+-" and prev != "x")
            if not starts:
                out += toks
                if kind != "ws":
                    prev = kind
                i += 1
                continue
            items, j = self._arith_run(atoms, i)
            if items is None:
                out += toks
                prev = kind
                i += 1
                continue
            if len(items) == 1:
                out += items[0][1]
            else:
                out += self._arith_tree(items)[1]
            prev = "x"
            i = j
        return out

    @staticmethod
    def _arith_run(atoms, i):
        """The operands and operators of the arithmetic starting at atoms[i]: [(kind, tokens, type)],
        alternating operand and operator, and the index after; None when no operand starts there."""
        n = len(atoms)
        items, j, end = [], i, None
        while True:
            prefix = []
            while j < n and (atoms[j][0] == "ws" or atoms[j][0] == "op" and atoms[j][1][0].text in "+-"):
                if atoms[j][0] == "op":
                    prefix.append(atoms[j][1][0])
                j += 1
            if j >= n or atoms[j][0] != "x":
                break
            operand_type = atoms[j][2]
            if prefix and operand_type is not None and operand_type.base in INTERVALS:
                # SQLite would negate the interval's text as a number: the signs become one product by -1
                negative = sum(p.text == "-" for p in prefix) % 2 == 1
                items.append(("x", _interval_call("*", atoms[j][1], [Tok("num", "-1")], operand_type, INTEGER,
                                                  operand_type, prefix[0].pos) if negative else atoms[j][1],
                              operand_type))
            else:
                # blanks keep a sign from joining the next one into a comment
                items.append(("x", [x for p in prefix for x in (p, Tok("ws", " "))] + atoms[j][1], operand_type))
            j += 1
            end = j
            k = j
            while k < n and atoms[k][0] == "ws":
                k += 1
            if k >= n or atoms[k][0] != "op":
                break
            items.append(("op", atoms[k][1], None))
            j = k + 1
        if end is None:
            return None, i
        if items[-1][0] == "op":
            items.pop()
        return items, end

    def _arith_tree(self, items):
        """Nested arithmetic calls of alternating operands and operators, * / % binding first."""
        def node(op, a, b):
            ta, tb = a[2], b[2]
            t = interval_arithmetic_type(op.text, ta, tb)
            if t is not None:
                return ("x", _interval_call(op.text, a[1], b[1], ta, tb, t, op.pos), t)
            # an interval with an operand its operator does not take: Trino has no such operator (SQLite would
            # compute something of the texts)
            if ta is not None and tb is not None and ((ta.base in INTERVALS) != (tb.base in INTERVALS) and
                                                      (ta.base in DATETIMES or tb.base in DATETIMES) or
                                                      op.text in "+-*" and "unknown" not in (ta.base, tb.base) and
                                                      (ta.base in INTERVALS or tb.base in INTERVALS)):
                raise TrinoError("TYPE_MISMATCH", "Cannot apply operator: %s %s %s" % (ta.text(), op.text, tb.text()),
                                 at=next((x for x in a[1] if x.pos is not None), op))
            if any(x is not None and x.base not in NUMERIC and x.base != "unknown" for x in (ta, tb)):
                # other arithmetic on non-numbers stays SQLite's
                return ("x", a[1] + [Tok("ws", " "), op, Tok("ws", " ")] + b[1], None)
            t = arithmetic_type(op.text, ta, tb)
            call = ([Tok("id", "trino_arith", t, op.pos), Tok("op", "("), Tok("str", sql_string(op.text)),
                     Tok("op", ",")] + a[1] + [Tok("op", ",")] + b[1] +
                    [Tok("op", ","), Tok("str", sql_string(t.text() if t is not None else "")), Tok("op", ")")])
            return ("x", call, t)

        operands = items[0::2]
        ops = [x[1][0] for x in items[1::2]]
        terms, joins = [operands[0]], []
        for op, value in zip(ops, operands[1:]):
            if op.text in "*/%":
                terms[-1] = node(op, terms[-1], value)
            else:
                joins.append(op)
                terms.append(value)
        result = terms[0]
        for op, value in zip(joins, terms[1:]):
            result = node(op, result, value)
        return result

    # -- queries ----------------------------------------------------------
    def select_items(self, toks):
        """Names and known types of the outermost query's select items."""
        s = [t for t in toks if t.kind != "ws"]
        i = 0
        depth = 0
        while i < len(s):
            t = s[i]
            if t.is_op("("):
                depth += 1
            elif t.is_op(")"):
                depth -= 1
            elif depth == 0 and t.is_kw("SELECT"):
                break
            elif depth == 0 and t.is_kw("VALUES"):
                return None
            i += 1
        else:
            return None
        i += 1
        if i < len(s) and s[i].is_kw("DISTINCT", "ALL"):
            i += 1
        start = i
        depth = 0
        while i < len(s):
            t = s[i]
            if t.is_op("(", "["):
                depth += 1
            elif t.is_op(")", "]"):
                depth -= 1
                if depth < 0:
                    break
            elif depth == 0 and t.is_kw("FROM", "WHERE", "UNION", "EXCEPT", "INTERSECT", "ORDER", "LIMIT",
                                        "GROUP", "HAVING", "FETCH", "OFFSET"):
                break
            i += 1
        items = []
        for k, part in enumerate(split_top(s[start:i])):
            if not part:
                continue
            if part[-1].is_op("*"):
                items.append(SelectItem(None, None, True))
                continue
            alias = None
            expr = part
            if len(part) >= 2 and part[-1].kind in ("id", "qid") and not part[-1].is_kw("END"):
                if part[-2].is_kw("AS"):
                    alias, expr = part[-1], part[:-2]
                elif part[-2].kind not in ("op",) or part[-2].is_op(")"):
                    if not part[-2].is_kw("NOT", "IS", "AND", "OR", "ELSE", "THEN", "WHEN", "CASE", "LIKE",
                                          "BETWEEN", "ESCAPE", "IN", "DISTINCT", "BY", "AT", "ZONE", "INTERVAL"):
                        alias, expr = part[-1], part[:-1]
            if alias is not None:
                name = alias.text[1:-1].replace('""', '"') if alias.kind == "qid" else alias.text.lower()
            elif all(x.kind in ("id", "qid") or x.is_op(".") for x in expr) and expr[-1].kind in ("id", "qid") \
                    and expr[-1].ttype is None and not expr[-1].is_kw("NULL", "TRUE", "FALSE"):
                name = expr[-1].ident()
            else:
                name = "_col%d" % k
            items.append(SelectItem(name, self._expr_type(expr), aliased=alias is not None))
        if len(items) == 1 and items[0].star and i + 1 < len(s) and s[i].is_kw("FROM") and s[i + 1].is_op("("):
            # SELECT * FROM (subquery) [alias] ...: the subquery's items, typed even when no row comes back
            end = match_paren(s, i + 1)
            k = end + 1
            if k < len(s) and s[k].is_kw("AS"):
                k += 1
            # (a bracketed query block is rewritten into this form, also as the first term of a set operation)
            followers = ("WHERE", "LIMIT", "ORDER", "OFFSET", "FETCH") + _SET_OPERATORS
            if k < len(s) and s[k].kind in ("id", "qid") and not s[k].is_kw(*followers):
                k += 1
            if k == len(s) or s[k].is_kw(*followers):
                inner = self.select_items(s[i + 2:end])
                if inner and not any(it.star for it in inner):
                    return inner
        return items

    def _expr_type(self, expr):
        """The Trino type of an expression's (non-blank) tokens, None when not known."""
        if not expr:
            return None
        while len(expr) > 1 and expr[0].is_op("-", "+"):
            expr = expr[1:]
        if all(x.kind in ("id", "qid") if k % 2 == 0 else x.is_op(".") for k, x in enumerate(expr)) and \
                len(expr) % 2 == 1 and expr[-1].ttype is None and not expr[-1].is_kw("NULL", "TRUE", "FALSE"):
            # a column: name or qualifier.name
            scope = getattr(self.local, "scope", {})
            name = expr[-1].ident()
            qualified = "%s.%s" % (expr[-3].ident(), name) if len(expr) >= 3 else None
            return scope.get(qualified) or scope.get(name)
        if len(expr) == 1:
            t = expr[0]
            if t.kind in ("lit", "str") and t.ttype is not None:
                return t.ttype
            if t.kind == "num":
                if re.search(r"[eE]", t.text):
                    return TType("double")
                if "." in t.text:
                    return decimal_type_of_literal(t.text)
                return TType("integer") if abs(int(t.text)) < 2 ** 31 else BIGINT
            if t.is_kw("TRUE", "FALSE"):
                return BOOLEAN
            if t.is_kw("NULL"):
                return UNKNOWN
            if t.kind == "id" and t.ttype is not None:
                return t.ttype
            return None
        if expr[0].is_kw("CASE") and _is_whole_case(expr):
            ttype = UNKNOWN
            for word, part in _case_clauses(expr):
                if word is not None and word.is_kw("THEN", "ELSE"):
                    ttype = common_super_type(ttype, self._expr_type([x for x in part if x.kind != "ws"]))
            return ttype
        depth = 0
        for t in expr:
            if t.is_op("(", "[") or t.is_kw("CASE"):
                depth += 1
            elif t.is_op(")", "]") or t.is_kw("END"):
                depth -= 1
            elif depth == 0 and (t.is_op("=", "<", ">", "<=", ">=", "<>", "!=") or t.is_kw(
                    "AND", "OR", "NOT", "LIKE", "IN", "IS", "BETWEEN", "EXISTS")):
                return BOOLEAN
        if expr[0].kind == "id" and len(expr) > 2 and expr[1].is_op("(") and match_paren(expr, 1) == len(expr) - 1:
            if expr[0].ttype is not None:
                return expr[0].ttype
            if expr[0].text.lower() == "date_add":
                args = split_top(expr[2:-1])
                if len(args) == 3:
                    return self._expr_type(args[2])
            return FUNCTION_TYPES.get(expr[0].text.lower())
        if expr[0].is_op("(") and match_paren(expr, 0) == len(expr) - 1:
            if len(expr) > 2 and expr[1].is_kw("SELECT", "WITH", "VALUES"):
                return None
            return self._expr_type(expr[1:-1])
        return None

    def _check_no_parameters(self, toks):
        n = count_params(toks)
        if n:
            raise TrinoError("INVALID_PARAMETER_USAGE", "Incorrect number of parameters: expected %d but found 0" % n,
                             at=next((t for t in toks if t.kind != "ws"), None))

    def run_query(self, toks, session, describe_only=False):
        self._check_no_parameters(toks)
        tr = self.translate(toks, session)
        items = self.select_items(tr)
        sql = join(tr)
        info = _STMT_INFO.describe(self.conn, sql)
        info = self._probe_passthrough_types(tr, info)
        if describe_only:
            return self._columns_of(None, info, items, []), info
        cur = self._run(sql, tokens=tr)
        rows, error = [], None
        try:
            for row in cur:
                rows.append(list(row))
        except sqlite3.Error as e:
            # a row past the first failed: the rows before it stay, as a server has sent some of them
            error = self._sqlite_error(e, tr)
        result = Result(self._columns_of(cur.description, info, items, rows), rows)
        result.error = error
        return result

    _PASSTHROUGH = ("min", "max", "arbitrary", "any_value", "coalesce", "nullif")

    def _probe_passthrough_types(self, tr, info):
        """Declared types for columns such as max(c) or coalesce(c, 0): the query is
        compiled once more with those calls replaced by their column."""
        if not info or all(x[0] for x in info):
            return info
        out = list(tr)
        changed = False
        i = 0
        while i < len(out):
            t = out[i]
            if t.kind == "id" and t.text.lower() in self._PASSTHROUGH:
                j = i + 1
                while j < len(out) and out[j].kind == "ws":
                    j += 1
                if j < len(out) and out[j].is_op("("):
                    end = match_paren(out, j)
                    first = split_top([x for x in out[j + 1:end] if x.kind != "ws"])[0]
                    if first and len(first) % 2 == 1 and all(
                            (x.kind in ("id", "qid")) if k % 2 == 0 else x.is_op(".") for k, x in enumerate(first)):
                        out[i:end + 1] = first
                        changed = True
                        i += len(first)
                        continue
            i += 1
        if not changed:
            return info
        probe = _STMT_INFO.describe(self.conn, join(out))
        if not probe or len(probe) != len(info):
            return info
        return [x if x[0] else (p[0], None, x[2]) for x, p in zip(info, probe)]

    def _columns_of(self, description, info, items, rows):
        names = [d[0] for d in description] if description else [x[2] for x in (info or [])]
        use_items = items is not None and not any(it.star for it in items) and len(items) == len(names)
        cols = []
        for i, name in enumerate(names):
            t = None
            if info and i < len(info):
                t = token_type(info[i][0])
            if use_items:
                name = items[i].name
                if t is None:
                    t = items[i].ttype
            if t is None:
                t = self.local.scope.get(name.lower()) if hasattr(self.local, "scope") else None
            if t is None:
                for r in rows:
                    if r[i] is not None:
                        t = infer_type(r[i])
                        break
            if t is None:
                t = UNKNOWN
            cols.append((name, t))
        return cols

    def _run(self, sql, params=(), tokens=None):
        try:
            return self.conn.execute(sql, params)
        except sqlite3.Error as e:
            raise self._sqlite_error(e, tokens or [])

    def _sqlite_error(self, e, tokens):
        """A Trino failure for an error of SQLite, placed at the statement token it names."""
        fe = getattr(self.local, "func_error", None)
        if isinstance(fe, TrinoError):
            self.local.func_error = None
            return fe
        msg = str(e)
        placed = [t for t in tokens if t.pos is not None]
        first = placed[0] if placed else None

        def token(pred):
            return next((t for t in placed if pred(t)), first)

        m = re.match(r"no such table: (.*)", msg)
        if m:
            return TrinoError("TABLE_NOT_FOUND", "Table '%s' does not exist" % m.group(1), at=first)
        m = re.match(r"no such column: (.*)", msg)
        if m:
            name = m.group(1).split(".")[-1].strip('"').lower()
            return TrinoError("COLUMN_NOT_FOUND", "Column '%s' cannot be resolved" % m.group(1),
                              at=token(lambda t: t.kind in ("id", "qid") and t.ident() == name))
        m = re.match(r"no such function: (.*)", msg)
        if m:
            name = m.group(1).lower()
            return TrinoError("FUNCTION_NOT_FOUND", "Function '%s' not registered" % name,
                              at=token(lambda t: t.kind == "id" and t.text.lower() == name))
        m = re.match(r'(?:near "(.*)": syntax error|unrecognized token: "(.*)")', msg, re.S)
        if m:
            text = m.group(1) or m.group(2)
            return TrinoError("SYNTAX_ERROR", "mismatched input '%s'" % text, at=token(lambda t: t.text == text))
        if "incomplete input" in msg or "syntax error" in msg:
            end = getattr(self.local, "text", "")
            return TrinoError("SYNTAX_ERROR", "mismatched input '<EOF>'", at=end_position(end) if end else first)
        if "one statement at a time" in msg:
            return TrinoError("SYNTAX_ERROR", "mismatched input ';'", at=token(lambda t: t.is_op(";")))
        if "constraint" in msg.lower():
            return TrinoError("CONSTRAINT_VIOLATION", msg)
        return TrinoError("GENERIC_USER_ERROR", msg)

    # -- SHOW -------------------------------------------------------------
    def _like_filter(self, s, k):
        if k < len(s) and s[k].is_kw("LIKE"):
            pat = unquote_string(s[k + 1].text)
            esc = None
            if k + 3 < len(s) and s[k + 2].is_kw("ESCAPE"):
                esc = unquote_string(s[k + 3].text)
            return like_to_regex(pat, esc)
        return None

    def show(self, s, session):
        w = [t.upper or t.text for t in s]
        what = w[1] if len(w) > 1 else ""
        if what == "CATALOGS":
            names = sorted(set(self.catalogs) | self.broken_catalogs)
            return _values_result(["Catalog"], [[c] for c in names], self._like_filter(s, 2))
        if what == "SCHEMAS":
            k = 2
            cat = session.catalog
            if k < len(s) and s[k].is_kw("FROM", "IN"):
                cat = s[k + 1].ident()
                k += 2
            if not cat:
                raise TrinoError("MISSING_CATALOG_NAME", "Catalog must be specified when session catalog is not set",
                                 at=s[0])
            if cat.lower() not in self.catalogs and cat.lower() not in self.broken_catalogs:
                raise TrinoError("CATALOG_NOT_FOUND", "Catalog '%s' does not exist" % cat.lower(), at=s[0])
            cat = self.catalog_of(cat)
            rx = self._like_filter(s, k)
            rows = [[r[0]] for r in self.conn.execute(
                'SELECT schema_name FROM "__schemata" WHERE catalog_name=? ORDER BY schema_name', (cat,))]
            return Result([("Schema", VARCHAR)], [r for r in rows if not rx or rx.match(r[0])])
        if what == "TABLES":
            k = 2
            cat, schema = session.catalog, session.schema
            if k < len(s) and s[k].is_kw("FROM", "IN"):
                parts = [s[k + 1].ident()]
                k += 2
                while k + 1 < len(s) and s[k].is_op("."):
                    parts.append(s[k + 1].ident())
                    k += 2
                if len(parts) == 2:
                    cat, schema = parts
                else:
                    schema = parts[0]
            if not cat:
                raise TrinoError("MISSING_CATALOG_NAME", "Catalog must be specified when session catalog is not set",
                                 at=s[0])
            if not schema:
                raise TrinoError("MISSING_SCHEMA_NAME", "Schema must be specified when session schema is not set",
                                 at=s[0])
            cat = self.catalog_of(cat)
            if not self.schema_exists(cat, schema.lower()):
                raise TrinoError("SCHEMA_NOT_FOUND", "Schema '%s' does not exist" % schema, at=s[0])
            rx = self._like_filter(s, k)
            rows = [[r[0]] for r in self.conn.execute(
                'SELECT table_name FROM "__tables" WHERE table_catalog=? AND table_schema=? ORDER BY table_name',
                (cat, schema.lower()))]
            return Result([("Table", VARCHAR)], [r for r in rows if not rx or rx.match(r[0])])
        if what == "COLUMNS":
            return self.show_columns(s[3:], session)
        if what == "SESSION":
            rows = []
            for name in sorted(SYSTEM_SESSION_PROPERTIES):
                dflt, typ, desc = SYSTEM_SESSION_PROPERTIES[name]
                rows.append([name, session.properties.get(name, dflt), dflt, typ, desc])
            for name in sorted(session.properties):
                if name not in SYSTEM_SESSION_PROPERTIES:
                    rows.append([name, session.properties[name], "", "varchar", ""])
            return _values_result(["Name", "Value", "Default", "Type", "Description"], rows, self._like_filter(s, 2))
        if what == "FUNCTIONS":
            return _values_result(["Function", "Return Type", "Argument Types", "Function Type", "Deterministic",
                                   "Description"],
                                  [[n, t.text(), "", "scalar", True, ""] for n, t in sorted(FUNCTION_TYPES.items())
                                   if not n.startswith("trino_")], self._like_filter(s, 2))
        raise TrinoError("NOT_SUPPORTED", "SHOW %s is not supported by this server" % what)

    def show_columns(self, s, session):
        parts = [s[0].ident()] if s else []
        k = 1
        while k + 1 < len(s) and s[k].is_op("."):
            parts.append(s[k + 1].ident())
            k += 2
        if not parts:
            raise TrinoError("SYNTAX_ERROR", "mismatched input '<EOF>'", at=end_position(self.local.text))
        cat, schema, table = self.resolve_table(parts, session, at=s[0])
        rows = [[n, t.text(session.parametric), "", ""] for n, t, _ in self.table_columns(cat, schema, table)]
        return Result([("Column", VARCHAR), ("Type", VARCHAR), ("Extra", VARCHAR), ("Comment", VARCHAR)], rows)

    # -- prepared statements ----------------------------------------------
    def prepare(self, toks, s, session):
        if len(s) < 4 or not s[2].is_kw("FROM"):
            at = s[2] if len(s) > 2 else s[-1]
            raise TrinoError("SYNTAX_ERROR", "mismatched input '%s'. Expecting: 'FROM'" % at.text, at=at)
        name = s[1].ident() if s[1].kind == "qid" else s[1].text
        start = toks.index(s[3])
        body = join(toks[start:])
        if s[3].upper in ("PREPARE", "EXECUTE", "DEALLOCATE"):
            raise TrinoError("NOT_SUPPORTED", "Invalid statement type for prepared statement: %s"
                             % s[3].text.capitalize(), at=s[0])
        self._check_statement(toks[start:], session)
        r = Result.done("PREPARE")
        r.added_prepared = {name: body}
        return r

    def check_statement(self, text, session):
        """Refuses a statement text that does not parse (a TrinoError SYNTAX_ERROR)."""
        with self._shared():
            self.local.session = session
            self.local.text = text
            self.local.touched = set()
            self._check_statement(tokenize(_strip_end(text)), session)

    def _check_statement(self, toks, session):
        s = [t for t in toks if t.kind != "ws"]
        if not s:
            raise TrinoError("SYNTAX_ERROR", "mismatched input '<EOF>'. Expecting: " + _STATEMENTS,
                             at=end_position(getattr(self.local, "text", "")))
        kw = s[0].upper or s[0].text
        if kw not in _STATEMENT_WORDS:
            raise TrinoError("SYNTAX_ERROR", "mismatched input '%s'. Expecting: %s" % (s[0].text, _STATEMENTS), at=s[0])
        if kw in ("SELECT", "WITH", "VALUES", "(", "TABLE", "INSERT", "UPDATE", "DELETE"):
            self._check_syntax(toks, session)

    def _check_syntax(self, toks, session):
        """Refuses a query that does not parse; names are resolved only when it runs."""
        toks = self._bind(toks, [[Tok("id", "NULL")]] * count_params(toks))
        try:
            tr = self.translate(toks, session)
        except TrinoError as e:
            if e.name == "SYNTAX_ERROR":
                raise
            return
        try:
            self.conn.execute("EXPLAIN " + join(tr)).fetchall()
        except sqlite3.Error as e:
            if "syntax error" in str(e) or "incomplete input" in str(e) or "unrecognized token" in str(e):
                raise self._sqlite_error(e, tr)

    def _prepared_text(self, name, session):
        for k, v in session.prepared.items():
            if k == name or k.lower() == name.lower():
                return v
        raise TrinoError("NOT_FOUND", "Prepared statement not found: %s" % name)

    def _prepared_tokens(self, name, session):
        """Tokens of a prepared statement that may be run or described."""
        text = _strip_end(self._prepared_text(name, session))
        self.local.text = text
        toks = tokenize(text)
        inner = [t for t in toks if t.kind != "ws"]
        if inner and inner[0].upper in ("PREPARE", "EXECUTE", "DEALLOCATE"):
            raise TrinoError("NOT_SUPPORTED", "Invalid statement type for prepared statement: %s"
                             % inner[0].text.capitalize())
        return text, toks

    def deallocate(self, s, session):
        if len(s) < 3 or not s[1].is_kw("PREPARE"):
            at = s[1] if len(s) > 1 else s[0]
            raise TrinoError("SYNTAX_ERROR", "mismatched input '%s'. Expecting: 'PREPARE'" % at.text, at=at)
        name = s[2].text
        self._prepared_text(name, session)
        r = Result.done("DEALLOCATE")
        r.deallocated = [name]
        return r

    @staticmethod
    def _bind(toks, args, at=None):
        """Tokens with parameter expressions in place of the markers."""
        want = count_params(toks)
        if want != len(args):
            raise TrinoError("INVALID_PARAMETER_USAGE", "Incorrect number of parameters: expected %d but found %d"
                             % (want, len(args)), at=at)
        out = []
        k = 0
        for t in toks:
            if t.is_op("?"):
                out.append(Tok("op", "("))
                out.extend(Tok(x.kind, x.text, x.ttype) for x in args[k])
                out.append(Tok("op", ")"))
                k += 1
            else:
                out.append(t)
        return out

    def execute_prepared(self, toks, session):
        s = sig(toks)
        if len(s) < 2:
            raise TrinoError("SYNTAX_ERROR", "mismatched input '<EOF>'", at=end_position(self.local.text))
        name = toks[s[1]].text
        args = []
        if len(s) > 2:
            if not toks[s[2]].is_kw("USING"):
                raise TrinoError("SYNTAX_ERROR", "mismatched input '%s'. Expecting: 'USING'" % toks[s[2]].text,
                                 at=toks[s[2]])
            args = [a for a in split_top(toks[s[2] + 1:]) if any(x.kind != "ws" for x in a)]
        text, ptoks = self._prepared_tokens(name, session)
        bound = self._bind(ptoks, args, at=toks[s[0]])
        return self._dispatch(join(bound), session, bound)

    def describe_prepared(self, s, session, kind):
        name = s[2].text if len(s) > 2 else ""
        text, toks = self._prepared_tokens(name, session)
        inner = [t for t in toks if t.kind != "ws"]
        first = inner[0].upper if inner else ""
        if kind == "INPUT":
            types = self._parameter_types(toks, session)
            return Result([("Position", BIGINT), ("Type", VARCHAR)],
                          [[i, t.text(session.parametric) if t else "unknown"] for i, t in enumerate(types)])
        cols = [("Column Name", VARCHAR), ("Catalog", VARCHAR), ("Schema", VARCHAR), ("Table", VARCHAR),
                ("Type", VARCHAR), ("Type Size", BIGINT), ("Aliased", BOOLEAN)]
        old_layout = not self.update_described_as_rows()
        if old_layout:
            cols.append(("Row Count", BOOLEAN))
        if first not in ("SELECT", "WITH", "VALUES", "(", "TABLE", "SHOW", "DESCRIBE"):
            row = ["rows", "", "", "", "bigint", 8, False]
            if old_layout:
                row.append(True)
            return Result(cols, [row])
        if first in ("SHOW", "DESCRIBE"):
            res = self._dispatch(text, session)
            rows = [[n, "", "", "", t.text(session.parametric), fixed_size(t), False] + ([False] if old_layout else [])
                    for n, t in res.columns]
            return Result(cols, rows)
        btoks = self._bind(toks, [[Tok("id", "NULL")]] * count_params(toks))
        tr = self.translate(btoks, session)
        items = self.select_items(tr)
        info = self._probe_passthrough_types(tr, _STMT_INFO.describe(self.conn, join(tr)))
        if info is None:
            # validates the query and learns its columns
            res = self.run_query(_made("SELECT * FROM (") + btoks + _made(") T LIMIT 0"), session)
            columns = res.columns
            sources = [None] * len(columns)
        else:
            columns = self._columns_of(None, info, items, [])
            sources = [x[1] for x in info]
        rows = []
        for k, (n, t) in enumerate(columns):
            src = (sources[k] or "").split(".")
            c, sc, tb = (src + ["", "", ""])[:3] if len(src) == 3 else ("", "", "")
            aliased = bool(items and len(items) == len(columns) and items[k].aliased)
            rows.append([n, c, sc, tb, t.text(session.parametric), fixed_size(t), aliased] +
                        ([False] if old_layout else []))
        return Result(cols, rows)

    def update_described_as_rows(self):
        from .version import capabilities
        return capabilities(self.version).get("update_described_as_rows", True)

    def _parameter_types(self, toks, session):
        """Parameter types guessed from where the markers stand."""
        n = count_params(toks)
        types = [None] * n
        s = [t for t in toks if t.kind != "ws"]
        positions = [i for i, t in enumerate(s) if t.is_op("?")]
        table_cols = {}
        try:
            tr_tables = []
            for i, t in enumerate(s):
                if t.is_kw("FROM", "INTO", "UPDATE", "JOIN") and i + 1 < len(s) and s[i + 1].kind in ("id", "qid"):
                    parts = [s[i + 1].ident()]
                    j = i + 2
                    while j + 1 < len(s) and s[j].is_op(".") and s[j + 1].kind in ("id", "qid"):
                        parts.append(s[j + 1].ident())
                        j += 2
                    try:
                        key = self.resolve_table(parts, session)
                    except TrinoError:
                        continue
                    tr_tables.append((i, j, key))
                    for name, t2, _ in self.table_columns(*key):
                        table_cols.setdefault(name, t2)
            # INSERT INTO t [(cols)] VALUES (?, ...)
            if s and s[0].is_kw("INSERT") and tr_tables:
                i, j, key = tr_tables[0]
                cols = self.table_columns(*key)
                names = [c[0] for c in cols]
                if j < len(s) and s[j].is_op("("):
                    end = match_paren(s, j)
                    names = [p[0].ident() for p in split_top(s[j + 1:end]) if p]
                vals = next((k for k, t in enumerate(s) if t.is_kw("VALUES")), None)
                if vals is not None:
                    k = 0
                    col = 0
                    depth = 0
                    for t in s[vals + 1:]:
                        if t.is_op("("):
                            depth += 1
                            if depth == 1:
                                col = 0
                        elif t.is_op(")"):
                            depth -= 1
                        elif depth == 1 and t.is_op(","):
                            col += 1
                        elif t.is_op("?"):
                            if col < len(names):
                                types[k] = dict((c[0], c[1]) for c in cols).get(names[col])
                            k += 1
                    return types
            for k, p in enumerate(positions):
                for a, b in ((p - 2, p - 1), (p + 2, p + 1)):
                    if 0 <= a < len(s) and 0 <= b < len(s) and s[b].is_op("=", "<", ">", "<=", ">=", "<>", "!=") \
                            and s[a].kind in ("id", "qid"):
                        types[k] = table_cols.get(s[a].ident())
                        if types[k] is not None:
                            break
        except TrinoError:
            pass
        return types

    # -- transactions and session -----------------------------------------
    def start_transaction(self, s, session):
        if not session.transaction_support:
            raise TrinoError("INCOMPATIBLE_CLIENT", "Client does not support transactions")
        if session.transaction_id:
            raise TrinoError("NOT_SUPPORTED", "Nested transactions not supported")
        words = " ".join((t.upper or t.text) for t in s)
        tid = str(uuid.uuid4())
        self.transactions[tid] = {"read_only": "READ ONLY" in words, "lock": threading.RLock(), "store": None,
                                  "name": None, "readers": [], "ended": False}
        r = Result.done("START TRANSACTION")
        r.headers.append(("X-Trino-Started-Transaction-Id", tid))
        return r

    def end_transaction(self, session, commit):
        tid = session.transaction_id
        if not tid:
            raise TrinoError("NOT_IN_TRANSACTION", "No transaction in progress")
        tx = self.transactions.get(tid)
        if tx is not None:
            # the write of the transaction under way ends first
            if tx["lock"] not in self.local.held:
                self._hold(tx["lock"])
            tx = self.transactions.pop(tid, None)
        self.local.store = None
        store = tx["store"] if tx is not None else None
        if tx is not None:
            with self._pool_lock:
                tx["ended"] = True
                readers, tx["readers"] = tx["readers"], []
            for reader in readers:
                reader.close()
        if store is not None:
            try:
                if commit:
                    self._writing()
                    self._replay(store.log)
            finally:
                store.close()
        r = Result.done("COMMIT" if commit else "ROLLBACK")
        r.headers.append(("X-Trino-Clear-Transaction-Id", "true"))
        return r

    def _replay(self, log):
        """Runs a committed transaction's writes on the shared database, all or none."""
        main = self.local.shared
        main.execute("BEGIN IMMEDIATE")
        try:
            for sql, params, many in log:
                (main.executemany if many else main.execute)(sql, params)
        except sqlite3.Error as e:
            main.execute("ROLLBACK")
            raise TrinoError("TRANSACTION_CONFLICT", "Transaction could not be committed: %s" % e)
        main.execute("COMMIT")

    def _check_write(self, session, cat):
        if cat != "memory":
            raise TrinoError("NOT_SUPPORTED", "This connector does not support writes")
        tid = session.transaction_id
        tx = self._transaction(tid) if tid else None
        if tx is None:
            self._writing()
        else:
            if tx["read_only"]:
                raise TrinoError("READ_ONLY_VIOLATION", "Cannot execute write in a read-only transaction")
            self._own_copy(tid, tx)

    def _value_text(self, s):
        if not s:
            raise TrinoError("SYNTAX_ERROR", "mismatched input '<EOF>'", at=end_position(self.local.text))
        if len(s) == 1 and s[0].kind == "str":
            return unquote_string(s[0].text)
        tr = self._rewrite_literals(list(s))
        if len(tr) == 1 and tr[0].kind == "lit":
            return tr[0].text.strip("'")
        return join(s).strip()

    def set_session(self, s, session):
        eq = next((i for i, t in enumerate(s) if t.is_op("=")), None)
        if eq is None or eq < 3:
            at = s[3] if len(s) > 3 else None
            raise TrinoError("SYNTAX_ERROR", "mismatched input '%s'. Expecting: '.', '='" % (
                at.text if at else "<EOF>"), at=at or end_position(self.local.text))
        name = "".join(t.text for t in s[2:eq]).lower()
        value = self._value_text(s[eq + 1:])
        self._check_property(name, s[0])
        r = Result.done("SET SESSION")
        r.headers.append(("X-Trino-Set-Session", "%s=%s" % (name, java_url_encode(value))))
        return r

    def _check_property(self, name, at):
        if "." in name:
            cat = name.split(".", 1)[0]
            if cat not in self.catalogs:
                raise TrinoError("INVALID_SESSION_PROPERTY", "Session property catalog '%s' does not exist" % cat,
                                 at=at)
            return
        if name not in SYSTEM_SESSION_PROPERTIES:
            raise TrinoError("INVALID_SESSION_PROPERTY", "Session property '%s' does not exist" % name, at=at)

    def reset_session(self, s, session):
        name = "".join(t.text for t in s[2:]).lower()
        self._check_property(name, s[0])
        r = Result.done("RESET SESSION")
        r.headers.append(("X-Trino-Clear-Session", name))
        return r

    def set_role(self, s, session):
        if len(s) < 3:
            raise TrinoError("SYNTAX_ERROR", "mismatched input '<EOF>'", at=end_position(self.local.text))
        role = s[2]
        cat = "system"
        if len(s) >= 5 and s[3].is_kw("IN"):
            cat = self.catalog_of(s[4].ident())
        if role.is_kw("ALL", "NONE"):
            text = role.text.upper()
        else:
            text = "ROLE{%s}" % role.ident()
        r = Result.done("SET ROLE")
        r.headers.append(("X-Trino-Set-Role", "%s=%s" % (java_url_encode(cat), java_url_encode(text))))
        return r

    def use(self, s, session):
        parts = [s[1].ident()]
        k = 2
        while k + 1 < len(s) and s[k].is_op("."):
            parts.append(s[k + 1].ident())
            k += 2
        if len(parts) == 2:
            cat, schema = parts
        else:
            cat, schema = session.catalog, parts[0]
            if not cat:
                raise TrinoError("MISSING_CATALOG_NAME", "Catalog must be specified when session catalog is not set",
                                 at=s[0])
        cat = self.catalog_of(cat, at=s[0])
        if not self.schema_exists(cat, schema):
            raise TrinoError("SCHEMA_NOT_FOUND", "Schema does not exist: %s.%s" % (cat, schema), at=s[0])
        r = Result.done("USE")
        r.headers.append(("X-Trino-Set-Catalog", cat))
        r.headers.append(("X-Trino-Set-Schema", schema))
        return r

    # -- DML and DDL ------------------------------------------------------
    @staticmethod
    def _if_clause(s, words):
        """Whether an IF [NOT] EXISTS of `words` words follows the two leading keywords, and the index after."""
        if s[2].is_kw("IF"):
            return True, 2 + words
        return False, 2

    def _schema_name(self, s, k, session, need_catalog):
        """[catalog, schema] named at s[k], the catalog defaulting to the session's."""
        parts = [s[k].ident()]
        if k + 2 < len(s) and s[k + 1].is_op("."):
            parts.append(s[k + 2].ident())
        if len(parts) == 1:
            if need_catalog and not session.catalog:
                raise TrinoError("MISSING_CATALOG_NAME", "Catalog must be specified when session catalog is not set",
                                 at=s[0])
            parts = [(session.catalog or "").lower()] + parts
        return parts

    def _target(self, s, k, session, must_exist=True):
        parts = [s[k].ident()]
        at = s[k]
        k += 1
        while k + 1 < len(s) and s[k].is_op("."):
            parts.append(s[k + 1].ident())
            k += 2
        return self.resolve_table(parts, session, must_exist, at=at), k

    def dml(self, toks, session, kind):
        s = [t for t in toks if t.kind != "ws"]
        k = {"INSERT": 2, "UPDATE": 1, "DELETE": 2}[kind]
        (cat, schema, table), end = self._target(s, k, session)
        self._check_write(session, cat)
        self._check_no_parameters(toks)
        bounded = {} if kind == "DELETE" else {
            name: t for name, t, _ in self.table_columns(cat, schema, table)
            if t.base in ("varchar", "char") and t.params}
        if bounded:
            self._check_text_lengths(toks, s, k, end, session, kind, bounded)
        tr = self.translate(toks, session)
        cur = self._run(join(tr), tokens=tr)
        count = max(cur.rowcount, 0)
        # What passed the check is longer only by trailing blanks, which the cast to the column's type cuts.
        for name, t in bounded.items():
            self._run('UPDATE %s SET "%s" = substr("%s", 1, %d) WHERE length("%s") > %d' % (
                sqlite_name(cat, schema, table), name, name, t.params[0], name, t.params[0]))
        return Result.count(kind, count)

    def _check_text_lengths(self, toks, s, k, end, session, kind, bounded):
        """Refuses, as a server does, a varchar or char value longer than its varchar(n) or char(n) column
        without counting its trailing blanks. The values are those of the INSERT's query, or those of the
        UPDATE's SET expressions over the rows it changes."""
        at = sig(toks)  # s[j] is toks[at[j]]
        if kind == "INSERT":
            targets = [name for name, _, _ in self.table_columns(*self.resolve_table(
                [t.ident() for t in s[k:end] if not t.is_op(".")], session))]
            if end < len(s) and s[end].is_op("(") and not (
                    end + 1 < len(s) and (s[end + 1].is_kw(*_QUERY_WORDS) or s[end + 1].is_op("("))):
                close = match_paren(s, end)
                targets = [p[0].ident() for p in split_top(s[end + 1:close]) if p]
                end = close + 1
            if end >= len(s):
                return
            query = toks[at[end]:]
        else:
            if end >= len(s) or not s[end].is_kw("SET"):
                return
            where, depth = end + 1, 0
            while where < len(s) and not (depth == 0 and s[where].is_kw("WHERE")):
                depth += 1 if s[where].is_op("(", "[") else -1 if s[where].is_op(")", "]") else 0
                where += 1
            targets, query = [], _made("SELECT ")
            first = end + 1
            for part in split_top(s[end + 1:where]):
                if len(part) < 3 or not part[1].is_op("="):
                    return
                targets.append(part[0].ident())
                last = first + len(part) - 1
                query += (_made(", ") if len(targets) > 1 else []) + toks[at[first + 2]:at[last] + 1]
                first = last + 2
            query += _made(" FROM ") + toks[at[k]:at[end - 1] + 1]
            if where < len(s):
                query += _made(" ") + toks[at[where]:]
        if not any(name in bounded for name in targets):
            return
        res = self.run_query(query, session)
        if res.error is not None:
            raise res.error
        for index, (name, (_, source)) in enumerate(zip(targets, res.columns)):
            target = bounded.get(name)
            if target is None or source.base not in ("varchar", "char"):
                continue
            for row in res.rows:
                value = row[index]
                if isinstance(value, str) and len(value.rstrip(" ")) > target.params[0]:
                    raise TrinoError("INVALID_CAST_ARGUMENT",
                                     "Cannot truncate non-space characters when casting from %s to %s on INSERT"
                                     % (source.text(), target.text()))

    def _split_column_defs(self, part):
        """(name, type, nullable) of one column definition."""
        toks = [t for t in part if t.kind != "ws"]
        name = toks[0].ident()
        rest = toks[1:]
        nullable = True
        cut = len(rest)
        for i, t in enumerate(rest):
            if t.is_kw("NOT") and i + 1 < len(rest) and rest[i + 1].is_kw("NULL"):
                nullable = False
                cut = min(cut, i)
            elif t.is_kw("COMMENT"):
                cut = min(cut, i)
            elif t.is_kw("WITH") and i + 1 < len(rest) and rest[i + 1].is_op("("):
                cut = min(cut, i)
        return name, parse_type(" ".join(t.text for t in rest[:cut])), nullable

    def create_table_stmt(self, toks, s, session):
        if_not, k = self._if_clause(s, 3)
        (cat, schema, table), k = self._target(s, k, session, must_exist=False)
        self._check_write(session, cat)
        if not self.schema_exists(cat, schema):
            raise TrinoError("SCHEMA_NOT_FOUND", "Schema '%s' does not exist" % schema, at=s[0])
        if self.table_exists(cat, schema, table):
            if if_not:
                return Result.done("CREATE TABLE")
            raise TrinoError("TABLE_ALREADY_EXISTS", "Table '%s.%s.%s' already exists" % (cat, schema, table), at=s[0])
        if k < len(s) and s[k].is_kw("AS"):
            start = toks.index(s[k + 1])
            qtoks = toks[start:]
            with_data = True
            tail = [t for t in qtoks if t.kind != "ws"]
            if len(tail) >= 3 and tail[-1].is_kw("DATA") and tail[-2].is_kw("NO") and tail[-3].is_kw("WITH"):
                with_data = False
                qtoks = qtoks[:qtoks.index(tail[-3])]
            elif len(tail) >= 2 and tail[-1].is_kw("DATA") and tail[-2].is_kw("WITH"):
                qtoks = qtoks[:qtoks.index(tail[-2])]
            if qtoks and qtoks[0].is_op("(") and match_paren(qtoks, 0) == len([x for x in qtoks]) - 1:
                qtoks = qtoks[1:-1]
            res = self.run_query(qtoks, session)
            if res.error is not None:
                raise res.error
            cols = [(n, t if t.base != "unknown" else VARCHAR) for n, t in res.columns]
            self.create_table(cat, schema, table, cols)
            n = 0
            if with_data and res.rows:
                ph = ", ".join("?" * len(cols))
                self.conn.executemany('INSERT INTO %s VALUES (%s)' % (sqlite_name(cat, schema, table), ph),
                                      [tuple(_storable(v) for v in r) for r in res.rows])
                n = len(res.rows)
            return Result.count("CREATE TABLE", n)
        if k >= len(s) or not s[k].is_op("("):
            at = s[k] if k < len(s) else None
            raise TrinoError("SYNTAX_ERROR", "mismatched input '%s'. Expecting: '(', 'AS'" % (
                at.text if at else "<EOF>"), at=at or end_position(self.local.text))
        start = toks.index(s[k])
        end = match_paren(toks, start)
        parts = [[t for t in p if t.kind != "ws"] for p in split_top(toks[start + 1:end])]
        parts = [p for p in parts if p]
        if not parts:
            raise TrinoError("SYNTAX_ERROR", "mismatched input ')'", at=toks[end])
        defs = [self._split_column_defs(p) for p in parts]
        seen = set()
        for part, (name, _, _) in zip(parts, defs):
            if name in seen:
                raise TrinoError("DUPLICATE_COLUMN_NAME", "Column name '%s' specified more than once" % name,
                                 at=part[0])
            seen.add(name)
        self.create_table(cat, schema, table, defs)
        return Result.done("CREATE TABLE")

    def create_schema(self, s, session):
        if_not, k = self._if_clause(s, 3)
        parts = self._schema_name(s, k, session, need_catalog=True)
        cat = self.catalog_of(parts[0], at=s[0])
        self._check_write(session, cat)
        if self.schema_exists(cat, parts[1]):
            if if_not:
                return Result.done("CREATE SCHEMA")
            raise TrinoError("SCHEMA_ALREADY_EXISTS", "Schema '%s.%s' already exists" % tuple(parts), at=s[0])
        self.add_schema(cat, parts[1])
        return Result.done("CREATE SCHEMA")

    def drop_schema(self, s, session):
        if_exists, k = self._if_clause(s, 2)
        parts = self._schema_name(s, k, session, need_catalog=True)
        cat = self.catalog_of(parts[0], at=s[0])
        self._check_write(session, cat)
        if not self.schema_exists(cat, parts[1]):
            if if_exists:
                return Result.done("DROP SCHEMA")
            raise TrinoError("SCHEMA_NOT_FOUND", "Schema '%s.%s' does not exist" % tuple(parts), at=s[0])
        if self.conn.execute('SELECT 1 FROM "__tables" WHERE table_catalog=? AND table_schema=?',
                             tuple(parts)).fetchone():
            raise TrinoError("SCHEMA_NOT_EMPTY", "Cannot drop non-empty schema '%s'" % parts[1], at=s[0])
        self.conn.execute('DELETE FROM "__schemata" WHERE catalog_name=? AND schema_name=?', tuple(parts))
        return Result.done("DROP SCHEMA")

    def drop_table(self, s, session):
        if_exists, k = self._if_clause(s, 2)
        (cat, schema, table), k = self._target(s, k, session, must_exist=False)
        self._check_write(session, cat)
        if not self.table_exists(cat, schema, table):
            if if_exists:
                return Result.done("DROP TABLE")
            raise TrinoError("TABLE_NOT_FOUND", "Table '%s.%s.%s' does not exist" % (cat, schema, table), at=s[0])
        self._run('DROP TABLE %s' % sqlite_name(cat, schema, table))
        self.drop_table_meta(cat, schema, table)
        return Result.done("DROP TABLE")

    def alter_table(self, toks, s, session):
        (cat, schema, table), k = self._target(s, 2, session)
        self._check_write(session, cat)
        full = sqlite_name(cat, schema, table)
        if k + 1 < len(s) and s[k].is_kw("ADD") and s[k + 1].is_kw("COLUMN"):
            start = toks.index(s[k + 2])
            name, t, nullable = self._split_column_defs(toks[start:])
            self._run('ALTER TABLE %s ADD COLUMN "%s" %s' % (full, name, type_token(t)))
            old = self.table_columns(cat, schema, table)
            self.drop_table_meta(cat, schema, table)
            self._meta_only(cat, schema, table, old + [(name, t, nullable)])
            return Result.done("ADD COLUMN")
        if k + 1 < len(s) and s[k].is_kw("RENAME") and s[k + 1].is_kw("TO"):
            (c2, s2, t2), _ = self._target(s, k + 2, session, must_exist=False)
            cols = self.table_columns(cat, schema, table)
            self._run('ALTER TABLE %s RENAME TO %s' % (full, sqlite_name(c2, s2, t2)))
            self.drop_table_meta(cat, schema, table)
            self._meta_only(c2, s2, t2, cols)
            return Result.done("RENAME TABLE")
        if k + 1 < len(s) and s[k].is_kw("DROP") and s[k + 1].is_kw("COLUMN"):
            col = s[k + 2].ident()
            cols = [c for c in self.table_columns(cat, schema, table) if c[0] != col]
            self._run('ALTER TABLE %s DROP COLUMN "%s"' % (full, col))
            self.drop_table_meta(cat, schema, table)
            self._meta_only(cat, schema, table, cols)
            return Result.done("DROP COLUMN")
        raise TrinoError("NOT_SUPPORTED", "This form of ALTER TABLE is not supported")


_STATEMENTS = ("'ALTER', 'ANALYZE', 'CALL', 'COMMENT', 'COMMIT', 'CREATE', 'DEALLOCATE', 'DELETE', 'DENY', "
               "'DESC', 'DESCRIBE', 'DROP', 'EXECUTE', 'EXPLAIN', 'GRANT', 'INSERT', 'MERGE', 'PREPARE', 'REFRESH', "
               "'RESET', 'REVOKE', 'ROLLBACK', 'SET', 'SHOW', 'START', 'TRUNCATE', 'UPDATE', 'USE', 'WITH', <query>")


def _values_result(names, rows, like=None):
    """A result built as a Trino server builds SHOW output: a VALUES list, whose text columns are
    varchar(N) of the longest value, filtered by LIKE on the first column afterwards."""
    types = []
    for k in range(len(names)):
        values = [r[k] for r in rows]
        if values and all(isinstance(v, bool) for v in values):
            types.append(BOOLEAN)
        else:
            types.append(TType("varchar", (max((len(v) for v in values), default=0),)))
    return Result(list(zip(names, types)), [r for r in rows if like is None or like.match(r[0])])


_STATEMENT_WORDS = {"ALTER", "ANALYZE", "CALL", "COMMENT", "COMMIT", "CREATE", "DEALLOCATE", "DELETE", "DENY", "DESC",
                    "DESCRIBE", "DROP", "EXECUTE", "EXPLAIN", "GRANT", "INSERT", "MERGE", "PREPARE", "REFRESH",
                    "RESET", "REVOKE", "ROLLBACK", "SET", "SHOW", "START", "TRUNCATE", "UPDATE", "USE", "WITH",
                    "SELECT", "VALUES", "TABLE", "("}


_QUERY_WORDS = ("SELECT", "WITH", "VALUES", "TABLE")
_SET_OPERATORS = ("UNION", "EXCEPT", "INTERSECT")
_AFTER_QUERY_TERM = _SET_OPERATORS + ("ORDER", "LIMIT", "OFFSET", "FETCH")


def _special_forms(toks):
    """EXTRACT(field FROM x) and POSITION(a IN b) as calls, trino_extract('FIELD', x) and strpos(b, a),
    before their FROM and IN could be read as clauses."""
    out = []
    i, n = 0, len(toks)
    while i < n:
        t = toks[i]
        j = _next_sig(toks, i + 1)
        if not (t.is_kw("EXTRACT", "POSITION") and j < n and toks[j].is_op("(")) or Database._prev_is_dot(out):
            out.append(t)
            i += 1
            continue
        end = match_paren(toks, j)
        inner = _special_forms(toks[j + 1:end])
        isg = sig(inner)
        word = "FROM" if t.is_kw("EXTRACT") else "IN"
        depth, split = 0, None
        for k in isg:
            depth += inner[k].is_op("(", "[") - inner[k].is_op(")", "]")
            if depth == 0 and inner[k].is_kw(word):
                split = k
                break
        if t.is_kw("POSITION") and split is None:
            out += toks[i:j + 1] + inner + [toks[end]]
            i = end + 1
            continue
        if t.is_kw("EXTRACT"):
            if len(isg) < 2 or split != isg[1] or inner[isg[0]].kind != "id":
                at = inner[isg[1]] if len(isg) > 1 else toks[end]
                raise TrinoError("SYNTAX_ERROR", "mismatched input '%s'. Expecting: 'FROM'" % at.text, at=at)
            field = inner[isg[0]]
            if field.upper not in datetimes.EXTRACT_FIELDS:
                raise TrinoError("SYNTAX_ERROR", "Invalid EXTRACT field: %s" % field.text, at=t)
            out += [Tok("id", "trino_extract", None, t.pos), Tok("op", "("), Tok("str", sql_string(field.upper)),
                    Tok("op", ",")] + inner[split + 1:] + [Tok("op", ")")]
        else:
            out += [Tok("id", "strpos", None, t.pos), Tok("op", "(")] + inner[split + 1:] + [Tok("op", ",")] + \
                inner[:split] + [Tok("op", ")")]
        i = end + 1
    return out


def _is_query(toks, bracketed=True):
    """Whether tokens are a query: they start with SELECT, WITH, VALUES or TABLE, or with a bracketed
    query that is the whole of them (when `bracketed`) or a term followed by a set operation or by
    ORDER BY, LIMIT, OFFSET or FETCH."""
    s = sig(toks)
    if not s:
        return False
    if toks[s[0]].is_kw(*_QUERY_WORDS):
        return True
    if not toks[s[0]].is_op("("):
        return False
    end = match_paren(toks, s[0])
    if not _is_query(toks[s[0] + 1:end]):
        return False
    after = _next_sig(toks, end + 1)
    return (after >= len(toks) and bracketed) or (after < len(toks) and toks[after].is_kw(*_AFTER_QUERY_TERM))


def _query_blocks(toks, query):
    """A bracketed query block where a query term starts (the start of a query, or after a set
    operator), which SQLite does not take, as SELECT * FROM (block): "(SELECT 'X')" and
    "(SELECT ... LIMIT 2) UNION ALL SELECT ..."; `query` says whether `toks` are a query. Brackets inside
    are treated alike."""
    out = []
    start = query
    i, n = 0, len(toks)
    while i < n:
        t = toks[i]
        if t.kind == "ws" or (start and t.is_kw("ALL", "DISTINCT")):
            out.append(t)
            i += 1
            continue
        if t.is_op("("):
            end = match_paren(toks, i)
            inner = toks[i + 1:end]
            if start and _is_query(inner):
                out += _made("SELECT * FROM ") + [t] + _query_blocks(inner, True) + [toks[end]]
            else:
                out += [t] + _query_blocks(inner, _is_query(inner, bracketed=False)) + [toks[end]]
            i = end + 1
            start = False
            continue
        start = query and t.is_kw(*_SET_OPERATORS)
        out.append(t)
        i += 1
    return out


def _case_end(toks, i):
    """Index of the END closing the CASE at i."""
    depth = 0
    for j in range(i, len(toks)):
        t = toks[j]
        if t.is_op("(", "[") or t.is_kw("CASE"):
            depth += 1
        elif t.is_op(")", "]") or t.is_kw("END"):
            depth -= 1
            if depth == 0:
                if not t.is_kw("END"):
                    raise TrinoError("SYNTAX_ERROR", "mismatched input '%s'" % t.text, at=t)
                return j
    raise TrinoError("SYNTAX_ERROR", "mismatched input '<EOF>'", at=toks[i])


def _is_whole_case(toks):
    """Whether tokens are one whole CASE ... END."""
    try:
        return _case_end(toks, 0) == len(toks) - 1
    except TrinoError:
        return False


def _case_clauses(toks):
    """The parts of CASE ... END (toks from CASE to END): [(None, operand), (WHEN, condition or value),
    (THEN, result), ..., (ELSE, result)], each with the token of its keyword and its tokens."""
    clauses = [(None, [])]
    depth = 0
    for t in toks[1:-1]:
        if depth == 0 and t.is_kw("WHEN", "THEN", "ELSE"):
            clauses.append((t, []))
            continue
        if t.is_op("(", "[") or t.is_kw("CASE"):
            depth += 1
        elif t.is_op(")", "]") or t.is_kw("END"):
            depth -= 1
        clauses[-1][1].append(t)
    return clauses


def _interval_call(op, a, b, type_a, type_b, result_type, pos):
    """Tokens of the server's interval arithmetic on the operands' tokens."""
    return ([Tok("id", "trino_interval_arith", result_type, pos), Tok("op", "("), Tok("str", sql_string(op)),
             Tok("op", ",")] + a + [Tok("op", ",")] + b +
            [Tok("op", ","), Tok("str", sql_string(type_a.text())), Tok("op", ","),
             Tok("str", sql_string(type_b.text())), Tok("op", ")")])


def _strip_end(sql):
    """A statement without trailing blanks and semicolons; the start stays, so places in it are
    those of the text received."""
    s = sql.rstrip()
    while s.endswith(";"):
        s = s[:-1].rstrip()
    return s


def _made(text):
    """Tokens of text the translator adds (no place in the statement)."""
    out = tokenize(text)
    for t in out:
        t.pos = None
    return out


def _named_query_columns(out):
    """(name token, [column names]) when the tokens written so far end in "name (a, b) AS",
    else (None, None)."""
    s = [t for t in out[-64:] if t.kind != "ws"]
    if len(s) < 4 or not s[-1].is_kw("AS") or not s[-2].is_op(")"):
        return None, None
    k = len(s) - 3
    names = []
    while k >= 1 and s[k].kind in ("id", "qid"):
        names.append(s[k].ident())
        if s[k - 1].is_op("("):
            break
        if not s[k - 1].is_op(","):
            return None, None
        k -= 2
    else:
        return None, None
    if k < 2 or s[k - 2].kind not in ("id", "qid"):
        return None, None
    return s[k - 2], names[::-1]


def _next_sig(toks, k):
    while k < len(toks) and toks[k].kind == "ws":
        k += 1
    return k


def _join_parts(parts):
    out = []
    for k, p in enumerate(parts):
        if k:
            out.append(Tok("op", ","))
        out += p
    return out


def _storable(v):
    if isinstance(v, float) and math.isnan(v):
        return "NaN"
    if isinstance(v, (list, dict)):
        return json.dumps(v, separators=(",", ":"))
    return v
