#!/usr/bin/env python3
"""Reads the resources back from the Windows program file (with icoutils' wrestool) and checks
them against what the program must carry: Form1's description, the icon and the version block.

Usage: check_resources.py PIXELMOTH_EXE SOURCE_ROOT VERSION
  VERSION: project(VERSION), up to four numbers; the missing ones are 0 in the version block.
"""
import struct
import subprocess
import sys
from pathlib import Path

GERMAN_GERMANY = 0x0407
NEUTRAL = 0
RT_ICON, RT_RCDATA, RT_GROUP_ICON, RT_VERSION = 3, 10, 14, 16

EXPECTED_FIXED = {
    "signature": 0xFEEF04BD,
    # "file version" and "product version": the project's version, filled in by main()
    "flags": 0,
    "operating system": 0x00000004,  # VOS__WINDOWS32
    "file type": 0x00000001,  # VFT_APP
    "file subtype": 0,
}
EXPECTED_STRINGS = {
    "CompanyName": "",
    "FileDescription": "",
    # "FileVersion": the project's version, filled in by main()
    "InternalName": "",
    "LegalCopyright": "",
    "LegalTrademarks": "",
    "OriginalFilename": "",
    "ProductName": "",
    "ProductVersion": "1.0.0.0",
    "Comments": "",
}
EXPECTED_STRING_TABLE = "040704E4"
EXPECTED_TRANSLATION = [(GERMAN_GERMANY, 0x04E4)]

failures = []


def check(what, actual, expected):
    if actual == expected:
        print(f"ok {what}: {actual!r}")
    else:
        print(f"FAIL {what}: {actual!r}, expected {expected!r}")
        failures.append(what)


def resources(exe):
    """(type, name, language) of every resource, as wrestool lists them."""
    listing = subprocess.run(["wrestool", "-l", str(exe)], check=True, capture_output=True, text=True).stdout
    found = []
    for line in listing.splitlines():
        fields = dict(part.lstrip("-").split("=", 1) for part in line.split() if part.startswith("--"))
        found.append((int(fields["type"]), fields["name"].strip("'"), int(fields["language"])))
    return found


def raw(exe, kind, name):
    return subprocess.run(["wrestool", "-x", "--raw", f"--type={kind}", f"--name={name}", str(exe)], check=True,
                          capture_output=True).stdout


def version_node(data, at):
    """One node of a version resource: (key, value bytes, value is text, children, end offset)."""
    length, value_length, is_text = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_at = at + 6
    key_end = key_at
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[key_at:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if is_text else value_length
    value = data[value_at:value_at + value_size]
    children = []
    child_at = (value_at + value_size + 3) & ~3
    while child_at < end:
        child = version_node(data, child_at)
        children.append(child)
        child_at = (child[4] + 3) & ~3
    return key, value, bool(is_text), children, end


def text_value(value):
    return value.decode("utf-16-le").rstrip("\0")


def check_version(exe):
    key, value, _, children, _ = version_node(raw(exe, RT_VERSION, 1), 0)
    check("version block key", key, "VS_VERSION_INFO")
    fields = struct.unpack_from("<13I", value)
    split = lambda high, low: (high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF)
    fixed = {
        "signature": fields[0],
        "file version": split(fields[2], fields[3]),
        "product version": split(fields[4], fields[5]),
        "flags": fields[7],
        "operating system": fields[8],
        "file type": fields[9],
        "file subtype": fields[10],
    }
    for name, expected in EXPECTED_FIXED.items():
        check(f"fixed {name}", fixed[name], expected)

    blocks = {child[0]: child for child in children}
    check("version blocks", sorted(blocks), ["StringFileInfo", "VarFileInfo"])
    tables = blocks["StringFileInfo"][3]
    check("string tables", [t[0] for t in tables], [EXPECTED_STRING_TABLE])
    strings = {s[0]: text_value(s[1]) for s in tables[0][3]}
    check("string names", sorted(strings), sorted(EXPECTED_STRINGS))
    for name, expected in EXPECTED_STRINGS.items():
        check(f"string {name}", strings.get(name), expected)
    translations = [v for v in blocks["VarFileInfo"][3] if v[0] == "Translation"]
    check("translation entries", len(translations), 1)
    pairs = translations[0][1]
    check("translation", [struct.unpack_from("<HH", pairs, i) for i in range(0, len(pairs), 4)], EXPECTED_TRANSLATION)


def icon_data_of(description):
    """The bytes of Icon.Data in a form description."""
    start = description.index("Icon.Data = {") + len("Icon.Data = {")
    return bytes.fromhex("".join(description[start:description.index("}", start)].split()))


def check_icon(exe, root, listed):
    group = raw(exe, RT_GROUP_ICON, "MAINICON")
    reserved, kind, count = struct.unpack_from("<HHH", group, 0)
    check("icon group header", (reserved, kind, count), (0, 1, 1))
    width, height, colours, _, planes, bits, size, icon_id = struct.unpack_from("<BBBBHHIH", group, 6)
    check("icon size", (width, height), (32, 32))
    check("icon colours (0: 256)", colours, 0)
    check("icon planes and bits per pixel", (planes, bits), (1, 8))

    image = raw(exe, RT_ICON, icon_id)
    check("icon image length", len(image), size)
    header = struct.unpack_from("<IiiHHIIiiII", image, 0)
    check("icon bitmap: width, twice the height, bits", (header[1], header[2], header[4]), (32, 64, 8))
    check("icon colour table entries", header[9] or 256, 256)

    icon_file = (root / "app" / "pixelmoth.ico").read_bytes()
    offset = struct.unpack_from("<I", icon_file, 18)[0]
    check("icon image is app/pixelmoth.ico's", image == icon_file[offset:], True)
    check("icon group language", [lang for kind, name, lang in listed if kind == RT_GROUP_ICON and name == "MAINICON"],
          [GERMAN_GERMANY])
    check("icon language", [lang for kind, name, lang in listed if kind == RT_ICON and name == str(icon_id)],
          [GERMAN_GERMANY])
    return icon_file


def main():
    exe, root = Path(sys.argv[1]), Path(sys.argv[2])
    numbers = tuple(int(part) for part in sys.argv[3].split("."))
    numbers += (0,) * (4 - len(numbers))
    EXPECTED_FIXED["file version"] = EXPECTED_FIXED["product version"] = numbers
    EXPECTED_STRINGS["FileVersion"] = ".".join(str(n) for n in numbers)
    listed = resources(exe)

    description = raw(exe, RT_RCDATA, "TFORM1")
    check("TFORM1 is ui/Unit1.dfm, byte for byte", description == (root / "ui" / "Unit1.dfm").read_bytes(), True)
    check("TFORM1 language", [lang for kind, name, lang in listed if kind == RT_RCDATA and name == "TFORM1"], [NEUTRAL])

    icon_file = check_icon(exe, root, listed)
    check("Form1's Icon.Data is the program's icon", icon_data_of(description.decode("latin-1")) == icon_file, True)

    check_version(exe)
    check("version language", [lang for kind, name, lang in listed if kind == RT_VERSION], [GERMAN_GERMANY])

    print(f"{len(failures)} check(s) failed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
