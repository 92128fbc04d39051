#!/usr/bin/env python3
"""The portable zip as a Windows user unpacks it: the program, the readme and the licence, nothing
else; the texts in Windows line endings, the readme in UTF-8 with a byte order mark (Notepad reads
a file without one in the system's code page), written for users, with no build steps and no
pictures. Argument: the zip."""
import re
import sys
import zipfile

BOM = b"\xef\xbb\xbf"


def line_end_faults(data):
    """Where a line ends other than in CR LF, or the text does not end with one."""
    faults = []
    for match in re.finditer(rb"\r(?!\n)|(?<!\r)\n", data):
        kind = "CR" if match.group() == b"\r" else "LF"
        faults.append(f"bare {kind} at byte {match.start()}")
    if not data.endswith(b"\r\n"):
        faults.append("no line end at the end")
    return faults


def main(path):
    faults = []
    with zipfile.ZipFile(path) as archive:
        names = sorted(archive.namelist())
        if names != ["LICENSE", "Readme.txt", "velmora.exe"]:
            faults.append(f"the zip holds {names}")
        readme = archive.read("Readme.txt") if "Readme.txt" in names else b""
        licence = archive.read("LICENSE") if "LICENSE" in names else b""
    if not readme.startswith(BOM):
        faults.append("Readme.txt has no byte order mark")
    body = readme[len(BOM):] if readme.startswith(BOM) else readme
    if body.startswith(BOM):
        faults.append("Readme.txt has two byte order marks")
    try:
        text = body.decode("utf-8")
    except UnicodeDecodeError as error:
        faults.append(f"Readme.txt is not UTF-8: {error}")
        text = ""
    faults += [f"Readme.txt: {fault}" for fault in line_end_faults(body)]
    faults += [f"LICENSE: {fault}" for fault in line_end_faults(licence)]
    if not re.search("[А-Яа-яЁё]", text):
        faults.append("Readme.txt has no Russian text")
    for what, pattern in (("a picture", r"!\[|\.png\b"),
                          ("a build step", r"\b(c?make|ninja|mingw|git clone|apt(-get)?)\b")):
        found = re.search(pattern, text, re.IGNORECASE)
        if found:
            faults.append(f"Readme.txt holds {what}: {found.group()!r}")
    for needed in ("Internet Explorer", "Firefox", "Windows 7", "drovik@velmora.example"):
        if needed not in text:
            faults.append(f"Readme.txt does not mention {needed}")
    for fault in faults:
        print(fault)
    print("package: " + ("ok" if not faults else f"{len(faults)} fault(s)"))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
