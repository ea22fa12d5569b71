#!/usr/bin/python3
"""Loudness and repetition figures of a song render, for directing the mix.

    python3 scripts/song_figures.py SONG.wav [--stems A.wav,B.wav,...] [--curve]

SONG.wav is `demotool song --wav`; the stems (for example the kick, snare, hats
and bass from `demotool song --stem K --wav`) are summed into one drums+bass
signal. Beat 0 is the first sample; 175 beats per minute.

Prints:
  - the loudness (K-weighted mean square, LUFS, no gating) of every 16 beats
    starting on a whole beat: the loudest of the song, the loudest inside
    168-296 and inside 504-552, and the finale's margin over 168-296;
  - the drop: 8 beats from 168 against 152-160;
  - the thin middle: 424-472 against 392-424 and 472-552, whole spans;
  - with --curve, the loudness of every 8 beats;
  - change: for every 32 beats of 168-552, the difference from the 32 before
    (the energy of the sample-wise difference against the block's energy, dB;
    near -inf is a repeat);
  - with stems: the Pearson correlation of every pair of 16-beat blocks of
    drums+bass inside 168-296 and inside 424-552 (blocks on multiples of 16
    from the span's start), the worst pair of each.
"""
import argparse
import math
import wave

import numpy as np

BEAT_SECONDS = 60.0 / 175.0


def read_wav(path):
    with wave.open(path, "rb") as f:
        rate = f.getframerate()
        channels = f.getnchannels()
        if f.getsampwidth() != 2:
            raise SystemExit(f"{path}: 16-bit PCM expected")
        data = np.frombuffer(f.readframes(f.getnframes()), np.int16).astype(np.float64) / 32768.0
    return rate, data.reshape(-1, channels)


def biquad_response(b, a, w):
    z = np.exp(-1j * w)
    return (b[0] + b[1] * z + b[2] * z * z) / (a[0] + a[1] * z + a[2] * z * z)


