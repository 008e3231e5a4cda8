#!/usr/bin/env python3
"""Serves the built site on 127.0.0.1 with the headers its _headers file gives each path (the
Content-Security-Policy), as a static host does. Standard error gets one line once the port is
bound ("Serving SITE_DIR on http://127.0.0.1:PORT/"), then every request.

    serve-web.py SITE_DIR PORT"""
import functools
import http.server
import sys
from pathlib import Path


def read_headers(path):
    """The _headers file: a path on a line of its own, then its "  Name: value" lines."""
    rules = {}
    current = None
    for line in path.read_text(encoding="utf-8").splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        if line[0].isspace():
            name, _, value = line.strip().partition(":")
            rules[current].append((name.strip(), value.strip()))
        else:
            current = line.strip()
            rules[current] = []
    return rules


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".webmanifest": "application/manifest+json", ".js": "text/javascript"}

    def __init__(self, *args, rules, **kwargs):
        self.rules = rules
        super().__init__(*args, **kwargs)

    def end_headers(self):
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        for name, value in self.rules.get(path, []):
            self.send_header(name, value)
        super().end_headers()


def main():
    site, port = Path(sys.argv[1]), int(sys.argv[2])
    handler = functools.partial(Handler, directory=str(site), rules=read_headers(site / "_headers"))
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        # The sign a caller waits for before it connects.
        print(f"Serving {site} on http://127.0.0.1:{port}/", file=sys.stderr, flush=True)
        server.serve_forever()


if __name__ == "__main__":
    main()
