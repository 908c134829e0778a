#!/usr/bin/env python3
"""Measures a render of the phrase session_notes.py writes (float or 16/24-bit WAV):

    analyse_render.py <file.wav>...

prints, per file: peak and RMS level in dBFS over the notes, the fundamental of the
first note (autocorrelation), the share of non-finite samples, and a crude spectrum
(the level of the first eight harmonics of the fundamental, in dB below the
strongest) that tells one patch from another where the level and pitch do not.
"""
import math
import struct
import sys


def read_wav(path):
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("not a WAV file")
    pos, fmt, frames = 12, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif tag == b"data":
            frames = body
        pos += 8 + size + (size & 1)
    kind, channels, rate, _, _, bits = fmt
    if kind == 0xFFFE:
        kind = struct.unpack("<H", data[data.index(b"fmt ") + 8 + 24:][:2])[0]
    width = bits // 8
    count = len(frames) // width
    if kind == 3:
        samples = struct.unpack("<%d%s" % (count, "f" if width == 4 else "d"), frames[:count * width])
    elif width == 2:
        samples = [s / 32768.0 for s in struct.unpack("<%dh" % count, frames[:count * 2])]
    elif width == 3:
        samples = [int.from_bytes(frames[i:i + 3], "little", signed=True) / 8388608.0
                   for i in range(0, count * 3, 3)]
    else:
        raise ValueError("unsupported sample format")
    mono = [sum(samples[i:i + channels]) / channels for i in range(0, len(samples) - channels + 1, channels)]
    return rate, mono


def db(x):
    return 20 * math.log10(x) if x > 0 else -200.0


def fundamental(x, rate, low=60.0, high=1000.0):
    lo, hi = int(rate / high), int(rate / low)
    n = len(x) - hi
    if n <= 0:
        return 0.0
    energy = sum(v * v for v in x[:n])
    if energy <= 0:
        return 0.0
    r = [sum(x[i] * x[i + lag] for i in range(n)) / energy for lag in range(lo, hi + 1)]
    best = max(r)
    # The first lag that comes close to the best one: not a multiple of the period.
    k = next(i for i, v in enumerate(r) if v >= 0.9 * best and 0 < i < len(r) - 1
             and v >= r[i - 1] and v >= r[i + 1]) if best > 0.2 else None
    if k is None:
        return 0.0
    a, b, c = r[k - 1], r[k], r[k + 1]
    shift = 0.5 * (a - c) / (a - 2 * b + c) if (a - 2 * b + c) != 0 else 0.0
    return rate / (lo + k + shift)


def harmonic_levels(x, rate, f0, count=8):
    levels = []
    for h in range(1, count + 1):
        w = 2 * math.pi * f0 * h / rate
        re = sum(v * math.cos(w * i) for i, v in enumerate(x))
        im = sum(v * math.sin(w * i) for i, v in enumerate(x))
        levels.append(math.hypot(re, im))
    top = max(levels) or 1.0
    return [round(db(v / top), 1) for v in levels]


def analyse(path):
    rate, x = read_wav(path)
    finite = [v for v in x if math.isfinite(v)]
    bad = len(x) - len(finite)
    notes = x[: int(rate * 3.5)]
    peak = max((abs(v) for v in notes if math.isfinite(v)), default=0.0)
    rms = math.sqrt(sum(v * v for v in notes if math.isfinite(v)) / max(1, len(notes)))
    window = [v if math.isfinite(v) else 0.0 for v in x[int(rate * 0.3): int(rate * 0.3) + 4096]]
    f0 = fundamental(window, rate)
    harmonics = harmonic_levels(window, rate, f0) if f0 > 0 else []
    return {"peak_db": round(db(peak), 2), "rms_db": round(db(rms), 2), "f0": round(f0, 2),
            "non_finite": bad, "harmonics_db": harmonics}


if __name__ == "__main__":
    for p in sys.argv[1:]:
        try:
            print(p, analyse(p))
        except Exception as e:  # an unreadable render is reported, not a crash of the check
            print(p, {"error": str(e)})
