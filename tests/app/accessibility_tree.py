#!/usr/bin/python3
"""What a screen reader finds in the window, through AT-SPI: the real window on a private X
display, its accessible tree walked with pyatspi. Run inside dbus-run-session, which gives the
program and this script a session bus of their own (and with it the accessibility bus).

    dbus-run-session -- accessibility_tree.py KRV_RANDOMIZER"""
import os
import subprocess
import sys
import unittest

import gi

gi.require_version("Atspi", "2.0")
import pyatspi  # noqa: E402
from gi.repository import GLib  # noqa: E402

from desktop_session import Display  # noqa: E402

PROGRAM = None
CONTROLS = {"push button", "radio button", "check box", "combo box", "text", "spin button",
            "menu item", "toggle button"}
OPTION_PANELS = {"Map models", "Encounter creatures", "Encounter techniques",
                 "Innate techniques", "Vexolutions", "Story safety", "Extras"}
LOGO = "KRV Randomizer logo"


def walk(node):
    yield node
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from walk(child)


def relation_targets(node, kind):
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == kind:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


class Running_window:
    """The program on the display, until its window is in the tree (the scene's boxes are made
    before it is shown). Waits on the program's own announcements (children added, windows
    made, focus), never on the clock; ends at once if the program does."""

    def __init__(self, display, layout, scene):
        env = display.environment(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", KRV_LAYOUT=layout,
                                  KRV_SCENE=scene)
        self.process = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.DEVNULL)
        self.window = None
        loop = GLib.MainLoop()

        def look(*_):
            if self.window is None:
                self.window = self.find()
            if self.window is not None or self.process.poll() is not None:
                loop.quit()
            return False

        events = ("object:children-changed", "window:create", "window:activate",
                  "object:state-changed:focused", "object:state-changed:showing")
        pyatspi.Registry.registerEventListener(look, *events)
        GLib.child_watch_add(GLib.PRIORITY_DEFAULT, self.process.pid, look)
        GLib.idle_add(look)
        loop.run()
        pyatspi.Registry.deregisterEventListener(look, *events)

    def find(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            application = desktop.getChildAtIndex(index)
            if application is None or application.get_process_id() != self.process.pid:
                continue
            for window in application:
                if window is None or window.name != "KRV Randomizer":
                    continue
                if any(node.getRoleName() == "radio button" for node in walk(window)):
                    return window
        return None

    def close(self):
        self.process.kill()
        self.process.wait()


class Accessibility_tree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = Display()

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def open(self, layout, scene=""):
        running = Running_window(self.display, layout, scene)
        self.addCleanup(running.close)
        self.assertIsNotNone(running.window, f"{layout}: no window in the accessible tree")
        return running.window

    def check_window(self, layout):
        # Randomize with no image: an error box over the window.
        window = self.open(layout, "randomize")
        nodes = list(walk(window))
        self.assertEqual(window.getRoleName(), "frame")
        # Only the window is a frame: boxes and panels have roles of their own.
        self.assertEqual([n.name for n in nodes if n.getRoleName() == "frame"],
                         ["KRV Randomizer"])
        panels = [n.name for n in nodes if n.getRoleName() == "panel"]
        self.assertTrue(all(panels), f"{layout}: unnamed panel in {panels}")
        self.assertLessEqual(OPTION_PANELS, set(panels))
        self.assertEqual(len(panels), len(set(panels)), panels)
        controls = [n for n in nodes if n.getRoleName() in CONTROLS]
        names = [n.name for n in controls]
        self.assertGreaterEqual(len(controls), 40)
        self.assertTrue(all(names), [(n.getRoleName(), n.name) for n in controls if not n.name])
        twice = sorted({name for name in names if names.count(name) > 1})
        self.assertEqual(twice, [], f"{layout}: names given twice")
        for radio in (n for n in controls if n.getRoleName() == "radio button"):
            self.assertRegex(radio.name, r"^[A-Z][a-z ]+: ", "a radio button says its group")
        self.assertIn("Map models: Unchanged", names)
        self.assertIn("Encounter techniques: Same rank", names)
        combo = next(n for n in controls if n.getRoleName() == "combo box")
        self.assertEqual(relation_targets(combo, pyatspi.RELATION_LABELLED_BY), ["Output"])
        self.assertIn(LOGO, [n.name for n in nodes if n.getRoleName() == "image"])
        alerts = [n for n in nodes if n.getRoleName() == "alert"]
        self.assertEqual([n.name for n in alerts], ["Error"])
        self.assertIn("Okay", [n.name for n in walk(alerts[0]) if n.getRoleName() == "push button"])

    def test_usual_layout(self):
        self.check_window("randomizer.txt")

    def test_sidebar_layout(self):
        self.check_window("randomizer1.txt")

    def test_header_layout(self):
        self.check_window("randomizer2.txt")

    def test_about_is_a_named_dialog_with_a_named_logo(self):
        window = self.open("randomizer.txt", "about")
        dialogs = [n for n in walk(window) if n.getRoleName() == "dialog"]
        self.assertEqual([n.name for n in dialogs], ["About Me"])
        inside = list(walk(dialogs[0]))
        self.assertIn(LOGO, [n.name for n in inside if n.getRoleName() == "image"])
        self.assertIn("Close", [n.name for n in inside if n.getRoleName() == "push button"])


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
