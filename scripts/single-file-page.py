#!/usr/bin/env python3
"""Writes the web page as one file that runs from the disk (a double-click opens it from
file://, where a page may load no other file and start no worker from a file): the style and
the scripts inlined, the worker's code (the core with its wasm inside, new-image.js and
worker.js) held in the page as text and started from a Blob, the favicon as data. A page on the
disk is installed as no app: the manifest and its icons stay out. Its Content-Security-Policy
allows exactly those inline scripts and that style (by their SHA-256) and still no connection.

    single-file-page.py SITE_DIR OUTPUT"""
import base64
import hashlib
import re
import sys
from pathlib import Path

WORKER_SOURCE_ID = "krv-worker-source"


def read(site, name):
    return (site / name).read_text(encoding="utf-8")


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode() + "'"


def inline_text(text, name):
    # Inside a script or style element an end tag would end it early, and "<!--" could make
    # the parser pass over the real end tag.
    if re.search(r"</(script|style)|<!--", text, re.IGNORECASE):
        sys.exit(f"single-file-page: {name} holds an end tag and cannot be inlined")
    return text


def replace_once(page, old, new):
    if page.count(old) != 1:
        sys.exit(f"single-file-page: index.html must hold {old!r} once")
    return page.replace(old, new)


def main():
    site, output = Path(sys.argv[1]), Path(sys.argv[2])
    page = read(site, "index.html")
    style = inline_text(read(site, "style.css"), "style.css")
    scripts = [inline_text(read(site, name), name) for name in ("layout-texts.js", "page.js")]
    worker = inline_text(
        read(site, "krv-core.js") + "\n" + read(site, "new-image.js") + "\n"
        # In a function of its own, so that its "use strict" holds for it alone, as in its file.
        + "(() => {\n" + read(site, "worker.js") + "\n})();\n", "the worker")

    page = replace_once(page, '<link rel="stylesheet" href="style.css">', f"<style>{style}</style>")
    favicon = base64.b64encode((site / "favicon.ico").read_bytes()).decode()
    page = replace_once(page, '<link rel="icon" href="favicon.ico"',
                        f'<link rel="icon" href="data:image/x-icon;base64,{favicon}"')
    page = replace_once(page, '<link rel="manifest" href="manifest.webmanifest">\n', "")
    page = replace_once(
        page, '<link rel="icon" href="icon-192.png" type="image/png" sizes="192x192">\n', "")
    page = replace_once(page, '<script src="layout-texts.js" defer></script>\n', "")
    page = replace_once(page, '<script src="page.js" defer></script>\n', "")
    # At the end of the body the scripts find the page parsed, as defer gave them.
    page = replace_once(page, "</body>", (
        f'<script type="text/plain" id="{WORKER_SOURCE_ID}">{worker}</script>\n'
        + "".join(f"<script>{script}</script>\n" for script in scripts) + "</body>"))
    policy = ("default-src 'none'; script-src " + " ".join(digest(s) for s in scripts)
              + " 'wasm-unsafe-eval'; connect-src 'none'; worker-src blob:; style-src "
              + digest(style) + "; img-src blob: data:; object-src 'none'; base-uri 'none'; "
              "form-action 'none'")
    page, count = re.subn(r'(http-equiv="Content-Security-Policy"\s+content=")[^"]*"',
                          lambda m: m.group(1) + policy + '"', page)
    if count != 1:
        sys.exit("single-file-page: index.html must hold one Content-Security-Policy")
    if re.search(r"<script[^>]*\ssrc=|<link[^>]*\shref=(?!\"data:)", page):
        sys.exit("single-file-page: index.html loads a file that is not inlined here")
    output.write_text(page, encoding="utf-8")


if __name__ == "__main__":
    main()
