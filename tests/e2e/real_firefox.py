#!/usr/bin/env python3
"""Velmora's Firefox page against a real Firefox.

Debian's firefox-esr gets a private installation in the build tree: hard links to the files of
/usr/lib/firefox-esr and a fresh defaults/pref/ that holds no firefox.js, as no Firefox of today
ships one. Velmora, through its real window under Wine (the RealFirefox scenario of e2e_tests),
is given that folder as Wine shows it (Z:\\...) and a User-Agent holding a quote, a backslash,
Cyrillic and characters outside Windows-1251, and applies it. Then a headless Firefox with a
fresh profile of its own fetches a page from a server on 127.0.0.1, and the bytes of the
User-Agent header it sent are compared with bytes computed here from the chosen texts:
Windows-1251 for Cyrillic, UTF-8 for everything else. A second run on the same installation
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
    """What reaches the wire: Firefox passes the bytes of a Windows-1251 letter on as they are,
    and sends any character it read as a \\u escape as UTF-8."""
    out = b""
    for ch in text:
        if ord(ch) < 0x80:
            out += ch.encode("ascii")
        elif "CYRILLIC" in unicodedata.name(ch):
            out += ch.encode("cp1251")
        else:
            out += ch.encode("utf-8")
    return out


def preference_bytes(text):
    """The text inside the override line: \\ and \" escaped, Windows-1251 bytes where there is
    one, a \\uXXXX escape per UTF-16 unit for every other character."""
    out = b""
    for ch in text:
        if ch in '\\"':
            out += b"\\" + ch.encode("ascii")
            continue
        try:
            out += ch.encode("cp1251")
        except UnicodeEncodeError:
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
    """Answers every request on 127.0.0.1 with a small page and keeps the raw request bytes."""

    def __init__(self):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.socket.bind(("127.0.0.1", 0))
        self.socket.listen(16)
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
            with connection:
                connection.settimeout(10)
                data = b""
                try:
                    while b"\r\n\r\n" not in data:
                        chunk = connection.recv(65536)
                        if not chunk:
                            break
                        data += chunk
                    body = b"<!DOCTYPE html><title>Velmora</title><p>ok</p>"
                    connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: %d\r\n"
                                       b"Connection: close\r\n\r\n" % len(body) + body)
                except OSError:
                    pass
            with self.lock:
                self.requests.append(data)

    def request_for(self, path):
        with self.lock:
            for request in self.requests:
                if request.startswith(b"GET " + path.encode("ascii") + b" "):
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


def fetch_with_firefox(installation, work, server, dead_port, name):
    """Starts the private Firefox headless on a fresh profile until the server has the request
    for /<name>, then ends it; returns that request's bytes."""
    profile = os.path.join(work, "profile-" + name)
    home = os.path.join(work, "home")
    shutil.rmtree(profile, ignore_errors=True)
    os.makedirs(profile)
    os.makedirs(home, exist_ok=True)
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
    os.makedirs(env["TMPDIR"], exist_ok=True)
    url = "http://127.0.0.1:%d/%s" % (server.port, name)
    log_path = os.path.join(work, "firefox-%s.log" % name)
    with open(log_path, "wb") as log:
        firefox = subprocess.Popen([os.path.join(installation, "firefox-esr"), "--headless", "--no-remote",
                                    "--profile", profile, url], env=env, stdout=log, stderr=subprocess.STDOUT,
                                   start_new_session=True)
        try:
            # Generous: a headless Firefox on a busy machine may take minutes to start.
            deadline = time.monotonic() + 300
            while server.request_for("/" + name) is None and time.monotonic() < deadline:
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
