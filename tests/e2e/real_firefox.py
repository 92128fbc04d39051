#!/usr/bin/env python3
"""Velmora's Firefox page against a real Firefox.

Debian's firefox-esr gets a private installation in the build tree: hard links to the files of
/usr/lib/firefox-esr and a fresh defaults/pref/ that holds no firefox.js, as no Firefox of today
ships one. Velmora, through its real window under Wine (the RealFirefox scenario of e2e_tests),
is given that folder as Wine shows it (Z:\\...) and a User-Agent holding a quote, a backslash,
Cyrillic and characters outside Windows-1251, and applies it. Then a headless Firefox with a
fresh profile of its own fetches a page from a server on 127.0.0.1, and the bytes of the
User-Agent header it sent are compared with bytes computed here from the chosen texts: UTF-8,
since Velmora writes every character outside ASCII as a \\u escape. A second run on the same installation
must replace the override line of the first, adding nothing. After each run Velmora's window
menu must show that User-Agent as the one Firefox reads. Before the first run the same Firefox
fetches a page with no firefox.js at all, which gives its own built-in User-Agent; after
"Сбросить Firefox" through the window menu it must send exactly that again, and defaults/pref/
must be as it was before the first run.

Then, after the reset, a file whose lines end in lone CRs, as Firefox reads them too: a comment, a preference that
shows on the wire (network.http.accept-encoding.secure, the Accept-Encoding header that Firefox
sends to 127.0.0.1, which it counts as a secure origin) and an old override line.
Firefox must apply that preference before Velmora's Apply and still after it, when the file
holds the same lines ended by CR LF and the new override line.

Then ONE table of defaults/pref/ contents (TABLE below: several files, comments, statements
across lines, escapes, errors, Ctrl-Z, NUL, raw bytes), each in a private installation of its
own, all of them through two runs of one Velmora window: Firefox reads each before; the window
shows the User-Agent, applies the chosen texts and shows it again; Firefox reads each again; the
window resets each and shows it; Firefox reads each a third time. Each row must hold: what
Показать User-Agent says is what Firefox read; after Apply Firefox sends the chosen text, or
Velmora refused (as the row expects) and defaults/pref/ is byte for byte as it was; after Reset
Firefox sends what the row expects (what it sent before the Apply, or its own User-Agent where
Apply replaced an override of the file's own); the preferences that show on the wire
(Accept-Encoding, Accept-Language) are what they were before, after both.

The system's own installation is checked to be unchanged afterwards.
"""
import argparse
import hashlib
import os
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time
import unicodedata

SYSTEM_FIREFOX = "/usr/lib/firefox-esr"
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

NULL_LINES = [
    b'pref("general.useragent.vendor", "null");',
    b'pref("general.useragent.appName", "null");',
    b'pref("general.useragent.appVersion", "null");',
    b'pref("general.useragent.productSub", "null");',
]

# Each run: the three choices typed into the window, and the platform token that Velmora writes
# for the operating system ("Windows XP" has one; a text without one is its own).
RUNS = [
    {"ua": 'Mozilla/5.0 "Велмора\\Тест"', "os": "Windows XP", "browser": "Браузер 火狐 1.0",
     "token": "Windows NT 5.1"},
    {"ua": 'Opera/9.80 "Ёлка\\2"', "os": "Linux x86_64", "browser": "日本 Браузер 2.0 🍪",
     "token": "Linux x86_64"},
]


def fail(message):
    print("FAILED: " + message, flush=True)
    sys.exit(1)


def header_bytes(text):
    """What reaches the wire: Firefox reads every character Velmora wrote as a \\u escape and
    sends the text as UTF-8."""
    return text.encode("utf-8")


def preference_bytes(text):
    """The text inside the override line: \\ and \" escaped, printable ASCII as it is, a \\uXXXX
    escape per UTF-16 unit for every other character."""
    out = b""
    for ch in text:
        if ch in '\\"':
            out += b"\\" + ch.encode("ascii")
        elif 0x20 <= ord(ch) < 0x7F:
            out += ch.encode("ascii")
        else:
            units = ch.encode("utf-16-be")
            for i in range(0, len(units), 2):
                out += b"\\u%04X" % int.from_bytes(units[i:i + 2], "big")
    return out


