#!/usr/bin/env python3
"""Runs scripts/check_layers.py on small fixture trees: a clean one must pass,
each fault must fail with a message naming it."""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "check_layers.py")

CASES = [
    # fixture, exit code, text the report must contain
    ("good", 0, "runs downwards"),
    ("upward", 1, "synth/sequencer.cpp:2: includes content/song.h: synth/ may not use content/"),
    ("cycle", 1, "folders include each other in a cycle: player -> synth -> player"),
    ("library", 1, "library synth links content: synth/ may not use content/"),
    ("stray", 1, "folder extras/ is in no layer"),
]

failed = 0
for fixture, code, text in CASES:
    run = subprocess.run([sys.executable, SCRIPT, os.path.join(HERE, "fixtures", fixture)],
                         capture_output=True, text=True)
    if run.returncode != code or text not in run.stdout:
        failed += 1
        print(f"{fixture}: exit {run.returncode} (want {code}), report:\n{run.stdout}{run.stderr}"
              f"  missing: {text}")
print(f"{len(CASES) - failed} of {len(CASES)} fixtures as expected")
sys.exit(1 if failed else 0)
