#!/usr/bin/env bash
# Coverage-guided fuzzing of the fuzz/ targets with libFuzzer (clang), ASan and UBSan.
#   scripts/fuzz.sh MINUTES [TARGET...]     fuzz each target for MINUTES (a long run)
#   scripts/fuzz.sh --seconds N [TARGET...] fuzz each target for N seconds (CI's smoke run)
#   --build-dir DIR (first)                 use the fuzz targets of an existing clang build made
#                                           with EGGRACE_FUZZ_COVERAGE (./test.sh --sanitize makes
#                                           build-sanitize so) instead of configuring build-fuzz
# Targets are the names in fuzz/ without "fuzz_" (list_decoding, prefs_file, script,
# string_tables); all of them by default. Each run first replays the seed corpus in
# fuzz/corpus/TARGET, then grows a working corpus in build-fuzz/corpus/TARGET (kept between
# runs). A crash stops with exit status 1 and leaves its input in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
usage() { echo "usage: scripts/fuzz.sh MINUTES [TARGET...] | --seconds N [TARGET...]" >&2; exit 2; }
[ $# -ge 1 ] || usage
build=""
if [ "$1" = "--build-dir" ]; then
  [ $# -ge 2 ] || usage
  build=$2
  shift 2
fi
[ $# -ge 1 ] || usage
if [ "$1" = "--seconds" ]; then
  [ $# -ge 2 ] && [[ "$2" =~ ^[0-9]+$ ]] || usage
  seconds=$2
  shift 2
else
  [[ "$1" =~ ^[0-9]+$ ]] || usage
  seconds=$(( $1 * 60 ))
  shift
fi
[ "$seconds" -gt 0 ] || usage
command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is missing (scripts/install-deps.sh --fuzz)" >&2; exit 1; }

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/fuzz_*.cpp; do n=$(basename "$f" .cpp); targets+=("${n#fuzz_}"); done
fi

jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
if [ -z "$build" ]; then
  build=build-fuzz
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DEGGRACE_SANITIZE=ON -DEGGRACE_FUZZ_COVERAGE=ON -DEGGRACE_BUILD_FUZZ=ON \
    -DEGGRACE_BUILD_TESTS=OFF -DEGGRACE_BUILD_BENCH=OFF >/dev/null
fi
grep -q "EGGRACE_FUZZ_COVERAGE:BOOL=ON" "$build/CMakeCache.txt" 2>/dev/null \
  || { echo "fuzz.sh: $build is not a clang build with EGGRACE_FUZZ_COVERAGE=ON" >&2; exit 1; }
cmake --build "$build" -j"$jobs" --target $(printf 'fuzz_%s ' "${targets[@]}")

# Scratch files of the targets go to memory where it can.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
mkdir -p "$build/artifacts"
for t in "${targets[@]}"; do
  seeds="fuzz/corpus/$t"
  work="$build/corpus/$t"
  [ -d "$seeds" ] || { echo "fuzz.sh: no seed corpus $seeds" >&2; exit 2; }
  mkdir -p "$work"
  echo "== fuzz_$t: ${seconds}s"
  "$build/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" "$work" "$seeds" 2>"$build/fuzz_$t.log" \
    || { echo "fuzz.sh: fuzz_$t found a failure:" >&2; tail -40 "$build/fuzz_$t.log" >&2; exit 1; }
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/fuzz_$t.log" | sed 's/^/   /'
done
echo "fuzz: ok (${#targets[@]} targets, ${seconds}s each)"