def user_agent(run):
    return "%s (%s; %s)" % (run["ua"], run["browser"], run["token"])


def snapshot(folder):
    """Every entry below `folder`: its kind, size, time and, for files, a digest."""
    seen = {}
    for dirpath, dirnames, filenames in os.walk(folder):
        for name in sorted(dirnames + filenames):
            path = os.path.join(dirpath, name)
            st = os.lstat(path)
            entry = (st.st_mode, st.st_size, st.st_mtime_ns)
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as f:
                    entry += (hashlib.sha256(f.read()).hexdigest() if st.st_size < (1 << 20) else "",)
            seen[os.path.relpath(path, folder)] = entry
    return seen


def make_private_installation(target):
    """Hard links to the system's files (a copy where linking is refused), symbolic links
    re-made so that they lead where they led, and a defaults/pref/ of its own with a copy of
    channel-prefs.js: the only folder Velmora writes into."""
    shutil.rmtree(target, ignore_errors=True)
    for dirpath, dirnames, filenames in os.walk(SYSTEM_FIREFOX):
        rel = os.path.relpath(dirpath, SYSTEM_FIREFOX)
        os.makedirs(os.path.join(target, rel), exist_ok=True)
        for name in list(dirnames) + filenames:
            source = os.path.join(dirpath, name)
            dest = os.path.join(target, rel, name)
            if os.path.islink(source):
                link = os.readlink(source)
                resolved = os.path.realpath(source)
                inside = resolved.startswith(SYSTEM_FIREFOX + os.sep)
                os.symlink(link if inside and not os.path.isabs(link) else resolved, dest)
                if name in dirnames:
                    dirnames.remove(name)
            elif name in filenames:
                if rel == os.path.join("defaults", "pref"):
                    shutil.copy2(source, dest)
                    continue
                try:
                    os.link(source, dest)
                except OSError:
                    shutil.copy2(source, dest)
    pref = os.path.join(target, "defaults", "pref")
    if os.path.exists(os.path.join(pref, "firefox.js")):
        fail("the private installation has a firefox.js before Velmora ran")
    for name in os.listdir(pref):
        if os.stat(os.path.join(pref, name)).st_nlink != 1:
            fail("defaults/pref/%s is shared with the system's installation" % name)


class Server:
    """Answers every request on 127.0.0.1, each connection in a thread of its own, with a small
    page (or what `body_for(path)` gives) and keeps the raw request bytes."""

    def __init__(self, body_for=None):
        self.body_for = body_for or (lambda path: b"<!DOCTYPE html><title>Velmora</title><p>ok</p>")
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.socket.bind(("127.0.0.1", 0))
        self.socket.listen(64)
        self.port = self.socket.getsockname()[1]
        self.requests = []
        self.lock = threading.Lock()
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                connection, _ = self.socket.accept()
            except OSError:
                return
            threading.Thread(target=self.answer, args=(connection,), daemon=True).start()

    def answer(self, connection):
        with connection:
            connection.settimeout(30)
            data = b""
            try:
                while b"\r\n\r\n" not in data:
                    chunk = connection.recv(65536)
                    if not chunk:
                        break
                    data += chunk
                parts = data.split(b"\r\n", 1)[0].split(b" ")
                body = self.body_for(parts[1].decode("latin-1") if len(parts) > 1 else "")
                connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                                   b"Content-Length: %d\r\nConnection: close\r\n\r\n" % len(body) + body)
            except OSError:
                pass
        with self.lock:
            self.requests.append(data)

    def request_for(self, path):
        """The first request for `path`, or for `path` with a query."""
        with self.lock:
            for request in self.requests:
                line = request.split(b"\r\n", 1)[0]
                if line.startswith(b"GET " + path.encode("latin-1") + b" ") or \
                        line.startswith(b"GET " + path.encode("latin-1") + b"?"):
                    return request
        return None


