#!/usr/bin/env python3
"""Prints the texts of a window layout (.ui) as a script for the web page: for every widget
with a name, its text, tool tip and place-holder, and the heading of the panel it lies in, so
that the page labels its controls as the window does."""
import json
import sys
import xml.etree.ElementTree as ElementTree


def string_property(widget, name):
    for prop in widget.findall("property"):
        if prop.get("name") == name:
            value = prop.find("string")
            return value.text if value is not None else None
    return None


def heading_of(panel):
    for child in panel.findall("widget"):
        if string_property(child, "role") == "heading":
            return string_property(child, "text")
    return None


def main(path):
    texts = {}

    def walk(widget, heading):
        if string_property(widget, "role") == "panel":
            heading = heading_of(widget)
        name = widget.get("name")
        entry = {key: string_property(widget, prop)
                 for key, prop in (("text", "text"), ("toolTip", "toolTip"),
                                   ("placeholder", "placeholderText"))}
        entry = {key: value for key, value in entry.items() if value is not None}
        if name and entry:
            texts[name] = dict(entry, heading=heading) if heading else entry
        for child in widget.findall("widget"):
            walk(child, heading)

    root = ElementTree.parse(path).getroot().find("widget")
    walk(root, None)
    print("// Generated from " + path.split("/")[-1] + " by scripts/layout-texts.py.")
    print("self.krvLayoutTexts = " + json.dumps(texts, indent=1, ensure_ascii=False) + ";")


if __name__ == "__main__":
    main(sys.argv[1])
