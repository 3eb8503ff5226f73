"""GSSAPI (MIT Kerberos) through ctypes: accepting a Negotiate token against a service keytab,
and making one for a service (for tests)."""

import ctypes
import threading

_OM = ctypes.c_uint32
_VP = ctypes.c_void_p
GSS_S_COMPLETE = 0
GSS_C_ACCEPT = 2
GSS_C_MUTUAL_FLAG = 2
GSS_C_NT_HOSTBASED_SERVICE = "GSS_C_NT_HOSTBASED_SERVICE"
_SPNEGO = b"\x2b\x06\x01\x05\x05\x02"       # 1.3.6.1.5.5.2


class _Buffer(ctypes.Structure):
    _fields_ = [("length", ctypes.c_size_t), ("value", _VP)]


class _Oid(ctypes.Structure):
    _fields_ = [("length", _OM), ("elements", _VP)]


class _KeyValue(ctypes.Structure):
    _fields_ = [("key", ctypes.c_char_p), ("value", ctypes.c_char_p)]


class _KeyValueSet(ctypes.Structure):
    _fields_ = [("count", _OM), ("elements", ctypes.POINTER(_KeyValue))]


class GssError(Exception):
    pass


_lock = threading.Lock()
_lib = None


def _gss():
    global _lib
    with _lock:
        if _lib is None:
            lib = ctypes.CDLL("libgssapi_krb5.so.2")
            P = ctypes.POINTER
            lib.gss_acquire_cred_from.argtypes = [P(_OM), _VP, _OM, _VP, ctypes.c_int, P(_KeyValueSet), P(_VP),
                                                  _VP, _VP]
            lib.gss_accept_sec_context.argtypes = [P(_OM), P(_VP), _VP, P(_Buffer), _VP, P(_VP), _VP, P(_Buffer),
                                                   P(_OM), P(_OM), _VP]
            lib.gss_init_sec_context.argtypes = [P(_OM), _VP, P(_VP), _VP, P(_Oid), _OM, _OM, _VP, P(_Buffer), _VP,
                                                 P(_Buffer), P(_OM), P(_OM)]
            lib.gss_import_name.argtypes = [P(_OM), P(_Buffer), _VP, P(_VP)]
            lib.gss_display_name.argtypes = [P(_OM), _VP, P(_Buffer), _VP]
            lib.gss_display_status.argtypes = [P(_OM), _OM, ctypes.c_int, _VP, P(_OM), P(_Buffer)]
            for name in ("gss_release_buffer",):
                getattr(lib, name).argtypes = [P(_OM), P(_Buffer)]
            for name in ("gss_release_name", "gss_release_cred"):
                getattr(lib, name).argtypes = [P(_OM), P(_VP)]
            lib.gss_delete_sec_context.argtypes = [P(_OM), P(_VP), _VP]
            for fn in ("gss_acquire_cred_from", "gss_accept_sec_context", "gss_init_sec_context", "gss_import_name",
                       "gss_display_name", "gss_display_status", "gss_release_buffer", "gss_release_name",
                       "gss_release_cred", "gss_delete_sec_context"):
                getattr(lib, fn).restype = _OM
            _lib = lib
        return _lib


def _text(lib, buf):
    out = ctypes.string_at(buf.value, buf.length).decode("utf-8", "replace")
    minor = _OM()
    lib.gss_release_buffer(ctypes.byref(minor), ctypes.byref(buf))
    return out


def _status(lib, major, minor):
    parts = []
    for code, kind in ((major, 1), (minor, 2)):
        ctx, m2, buf = _OM(0), _OM(), _Buffer()
        if lib.gss_display_status(ctypes.byref(m2), code, kind, None, ctypes.byref(ctx), ctypes.byref(buf)) == 0:
            parts.append(_text(lib, buf))
    return ": ".join(p for p in parts if p)


def accept(token, keytab):
    """The client principal of a context token (bytes) that GSSAPI accepts with the keys of
    `keytab`; raises GssError otherwise."""
    lib = _gss()
    minor = _OM()
    cred = _VP()
    kv = (_KeyValue * 1)(_KeyValue(b"keytab", keytab.encode()))
    store = _KeyValueSet(1, kv)
    major = lib.gss_acquire_cred_from(ctypes.byref(minor), None, 0, None, GSS_C_ACCEPT, ctypes.byref(store),
                                      ctypes.byref(cred), None, None)
    if major != GSS_S_COMPLETE:
        raise GssError(_status(lib, major, minor.value))
    ctx, src, out = _VP(), _VP(), _Buffer()
    data = ctypes.create_string_buffer(token, len(token))
    inp = _Buffer(len(token), ctypes.cast(data, _VP))
    flags, rec = _OM(), _OM()
    try:
        major = lib.gss_accept_sec_context(ctypes.byref(minor), ctypes.byref(ctx), cred, ctypes.byref(inp), None,
                                           ctypes.byref(src), None, ctypes.byref(out), ctypes.byref(flags),
                                           ctypes.byref(rec), None)
        if out.value:
            _text(lib, out)
        if major != GSS_S_COMPLETE:
            raise GssError(_status(lib, major, minor.value) or "context not established")
        name = _Buffer()
        major = lib.gss_display_name(ctypes.byref(minor), src, ctypes.byref(name), None)
        if major != GSS_S_COMPLETE:
            raise GssError(_status(lib, major, minor.value))
        return _text(lib, name)
    finally:
        m = _OM()
        if src:
            lib.gss_release_name(ctypes.byref(m), ctypes.byref(src))
        if ctx:
            lib.gss_delete_sec_context(ctypes.byref(m), ctypes.byref(ctx), None)
        lib.gss_release_cred(ctypes.byref(m), ctypes.byref(cred))


def initiate(service):
    """A first SPNEGO token (bytes) for host-based service `service` ("HTTP@host") from the
    default credential cache."""
    lib = _gss()
    minor = _OM()
    text = service.encode()
    name_buf = _Buffer(len(text), ctypes.cast(ctypes.c_char_p(text), _VP))
    nt = _VP.in_dll(lib, GSS_C_NT_HOSTBASED_SERVICE)
    target = _VP()
    major = lib.gss_import_name(ctypes.byref(minor), ctypes.byref(name_buf), nt, ctypes.byref(target))
    if major != GSS_S_COMPLETE:
        raise GssError(_status(lib, major, minor.value))
    oid_bytes = ctypes.create_string_buffer(_SPNEGO, len(_SPNEGO))
    mech = _Oid(len(_SPNEGO), ctypes.cast(oid_bytes, _VP))
    ctx, out, flags, rec = _VP(), _Buffer(), _OM(), _OM()
    try:
        major = lib.gss_init_sec_context(ctypes.byref(minor), None, ctypes.byref(ctx), target, ctypes.byref(mech),
                                         GSS_C_MUTUAL_FLAG, 0, None, None, None, ctypes.byref(out),
                                         ctypes.byref(flags), ctypes.byref(rec))
        if major not in (0, 1):     # complete, or continue needed (the server's answer is not awaited)
            raise GssError(_status(lib, major, minor.value))
        token = ctypes.string_at(out.value, out.length)
        _text(lib, out)
        return token
    finally:
        m = _OM()
        if ctx:
            lib.gss_delete_sec_context(ctypes.byref(m), ctypes.byref(ctx), None)
        lib.gss_release_name(ctypes.byref(m), ctypes.byref(target))
