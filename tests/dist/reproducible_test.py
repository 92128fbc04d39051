#!/usr/bin/env python3
"""One commit gives the same release, byte for byte, whoever builds it.

Clones the checkout twice (its commit, and whatever it changes that is not committed yet), into folders of different names and lengths, and runs
make dist's script in each, one after the other, as two different users would: another home
folder, time zone, locale and umask, and SOURCE_DATE_EPOCH unset so that each takes the
commit's time itself. The three artifacts must be identical. Then what they hold: the
executable's header carries the commit's time and a checksum that matches its bytes, every file
in the zip carries the commit's time and plain permissions, and no artifact names a folder of the
build.

    reproducible_test.py --source <checkout> --work <scratch folder>
"""
import argparse
import datetime
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import zipfile

ARTIFACTS = ("velmora.exe", "velmora-{version}-portable.zip", "velmora-{version}-setup.exe")

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def git(source, *args):
    return subprocess.run(["git", "-C", source, *args], check=True, capture_output=True, text=True).stdout.strip()


def clone(source, folder):
    """The checked-out commit, with the checkout's changes not yet committed and its new files."""
    subprocess.run(["git", "clone", "--quiet", "--no-hardlinks", source, folder], check=True)
    changes = subprocess.run(["git", "-C", source, "diff", "--binary", "HEAD"], check=True,
                             capture_output=True).stdout
    if changes:
        subprocess.run(["git", "-C", folder, "apply", "--whitespace=nowarn"], input=changes, check=True)
    new_files = subprocess.run(["git", "-C", source, "ls-files", "-z", "--others", "--exclude-standard"],
                               check=True, capture_output=True).stdout.split(b"\0")
    for name in filter(None, (os.fsdecode(n) for n in new_files)):
        os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
        shutil.copy2(os.path.join(source, name), os.path.join(folder, name))


def build(source, folder, home, environment, umask):
    clone(source, folder)
    os.makedirs(home)
    # Unsigned, whatever the caller's environment says: a signature holds the time it was made.
    env = {k: v for k, v in os.environ.items()
           if k not in ("SOURCE_DATE_EPOCH", "VELMORA_DIST_DIR") and not k.startswith("VELMORA_SIGN_")}
    env.update(environment, HOME=home)
    result = subprocess.run(["bash", "scripts/dist.sh"], cwd=folder, env=env, capture_output=True, text=True,
                            preexec_fn=lambda: os.umask(umask))
    sys.stdout.write(result.stdout)
    if result.returncode != 0:
        sys.stdout.write(result.stderr)
        raise SystemExit("FAIL: make dist failed in " + folder)
    return result.stdout


def pe_checksum(data, checksum_offset):
    """The PE header's checksum: the file summed as 16-bit words with carries folded, the
    checksum field itself counted as zero, plus the file's length."""
    total = 0
    padded = data + (b"\0" if len(data) % 2 else b"")
    for (word,) in struct.iter_unpack("<H", padded):
        total += word
    for i in range(2):
        total -= data[checksum_offset + 2 * i] | (data[checksum_offset + 2 * i + 1] << 8)
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return (total + len(data)) & 0xFFFFFFFF


def check_executable(path, epoch):
    data = open(path, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        fail(f"{path} is not a PE file")
        return
    stamp = struct.unpack_from("<I", data, pe + 8)[0]
    if stamp != epoch:
        fail(f"velmora.exe's header time stamp is {stamp}, not the commit's time {epoch}")
    checksum_offset = pe + 24 + 64  # COFF header, then the optional header's checksum field
    stored = struct.unpack_from("<I", data, checksum_offset)[0]
    computed = pe_checksum(data, checksum_offset)
    if stored != computed:
        fail(f"velmora.exe's header checksum is {stored:#010x}; its bytes give {computed:#010x}")


def check_zip(path, epoch):
    # The zip stores times to two seconds (zip rounds an odd second up), as local times; the
    # build stores them in UTC.
    expected = datetime.datetime.fromtimestamp(epoch + epoch % 2, datetime.timezone.utc).timetuple()[:6]
    with zipfile.ZipFile(path) as archive:
        if "velmora.exe" not in archive.namelist():
            fail(f"the zip holds no velmora.exe: {archive.namelist()}")
        for info in archive.infolist():
            if info.date_time != expected:
                fail(f"{info.filename} in the zip carries {info.date_time}, not the commit's time {expected}")
            mode = info.external_attr >> 16
            if mode & 0o777 != 0o644:
                fail(f"{info.filename} in the zip has mode {mode & 0o777:o}, not 644")
            if info.extra:
                fail(f"{info.filename} in the zip has extra fields {info.extra!r}")


def check_no_paths(path, folders):
    data = open(path, "rb").read()
    for folder in folders:
        for form in (folder.encode(), folder.encode("utf-16-le"), ("Z:" + folder.replace("/", "\\")).encode()):
            if form in data:
                fail(f"{os.path.basename(path)} holds the build folder {folder}")
                break


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    options = parser.parse_args()
    source = os.path.abspath(options.source)
    work = os.path.abspath(options.work)
    try:
        commit = git(source, "rev-parse", "HEAD")
    except (subprocess.CalledProcessError, FileNotFoundError):
        print("not a git checkout: nothing to clone")
        return 77
    epoch = int(git(source, "log", "-1", "--format=%ct"))
    if git(source, "status", "--porcelain"):
        print(f"note: the checkout has changes not committed; both builds take them, on the commit {commit}")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    first = os.path.join(work, "a")
    second = os.path.join(work, "второй build folder, longer")
    build(source, first, os.path.join(work, "home-a"),
          {"TZ": "Pacific/Kiritimati", "LC_ALL": "ru_RU.UTF-8", "LANG": "ru_RU.UTF-8"}, 0o022)
    build(source, second, os.path.join(work, "home-b"),
          {"TZ": "America/St_Johns", "LC_ALL": "en_US.UTF-8", "LANG": "en_US.UTF-8"}, 0o077)

    with open(os.path.join(source, "CMakeLists.txt")) as cmake:
        version = next(line.split("VERSION")[1].split()[0] for line in cmake if line.startswith("project(Velmora"))
    for pattern in ARTIFACTS:
        name = pattern.format(version=version)
        a = open(os.path.join(first, "dist", name), "rb").read()
        b = open(os.path.join(second, "dist", name), "rb").read()
        if a != b:
            where = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
            fail(f"{name} differs between the two builds ({len(a)} and {len(b)} bytes, first at byte {where})")
        else:
            print(f"same: {name}  SHA-256 {hashlib.sha256(a).hexdigest()}")
        for folder in (first, second):
            check_no_paths(os.path.join(folder, "dist", name), [first, second, work])

    check_executable(os.path.join(first, "dist", "velmora.exe"), epoch)
    check_zip(os.path.join(first, "dist", f"velmora-{version}-portable.zip"), epoch)

    if not failures:
        shutil.rmtree(work, ignore_errors=True)
        print(f"reproducible: commit {commit[:12]} gives the same three artifacts in two folders")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
