#!/usr/bin/env bash
# Installs what is missing, builds (the web edition too, and says how to serve
# it), and plays the show. With no display it renders what it can headless:
# the soundtrack as a WAV file and a storyboard.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh

# The web edition (built by build.sh): a folder for any static file server.
echo "The web edition is in build-web/site: serve it, for example with"
echo "  python3 -m http.server --bind 127.0.0.1 --directory build-web/site 8000"
echo "and open http://127.0.0.1:8000/ in a desktop browser with WebGL 2 and float render targets."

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
