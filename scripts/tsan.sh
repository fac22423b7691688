#!/usr/bin/env bash
# Builds the ThreadSanitizer configuration (build/tsan) and runs the thread and lock tests in it:
# critical sections, threads and sleep, output streams and the error stack, each also shared
# between threads; the engine lock, and commands from other threads while the engine is created
# and destroyed; the dictionary writer, which codes blocks on several threads; the navigation
# loader thread beside selections and learning. Then the service itself, built with
# ThreadSanitizer over the default data set and driven over its socket by the release HMI console,
# is stopped (SIGTERM) while it handles initialize and setAdditionalWordDatabases, IME_TSAN_ROUNDS
# times each (4 unless set): every stop must save, end with status 0 and leave no report. The CI
# build (scripts/test.sh) keeps to AddressSanitizer and UBSan, which cannot be combined with
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${IME_JOBS:-3}
tsan="-fsanitize=thread -fno-omit-frame-pointer"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DIME_SANITIZE=OFF \
  -DIME_BUILD_BENCH=OFF -DCMAKE_C_FLAGS="$tsan" -DCMAKE_CXX_FLAGS="$tsan" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
cmake --build build/tsan -j "$jobs" --target zomsysmem_test zomsystem_test \
  zomengine_test zomengine_thread_test dictionary_writer_test core_navigation_test ime_service
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DIME_BUILD_TESTS=OFF \
  -DIME_BUILD_BENCH=OFF >/dev/null
cmake --build build/release -j "$jobs" --target ime_console unicode_data default_data

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"

# ThreadSanitizer of older toolchains cannot map its shadow memory under the wide address-space
# randomisation of newer kernels; such runs go without randomisation.
norandom=()
if ! build/tsan/tests/engine/zomsysmem/zomsysmem_test --gtest_list_tests >/dev/null 2>&1 &&
  command -v setarch >/dev/null; then
  norandom=(setarch "$(uname -m)" -R)
fi
run() { "${norandom[@]}" "$@"; }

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

# The service, stopped while a request is in hand.
root=$(mktemp -d "${TMPDIR:-/tmp}/ime-tsan.XXXXXX")
console_pid=""
service_pid=""
cleanup() {
  exec 3>&- 2>/dev/null || true
  [ -z "$service_pid" ] || kill -KILL "$service_pid" 2>/dev/null || true
  [ -z "$console_pid" ] || kill "$console_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
data="$root/data/hux/ime_rw/ime_base"
mkdir -p "$data" "$root/qo/ime/ime_backup"
cp -R build/release/data/. "$data/"
cp -R build/release/data/. "$root/qo/ime/ime_backup/"
export IME_ROOT="$root" IME_IPC_DIR="$root/ipc"
# The dispatcher's debug line tells when a request is in hand.
export IME_LOG_LEVEL=debug
log="$root/service.log"
: >"$log"

# Waits up to 60 s (ThreadSanitizer is slow) for the n-th log line holding $2.
await_line() {
  local count=$1 text=$2
  for _ in $(seq 1200); do
    [ "$(grep -cF -- "$text" "$log")" -ge "$count" ] && return 0
    kill -0 "$service_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "ThreadSanitizer: no log line \"$text\" (#$count) from the service" >&2
  return 1
}

start_service() {
  "${norandom[@]}" build/tsan/service/ime_service 2>>"$log" &
  service_pid=$!
  await_line "$1" "[IME-ASIA][IME-CALL] IMELib_CreateFramework 0"
}

# Sends a stream of one console command, stops the service $3 seconds after it began to handle
# them, so that the stop meets one of them in hand, and checks the stop.
stop_during() {
  local command=$1 handled=$2 delay=$3 round=$4
  local seen
  seen=$(grep -cF -- "$handled" "$log" || true)
  for _ in $(seq 20); do echo "$command"; done >&3
  await_line $((seen + 1)) "$handled"
  sleep "$delay"
  kill -TERM "$service_pid"
  local status=0
  wait "$service_pid" || status=$?
  service_pid=""
  if [ "$status" -ne 0 ] || grep -q "ThreadSanitizer" "$log" ||
    [ "$(grep -cF "engine saved and destroyed ret 0" "$log")" -ne "$round" ]; then
    echo "ThreadSanitizer: the stop during \"$command\" ended with $status; log: $log" >&2
    grep -A40 "ThreadSanitizer" "$log" >&2 || tail -20 "$log" >&2
    trap - EXIT
    exit 1
  fi
}

mkfifo "$root/console.in"
build/release/tools/ime_console --await-greeting <"$root/console.in" >"$root/console.out" &
console_pid=$!
exec 3>"$root/console.in"
for _ in $(seq 200); do
  [ -S "$IME_IPC_DIR/app-15.sock" ] && break
  sleep 0.05
done

rounds=${IME_TSAN_ROUNDS:-4}
stops=0
delays=(0.1 0.35 0.6 0.85 1.1 1.35 1.6 1.85)
for round in $(seq "$rounds"); do
  delay=${delays[$(((round - 1) % ${#delays[@]}))]}
  for request in "initialize $(((round - 1) % 4))|request id 1000" \
    "setAdditionalWordDatabases $data/Navi 0|request id 1024"; do
    stops=$((stops + 1))
    start_service "$stops"
    stop_during "${request%|*}" "DSIAsiaInputHandler  ${request#*|}" "$delay" "$stops"
  done
done
echo "ThreadSanitizer: $stops stops during initialize and setAdditionalWordDatabases: no report"
