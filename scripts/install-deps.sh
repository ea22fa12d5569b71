#!/usr/bin/env bash
# Installs everything the project needs on Debian 12 (run as root).
# Idempotent: packages already present are left as they are.
set -euo pipefail

packages=(
  build-essential cmake pkg-config python3 git
  libsdl2-dev libegl-dev libgl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri mesa-utils
  libpng-dev libebur128-dev libgtest-dev libgmock-dev libbenchmark-dev
  libfftw3-dev libsndfile1-dev libcairo2-dev fonts-dejavu-core
  glslang-tools
  g++-mingw-w64-i686 mingw-w64-i686-dev
  wine wine32 wine64 libgl1:i386 libgl1-mesa-dri:i386 libglx-mesa0:i386 libpulse0:i386
  xvfb xauth x11-utils xdotool imagemagick
  pulseaudio pulseaudio-utils
  ffmpeg sox tesseract-ocr tesseract-ocr-eng
  python3-numpy python3-pil
  clang-tidy cppcheck clang-format
  clang libclang-rt-14-dev
  emscripten spirv-cross chromium flac
)

missing=()
# Node.js and npm are often present from another source than Debian's (whose npm
# package conflicts with such a nodejs); Debian's are installed only when the
# commands are missing.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi
for p in "${packages[@]}"; do
  arch_p="$p"
  [ "$p" = wine32 ] && arch_p="wine32:i386"
  dpkg-query -W -f='${Status}' "$arch_p" 2>/dev/null | grep -q "install ok installed" || missing+=("$arch_p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The web edition's browser test drives Chromium through playwright-core, at the
# version its lock file pins (no browser is downloaded: it uses Debian's).
web_test=$(cd "$(dirname "$0")/.." && pwd)/tests/web
if [ ! -d "$web_test/node_modules/playwright-core" ]; then
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --prefix "$web_test" --no-audit --no-fund --silent
fi
