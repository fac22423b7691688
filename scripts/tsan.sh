#!/usr/bin/env bash
# Builds the ThreadSanitizer configuration (build/tsan) and runs the thread and lock tests in it:
# critical sections, threads and sleep, output streams and the error stack, each also shared
# between threads; the engine lock, and commands from other threads while the engine is created
# and destroyed; the dictionary writer, which codes blocks on several threads; the navigation
# loader thread beside selections and learning. The CI build
# (scripts/test.sh) keeps to AddressSanitizer and UBSan, which
# cannot be combined with ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${IME_JOBS:-3}
tsan="-fsanitize=thread -fno-omit-frame-pointer"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DIME_SANITIZE=OFF \
  -DIME_BUILD_BENCH=OFF -DCMAKE_C_FLAGS="$tsan" -DCMAKE_CXX_FLAGS="$tsan" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
cmake --build build/tsan -j "$jobs" --target zomsysmem_test zomsystem_test \
  zomengine_test zomengine_thread_test dictionary_writer_test core_navigation_test

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"

# ThreadSanitizer of older toolchains cannot map its shadow memory under the wide address-space
# randomisation of newer kernels; such runs go without randomisation.
run() {
  if ! "$@" --gtest_list_tests >/dev/null 2>&1 && command -v setarch >/dev/null; then
    setarch "$(uname -m)" -R "$@"
  else
    "$@"
  fi
}

run build/tsan/tests/engine/zomsysmem/zomsysmem_test \
  --gtest_filter='ZOMCritSection.*:CritSectionTest.*:ZOMOut*.*:OutTest.*:ZOMTimeClock.*'
run build/tsan/tests/engine/zomsystem/zomsystem_test \
  --gtest_filter='ZOMThread*.*:ThreadAttrTest.*:ZOMErrorStack*.*:ContextStackTest.*:*RecursionTest.*'
run build/tsan/tests/engine/command/zomengine_test \
  --gtest_filter='EngineEntryTest.*Lock*:EngineEntryTest.Nested*:EngineEntryTest.Dispatcher*'
run build/tsan/tests/engine/command/zomengine_thread_test
run build/tsan/tests/tools/dictionary/dictionary_writer_test
run build/tsan/tests/engine/core/core_navigation_test --gtest_filter='*WhileTheLoaderFills'
echo "ThreadSanitizer: thread and lock tests passed"
