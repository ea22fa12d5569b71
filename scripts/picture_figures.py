#!/usr/bin/python3
"""Per-frame luma figures of a stretch of the show, for directing the picture.

    python3 scripts/picture_figures.py --from 160 --to 200 [--fps 12] [--size 320x180]
        [--tool build/demotool] [--video FILE.mkv] [--csv FILE.csv] [--flash 200]
    python3 scripts/picture_figures.py --from 160 --to 200 --every 0.25 [--offset 0.5]
        [--size 320x180] [--tool build/demotool] [--sheet FILE.png] ...

Renders the beats [from, to) with `demotool capture --lossless` (or reads an
existing lossless capture given by --video that starts at --from), decodes the
frames with ffmpeg, or with --every renders the frames at from + offset, + every,
... with `demotool review --sheet` (one start-up, no song render; or reads that
sheet given by --sheet), cuts them out of the contact sheet (the top 14 rows of
each, under the sheet's label, are left out of the figures) and prints, per frame, the beat, the mean luma (Rec. 709,
0-255), the share of pixels at luma 235 or above, the share below 8 and the
spread (standard deviation) of luma. Then a summary:
  - the worst share >= 235 among frames that are not whole-frame flashes (mean
    luma below --flash), with its beat;
  - every flash (a rise of the mean by 60 or more within two frames): its peak
    mean luma, for how many beats the mean stays above half way between the
    frame two before the rise (the base) and the peak, and how many beats after
    the peak it comes back within 10 % of that rise over the base;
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


def from_capture(a, width, height):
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
    return y, beats


LABEL_ROWS, GAP, COLUMNS = 14, 2, 16


def from_sheet(a, width, height):
    from PIL import Image
    sheet = a.sheet
    if sheet is None:
        sheet = tempfile.mktemp(suffix=".png")
        cmd = [a.tool, "review", "--size", a.size, "--from", str(a.start), "--to", str(a.end), "--every",
               str(a.every), "--offset", str(a.offset), "--ocr-every", "0", "--sheet", sheet]
        if a.song:
            cmd += ["--song", a.song]
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
    img = np.asarray(Image.open(sheet).convert("RGB"))
    beats = []
    t = a.start + a.offset
    while t < a.end - 1e-9:
        beats.append(t)
        t += a.every
    frames = []
    for i in range(len(beats)):
        ox = GAP + (i % COLUMNS) * (width + GAP)
        oy = GAP + (i // COLUMNS) * (height + GAP)
        frames.append(img[oy + LABEL_ROWS:oy + height - 3, ox:ox + width])
    if a.sheet is None:
        os.remove(sheet)
    a.fps = 1.0 / a.every * BEATS_PER_SECOND  # frames per second of the beat grid
    return luma(np.stack(frames)), np.array(beats)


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
    ap.add_argument("--every", type=float, help="render with review at this step (beats) instead of capturing")
    ap.add_argument("--offset", type=float, default=0.0)
    ap.add_argument("--sheet", help="an existing review sheet of these frames")
    ap.add_argument("--song", help="the song as WAV for review (saves its render)")
    a = ap.parse_args()
    width, height = (int(v) for v in a.size.split("x"))

    if a.every:
        y, beats = from_sheet(a, width, height)
    else:
        y, beats = from_capture(a, width, height)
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
            m = j
            while m + 1 < len(y) and mean[m] > base + 0.1 * (peak - base):
                m += 1
            print("flash at beat %.3f: peak mean %.1f (beat %.3f), above half way (%.1f) for %.2f beats, "
                  "back within 10 %% of the base (%.1f) %.2f beats after the peak" %
                  (beats[i], peak, beats[j], half, (k - start + 1) / a.fps * BEATS_PER_SECOND, base,
                   (m - j) / a.fps * BEATS_PER_SECOND))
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