def profile_prefs(dead_port):
    """A profile that reaches nothing but 127.0.0.1: every proxy points at a port where nothing
    listens (Firefox never sends 127.0.0.1 through a proxy) with no fall-back to a direct
    connection, and updates, telemetry, safe browsing, remote settings and the first-run
    pages are off."""
    prefs = {
        "network.proxy.type": 1,
        "network.proxy.http": "127.0.0.1", "network.proxy.http_port": dead_port,
        "network.proxy.ssl": "127.0.0.1", "network.proxy.ssl_port": dead_port,
        "network.proxy.socks": "127.0.0.1", "network.proxy.socks_port": dead_port,
        "network.proxy.socks_remote_dns": True,
        "network.proxy.failover_direct": False,
        "network.proxy.allow_hijacking_localhost": False,
        "network.trr.mode": 5,
        "network.dns.disablePrefetch": True,
        "network.prefetch-next": False,
        "network.http.speculative-parallel-limit": 0,
        "network.captive-portal-service.enabled": False,
        "network.connectivity-service.enabled": False,
        "app.update.auto": False,
        "app.update.disabledForTesting": True,
        "browser.search.update": False,
        "browser.region.update.enabled": False,
        "browser.region.network.url": "",
        "extensions.update.enabled": False,
        "extensions.getAddons.cache.enabled": False,
        "extensions.systemAddon.update.enabled": False,
        "services.settings.server": "http://127.0.0.1:%d/" % dead_port,
        "datareporting.policy.dataSubmissionEnabled": False,
        "datareporting.healthreport.uploadEnabled": False,
        "toolkit.telemetry.enabled": False,
        "toolkit.telemetry.unified": False,
        "toolkit.telemetry.archive.enabled": False,
        "toolkit.telemetry.server": "",
        "browser.ping-centre.telemetry": False,
        "browser.safebrowsing.malware.enabled": False,
        "browser.safebrowsing.phishing.enabled": False,
        "browser.safebrowsing.downloads.enabled": False,
        "browser.safebrowsing.blockedURIs.enabled": False,
        "browser.safebrowsing.update.enabled": False,
        "media.gmp-manager.url": "",
        "media.gmp-gmpopenh264.enabled": False,
        "dom.push.connection.enabled": False,
        "geo.enabled": False,
        "security.OCSP.enabled": 0,
        "browser.shell.checkDefaultBrowser": False,
        "browser.aboutwelcome.enabled": False,
        "browser.startup.page": 0,
        "browser.startup.homepage": "about:blank",
        "browser.startup.homepage_override.mstone": "ignore",
        "startup.homepage_welcome_url": "",
        "startup.homepage_welcome_url.additional": "",
        "browser.newtabpage.enabled": False,
        "browser.newtabpage.activity-stream.feeds.system.topsites": False,
        "browser.newtabpage.activity-stream.feeds.section.topstories": False,
        "toolkit.startup.max_resumed_crashes": -1,
    }
    lines = []
    for name, value in prefs.items():
        if isinstance(value, bool):
            text = "true" if value else "false"
        elif isinstance(value, int):
            text = str(value)
        else:
            text = '"%s"' % value
        lines.append('user_pref("%s", %s);' % (name, text))
    return "\n".join(lines) + "\n"


def in_the_window(scenarios, scenario, variables):
    """Runs one RealFirefox scenario of e2e_tests with its environment variables."""
    env = dict(os.environ)
    env.update(variables)
    result = subprocess.run([os.path.join(ROOT, "scripts", "wine-run"), scenarios,
                             "--gtest_filter=RealFirefox." + scenario], env=env, timeout=600)
    if result.returncode != 0:
        fail("the scenario %s in Velmora's window failed" % scenario)


def apply_through_the_window(scenarios, folder, run):
    in_the_window(scenarios, "AppliesTheIdentityThroughTheWindow", {
        "VELMORA_REAL_FIREFOX_FOLDER": folder,
        "VELMORA_REAL_FIREFOX_UA": run["ua"],
        "VELMORA_REAL_FIREFOX_OS": run["os"],
        "VELMORA_REAL_FIREFOX_BROWSER": run["browser"],
    })


