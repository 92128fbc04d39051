#!/usr/bin/env python3
"""make dist signs the release when it is given a certificate, and keeps the password secret.

Makes a code-signing certificate of its own (openssl req -x509, then a PKCS#12 file locked with a
random password kept in a file), runs make dist's script with it, and checks:
- osslsigncode verify accepts velmora.exe, the installer and the uninstaller the installer writes
  (installed silently under Wine), and refuses the unsigned velmora.exe of the same commit;
- the zip and the installer hold the signed velmora.exe, which is still terminal-server aware;
- the "unsigned" SHA-256 lines name exactly the files of the unsigned build (the dist fixture),
  and the signed velmora.exe has the Authenticode digest of that unsigned build signed by anyone;
- the password is on no command line (every osslsigncode call is recorded by a stand-in on PATH
  that then runs the real one), in no environment and in no output, and nothing asks a
  time-stamping server for a stamp unless told to;
- a wrong password, or one of the two variables alone, fails and leaves no artifact.

    signing_test.py --source <checkout> --work <scratch folder> --unsigned <folder of make dist's unsigned build>
"""
import argparse
import hashlib
import os
import re
import secrets
import shutil
import struct
import subprocess
import sys
import zipfile

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def verifies(path, ca):
    result = subprocess.run(["osslsigncode", "verify", "-CAfile", ca, "-in", path], capture_output=True, text=True)
    return result.returncode == 0 and "Signature verification: ok" in result.stdout


def authenticode_digest(path):
    result = subprocess.run(["osslsigncode", "verify", "-in", path], capture_output=True, text=True)
    match = re.search(r"Current message digest\s*:\s*([0-9A-F]+)", result.stdout)
    return match.group(1) if match else None


def terminal_server_aware(data):
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    (characteristics,) = struct.unpack_from("<H", data, pe + 24 + 70)
    return data[pe:pe + 4] == b"PE\0\0" and characteristics & 0x8000 != 0


