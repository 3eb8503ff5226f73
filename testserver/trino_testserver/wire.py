"""Header value encodings of a Trino server: URL encoding as Java's URLEncoder does it, and the
compressed form of long prepared statements ("$zstd:" + base64url of a zstd frame)."""

import base64
import binascii
import ctypes
import threading
import urllib.parse

ZSTD_PREFIX = "$zstd:"


def java_url_encode(text):
    """URLEncoder.encode(text, UTF_8): letters, digits and ".-*_" stay, a blank becomes '+'."""
    return urllib.parse.quote_plus(text, safe="*").replace("~", "%7E")


def java_url_decode(text):
    return urllib.parse.unquote_plus(text)


class _Zstd:
    """libzstd, loaded on first use."""

    _lock = threading.Lock()
    _lib = None

    @classmethod
    def lib(cls):
        with cls._lock:
            if cls._lib is None:
                lib = ctypes.CDLL("libzstd.so.1")
                size, vp = ctypes.c_size_t, ctypes.c_void_p
                lib.ZSTD_compressBound.argtypes = [size]
                lib.ZSTD_compressBound.restype = size
                lib.ZSTD_compress.argtypes = [vp, size, vp, size, ctypes.c_int]
                lib.ZSTD_compress.restype = size
                lib.ZSTD_decompress.argtypes = [vp, size, vp, size]
                lib.ZSTD_decompress.restype = size
                lib.ZSTD_getFrameContentSize.argtypes = [vp, size]
                lib.ZSTD_getFrameContentSize.restype = ctypes.c_ulonglong
                lib.ZSTD_isError.argtypes = [size]
                lib.ZSTD_isError.restype = ctypes.c_uint
                lib.ZSTD_getErrorName.argtypes = [size]
                lib.ZSTD_getErrorName.restype = ctypes.c_char_p
                cls._lib = lib
            return cls._lib


def zstd_compress(data, level=3):
    lib = _Zstd.lib()
    out = ctypes.create_string_buffer(lib.ZSTD_compressBound(len(data)))
    n = lib.ZSTD_compress(out, len(out), data, len(data), level)
    if lib.ZSTD_isError(n):
        raise ValueError(lib.ZSTD_getErrorName(n).decode())
    return out.raw[:n]


def zstd_decompress(data, limit=64 << 20):
    lib = _Zstd.lib()
    size = lib.ZSTD_getFrameContentSize(data, len(data))
    if size >= (1 << 63) or size > limit:
        # unknown content size, an error, or more than a statement can be
        raise ValueError("not a zstd frame with a known content size")
    out = ctypes.create_string_buffer(max(int(size), 1))
    n = lib.ZSTD_decompress(out, int(size), data, len(data))
    if lib.ZSTD_isError(n):
        raise ValueError(lib.ZSTD_getErrorName(n).decode())
    return out.raw[:n]


def _java_length(text):
    return len(text.encode("utf-16-le")) // 2


def encode_prepared(text, threshold=2048, min_gain=512):
    """The value a server puts in X-Trino-Added-Prepare for a statement text (before URL encoding):
    texts of `threshold` UTF-16 units or more travel compressed when that saves `min_gain` at least.
    A threshold of 0 turns compression off."""
    if threshold <= 0 or _java_length(text) < threshold:
        return text
    encoded = ZSTD_PREFIX + base64.urlsafe_b64encode(zstd_compress(text.encode("utf-8"))).decode("ascii")
    if _java_length(text) - len(encoded) < min_gain:
        return text
    return encoded


def decode_prepared(value):
    """A statement text from a (URL-decoded) prepared-statement value; raises ValueError when a
    compressed value is broken."""
    if not value.startswith(ZSTD_PREFIX):
        return value
    try:
        data = base64.urlsafe_b64decode(value[len(ZSTD_PREFIX):].encode("ascii"))
    except (binascii.Error, UnicodeEncodeError) as e:
        raise ValueError("Illegal base64 character: %s" % e)
    return zstd_decompress(data).decode("utf-8")
