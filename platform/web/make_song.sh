#!/usr/bin/env bash
# make_song.sh DEMOTOOL GOLDENS OUT.flac: the song for the web edition.
#
# Renders the whole song with the native build (demotool song --wav), encodes
# it as FLAC and checks, before OUT.flac is written, that the samples decoded
# from it are the output buffer bit for bit: their SHA-256 is the one the
# render printed and the golden "song" digest.
set -euo pipefail
demotool=$1 goldens=$2 out=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$demotool" song --wav "$work/song.wav" > "$work/render.txt"
rendered=$(sed -n 's/^sha256: //p' "$work/render.txt")
golden=$(sed -n 's/^song: //p' "$goldens")
flac --silent --best --verify -o "$work/song.flac" "$work/song.wav"
decoded=$(flac --silent --decode --stdout --force-raw-format --endian=little --sign=signed "$work/song.flac" |
          sha256sum | cut -d' ' -f1)
if [ "$decoded" != "$rendered" ] || [ "$decoded" != "$golden" ]; then
  echo "make_song: the FLAC's samples differ from the output buffer" >&2
  echo "  decoded $decoded, rendered $rendered, golden $golden" >&2
  exit 1
fi
mv "$work/song.flac" "$out"
echo "make_song: $(stat -c %s "$out") bytes, decoded samples sha256 $decoded (the output buffer's)"