def make_certificate(folder, password):
    key, cert = os.path.join(folder, "key.pem"), os.path.join(folder, "cert.pem")
    pkcs12, password_file = os.path.join(folder, "signing.p12"), os.path.join(folder, "password")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "2", "-subj", "/CN=Velmora Signing Test", "-addext", "extendedKeyUsage=codeSigning"],
                   check=True, capture_output=True)
    fd = os.open(password_file, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    with os.fdopen(fd, "w") as f:
        f.write(password + "\n")
    subprocess.run(["openssl", "pkcs12", "-export", "-inkey", key, "-in", cert, "-out", pkcs12,
                    "-passout", "file:" + password_file], check=True, capture_output=True)
    os.remove(key)
    return cert, pkcs12, password_file


def make_recorder(folder):
    """An osslsigncode first on PATH that writes down its arguments and environment, then runs the real one."""
    real = shutil.which("osslsigncode")
    bin_folder = os.path.join(folder, "bin")
    os.makedirs(bin_folder)
    log = os.path.join(folder, "calls")
    os.makedirs(log)
    stand_in = os.path.join(bin_folder, "osslsigncode")
    with open(stand_in, "w") as f:
        f.write(f"""#!/bin/sh
call="{log}/$$"
printf '%s\\n' "$@" > "$call.argv"
env > "$call.env"
exec "{real}" "$@"
""")
    os.chmod(stand_in, 0o755)
    return bin_folder, log


def run_dist(source, dist, environment):
    env = {k: v for k, v in os.environ.items() if not k.startswith("VELMORA_SIGN_") and k != "SOURCE_DATE_EPOCH"}
    env.update(environment, VELMORA_DIST_DIR=dist)
    return subprocess.run(["bash", "scripts/dist.sh"], cwd=source, env=env, capture_output=True, text=True)


def listed_hashes(text):
    """The (name, SHA-256) lines of dist.sh's output, before and after its "Unsigned" heading."""
    signed, unsigned, current = {}, {}, None
    for line in text.splitlines():
        if line.startswith("Built in"):
            current = signed
        elif line.startswith("Unsigned"):
            current = unsigned
        match = re.match(r"\s+(\S+)\s+\d+ bytes\s+SHA-256 ([0-9a-f]{64})$", line)
        if match and current is not None:
            current[match.group(1)] = match.group(2)
    return signed, unsigned


def check_installed(setup, cert, work):
    """Installs the signed installer silently under Wine, checks what it put down, and uninstalls."""
    if not os.environ.get("WINEPREFIX"):
        fail("no Wine prefix to install into (run through make test)")
        return
    folder = f"C:\\velmora-signing-{os.getpid()}"
    unix = subprocess.run(["winepath", "-u", folder], capture_output=True, text=True).stdout.strip()
    installed = subprocess.run(["wine", setup, "/S", "/D=" + folder], capture_output=True, timeout=600)
    try:
        if installed.returncode != 0:
            fail(f"the signed installer ends with {installed.returncode}")
            return
        uninstaller = os.path.join(unix, "uninstall.exe")
        if not os.path.exists(uninstaller):
            fail(f"the installer wrote no uninstall.exe in {unix}")
            return
        if not verifies(uninstaller, cert):
            fail("the uninstaller that the installer writes is not signed")
        with open(os.path.join(unix, "velmora.exe"), "rb") as f:
            if hashlib.sha256(f.read()).hexdigest() != sha256(os.path.join(work, "dist", "velmora.exe")):
                fail("the installer holds another velmora.exe than the signed one")
        # In place (_?=), so that it ends before Wine returns.
        subprocess.run(["wine", uninstaller, "/S", "_?=" + folder], capture_output=True, timeout=600)
    finally:
        if unix:
            shutil.rmtree(unix, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--unsigned", required=True)
    options = parser.parse_args()
    source, work = os.path.abspath(options.source), os.path.abspath(options.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    with open(os.path.join(source, "CMakeLists.txt")) as cmake:
        version = next(line.split("VERSION")[1].split()[0] for line in cmake if line.startswith("project(Velmora"))
    names = ("velmora.exe", f"velmora-{version}-portable.zip", f"velmora-{version}-setup.exe")

    password = "Velmora-" + secrets.token_urlsafe(18)
    cert, pkcs12, password_file = make_certificate(work, password)
    bin_folder, calls = make_recorder(work)
    dist = os.path.join(work, "dist")
    signing = {"VELMORA_SIGN_PKCS12": pkcs12, "VELMORA_SIGN_PASSWORD_FILE": password_file,
               "PATH": bin_folder + os.pathsep + os.environ["PATH"]}
    result = run_dist(source, dist, signing)
    sys.stdout.write(result.stdout)
    if result.returncode != 0:
        sys.stdout.write(result.stderr)
        fail(f"dist.sh with a certificate ends with {result.returncode}")
        return 1

    exe, zip_path, setup = (os.path.join(dist, name) for name in names)
    for path in (exe, setup):
        if not verifies(path, cert):
            fail(f"osslsigncode verify refuses {os.path.basename(path)}")
    if verifies(os.path.join(options.unsigned, "velmora.exe"), cert):
        fail("osslsigncode verify accepts the unsigned velmora.exe: the check proves nothing")
    with open(exe, "rb") as f:
        signed_exe = f.read()
    if not terminal_server_aware(signed_exe):
        fail("the signed velmora.exe is not terminal-server aware")
    with zipfile.ZipFile(zip_path) as archive:
        if archive.read("velmora.exe") != signed_exe:
            fail("the portable zip holds another velmora.exe than the signed one")
    check_installed(setup, cert, work)

    # The unsigned build signed by someone else covers the same bytes as the release's signature.
    other_key, other_cert = os.path.join(work, "other-key.pem"), os.path.join(work, "other-cert.pem")
    other_signed = os.path.join(work, "other-signed.exe")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", other_key, "-out",
                    other_cert, "-days", "2", "-subj", "/CN=Somebody Else"], check=True, capture_output=True)
    subprocess.run(["osslsigncode", "sign", "-certs", other_cert, "-key", other_key, "-h", "sha256",
                    "-in", os.path.join(options.unsigned, "velmora.exe"), "-out", other_signed],
                   check=True, capture_output=True)
    release_digest, own_digest = authenticode_digest(exe), authenticode_digest(other_signed)
    if not release_digest or release_digest != own_digest:
        fail(f"the signed velmora.exe's Authenticode digest {release_digest} is not the unsigned build's {own_digest}")

    signed, unsigned = listed_hashes(result.stdout)
    for name in names:
        if signed.get(name) != sha256(os.path.join(dist, name)):
            fail(f"the signed {name} is listed as {signed.get(name)}, not as the file's SHA-256")
        expected = sha256(os.path.join(options.unsigned, name))
        if unsigned.get(name) != expected:
            fail(f"the unsigned {name} is listed as {unsigned.get(name)}, not as the unsigned build's {expected}")
        if signed.get(name) == expected:
            fail(f"the signed {name} is the unsigned one")

    recorded = sorted(os.listdir(calls))
    argvs = [open(os.path.join(calls, n)).read() for n in recorded if n.endswith(".argv")]
    environments = [open(os.path.join(calls, n)).read() for n in recorded if n.endswith(".env")]
    signs = [a for a in argvs if a.startswith("sign\n")]
    if len(signs) != 3:
        fail(f"osslsigncode signed {len(signs)} files, not 3 (velmora.exe, the uninstaller, the installer)")
    for argv in signs:
        if "-readpass\n" + password_file + "\n" not in argv:
            shown = argv.replace(password, "<the password>").replace("\n", " ")
            fail("a signing call does not read the password from its file: " + shown)
        if "\n-ts\n" in argv or "\n-t\n" in argv:
            fail("a time-stamping server was asked without VELMORA_SIGN_TIMESTAMP_URL")
    for where, text in [("a command line", a) for a in argvs] + [("an environment", e) for e in environments] + [
            ("the output", result.stdout + result.stderr)]:
        if password in text:
            fail(f"the password is in {where}")

    # Refusals: each leaves dist empty of artifacts, and shows no password.
    wrong = os.path.join(work, "wrong-password")
    with open(wrong, "w") as f:
        f.write("not the password\n")
    for label, environment in (
            ("a wrong password", {"VELMORA_SIGN_PKCS12": pkcs12, "VELMORA_SIGN_PASSWORD_FILE": wrong}),
            ("the certificate without a password file", {"VELMORA_SIGN_PKCS12": pkcs12}),
            ("a password file without a certificate", {"VELMORA_SIGN_PASSWORD_FILE": password_file}),
            ("a certificate that is not there", {"VELMORA_SIGN_PKCS12": pkcs12 + ".missing",
                                                  "VELMORA_SIGN_PASSWORD_FILE": password_file})):
        refused = run_dist(source, dist, environment)
        left = [n for n in names if os.path.exists(os.path.join(dist, n))]
        if refused.returncode == 0:
            fail(f"dist.sh with {label} succeeds")
        if left:
            fail(f"dist.sh with {label} leaves {left}")
        if password in refused.stdout + refused.stderr or "not the password" in refused.stdout + refused.stderr:
            fail(f"dist.sh with {label} shows a password")

    if not failures:
        shutil.rmtree(work, ignore_errors=True)
        print("signing: velmora.exe, the uninstaller and the installer are signed; "
              "the unsigned SHA-256 are the unsigned build's; the password showed nowhere")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
