#!/usr/bin/env python3
"""Runs a command on a terminal of its own, as the Wine cases need a console: Wine gives a
Windows program started from a terminal a console there, as Explorer gives one to a program
started by a double-click. Answers "Press Enter to close this window." with Enter once the
program has asked, and prints what the terminal showed, without its control sequences, line
ends or blanks (the console moves its cursor instead of writing some blanks). Exits with the
command's exit status.

    console_run.py COMMAND [ARGUMENT...]"""
import fcntl
import os
import re
import subprocess
import sys
import termios
import tty

PROMPT = b"PressEntertoclosethiswindow."
CONTROL = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07|[\r\n\t ]")


def main():
    controller, terminal = os.openpty()
    # Raw from the start: Enter arrives as the carriage return a console reads as Enter,
    # whenever the console itself sets the terminal up.
    tty.setraw(terminal)

    def own_terminal():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    child = subprocess.Popen(sys.argv[1:], stdin=terminal, stdout=terminal, stderr=terminal,
                             preexec_fn=own_terminal)
    os.close(terminal)
    shown = b""
    answered = False
    while True:
        try:
            data = os.read(controller, 65536)
        except OSError:  # the terminal's last writer has gone
            break
        if not data:
            break
        shown += data
        if not answered and PROMPT in CONTROL.sub(b"", shown):
            os.write(controller, b"\r")
            answered = True
    status = child.wait()
    sys.stdout.buffer.write(CONTROL.sub(b"", shown) + b"\n")
    sys.exit(status)


if __name__ == "__main__":
    main()
