"""A throw-away MIT Kerberos KDC on loopback, for tests: realm, database, principals and keytabs
live in a temporary folder, and the KDC runs as an ordinary process stopped by its pid.

    with Kdc() as kdc:
        service = kdc.add_principal("HTTP/localhost")      # -> keytab path
        client = kdc.add_principal("alice")
        kdc.kinit("alice", client)                          # fills kdc.env["KRB5CCNAME"]
        subprocess.run([...], env=kdc.environ())            # or kdc.apply() for this process
"""

import os
import secrets
import shutil
import socket
import subprocess
import tempfile
import time

from .testing import stop_process

SBIN = ("/usr/sbin", "/usr/bin", "/sbin", "/bin")


def _tool(name):
    for d in SBIN:
        p = os.path.join(d, name)
        if os.access(p, os.X_OK):
            return p
    found = shutil.which(name)
    if not found:
        raise FileNotFoundError("%s is not installed (Debian packages krb5-kdc, krb5-admin-server, krb5-user)" % name)
    return found


def available():
    try:
        for name in ("krb5kdc", "kdb5_util", "kadmin.local", "kinit"):
            _tool(name)
        return True
    except FileNotFoundError:
        return False


def _free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Kdc:
    def __init__(self, realm="TEST.LOCAL", timeout=20.0):
        self.realm = realm
        self.dir = tempfile.mkdtemp(prefix="kdc-")
        self.port = _free_port()
        self.proc = None
        d = self.dir
        with open(os.path.join(d, "krb5.conf"), "w") as f:
            f.write("[libdefaults]\n default_realm = %s\n dns_lookup_kdc = false\n dns_lookup_realm = false\n"
                    " rdns = false\n dns_canonicalize_hostname = false\n udp_preference_limit = 1\n"
                    "[realms]\n %s = {\n  kdc = 127.0.0.1:%d\n }\n"
                    "[domain_realm]\n localhost = %s\n 127.0.0.1 = %s\n" % (realm, realm, self.port, realm, realm))
        with open(os.path.join(d, "kdc.conf"), "w") as f:
            f.write("[kdcdefaults]\n kdc_listen = 127.0.0.1:%d\n kdc_tcp_listen = 127.0.0.1:%d\n"
                    "[realms]\n %s = {\n  database_name = %s/principal\n  key_stash_file = %s/stash\n"
                    "  acl_file = %s/kadm5.acl\n }\n[logging]\n kdc = FILE:%s/kdc.log\n"
                    % (self.port, self.port, realm, d, d, d, d))
        open(os.path.join(d, "kadm5.acl"), "w").close()
        self.env = {"KRB5_CONFIG": os.path.join(d, "krb5.conf"), "KRB5_KDC_PROFILE": os.path.join(d, "kdc.conf"),
                    "KRB5CCNAME": "FILE:" + os.path.join(d, "ccache"), "KRB5_KTNAME": os.path.join(d, "default.keytab"),
                    "KRB5RCACHEDIR": d}
        try:
            self._run(_tool("kdb5_util"), "-r", realm, "create", "-s", "-P", secrets.token_hex(16))
            self.proc = subprocess.Popen([_tool("krb5kdc"), "-n", "-r", realm], env=self.environ(),
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.monotonic() + timeout
            while True:
                try:
                    socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                    break
                except OSError:
                    if self.proc.poll() is not None or time.monotonic() > deadline:
                        raise RuntimeError("the KDC did not start (see %s/kdc.log)" % d)
                    time.sleep(0.05)
        except BaseException:
            self.stop()
            raise

    def environ(self):
        env = dict(os.environ)
        env.update(self.env)
        return env

    def _run(self, *cmd):
        r = subprocess.run(cmd, env=self.environ(), capture_output=True, text=True)
        if r.returncode != 0:
            raise RuntimeError("%s failed: %s" % (" ".join(cmd[:2]), r.stderr.strip() or r.stdout.strip()))
        return r

    def add_principal(self, name, keytab=None):
        """Creates principal `name` with a random key and writes it to a keytab; returns its path."""
        keytab = keytab or os.path.join(self.dir, name.replace("/", "_") + ".keytab")
        admin = _tool("kadmin.local")
        self._run(admin, "-r", self.realm, "-q", "addprinc -randkey %s" % name)
        self._run(admin, "-r", self.realm, "-q", "ktadd -k %s %s" % (keytab, name))
        return keytab

    def kinit(self, principal, keytab):
        self._run(_tool("kinit"), "-k", "-t", keytab, principal)

    def apply(self):
        """Points this process's Kerberos library at the KDC's files; returns the old values."""
        old = {k: os.environ.get(k) for k in self.env}
        os.environ.update(self.env)
        return old

    @staticmethod
    def restore(old):
        for k, v in old.items():
            if v is None:
                os.environ.pop(k, None)
            else:
                os.environ[k] = v

    def stop(self):
        if self.proc is not None:
            stop_process(self.proc)
        self.proc = None
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