def k_weighted(x, rate):
    """Applies the K-weighting's magnitude in the frequency domain (the mean
    square does not depend on the phase)."""
    # High shelf: +4 dB above about 1.5 kHz.
    gain, q, fc = 4.0, 1 / math.sqrt(2), 1500.0
    A = 10 ** (gain / 40)
    w0 = 2 * math.pi * fc / rate
    alpha = math.sin(w0) / (2 * q)
    c = math.cos(w0)
    b1 = [A * ((A + 1) + (A - 1) * c + 2 * math.sqrt(A) * alpha), -2 * A * ((A - 1) + (A + 1) * c),
          A * ((A + 1) + (A - 1) * c - 2 * math.sqrt(A) * alpha)]
    a1 = [(A + 1) - (A - 1) * c + 2 * math.sqrt(A) * alpha, 2 * ((A - 1) - (A + 1) * c),
          (A + 1) - (A - 1) * c - 2 * math.sqrt(A) * alpha]
    # High pass at 38 Hz.
    q, fc = 0.5, 38.0
    w0 = 2 * math.pi * fc / rate
    alpha = math.sin(w0) / (2 * q)
    c = math.cos(w0)
    b2 = [(1 + c) / 2, -(1 + c), (1 + c) / 2]
    a2 = [1 + alpha, -2 * c, 1 - alpha]
    n = x.shape[0]
    w = np.linspace(0, math.pi, n // 2 + 1)
    h = np.abs(biquad_response(b1, a1, w) * biquad_response(b2, a2, w))
    return np.stack([np.fft.irfft(np.fft.rfft(x[:, ch]) * h, n) for ch in range(x.shape[1])], axis=1)


def lufs(power):
    return -0.691 + 10 * math.log10(max(power, 1e-20))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("song")
    ap.add_argument("--stems", default="")
    ap.add_argument("--curve", action="store_true")
    args = ap.parse_args()
    rate, x = read_wav(args.song)
    kw = k_weighted(x, rate)
    square = np.sum(kw * kw, axis=1)  # channels summed
    cum = np.concatenate([[0.0], np.cumsum(square)])

    def span(b0, b1):
        i0, i1 = int(round(b0 * BEAT_SECONDS * rate)), int(round(b1 * BEAT_SECONDS * rate))
        i1 = min(i1, len(square))
        return lufs((cum[i1] - cum[i0]) / max(i1 - i0, 1))

    last = int(len(square) / rate / BEAT_SECONDS) - 16
    blocks = {b: span(b, b + 16) for b in range(0, last + 1)}
    top = max(blocks, key=blocks.get)
    print(f"loudest 16 beats of the song: {top}-{top + 16} {blocks[top]:.2f} LUFS")
    mid = max(range(168, 281), key=blocks.get)
    fin = max(range(504, 537), key=blocks.get)
    print(f"loudest 16 beats in 168-296: {mid}-{mid + 16} {blocks[mid]:.2f}")
    print(f"loudest 16 beats in 504-552: {fin}-{fin + 16} {blocks[fin]:.2f}")
    print(f"finale margin over 168-296: {blocks[fin] - blocks[mid]:+.2f} dB")
    print(f"drop: 168-176 {span(168, 176):.2f} against 152-160 {span(152, 160):.2f}:"
          f" {span(168, 176) - span(152, 160):+.2f} dB")
    print(f"thin middle: 424-472 {span(424, 472):.2f}, 392-424 {span(392, 424):.2f},"
          f" 472-552 {span(472, 552):.2f}, 504-552 {span(504, 552):.2f}")
    print("16-beat blocks 96-168: " + " ".join(f"{b}:{blocks[b]:.1f}" for b in range(96, 168, 16)))
    if args.curve:
        print("8-beat loudness:")
        for b in range(0, 560, 32):
            print(f"  {b:3d}: " + " ".join(f"{span(c, c + 8):6.1f}" for c in range(b, min(b + 32, 560), 8)))

    mono = x.mean(axis=1)

    def block(sig, b0, beats):
        i0 = int(round(b0 * BEAT_SECONDS * rate))
        return sig[i0:i0 + int(round(beats * BEAT_SECONDS * rate))]

    changes = []
    for b in range(200, 552, 32):
        a, p = block(mono, b, 32), block(mono, b - 32, 32)
        n = min(len(a), len(p))
        d = 10 * math.log10(max(np.sum((a[:n] - p[:n]) ** 2), 1e-20) / max(np.sum(a[:n] ** 2), 1e-20))
        changes.append((b, d))
    print("32-beat change against the 32 before (dB): " + " ".join(f"{b}:{d:+.1f}" for b, d in changes))
    print(f"  smallest change: {min(d for _, d in changes):+.1f} dB at {min(changes, key=lambda c: c[1])[0]}")

    if args.stems:
        drums = None
        for path in args.stems.split(","):
            r, s = read_wav(path)
            s = s.mean(axis=1)
            drums = s if drums is None else drums[:len(s)] + s[:len(drums)]
        for lo, hi in ((168, 296), (424, 552)):
            starts = list(range(lo, hi, 16))
            worst, pair, values = -2.0, None, []
            for i in range(len(starts)):
                for j in range(i + 1, len(starts)):
                    a, c = block(drums, starts[i], 16), block(drums, starts[j], 16)
                    n = min(len(a), len(c))
                    r = float(np.corrcoef(a[:n], c[:n])[0, 1])
                    values.append(r)
                    if r > 0.9:
                        print(f"  over 0.9: {starts[i]} vs {starts[j]} {r:.3f}")
                    if r > worst:
                        worst, pair = r, (starts[i], starts[j])
            print(f"drums+bass 16-beat correlation {lo}-{hi}: worst {worst:.3f} ({pair[0]} vs {pair[1]}),"
                  f" median {float(np.median(values)):.3f}")


if __name__ == "__main__":
    main()
