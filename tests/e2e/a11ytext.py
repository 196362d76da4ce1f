#!/usr/bin/python3
"""Prints the names of every accessible object of the running program, one per line,
as a screen reader reads them (Debian's python3-pyatspi on the session bus)."""
import sys

import pyatspi


def walk(node, depth=0):
    if depth > 30 or node is None:
        return
    try:
        name = node.name
    except Exception:
        return
    if name:
        print(name)
    for i in range(node.childCount):
        walk(node.getChildAtIndex(i), depth + 1)


program = sys.argv[1] if len(sys.argv) > 1 else "marovia"
desktop = pyatspi.Registry.getDesktop(0)
for i in range(desktop.childCount):
    app = desktop.getChildAtIndex(i)
    if app is not None and app.name.lower() == program.lower():
        walk(app)