def run_headless(installation, profile, home, url, log_path, dead_port, done):
    """Starts the private Firefox headless on the fresh profile `profile` (a folder made anew)
    with the page `url` until `done()` is true or it exits, then ends it and its content
    processes."""
    shutil.rmtree(profile, ignore_errors=True)
    os.makedirs(profile)
    for sub in ("", "cache", "config", "tmp"):
        os.makedirs(os.path.join(home, sub), exist_ok=True)
    with open(os.path.join(profile, "user.js"), "w") as f:
        f.write(profile_prefs(dead_port))
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": home,
        "XDG_CACHE_HOME": os.path.join(home, "cache"),
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "TMPDIR": os.path.join(home, "tmp"),
        "MOZ_HEADLESS": "1",
        "MOZ_CRASHREPORTER_DISABLE": "1",
    }
    with open(log_path, "wb") as log:
        firefox = subprocess.Popen([os.path.join(installation, "firefox-esr"), "--headless", "--no-remote",
                                    "--profile", profile, url], env=env, stdout=log, stderr=subprocess.STDOUT,
                                   start_new_session=True)
        try:
            # Generous: a headless Firefox on a busy machine may take minutes to start.
            deadline = time.monotonic() + 300
            while not done() and time.monotonic() < deadline:
                if firefox.poll() is not None:
                    break
                time.sleep(0.1)
        finally:
            firefox.terminate()
            try:
                firefox.wait(timeout=20)
            except subprocess.TimeoutExpired:
                firefox.kill()
                firefox.wait()
            # Its content processes are in the session it was started in, and go with it.
            try:
                os.killpg(firefox.pid, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass


def fetch_with_firefox(installation, work, server, dead_port, name):
    """Starts the private Firefox headless on a fresh profile until the server has the request
    for /<name>, then ends it; returns that request's bytes."""
    url = "http://127.0.0.1:%d/%s" % (server.port, name)
    log_path = os.path.join(work, "firefox-%s.log" % name)
    run_headless(installation, os.path.join(work, "profile-" + name), os.path.join(work, "home"), url, log_path,
                 dead_port, lambda: server.request_for("/" + name) is not None)
    request = server.request_for("/" + name)
    if request is None:
        with open(log_path, "rb") as log:
            sys.stdout.write(log.read().decode("utf-8", "replace")[-4000:])
        fail("Firefox sent no request for /%s" % name)
    return request


def header(request, name):
    prefix = name.lower().encode("ascii") + b":"
    for line in request.split(b"\r\n")[1:]:
        if line.lower().startswith(prefix):
            return line[len(prefix):].strip(b" ")
    fail("the request has no %s header: %r" % (name, request))


def user_agent_header(request):
    return header(request, "User-Agent")


# A file of lines ended by lone CRs, as another system's editor may leave it: the preference after
# the comment is live for Firefox, and must stay so.
LONE_CR_LINES = [
    b"// lines ended by a CR alone",
    b'pref("network.http.accept-encoding.secure", "x-velmora-lone-cr");',
    b'pref("general.useragent.override", "Velmora/lone-cr");',
]
LONE_CR_ENCODING = b"x-velmora-lone-cr"
LONE_CR_RUN = {"ua": "Mozilla/5.0", "os": "Windows XP", "browser": "MSIE 6.0", "token": "Windows NT 5.1"}


def check_lone_cr_file(args, installation, windows_folder, server, dead_port):
    """Firefox applies the preference after a lone CR before the Apply and after it."""
    defaults = os.path.join(installation, "defaults", "pref", "firefox.js")
    with open(defaults, "wb") as f:
        f.write(b"".join(line + b"\r" for line in LONE_CR_LINES))
    print("== lone CR: firefox.js holds " + shown(b"\r".join(LONE_CR_LINES) + b"\r"), flush=True)
    before = fetch_with_firefox(installation, args.work, server, dead_port, "velmora-lone-cr-before")
    print("before the Apply: Accept-Encoding " + shown(header(before, "Accept-Encoding")) +
          ", User-Agent " + shown(user_agent_header(before)), flush=True)
    if header(before, "Accept-Encoding") != LONE_CR_ENCODING or user_agent_header(before) != b"Velmora/lone-cr":
        fail("Firefox does not read a lone CR as a line end: nothing here would show the Apply keeping it")

    apply_through_the_window(args.scenarios, windows_folder, LONE_CR_RUN)
    with open(defaults, "rb") as f:
        content = f.read()
    override = b'pref("general.useragent.override", "' + user_agent(LONE_CR_RUN).encode("ascii") + b'");'
    expected = b"".join(line + b"\r\n" for line in LONE_CR_LINES[:2] + [override])
    if content != expected:
        print("firefox.js holds:\n" + shown(content), flush=True)
        fail("the lines ended by lone CRs did not come out whole with CR LF and the new override line")

    after = fetch_with_firefox(installation, args.work, server, dead_port, "velmora-lone-cr-after")
    print("after the Apply: Accept-Encoding " + shown(header(after, "Accept-Encoding")) +
          ", User-Agent " + shown(user_agent_header(after)), flush=True)
    if header(after, "Accept-Encoding") != LONE_CR_ENCODING:
        fail("the preference after the lone CR is lost after the Apply")
    if user_agent_header(after) != user_agent(LONE_CR_RUN).encode("ascii"):
        fail("the override line written after lone CRs is not the one Firefox uses")


def _ua(value):
    return b'pref("general.useragent.override", "' + value + b'");\n'


ENC = b'pref("network.http.accept-encoding.secure", "x-velmora-kept");\n'
LANG = b'pref("intl.accept_languages", "x-velmora-kept");\n'
TABLE_CHOICES = {"ua": 'Mozilla/5.0 "Велмора\\Тест"', "os": "Windows XP", "browser": "Браузер 火狐 1.0 🍪",
                 "token": "Windows NT 5.1"}
SAME, BUILTIN = "same", "builtin"

# name, the files of defaults/pref/, whether Apply writes ("applied") or refuses ("refused"), and
# what Firefox sends after Reset: SAME (what it sent before the Apply) or BUILTIN (its own, where
# Apply replaced an override of the file's own).
TABLE = [
    ("no-file", {}, "applied", SAME),
    ("channel-prefs-only", {"channel-prefs.js": b'pref("app.update.channel", "esr");\n'}, "applied", SAME),
    ("own-override", {"firefox.js": ENC + _ua(b"Old/1.0") + LANG}, "applied", BUILTIN),
    ("two-on-a-line", {"firefox.js": ENC[:-1] + b" " + _ua(b"Old/1.0") + LANG}, "applied", BUILTIN),
    ("key-in-another-value", {"firefox.js": b"pref('velmora.note', '\"general.useragent.override\"');\n" + ENC},
     "applied", SAME),
    ("escaped-name", {"firefox.js": b'pref("general.useragent.\\u006fverride", "Esc/1.0");\n' + ENC}, "applied",
     BUILTIN),
    ("single-quoted", {"firefox.js": b"pref('general.useragent.override', 'SQ/1.0');\n" + LANG}, "applied",
     BUILTIN),
    ("across-lines", {"firefox.js": b'pref(\n  "general.useragent.override",\n  "Span/1.0"\n);\n' + ENC},
     "applied", BUILTIN),
    ("lockPref", {"firefox.js": ENC + b'lockPref("general.useragent.override", "Lock/1.0");\n'}, "applied",
     BUILTIN),
    ("locked-attribute", {"firefox.js": b'pref("general.useragent.override", "LA/1.0", locked);\n' + ENC},
     "applied", BUILTIN),
    ("in-block-comment", {"firefox.js": b"/*\n" + _ua(b"In/1.0") + b"*/\n" + ENC}, "applied", SAME),
    ("block-comment-left-open", {"firefox.js": ENC + b"/* open\n"}, "refused", SAME),
    ("line-comment", {"firefox.js": b"// " + _ua(b"Commented/1.0") + ENC}, "applied", SAME),
    ("ctrl-z-then-lines", {"firefox.js": ENC + b"\x1a\n" + b'pref("velmora.eaten", 1);\n' + LANG}, "applied", SAME),
    ("ctrl-z-before-override", {"firefox.js": ENC + b"\x1a" + _ua(b"Eaten/1.0") + LANG}, "applied", SAME),
    ("nul-at-the-end", {"firefox.js": ENC + b"\x00\n"}, "refused", SAME),
    ("nul-after-override", {"firefox.js": _ua(b"Old/1.0") + b"\x00" + LANG}, "applied", BUILTIN),
    ("autoconfig-wins", {"autoconfig.js": _ua(b"Admin/1.0"), "firefox.js": ENC}, "refused", SAME),
    ("a-js-wins", {"a.js": b"// admin\n" + _ua(b"A/1.0")}, "refused", SAME),
    ("zz-loses", {"zz-admin.js": _ua(b"Z/1.0") + LANG}, "applied", SAME),
    ("zz-locked", {"zz.js": b'lockPref("general.useragent.override", "ZL/1.0");\n'}, "refused", SAME),
    ("zz-number", {"zz.js": b'pref("general.useragent.override", 5);\n', "firefox.js": ENC}, "refused", SAME),
    ("unterminated-string", {"firefox.js": ENC + b'pref("velmora.open", "open);\n'}, "refused", SAME),
    ("stray-byte-before", {"firefox.js": b"@\n" + ENC + LANG}, "applied", SAME),
    ("statement-left-open", {"firefox.js": ENC + b'pref("velmora.b",\n'}, "applied", SAME),
    ("raw-utf8-override", {"firefox.js": _ua("Старый 火狐".encode()) + ENC}, "applied", BUILTIN),
    ("raw-1251-override", {"firefox.js": _ua("Старый".encode("cp1251")) + ENC}, "applied", BUILTIN),
    ("user_pref-in-defaults", {"firefox.js": b'user_pref("general.useragent.override", "U/1.0");\n' + ENC},
     "applied", SAME),
    ("byte-order-mark", {"firefox.js": b"\xef\xbb\xbf" + _ua(b"Bom/1.0") + ENC}, "applied", BUILTIN),
    ("other-files-kept", {"a.js": ENC, "firefox.js": _ua(b"Old/1.0"), "zz.js": LANG}, "applied", BUILTIN),
    ("lone-cr-lines", {"firefox.js": b"// c\r" + ENC[:-1] + b"\r" + _ua(b"Cr/1.0")[:-1] + b"\r" + LANG[:-1] + b"\r"},
     "applied", BUILTIN),
    ("empty-override", {"firefox.js": _ua(b"") + ENC}, "applied", BUILTIN),
    ("broken-override-line", {"firefox.js": b'pref("general.useragent.override", "b\\q");\n' + ENC}, "applied",
     SAME),
    ("x-escapes", {"firefox.js": _ua(b"\\x41\\xe9/1.0") + LANG}, "applied", BUILTIN),
]

REFUSAL_MARK = "Ничего не изменено."


def unescape_line(line):
    out, i = "", 0
    while i < len(line):
        if line[i] == "\\" and i + 1 < len(line):
            out += {"n": "\n", "r": "\r", "\\": "\\"}.get(line[i + 1], line[i + 1])
            i += 2
        else:
            out += line[i]
            i += 1
    return out


def shown_firefox(message):
    at = message.find("\nFirefox: ")
    if at < 0:
        fail("no Firefox line in %r" % message)
    return message[at + len("\nFirefox: "):]


def check_shown(name, when, shown, reading, builtin):
    """Показать User-Agent says what Firefox read: its own, or the text, with the file named after
    it when that is not firefox.js."""
    if reading.header == builtin.header and reading.navigator == builtin.navigator:
        ok = shown == "встроенный в браузер"
    else:
        text, _, rest = shown.partition(" (файл ")
        ok = shown == reading.navigator or (shown.startswith(reading.navigator + " (файл ") and shown.endswith(")")
                                           and not shown.endswith("(файл firefox.js)"))
    if not ok:
        print("FAILED: %s, %s: Velmora shows %r, Firefox read %r" % (name, when, shown, reading), flush=True)
    return ok


def run_table(args, pref_snapshot):
    """The table: see the module's description."""
    import firefox_judge
    judge = firefox_judge.Judge(os.path.join(args.work, "table"))
    folders = {}
    for name, files, _, _ in TABLE:
        judge.put(name, files)
        folders[name] = "Z:" + judge.installation(name).replace("/", "\\")
    builtin = judge.read("table-builtin", {})
    before = judge.read_all({name: None for name, _, _, _ in TABLE}, workers=10)
    snapshots = {name: pref_snapshot(judge.pref_folder(name)) for name, _, _, _ in TABLE}
    table_path = os.path.join(args.work, "table.tsv")
    with open(table_path, "w", encoding="utf-8") as f:
        for name, _, _, _ in TABLE:
            f.write("\t".join([folders[name], TABLE_CHOICES["ua"], TABLE_CHOICES["os"], TABLE_CHOICES["browser"]]) + "\n")
    chosen = user_agent(TABLE_CHOICES)

    def window(phase):
        out = os.path.join(args.work, "table-%s.txt" % phase)
        in_the_window(args.scenarios, "RunsTheTableThroughTheWindow", {
            "VELMORA_REAL_FIREFOX_TABLE": "Z:" + table_path.replace("/", "\\"),
            "VELMORA_REAL_FIREFOX_PHASE": phase,
            "VELMORA_REAL_FIREFOX_OUT": "Z:" + out.replace("/", "\\")})
        with open(out, encoding="utf-8") as f:
            return [unescape_line(line.rstrip("\n")) for line in f]

    applied = window("apply")
    if len(applied) != 3 * len(TABLE):
        fail("the window gave %d messages for %d rows" % (len(applied), len(TABLE)))
    applied_snapshots = {name: pref_snapshot(judge.pref_folder(name)) for name, _, _, _ in TABLE}
    after_apply = judge.read_all({name: None for name, _, _, _ in TABLE}, workers=10)
    reset = window("reset")
    if len(reset) != 2 * len(TABLE):
        fail("the window gave %d reset messages for %d rows" % (len(reset), len(TABLE)))
    after_reset = judge.read_all({name: None for name, _, _, _ in TABLE}, workers=10)
    judge.close()

    status = 0
    for i, (name, files, expect, after) in enumerate(TABLE):
        show_before, apply_message, show_after = applied[3 * i:3 * i + 3]
        reset_message, show_reset = reset[2 * i:2 * i + 2]
        r0, r1, r2 = before[name], after_apply[name], after_reset[name]
        ok = check_shown(name, "before the Apply", shown_firefox(show_before), r0, builtin)
        ok = check_shown(name, "after the Apply", shown_firefox(show_after), r1, builtin) and ok
        ok = check_shown(name, "after the Reset", shown_firefox(show_reset), r2, builtin) and ok
        if apply_message == "Даные успешно ИЗМЕНЕНЫ...":
            outcome = "applied"
            if r1.header != header_bytes(chosen) or r1.navigator != chosen:
                print("FAILED: %s: Velmora applied, Firefox reads %r" % (name, r1), flush=True)
                ok = False
        else:
            outcome = "refused"
            if REFUSAL_MARK not in apply_message:
                print("FAILED: %s: neither success nor refusal: %r" % (name, apply_message), flush=True)
                ok = False
        if outcome != expect:
            print("FAILED: %s: Apply %s (%r), the row expects it %s" % (name, outcome, apply_message, expect),
                  flush=True)
            ok = False
        want = r0.header if after == SAME else builtin.header
        if r2.header != want:
            print("FAILED: %s: after the Reset Firefox sends %r, the row expects %r" % (name, r2.header, want),
                  flush=True)
            ok = False
        for reading, when in ((r1, "after the Apply"), (r2, "after the Reset")):
            if (reading.accept_encoding, reading.accept_language) != (r0.accept_encoding, r0.accept_language):
                print("FAILED: %s: %s the other preferences read %r, before %r" % (name, when, reading, r0),
                      flush=True)
                ok = False
        if outcome == "refused" and snapshots[name] != applied_snapshots[name]:
            print("FAILED: %s: refused, but defaults/pref/ changed" % name, flush=True)
            ok = False
        print("%s %-26s apply: %s | reset: %s" % ("ok  " if ok else "FAIL", name, apply_message, reset_message),
              flush=True)
        status |= 0 if ok else 1
    return status


def content_snapshot(folder):
    """Every file below `folder` by name, with its bytes."""
    seen = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        with open(path, "rb") as f:
            seen[name] = f.read()
    return seen



def shown(data):
    return "".join(chr(b) if 0x20 <= b < 0x7F and b != 0x5C else "\\x%02x" % b for b in data)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scenarios", required=True, help="e2e_tests.exe")
    parser.add_argument("--work", required=True, help="a folder in the build tree")
    args = parser.parse_args()

    if not os.path.isfile(os.path.join(SYSTEM_FIREFOX, "omni.ja")):
        fail("Debian's firefox-esr is not installed (scripts/install-deps.sh installs it)")
    os.makedirs(args.work, exist_ok=True)
    system_before = snapshot(SYSTEM_FIREFOX)
    installation = os.path.join(args.work, "firefox-esr")
    make_private_installation(installation)
    defaults = os.path.join(installation, "defaults", "pref", "firefox.js")
    # Wine shows the Linux file system as drive Z:.
    windows_folder = "Z:" + installation.replace("/", "\\")

    server = Server()
    dead = socket.socket(socket.AF_INET, socket.SOCK_STREAM)  # bound, never listening: refuses
    dead.bind(("127.0.0.1", 0))
    dead_port = dead.getsockname()[1]

    pref_folder = os.path.dirname(defaults)
    pref_before = snapshot(pref_folder)
    built_in = user_agent_header(fetch_with_firefox(installation, args.work, server, dead_port, "velmora-builtin"))
    print("Firefox's own User-Agent: " + shown(built_in), flush=True)
    status = 0
    for number, run in enumerate(RUNS, start=1):
        print("== run %d: %s" % (number, user_agent(run)), flush=True)
        apply_through_the_window(args.scenarios, windows_folder, run)

        with open(defaults, "rb") as f:
            content = f.read()
        override = (b'pref("general.useragent.override", "' + preference_bytes(run["ua"]) + b" (" +
                    preference_bytes(run["browser"]) + b"; " + preference_bytes(run["token"]) + b')");')
        expected_file = b"".join(line + b"\r\n" for line in NULL_LINES + [override])
        print("firefox.js override line: " + shown(override), flush=True)
        if content != expected_file:
            print("firefox.js holds:\n" + shown(content), flush=True)
            fail("firefox.js is not the four null lines and the override line%s" %
                 (" (the second run must replace the first run's line)" if number > 1 else ""))
        if os.path.exists(defaults + ".tmp"):
            fail("firefox.js.tmp was left behind")

        request = fetch_with_firefox(installation, args.work, server, dead_port, "velmora-run%d" % number)
        received = user_agent_header(request)
        expected = header_bytes(user_agent(run))
        print("User-Agent received: " + shown(received), flush=True)
        print("User-Agent expected: " + shown(expected), flush=True)
        if received != expected:
            print("FAILED: run %d: the header differs" % number, flush=True)
            status = 1
        in_the_window(args.scenarios, "ShowsTheOverrideThroughTheWindowMenu", {
            "VELMORA_REAL_FIREFOX_FOLDER": windows_folder,
            "VELMORA_REAL_FIREFOX_SHOWN": user_agent(run),
        })

    print("== Сбросить Firefox", flush=True)
    in_the_window(args.scenarios, "ResetsThroughTheWindowMenu", {
        "VELMORA_REAL_FIREFOX_FOLDER": windows_folder, "VELMORA_REAL_FIREFOX_RESET": "1"})
    if snapshot(pref_folder) != pref_before:
        print("defaults/pref/ before: %r\nafter: %r" % (pref_before, snapshot(pref_folder)), flush=True)
        fail("defaults/pref/ is not as it was before the first run")
    after_reset = user_agent_header(fetch_with_firefox(installation, args.work, server, dead_port, "velmora-reset"))
    print("User-Agent after the reset: " + shown(after_reset), flush=True)
    if after_reset != built_in:
        print("FAILED: after the reset Firefox does not send its own User-Agent", flush=True)
        status = 1
    in_the_window(args.scenarios, "ShowsTheOverrideThroughTheWindowMenu", {
        "VELMORA_REAL_FIREFOX_FOLDER": windows_folder, "VELMORA_REAL_FIREFOX_SHOWN": "встроенный в браузер"})

    check_lone_cr_file(args, installation, windows_folder, server, dead_port)

    print("== the table: %d defaults/pref/ contents" % len(TABLE), flush=True)
    status |= run_table(args, content_snapshot)

    others = [r.split(b"\r\n", 1)[0] for r in server.requests if b"/velmora-" not in r.split(b"\r\n", 1)[0]]
    if others:
        print("other requests seen on 127.0.0.1: %r" % others, flush=True)
    if snapshot(SYSTEM_FIREFOX) != system_before:
        fail("the system's own Firefox installation changed")
    if os.path.exists(os.path.join(SYSTEM_FIREFOX, "defaults", "pref", "firefox.js")):
        fail("the system's own installation has a firefox.js")
    server.socket.close()
    dead.close()
    print("PASSED" if status == 0 else "FAILED", flush=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
