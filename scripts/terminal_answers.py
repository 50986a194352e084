#!/usr/bin/env python3
"""Asks the terminal it runs in each of the program's questions alone, each
followed by DSR 5, and writes what came back (within 1 s) to a JSON file,
with the environment variables that tell of the terminal. Run inside each
emulator by scripts/terminal-answers.
Usage: scripts/terminal_answers.py OUTPUT.json
"""
import json
import os
import select
import sys
import termios
import time
import tty

out = sys.argv[1]
fd = os.open("/dev/tty", os.O_RDWR)
old = termios.tcgetattr(fd)
tty.setraw(fd)
questions = [
    ("DA1", b"\x1b[c"),
    ("DA2", b"\x1b[>c"),
    ("DECRQSS m", b"\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m"),
    ("DECRQSS SP q", b"\x1bP$q q\x1b\\"),
    ("DECRQM 2026", b"\x1b[?2026$p"),
    ("DECRQM 25", b"\x1b[?25$p"),
    ("resize 8;25;80", b"\x1b[8;25;80t"),
    ("DECSCUSR 3", b"\x1b[3 q"),
    ("DECSCUSR 1", b"\x1b[1 q"),
    ("DECSCUSR 0", b"\x1b[0 q"),
]
res = {"env": {k: os.environ.get(k, "") for k in ("TERM", "COLORTERM", "VTE_VERSION", "XTERM_VERSION", "TERM_PROGRAM", "KONSOLE_VERSION")}}
def readfor(limit):
    data = b""; end = time.time() + limit
    while time.time() < end:
        r, _, _ = select.select([fd], [], [], max(0, end - time.time()))
        if not r: break
        data += os.read(fd, 1024)
        if data.endswith(b"\x1b[0n"): break
    return data
for name, q in questions:
    t = time.time()
    os.write(fd, q + b"\x1b[5n")
    a = readfor(1.0)
    res[name] = {"t": t, "answer": a.decode("latin1")}
    time.sleep(0.3)
termios.tcsetattr(fd, termios.TCSANOW, old)
json.dump(res, open(out, "w"), indent=1)
