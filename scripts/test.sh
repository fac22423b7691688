#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (AddressSanitizer,
# UndefinedBehaviorSanitizer, unsigned char) and runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=${IME_JOBS:-$(nproc)}  # IME_JOBS caps the parallel jobs on a shared machine
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DIME_SANITIZE=ON -DIME_BUILD_BENCH=ON
cmake --build build/test -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 300
