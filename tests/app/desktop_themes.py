#!/usr/bin/python3
"""The window's texts under the GTK and the KDE platform theme with a 10 and a 12 pt desktop
font: test_window_looks goes through every installed style under each, in one process each.

    desktop_themes.py TEST_WINDOW_LOOKS"""
import os
import subprocess
import sys
import tempfile

from desktop_session import Display


LEAKS_OF_GTK = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                            "platform_theme_leaks.supp")


def gtk_settings(folder, points):
    os.makedirs(os.path.join(folder, "gtk-3.0"))
    with open(os.path.join(folder, "gtk-3.0", "settings.ini"), "w") as out:
        out.write(f"[Settings]\ngtk-font-name=DejaVu Sans {points}\n")
    # Under the sanitizers: GTK's own memory, which it keeps to the end, is no leak of ours.
    lsan = os.environ.get("LSAN_OPTIONS", "")
    return {"QT_QPA_PLATFORMTHEME": "gtk3",
            "LSAN_OPTIONS": (lsan + ":" if lsan else "") + "suppressions=" + LEAKS_OF_GTK}


def kde_settings(folder, points):
    with open(os.path.join(folder, "kdeglobals"), "w") as out:
        out.write("[General]\n")
        for key in ("font", "menuFont", "toolBarFont", "smallestReadableFont"):
            out.write(f"{key}=DejaVu Sans,{points},-1,5,50,0,0,0,0,0\n")
    return {"QT_QPA_PLATFORMTHEME": "kde", "KDE_SESSION_VERSION": "5"}


def main(test_program):
    failed = []
    with Display() as display:
        for theme, settings in (("gtk3", gtk_settings), ("kde", kde_settings)):
            for points in (10, 12):
                # A system-wide setting: the tests keep XDG_CONFIG_HOME to themselves.
                folder = tempfile.mkdtemp(prefix=f"krv-{theme}-{points}-")
                env = display.environment(XDG_CONFIG_DIRS=folder,
                                          KRV_EXPECTED_DESKTOP_POINTS=str(points),
                                          **settings(folder, points))
                run = subprocess.run(
                    [test_program, "-silent",
                     "texts_stay_whole_and_readable_under_the_platform_theme"],
                    env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
                print(f"{theme} {points} pt: exit {run.returncode}")
                if run.returncode != 0:
                    print(run.stdout)
                    failed.append(f"{theme} {points} pt")
    if failed:
        print("failed under: " + ", ".join(failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
