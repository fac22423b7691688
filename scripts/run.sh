#!/usr/bin/env bash
# Installs what is missing, builds the release configuration, prepares a development root in
# devroot/ and runs the service with the HMI console attached: the console reads commands from
# this terminal (or from a script piped in), and the service writes its log into
# devroot/service.log, which it keeps within its size by moving full files aside (service.log.1 to
# .3). Leaving the console (quit, Ctrl-D, end of the script) stops the service.
set -euo pipefail
cd "$(dirname "$0")/.."

root="$PWD/devroot"
data="$root/data/hux/ime_rw/ime_base"
backup="$root/qo/ime/ime_backup"
# A service that runs on this root holds this lock (service/ServiceLock.h). Its data, its console's
# socket and its log stay as they are: this start ends here, at once, before it installs or builds
# anything; and once more before it copies data, for a service started while this one built.
lock="$data/ime_service.lock"
refuse_if_running() {
  if [ -e "$lock" ] && ! flock -n "$lock" true; then
    echo "run.sh: a service already runs on $root (pid $(head -c 16 "$lock" | tr -dc 0-9))," \
      "with its console in another terminal; leave that console (quit or Ctrl-D) and start again." >&2
    exit 1
  fi
}
refuse_if_running

bash scripts/install-deps.sh
jobs=${IME_JOBS:-$(nproc)}  # IME_JOBS caps the parallel jobs on a shared machine
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DIME_BUILD_TESTS=OFF \
  -DIME_BUILD_BENCH=OFF >/dev/null
cmake --build build/release -j "$jobs" --target ime_service ime_console unicode_data default_data

refuse_if_running
mkdir -p "$data" "$backup" "$root/debug/bootkpi" "$root/organiser"
# The default data set: whole into the backup directory a factory reset restores from; into the
# data directory without touching what the engine writes there (the user's dictionary files, the
# learned context, the profile, "ConfigSettings.dat", "cmplst.dat", the key map slots), while the
# read-only language data are brought up to date with the build.
set_data="build/release/data"
rm -rf "$backup" && mkdir -p "$backup" && cp -R "$set_data/." "$backup/"
cp -R -n "$set_data/." "$data/"
for file in ZOMUnicodeData.bin language.bin appmapping.txt keymap_01.vqm Default_Profile.vqa \
  'Dictionaries/*.vqd' 'Dictionaries/*.itn' 'Dictionaries/*.abn' 'Dictionaries/*.mcp' 'Lang/*.vqz' \
  'Navi/*.bin'; do
  for source in "$set_data"/$file; do
    if [ -e "$source" ]; then cp "$source" "$data/${source#"$set_data"/}"; fi
  done
done
# The service writes boot markers only into a marker file that already exists.
[ -e "$root/debug/bootkpi/kpi_values" ] || : >"$root/debug/bootkpi/kpi_values"

export IME_ROOT="$root"
export IME_IPC_DIR="$root/run/ipc"
export IME_ORGANISER_DIR="$root/organiser"
log="$root/service.log"
export IME_LOG_FILE="$log"

# The console must listen before the service starts, or the service's greeting goes nowhere.
console_socket="$IME_IPC_DIR/app-15.sock"
rm -f "$console_socket"
(
  for _ in $(seq 200); do
    [ -S "$console_socket" ] && break
    sleep 0.05
  done
  exec build/release/service/ime_service
) &
service_pid=$!
# The subshell execs the service, so this pid is the service's once it runs.
trap 'kill "$service_pid" 2>/dev/null || true; wait "$service_pid" 2>/dev/null || true' EXIT

echo "service log: $log (IME_ROOT=$root)" >&2
status=0
build/release/tools/ime_console --await-greeting || status=$?
exit "$status"
