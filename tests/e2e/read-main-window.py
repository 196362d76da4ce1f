#!/usr/bin/python3
"""Reads the main window of the running program as a screen reader does, through
at-spi, and prints what it finds as JSON: every grid cell with its name and
description, and the name, description and text of the rank displays, the query
button, the site box and the note under the ranks.

Debian's /usr/bin/python3 with python3-pyatspi; the program must run with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on the same session bus.
"""
import json
import sys

import pyatspi


def walk(node, depth=0):
    yield node
    if depth > 12:
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def text_of(node):
    try:
        t = node.queryText()
        return t.getText(0, t.characterCount)
    except NotImplementedError:
        return None


def main_window():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for frame in app:
            if frame is not None and frame.name == "Marovia":
                return frame
    return None


def read():
    frame = main_window()
    if frame is None:
        return {"error": "no main window"}
    found = {"cells": [], "controls": []}
    for node in walk(frame):
        role = node.getRoleName()
        if role == "table" and node.name == "查询结果":
            table = node.queryTable()
            for row in range(table.nRows):
                for col in range(table.nColumns):
                    cell = table.getAccessibleAt(row, col)
                    found["cells"].append({"col": col, "row": row, "name": cell.name,
                                           "description": cell.description})
        else:
            value = text_of(node)
            if not node.name and value is None:
                continue
            entry = {"name": node.name, "role": role, "description": node.description,
                     "enabled": node.getState().contains(pyatspi.STATE_ENABLED)}
            if value is not None:
                entry["text"] = value
            found["controls"].append(entry)
    return found


if __name__ == "__main__":
    json.dump(read(), sys.stdout, ensure_ascii=False, indent=1)
    print()
