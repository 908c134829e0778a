#!/usr/bin/env python3
"""Counts the results export-once.sh printed for one session:

    summarise.py <label> <expected-f0-Hz or 0 for silence> <results-file>

A render counts as wrong when it is not finite, when its pitch is off the expected
one by more than 2 %, when it is silent where sound is expected (or the reverse), or
when its level or harmonic profile is more than 1 dB away from the typical render's
(the median of the runs), which exports of one session should all match.
"""
import ast
import statistics
import sys

label, expected_f0, path = sys.argv[1], float(sys.argv[2]), sys.argv[3]
counts = {"ok": 0, "crash": 0, "hang": 0, "wrong": 0}
details, renders = [], []
for line in open(path):
    run, kind, rest = (line.rstrip("\n").split(" ", 2) + ["", ""])[:3]
    if kind == "ok":
        renders.append((run, ast.literal_eval(rest)))
    else:
        counts[kind] = counts.get(kind, 0) + 1
        details.append("%s %s %s" % (run, kind, rest))

measured = [r for _, r in renders if "error" not in r]
typical_rms = statistics.median(r["rms_db"] for r in measured) if measured else 0.0
typical_harmonics = ([statistics.median(h) for h in zip(*(r["harmonics_db"] for r in measured if r["harmonics_db"]))]
                     if any(r["harmonics_db"] for r in measured) else [])


def wrong(r):
    if "error" in r:
        return r["error"]
    if r["non_finite"]:
        return "%d non-finite samples" % r["non_finite"]
    if expected_f0 == 0:
        return "sound where silence is expected" if r["peak_db"] > -90 else None
    if r["peak_db"] < -60:
        return "silent"
    if abs(r["f0"] / expected_f0 - 1) > 0.02:
        return "pitch %.1f Hz" % r["f0"]
    if abs(r["rms_db"] - typical_rms) > 1.0:
        return "level %.2f dB against %.2f" % (r["rms_db"], typical_rms)
    for k, (h, t) in enumerate(zip(r["harmonics_db"], typical_harmonics)):
        if max(h, t) > -40 and abs(h - t) > 1.0:
            return "harmonic %d at %.1f dB against %.1f" % (k + 1, h, t)
    return None


for run, r in renders:
    why = wrong(r)
    if why:
        counts["wrong"] += 1
        details.append("%s wrong %s" % (run, why))
    else:
        counts["ok"] += 1

total = sum(counts.values())
print("%-8s %4d runs: %4d crashes, %4d hangs, %4d wrong renders, %4d good   (typical RMS %.1f dBFS)"
      % (label, total, counts["crash"], counts["hang"], counts["wrong"], counts["ok"], typical_rms))
for d in details:
    print("    " + d)
