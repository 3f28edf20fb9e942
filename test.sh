#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Exits non-zero on failure.
#   ./test.sh             the release build in build/, then the browser tests (scripts/test-web.sh)
#   ./test.sh --sanitize  the whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer
#                         in build-sanitize/ (clang when installed, else g++); any report fails it
set -euo pipefail
cd "$(dirname "$0")"
sanitize=0
for a in "$@"; do
  case "$a" in
    --sanitize) sanitize=1 ;;
    *) echo "usage: ./test.sh [--sanitize]" >&2; exit 2 ;;
  esac
done
./scripts/install-deps.sh
jobs="$(nproc)"
if [ "$sanitize" -eq 0 ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j"$jobs"
  (cd build && ctest --output-on-failure -j"$jobs" --timeout 600)
  # The browser version in headless Chromium (skipped where its toolchain cannot be installed;
  # a failure then under CI=true).
  exec ./scripts/test-web.sh
fi

# With clang the same build also carries the fuzz targets (their corpora replay as tests) and
# the coverage that scripts/fuzz.sh --build-dir build-sanitize fuzzes with.
cxx=g++
fuzz=OFF
if command -v clang++ >/dev/null 2>&1; then cxx=clang++; fuzz=ON; fi
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" \
  -DEGGRACE_SANITIZE=ON -DEGGRACE_BUILD_BENCH=OFF -DEGGRACE_BUILD_FUZZ=$fuzz -DEGGRACE_FUZZ_COVERAGE=$fuzz >/dev/null
cmake --build build-sanitize -j"$jobs"
# Leaks inside system libraries only (see the file); nothing of ours is suppressed.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd build-sanitize
exec ctest --output-on-failure -j"$jobs" --timeout 900
