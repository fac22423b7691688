#!/usr/bin/env bash
# Installs what is missing, builds the release configuration, prepares a development root in
# devroot/ and runs the service with the HMI console attached: the console reads commands from
# this terminal (or from a script piped in), the service logs to devroot/service.log. Leaving the
# console (quit, Ctrl-D, end of the script) stops the service.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DIME_BUILD_TESTS=OFF \
  -DIME_BUILD_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target ime_service ime_console unicode_data

root="$PWD/devroot"
mkdir -p "$root/data/hux/ime_rw/ime_base" "$root/qo/ime/ime_backup" "$root/debug/bootkpi" \
  "$root/organiser"
cp build/release/data/ZOMUnicodeData.bin "$root/data/hux/ime_rw/ime_base/"  # the engine needs it
# The service writes boot markers only into a marker file that already exists.
[ -e "$root/debug/bootkpi/kpi_values" ] || : >"$root/debug/bootkpi/kpi_values"

export IME_ROOT="$root"
export IME_IPC_DIR="$root/run/ipc"
export IME_ORGANISER_DIR="$root/organiser"
log="$root/service.log"

# The console must listen before the service starts, or the service's greeting goes nowhere.
console_socket="$IME_IPC_DIR/app-15.sock"
rm -f "$console_socket"
(
  for _ in $(seq 200); do
    [ -S "$console_socket" ] && break
    sleep 0.05
  done
  exec build/release/service/ime_service
) 2>>"$log" &
service_pid=$!
# The subshell execs the service, so this pid is the service's once it runs.
trap 'kill "$service_pid" 2>/dev/null || true; wait "$service_pid" 2>/dev/null || true' EXIT

echo "service log: $log (IME_ROOT=$root)" >&2
status=0
build/release/tools/ime_console --await-greeting || status=$?
exit "$status"
