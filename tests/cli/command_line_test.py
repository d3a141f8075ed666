#!/usr/bin/env python3
"""Runs the program with a table of command lines in an environment without a display and checks
its exit status, standard output and standard error.

Usage: command_line_test.py PIXELMOTH_PROGRAM VERSION
"""
import os
import re
import subprocess
import sys

program, version = sys.argv[1], sys.argv[2]

HELP = r"\AUsage: pixelmoth \[OPTION\]\.\.\.\n(.*\n)*  -h, --help .*\n      --version .*\n(.*\n)*.*pixelmoth\(1\).*\n\Z"
NO_DISPLAY = r"\Apixelmoth: no display could be opened: DISPLAY is not set\n\Z"


def refused(what):
    return r"\Apixelmoth: " + re.escape(what) + r"\nTry 'pixelmoth --help' for more information\.\n\Z"


# (arguments, exit status, standard output, standard error), the texts as regular expressions.
CASES = [
    (["--help"], 0, HELP, r"\A\Z"),
    (["-h"], 0, HELP, r"\A\Z"),
    (["-?"], 0, HELP, r"\A\Z"),
    (["-style", "fusion", "--help"], 0, HELP, r"\A\Z"),
    (["--version"], 0, r"\Apixelmoth " + re.escape(version) + r"\n\Z", r"\A\Z"),
    (["--version", "--help"], 0, r"\Apixelmoth " + re.escape(version) + r"\n\Z", r"\A\Z"),
    # Refused, before any display is looked for.
    (["--no-such-option"], 2, r"\A\Z", refused("unknown option '--no-such-option'")),
    (["-x"], 2, r"\A\Z", refused("unknown option '-x'")),
    (["--help=yes"], 2, r"\A\Z", refused("unknown option '--help=yes'")),
    (["-reverse=1"], 2, r"\A\Z", refused("unknown option '-reverse=1'")),
    (["picture.png"], 2, r"\A\Z", refused("unexpected argument 'picture.png'")),
    (["-"], 2, r"\A\Z", refused("unexpected argument '-'")),
    (["-platform"], 2, r"\A\Z", refused("option '-platform' needs a value")),
    (["-style", "fusion", "-display"], 2, r"\A\Z", refused("option '-display' needs a value")),
    (["-qmljsdebugger"], 2, r"\A\Z", refused("option '-qmljsdebugger' needs a value after '='")),
    (["-style", "fusion", "--bogus", "--help"], 2, r"\A\Z", refused("unknown option '--bogus'")),
    # The toolkit's options, with one dash or two, pass on to the display check, which fails here.
    ([], 1, r"\A\Z", NO_DISPLAY),
    (["-style", "fusion"], 1, r"\A\Z", NO_DISPLAY),
    (["--style=fusion", "-reverse", "-qwindowtitle", "--help"], 1, r"\A\Z", NO_DISPLAY),
    (["-platform", "xcb", "-geometry", "300x200+0+0", "-nograb"], 1, r"\A\Z", NO_DISPLAY),
    # -display names the display the check opens.
    (["-display", ":9876"], 1, r"\A\Z", r'\Apixelmoth: no display could be opened at ":9876"\n\Z'),
    (["--display", ":9876", "-style", "fusion"], 1, r"\A\Z", r'\Apixelmoth: no display could be opened at ":9876"\n\Z'),
    # -platform names the platforms tried, in their order.
    (["-platform", "wayland;xcb", "-display", ":9876"], 1, r"\A\Z",
     r'\Apixelmoth: no Wayland display .*; no display could be opened at ":9876"\n\Z'),
]

environment = {name: value for name, value in os.environ.items()
               if name not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
failures = 0
for arguments, status, output, errors in CASES:
    run = subprocess.run([program, *arguments], env=environment, capture_output=True, text=True, timeout=20,
                         stdin=subprocess.DEVNULL)
    problems = []
    if run.returncode != status:
        problems.append(f"exit status {run.returncode}, expected {status}")
    if not re.search(output, run.stdout):
        problems.append(f"standard output {run.stdout!r} does not match {output!r}")
    if not re.search(errors, run.stderr):
        problems.append(f"standard error {run.stderr!r} does not match {errors!r}")
    shown = " ".join(arguments) or "(no arguments)"
    if problems:
        failures += 1
        print(f"FAIL pixelmoth {shown}: " + "; ".join(problems))
    else:
        print(f"ok   pixelmoth {shown}")
sys.exit(1 if failures else 0)
