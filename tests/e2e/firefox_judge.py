#!/usr/bin/env python3
"""What a real Firefox makes of a set of defaults/pref files.

For each case (a name and the files of its defaults/pref/, name -> bytes), a private
installation of Debian's firefox-esr is made of hard links (real_firefox.make_private_installation),
its defaults/pref/ given exactly those files, and a headless Firefox on a fresh profile of its own
fetches a page from a server on 127.0.0.1. The page sends navigator.userAgent back in a second
request, so each case gives the bytes of the User-Agent header, the text of navigator.userAgent,
and the Accept-Encoding and Accept-Language headers (two preferences that show on the wire:
network.http.accept-encoding.secure, since Firefox counts 127.0.0.1 as a secure origin, and
intl.accept_languages). Cases run in parallel, each in an installation and profile of its own.

Run as a program it checks the facts of Firefox's preference reading that Velmora relies on:
    python3 tests/e2e/firefox_judge.py --work build/firefox-judge
"""
import argparse
import concurrent.futures
import os
import shutil
import socket
import sys
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import real_firefox  # noqa: E402

PAGE = (b"<!DOCTYPE html><meta charset=utf-8><title>Velmora</title><script>"
        b"new Image().src = location.pathname + '/nav?' + encodeURIComponent(navigator.userAgent);"
        b"</script><p>ok</p>")


def page_for(path):
    return b"" if "/nav" in path else PAGE


def request_path(request):
    return request.split(b"\r\n", 1)[0].split(b" ")[1].decode("latin-1")


def header(request, name):
    prefix = name.lower().encode("ascii") + b":"
    for line in request.split(b"\r\n")[1:]:
        if line.lower().startswith(prefix):
            return line[len(prefix):].strip(b" ")
    return None


class Reading:
    """What Firefox made of one case."""

    def __init__(self, page, nav_path):
        self.header = header(page, "User-Agent")
        self.accept_encoding = header(page, "Accept-Encoding")
        self.accept_language = header(page, "Accept-Language")
        query = nav_path.split("?", 1)[1] if "?" in nav_path else ""
        self.navigator = urllib.parse.unquote(query, encoding="utf-8", errors="strict")

    def __repr__(self):
        return "header=%r navigator=%r accept-encoding=%r accept-language=%r" % (
            self.header, self.navigator, self.accept_encoding, self.accept_language)


class Judge:
    """Reads cases with the real Firefox; one installation per case, reused when a case of the
    same name is read again."""

    def __init__(self, work):
        self.work = os.path.abspath(work)
        os.makedirs(self.work, exist_ok=True)
        self.server = real_firefox.Server(page_for)
        self.dead = socket.socket(socket.AF_INET, socket.SOCK_STREAM)  # bound, never listening
        self.dead.bind(("127.0.0.1", 0))
        self.dead_port = self.dead.getsockname()[1]
        self.serial = 0
        self.lock = threading.Lock()

    def installation(self, case):
        """The private installation of `case`, made once."""
        target = os.path.join(self.work, case, "firefox-esr")
        if not os.path.isfile(os.path.join(target, "omni.ja")):
            real_firefox.make_private_installation(target)
        return target

    def pref_folder(self, case):
        return os.path.join(self.installation(case), "defaults", "pref")

    def put(self, case, files):
        """Gives defaults/pref/ of `case` exactly `files` (name -> bytes)."""
        pref = self.pref_folder(case)
        for name in os.listdir(pref):
            path = os.path.join(pref, name)
            if os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path)
            else:
                os.unlink(path)
        for name, content in files.items():
            os.makedirs(os.path.dirname(os.path.join(pref, name)), exist_ok=True)
            with open(os.path.join(pref, name), "wb") as f:
                f.write(content)

    def read(self, case, files=None):
        """Starts the case's Firefox and returns its Reading; `files`, when given, replace
        defaults/pref/ first."""
        installation = self.installation(case)
        if files is not None:
            self.put(case, files)
        with self.lock:
            self.serial += 1
            tag = "%s-%d" % (case, self.serial)
        base = os.path.join(self.work, case)
        profile = os.path.join(base, "profile-" + tag)
        path = "/" + urllib.parse.quote(tag)
        url = "http://127.0.0.1:%d%s" % (self.server.port, path)
        log_path = os.path.join(base, "firefox-%s.log" % tag)
        real_firefox.run_headless(installation, profile, os.path.join(base, "home"), url, log_path, self.dead_port,
                                  lambda: self.server.request_for(path) and self.server.request_for(path + "/nav"))
        page, nav = self.server.request_for(path), self.server.request_for(path + "/nav")
        shutil.rmtree(profile, ignore_errors=True)
        if page is None or nav is None:
            with open(log_path, "rb") as log:
                tail = log.read().decode("utf-8", "replace")[-3000:]
            raise RuntimeError("Firefox sent no %s for case %s:\n%s" % (
                "request" if page is None else "navigator.userAgent", case, tail))
        return Reading(page, request_path(nav))

    def read_all(self, cases, workers=8):
        """Reads {case: files} in parallel; returns {case: Reading}."""
        with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
            futures = {case: pool.submit(self.read, case, files) for case, files in cases.items()}
            return {case: future.result() for case, future in futures.items()}

    def close(self):
        self.server.socket.close()
        self.dead.close()


