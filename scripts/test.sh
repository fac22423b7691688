#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (AddressSanitizer,
# UndefinedBehaviorSanitizer, unsigned char) and runs every test through ctest. At the end it
# prints the wall and CPU time it took, builds and tests together.
set -euo pipefail
cd "$(dirname "$0")/.."

# The CPU time of every finished child (compilers, tools, tests), read from bash's `times`.
report_time() {
  local status=$? user sys times_file
  times_file=$(mktemp)
  times >"$times_file"  # in this shell: a pipe's subshell would count only its own children
  read -r user sys < <(tail -n 1 "$times_file")
  rm -f "$times_file"
  awk -v wall="$SECONDS" -v user="$user" -v sys="$sys" 'function secs(t, p) {
      split(t, p, "m"); return p[1] * 60 + p[2] }
    BEGIN { printf "test.sh: %d min %d s of wall time, %.1f CPU-minutes (user %.1f + sys %.1f)\n",
      wall / 60, wall % 60, (secs(user) + secs(sys)) / 60, secs(user) / 60, secs(sys) / 60 }'
  exit "$status"
}
trap report_time EXIT

bash scripts/install-deps.sh
jobs=${IME_JOBS:-$(nproc)}  # IME_JOBS caps the parallel jobs on a shared machine
# No test needs a benchmark: they are built by a configuration of their own (README).
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DIME_SANITIZE=ON -DIME_BUILD_BENCH=OFF \
  -DCMAKE_UNITY_BUILD=ON
cmake --build build/test -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 300
