#!/usr/bin/python3
"""Captures outputs of a running KWin through its screenshot interface (org.kde.KWin.ScreenShot2 on
the session bus; KWin must run with KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1), at the outputs' own
pixels, one PPM file per output: PREFIX-NAME.ppm.

Usage: kwin_capture.py PREFIX NAME...   (NAME: an output's name, e.g. Virtual-0)
Dependencies: python3-dbus. KWin writes the picture into a pipe while the call is pending, so the
pipe is read in a thread of its own.
"""
import os
import sys
import threading

import dbus


def capture(screenshot, name):
    read_end, write_end = os.pipe()
    received = []

    def read():
        with os.fdopen(read_end, "rb") as pipe:
            received.append(pipe.read())

    reader = threading.Thread(target=read)
    reader.start()
    try:
        reply = screenshot.CaptureScreen(name, {"native-resolution": True}, dbus.types.UnixFd(write_end))
    finally:
        os.close(write_end)
        reader.join()
    width, height, stride = int(reply["width"]), int(reply["height"]), int(reply["stride"])
    data = received[0]
    if len(data) < stride * height:
        raise RuntimeError(f"{name}: {len(data)} bytes for {width} x {height}")
    # 32-bit pixels, blue first in memory; rows padded to the stride.
    if stride != width * 4:
        data = b"".join(data[row * stride : row * stride + width * 4] for row in range(height))
    rgb = bytearray(width * height * 3)
    rgb[0::3] = data[2 : width * height * 4 : 4]
    rgb[1::3] = data[1 : width * height * 4 : 4]
    rgb[2::3] = data[0 : width * height * 4 : 4]
    return b"P6\n%d %d\n255\n" % (width, height) + bytes(rgb)


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: kwin_capture.py PREFIX NAME...")
    bus = dbus.SessionBus()
    screenshot = dbus.Interface(
        bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2"), "org.kde.KWin.ScreenShot2"
    )
    for name in sys.argv[2:]:
        picture = capture(screenshot, name)
        # Whole files only: a reader polling for the file never sees half of one.
        path = f"{sys.argv[1]}-{name}.ppm"
        with open(path + ".part", "wb") as out:
            out.write(picture)
        os.replace(path + ".part", path)


if __name__ == "__main__":
    main()
