#!/usr/bin/env bash
# Installs the Debian packages eggrace needs to build, test and run.
#   scripts/install-deps.sh          what ./test.sh and ./run.sh need
#   scripts/install-deps.sh --fuzz   also clang and its sanitizer and libFuzzer runtimes (the
#                                    sanitize and fuzz runs of .ci/run and scripts/fuzz.sh)
#   scripts/install-deps.sh --web    also the browser version's toolchain (emscripten, the
#                                    tools that unpack and build Debian's source packages, the
#                                    font subsetter, the Ogg encoder) and Chromium for its tests
# Only missing packages are installed; safe to run again. Non-interactive.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libsqlite3-dev libfontconfig-dev libfribidi-dev libharfbuzz-dev
  libunibreak-dev
  nlohmann-json3-dev
  fonts-noto-cjk fonts-noto-core
  xvfb xauth libsdl2-tests
  dpkg-dev desktop-file-utils appstream
)
for a in "$@"; do
  case "$a" in
    --fuzz) PACKAGES+=(clang libclang-rt-dev) ;;
    --web)
      PACKAGES+=(emscripten dpkg-dev ninja-build tcl fonttools vorbis-tools chromium)
      # The browser tests run on Node.js and npm; a machine that has them from elsewhere keeps them.
      command -v node >/dev/null 2>&1 || PACKAGES+=(nodejs)
      command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)
      ;;
    *) echo "usage: scripts/install-deps.sh [--fuzz] [--web]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "error: need root (or sudo) to install: ${missing[*]}" >&2; exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
# A stale package list makes installs fail on a fresh machine; refresh it once.
# Another install running at the same moment (a second checkout's test run) is waited for.
lock=(-o DPkg::Lock::Timeout=600)
$SUDO apt-get "${lock[@]}" update -qq || true
$SUDO apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
