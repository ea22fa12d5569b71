#!/usr/bin/python3
"""Per-frame luma figures of a stretch of the show, for directing the picture.

    python3 scripts/picture_figures.py --from 160 --to 200 [--fps 12] [--size 320x180]
        [--tool build/demotool] [--video FILE.mkv] [--csv FILE.csv] [--flash 200]

Renders the beats [from, to) with `demotool capture --lossless` (or reads an
existing lossless capture given by --video that starts at --from), decodes the
frames with ffmpeg and prints, per frame, the beat, the mean luma (Rec. 709,
0-255), the share of pixels at luma 235 or above, the share below 8 and the
spread (standard deviation) of luma. Then a summary:
  - the worst share >= 235 among frames that are not whole-frame flashes (mean
    luma below --flash), with its beat;
  - every flash (a run of frames whose mean luma is over --flash... or any local
    rise of the mean by 60 or more): its peak mean luma and for how many beats
    the mean stays above half way between the frame before the rise and the peak;
  - flat frames: a frame whose luma spread is under 3 while both neighbours
    have more (a single blank frame at a cut reads as a dropped frame).
"""
import argparse
import os
import subprocess
import sys
import tempfile

import numpy as np

BEATS_PER_SECOND = 175.0 / 60.0


def frames_of(video, width, height):
    raw = subprocess.run(
        ["ffmpeg", "-v", "error", "-i", video, "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"],
        check=True, stdout=subprocess.PIPE).stdout
    n = len(raw) // (width * height * 3)
    return np.frombuffer(raw, np.uint8)[: n * width * height * 3].reshape(n, height, width, 3)


def luma(frames):
    f = frames.astype(np.float32)
    return 0.2126 * f[..., 0] + 0.7152 * f[..., 1] + 0.0722 * f[..., 2]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--from", dest="start", type=float, required=True)
    ap.add_argument("--to", dest="end", type=float, required=True)
    ap.add_argument("--fps", type=float, default=12)
    ap.add_argument("--size", default="320x180")
    ap.add_argument("--tool", default="build/demotool")
    ap.add_argument("--video")
    ap.add_argument("--csv")
    ap.add_argument("--flash", type=float, default=200.0, help="mean luma from which a frame is a whole-frame flash")
    ap.add_argument("--quiet", action="store_true", help="no per-frame lines")
    a = ap.parse_args()
    width, height = (int(v) for v in a.size.split("x"))

    video = a.video
    tmp = None
    if video is None:
        tmp = tempfile.mkdtemp()
        video = os.path.join(tmp, "range.mkv")
        subprocess.run([a.tool, "capture", "--out", video, "--size", a.size, "--fps", str(int(a.fps)),
                        "--from", str(a.start), "--to", str(a.end), "--lossless"],
                       check=True, stderr=subprocess.DEVNULL)
    y = luma(frames_of(video, width, height))
    if tmp:
        os.remove(video)
        os.rmdir(tmp)
    beats = a.start + np.arange(len(y)) / a.fps * BEATS_PER_SECOND
    mean = y.mean(axis=(1, 2))
    bright = (y >= 235).mean(axis=(1, 2))
    dark = (y < 8).mean(axis=(1, 2))
    spread = y.std(axis=(1, 2))

    rows = []
    for i in range(len(y)):
        rows.append((beats[i], mean[i], bright[i], dark[i], spread[i]))
    if a.csv:
        with open(a.csv, "w") as f:
            f.write("beat,mean,share235,share8,spread\n")
            for r in rows:
                f.write("%.4f,%.2f,%.4f,%.4f,%.2f\n" % r)
    if not a.quiet:
        print("beat      mean  >=235   <8     spread")
        for r in rows:
            print("%-8.3f %6.1f  %5.3f  %5.3f  %6.1f" % r)

    print("frames: %d, beats %.3f to %.3f at %g fps" % (len(y), beats[0], beats[-1], a.fps))
    normal = mean < a.flash
    if normal.any():
        k = int(np.argmax(np.where(normal, bright, -1)))
        print("worst share >= 235 outside flashes: %.3f at beat %.3f (mean %.1f)" % (bright[k], beats[k], mean[k]))
        over = beats[normal & (bright > 0.15)]
        if len(over):
            print("  frames over 0.15: %d, beats %s" % (len(over), " ".join("%.2f" % b for b in over[:40])))
    # Flashes: rises of the mean by 60 or more within two frames.
    i = 1
    while i < len(y):
        base = mean[max(0, i - 2)]
        if mean[i] - base >= 60:
            j = i
            while j + 1 < len(y) and mean[j + 1] >= mean[j]:
                j += 1
            peak = mean[j]
            half = base + 0.5 * (peak - base)
            k = j
            while k + 1 < len(y) and mean[k + 1] > half:
                k += 1
            start = i
            while start - 1 >= 0 and mean[start - 1] > half:
                start -= 1
            print("flash at beat %.3f: peak mean %.1f (beat %.3f), above half way (%.1f) for %.2f beats" %
                  (beats[i], peak, beats[j], half, (k - start + 1) / a.fps * BEATS_PER_SECOND))
            i = k + 1
        else:
            i += 1
    for i in range(1, len(y) - 1):
        if spread[i] < 3 and spread[i - 1] >= 3 and spread[i + 1] >= 3:
            print("flat frame at beat %.3f: mean %.1f spread %.1f between spreads %.1f and %.1f" %
                  (beats[i], mean[i], spread[i], spread[i - 1], spread[i + 1]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
