#!/usr/bin/env bash
# Builds a libFuzzer target with clang (AddressSanitizer, UndefinedBehaviorSanitizer) in
# build/fuzz and runs it for a while, starting from its checked-in seed corpus.
#
#   bash scripts/fuzz.sh [target] [seconds]      (default: dispatcher 60)
#
# New inputs go to build/fuzz/corpus/<target>/; the seeds in fuzz/corpus/<target>/ are only read.
# A crash is written to build/fuzz/crash-*: once fixed, copy it into the seed corpus, where every
# test build replays it.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:-dispatcher}
seconds=${2:-60}
jobs=${IME_JOBS:-$(nproc)}

bash scripts/install-deps.sh
command -v clang++ >/dev/null || { echo "clang++ is needed for libFuzzer" >&2; exit 1; }
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DIME_FUZZ=ON -DIME_SANITIZE=ON -DIME_BUILD_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$jobs" --target "${target}_fuzzer"

binary=$(find build/fuzz/fuzz -type f -name "${target}_fuzzer" | head -n 1)
work="build/fuzz/corpus/$target"
mkdir -p "$work"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$binary" -max_total_time="$seconds" -artifact_prefix=build/fuzz/ "$work" "fuzz/corpus/$target"
