#!/usr/bin/env python3
"""Writes the Windows download: a zip of the given files under their names in it, each with the
same fixed time, so that the same files always give the same zip. A name ending in .txt is
written with CR LF line ends, as Windows' Notepad of old expects.

    windows-zip.py ZIP NAME_IN_ZIP=FILE..."""
import os
import sys
import zipfile

# 2000-01-01: any fixed time; zip times cannot be earlier than 1980.
FIXED_TIME = (2000, 1, 1, 0, 0, 0)


def main():
    target = sys.argv[1]
    with zipfile.ZipFile(target + ".part", "w", zipfile.ZIP_DEFLATED) as archive:
        for entry in sys.argv[2:]:
            name, _, source = entry.partition("=")
            with open(source, "rb") as file:
                data = file.read()
            if name.endswith(".txt"):
                data = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
            info = zipfile.ZipInfo(name, FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            archive.writestr(info, data)
    os.replace(target + ".part", target)


if __name__ == "__main__":
    main()