def ua(value):
    return b'pref("general.useragent.override", "' + value + b'");\n'


ENC = b'pref("network.http.accept-encoding.secure", "x-kept");\n'

# Each fact: the files of defaults/pref/, and what the User-Agent header must then be (None:
# Firefox's own, as with no file at all). Measured with Firefox ESR 153: a file is read only when
# its name ends in .js (any case), the files are read from the name that sorts last (bytewise) to
# the one that sorts first, so that one wins; unix.js and winpref.js are ordinary names here; a
# value set as locked (lockPref, or the locked attribute) stays, and so does the first type a
# file gives the preference; a leading UTF-8 byte-order mark is skipped; an empty value makes
# Firefox send no User-Agent header; an unterminated string swallows what follows up to the
# quotes' pairing out; a raw line end inside a string is part of the value. The navigator text is checked to be the header read
# as UTF-8 with U+FFFD for every invalid byte; `encoding` (when given) is the Accept-Encoding.
FACTS = [
    # the order of the files: the name that sorts first is read last and wins
    ("order-a-beats-firefox", {"a.js": ua(b"A"), "firefox.js": ua(b"F")}, b"A", None),
    ("order-autoconfig-beats-firefox", {"autoconfig.js": ua(b"AC"), "firefox.js": ua(b"F")}, b"AC", None),
    ("order-channel-beats-firefox", {"channel-prefs.js": ua(b"CH"), "firefox.js": ua(b"F")}, b"CH", None),
    ("order-firefox-beats-zz", {"firefox.js": ua(b"F"), "zz-admin.js": ua(b"Z")}, b"F", None),
    ("order-upper-beats-lower", {"B.js": ua(b"UPPER"), "a.js": ua(b"lower")}, b"UPPER", None),
    ("order-not-js-ignored", {"a.txt": ua(b"TXT"), "firefox.js": ua(b"F")}, b"F", None),
    ("order-JS-upper-read", {"a.JS": ua(b"UPPERJS"), "firefox.js": ua(b"F")}, b"UPPERJS", None),
    ("order-unix-is-ordinary", {"unix.js": ua(b"UNIX"), "a.js": ua(b"A")}, b"A", None),
    ("order-winpref-ordinary-here", {"winpref.js": ua(b"WIN"), "firefox.js": ua(b"F")}, b"F", None),
    ("order-locked-first-holds", {"zz.js": b'pref("general.useragent.override", "Z", locked);\n',
                                  "firefox.js": ua(b"F")}, b"Z", None),
    ("order-int-type-blocks", {"zz.js": b'pref("general.useragent.override", 5);\n',
                               "firefox.js": ua(b"F")}, None, None),
    ("order-error-file-others-read", {"a.js": b'pref("x", \n', "firefox.js": ua(b"F")}, b"F", None),
    # comments
    ("comment-block", {"firefox.js": b"/*\n" + ua(b"IN") + b"*/\n"}, None, None),
    ("comment-block-unclosed", {"firefox.js": ua(b"BEFORE") + b"/*\n" + ua(b"IN")}, b"BEFORE", None),
    ("comment-after-close", {"firefox.js": b"/* x */ " + ua(b"AFTER")}, b"AFTER", None),
    ("comment-line-slashes", {"firefox.js": b"// " + ua(b"IN") + ua(b"NEXT")}, b"NEXT", None),
    ("comment-hash", {"firefox.js": b"# " + ua(b"IN")}, None, None),
    ("comment-block-in-statement", {"firefox.js": b'pref(/*x*/"general.useragent.override"/*y*/,"C");'},
     b"C", None),
    # statements, not lines
    ("span-lines", {"firefox.js": b'pref(\n"general.useragent.override",\n "SPAN"\n)\n;\n'}, b"SPAN", None),
    ("two-on-a-line", {"firefox.js": ua(b"ONE")[:-1] + b" " + ua(b"TWO")}, b"TWO", None),
    ("single-quoted-name", {"firefox.js": b"pref('general.useragent.override', 'SQ');\n"}, b"SQ", None),
    ("escaped-name-u", {"firefox.js": b'pref("general.useragent.\\u006fverride", "ESCU");\n'}, b"ESCU", None),
    ("escaped-name-x", {"firefox.js": b'pref("general.useragent.\\x6fverride", "ESCX");\n'}, b"ESCX", None),
    ("lockPref", {"firefox.js": b'lockPref("general.useragent.override", "LP");\n' + ENC}, b"LP", b"x-kept"),
    ("locked-attribute", {"firefox.js": b'pref("general.useragent.override", "LA", locked);\n'}, b"LA", None),
    ("sticky-attribute", {"firefox.js": b'pref("general.useragent.override", "ST", sticky);\n'}, b"ST", None),
    ("sticky_pref", {"firefox.js": b'sticky_pref("general.useragent.override", "SP");\n'}, b"SP", None),
    ("number-value", {"firefox.js": b'pref("general.useragent.override", 42);\n'}, None, None),
    ("boolean-value", {"firefox.js": b'pref("general.useragent.override", true);\n'}, None, None),
    ("user_pref-in-defaults", {"firefox.js": b'user_pref("general.useragent.override", "UP");\n'}, None, None),
    ("raw-newline-in-value", {"firefox.js": b'pref("general.useragent.override", "L1\nL2");\n' + ENC},
     b"L1\nL2", b"x-kept"),
    # errors: the statement is lost and reading goes on after the next ';'
    ("error-unterminated-string", {"firefox.js": b'pref("a", "open);\n' + ua(b"NEXT")}, None, None),
    ("error-unterminated-then-two", {"firefox.js": b'pref("a", "open);\n' + ua(b"LOST") + ua(b"NEXT")},
     None, None),
    ("error-stray-byte", {"firefox.js": b"@\n" + ua(b"LOST") + ua(b"NEXT")}, b"NEXT", None),
    ("error-bad-escape", {"firefox.js": ua(b"OK") + b'pref("general.useragent.override", "b\\q");\n'},
     b"OK", None),
    ("error-bad-escape-later", {"firefox.js": b'pref("general.useragent.override", "b\\q");\n' + ua(b"LATE")},
     b"LATE", None),
    ("error-unknown-keyword", {"firefox.js": b"foo;" + ua(b"AFTER")}, b"AFTER", None),
    ("error-semicolon-in-string", {"firefox.js": b'pref("a" "x;y"); ' + ua(b"S")}, b"S", None),
    ("error-pref-open", {"firefox.js": b"pref(\n" + ua(b"LOST")}, None, None),
    ("ctrlz-line-initial", {"firefox.js": ua(b"BEFORE") + b"\x1a" + ua(b"LOST") + ua(b"AFTER")},
     b"AFTER", None),
    ("ctrlz-then-one", {"firefox.js": b"\x1a" + ua(b"ONLY")}, None, None),
    ("ctrlz-own-line", {"firefox.js": b"\x1a\r\n" + ua(b"NEXT")}, None, None),
    ("nul-ends-file", {"firefox.js": ua(b"BEFORE") + b"\x00" + ua(b"AFTER")}, b"BEFORE", None),
    ("nul-in-string", {"firefox.js": b'pref("general.useragent.override", "a\x00b");\n' + ua(b"AFTER")},
     None, None),
    ("x00-refused", {"firefox.js": ua(b"OK") + b'pref("general.useragent.override", "a\\x00b");\n'}, b"OK", None),
    # escapes and bytes
    ("escape-u-cyrillic", {"firefox.js": ua(b"\\u0412\\u0435\\u043b")}, "Вел".encode(), None),
    ("escape-surrogate-pair", {"firefox.js": ua(b"\\uD83C\\uDF6A")}, "🍪".encode(), None),
    ("escape-lone-high", {"firefox.js": ua(b"OK") + ua(b"\\uD83Cx")}, b"OK", None),
    ("escape-lone-low", {"firefox.js": ua(b"OK") + ua(b"\\uDC00")}, b"OK", None),
    ("escape-x-byte", {"firefox.js": ua(b"\\x41\\xe9")}, b"A\xe9", None),
    ("escape-quotes", {"firefox.js": ua(b"a\\\"b\\'c\\\\d")}, b"a\"b'c\\d", None),
    ("escape-short-u", {"firefox.js": ua(b"OK") + ua(b"\\u12")}, b"OK", None),
    ("raw-utf8", {"firefox.js": ua("Велмора 火狐".encode())}, "Велмора 火狐".encode(), None),
    ("raw-1251", {"firefox.js": ua("Вел".encode("cp1251"))}, "Вел".encode("cp1251"), None),
    ("raw-invalid-utf8", {"firefox.js": ua(b"a\xc0b\xffc")}, b"a\xc0b\xffc", None),
    ("bom", {"firefox.js": b"\xef\xbb\xbf" + ua(b"BOM")}, b"BOM", None),
    ("empty-value", {"firefox.js": ua(b"")}, b"", None),
    ("int-then-string-same-file", {"firefox.js": b'pref("general.useragent.override", 1);\n' + ua(b"S")},
     None, None),
    # second round
    ("lockPref-first-holds", {"zz.js": b'lockPref("general.useragent.override", "Z");\n', "firefox.js": ua(b"F")},
     b"Z", None),
    ("lockPref-sticky", {"firefox.js": b'lockPref("general.useragent.override", "LS", sticky);\n'}, b"LS", None),
    ("lockPref-lowercase", {"firefox.js": b'lockpref("general.useragent.override", "lp");\n'}, None, None),
    ("bom-mid-file", {"firefox.js": ua(b"A") + b"\xef\xbb\xbf" + ua(b"B")}, b"A", None),
    ("bom-other-file", {"a.js": b"\xef\xbb\xbf" + ua(b"ABOM"), "firefox.js": ua(b"F")}, b"ABOM", None),
    ("ctrlz-mid-line", {"firefox.js": ua(b"OK") + ua(b"A")[:-2] + b"\x1a;\n"}, b"OK", None),
    ("name-case", {"firefox.js": b'pref("General.useragent.override", "X");\n'}, None, None),
    ("user-then-pref", {"firefox.js": b'user_pref("general.useragent.override", "U");\n' + ua(b"P")}, b"P", None),
    ("locked-sticky-attrs", {"firefox.js": b'pref("general.useragent.override", "LS2", locked, sticky);\n'},
     b"LS2", None),
    ("folder-named-js", {"d.js/x": b"", "firefox.js": ua(b"F")}, b"F", None),
    ("int-read-later-ignored", {"a.js": b'pref("general.useragent.override", 5);\n', "firefox.js": ua(b"F")},
     b"F", None),
    ("open-at-eof", {"firefox.js": b'pref("general.useragent.override", "A")'}, None, None),
    ("locked-then-later-same-file", {"firefox.js": b'pref("general.useragent.override", "L", locked);\n' +
                                     ua(b"LATER")}, b"L", None),
    ("sticky-then-later", {"firefox.js": b'sticky_pref("general.useragent.override", "S");\n' + ua(b"LATER")},
     b"LATER", None),
    ("comment-slash-star-in-string", {"firefox.js": ua(b"/* x") + ua(b"NEXT") + b"// */\n"}, b"NEXT", None),
    ("hash-in-string", {"firefox.js": ua(b"a#b//c")}, b"a#b//c", None),
    ("cr-lines", {"firefox.js": b"// c\r" + ua(b"CR")[:-1] + b"\r"}, b"CR", None),
    ("only-cr-comment", {"firefox.js": b"// c\r" + ua(b"X")[:-1]}, b"X", None),
    ("minus-int", {"firefox.js": b'pref("general.useragent.override", -5);\n' + ua(b"S")}, None, None),
    ("escape-unicode-nonchar", {"firefox.js": ua(b"\\uFFFF")}, "\uffff".encode(), None),
    ("x-high-then-nav", {"firefox.js": ua(b"\\xd0\\x92")}, "В".encode(), None),
    # a NUL ends the file only where a token would begin; inside a string or a comment it is an
    # error (or the comment's end) and reading goes on after it
    ("nul-after-line-comment", {"firefox.js": b"// c\x00" + ua(b"X")}, b"X", None),
    ("nul-in-string-then-semicolon", {"firefox.js": b'pref("x", "a\x00;' + ua(b"X")}, b"X", None),
    ("nul-in-block-comment", {"firefox.js": b"/* \x00 */;" + ua(b"X")}, None, None),  # the / eats the ;
    ("nul-after-keyword", {"firefox.js": b"pr\x00" + ua(b"X")}, None, None),
    ("nul-after-error", {"firefox.js": b"@ \x00;" + ua(b"X")}, None, None),
    ("kept-other-pref", {"firefox.js": ENC + ua(b"UA")}, b"UA", b"x-kept"),
]


def expected_navigator(header_bytes):
    return header_bytes.decode("utf-8", "replace")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    parser.add_argument("--workers", type=int, default=8)
    parser.add_argument("--only", default="")
    args = parser.parse_args()
    judge = Judge(args.work)
    facts = [f for f in FACTS if args.only in f[0]]
    cases = {name: files for name, files, _, _ in facts}
    start = time.monotonic()
    builtin = judge.read("builtin", {})
    readings = judge.read_all(cases, args.workers)
    print("built-in: %r (%.0f s)" % (builtin, time.monotonic() - start), flush=True)
    failed = 0
    for name, files, expected, encoding in facts:
        reading = readings[name]
        want = builtin.header if expected is None else expected
        # An empty override makes Firefox send no User-Agent header at all.
        ok = reading.header == (want or None) and reading.navigator == expected_navigator(want)
        if encoding is not None:
            ok = ok and reading.accept_encoding == encoding
        failed += not ok
        print("%s %-32s %r" % ("ok  " if ok else "DIFF", name, reading if not ok else reading.header), flush=True)
    judge.close()
    print("%d of %d facts as expected" % (len(facts) - failed, len(facts)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
