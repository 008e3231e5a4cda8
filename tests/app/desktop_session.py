"""A private X display for the window tests that need a real desktop platform: the GTK and KDE
platform themes and the AT-SPI bridge live in Qt's xcb platform, not in offscreen."""
import os
import subprocess
import tempfile


class Display:
    """Xvfb on a display number of its own, ready once its number is known: Xvfb writes it
    to the pipe given by -displayfd only when it accepts connections."""

    def __init__(self, width=1280, height=900):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                raise RuntimeError("Xvfb ended before it opened a display")
            number += chunk
        os.close(read_end)
        self.name = ":" + number.decode().strip()

    def environment(self, **more):
        """The environment for a Qt program on this display, its settings in a folder of its
        own (given as XDG_CONFIG_HOME, or a new temporary one)."""
        env = dict(os.environ, DISPLAY=self.name, QT_QPA_PLATFORM="xcb")
        for name in ("QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR",
                     "WAYLAND_DISPLAY", "KDE_SESSION_VERSION", "XDG_CURRENT_DESKTOP"):
            env.pop(name, None)
        if "XDG_CONFIG_HOME" not in more:
            more["XDG_CONFIG_HOME"] = tempfile.mkdtemp(prefix="krv-desktop-")
        env.update(more)
        return env

    def close(self):
        self.server.terminate()
        self.server.wait()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()
