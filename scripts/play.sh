#!/usr/bin/env bash
# Installs what is missing, builds, and plays the show. With no display it
# renders what it can headless: the soundtrack as a WAV file and a storyboard.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/demo "$@"
fi

out="$PWD/out"
mkdir -p "$out"
echo "No display found: rendering headless into $out"
./build/demotool song --wav "$out/song.wav"
if ./build/demotool help | grep -q '^  storyboard'; then
  ./build/demotool storyboard --out "$out/storyboard.png" --every 8 --size 320x180
  echo "Storyboard: $out/storyboard.png"
fi
echo "Soundtrack: $out/song.wav"
if ./build/demotool help | grep -q '^  capture'; then
  echo "A video of the show: ./build/demotool capture --out $out/show.mp4 --size 640x360"
else
  echo "Frames of any moment: ./build/demotool frame --beat 100 --out $out/frame.png"
fi
