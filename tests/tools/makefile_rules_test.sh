#!/usr/bin/env bash
# makefile_rules_test.sh SOURCE_DIR [CMAKE_OPTION...]
# Configures the project with CMake's Unix Makefiles generator and fails when a custom command is
# written into more than one target's Makefile. That generator copies a command into every target
# that consumes its outputs without depending on the target that makes them; under make -j the
# copies run at once, one reading a file while another writes it. Ninja keeps one rule per output
# and never shows the fault.
set -euo pipefail
source_dir=$1
shift
build_dir=$(mktemp -d)
trap 'rm -rf "$build_dir"' EXIT
if ! cmake -S "$source_dir" -B "$build_dir" -G "Unix Makefiles" "$@" >"$build_dir/configure.log" 2>&1
then
  cat "$build_dir/configure.log"
  exit 1
fi
# A custom command's rule echoes its comment, then runs its command line: the two name it.
mapfile -d '' makefiles < <(find "$build_dir" -name build.make -print0)
awk '
  /cmake_echo_color .*--blue --bold/ {
    comment = $0
    sub(/.*--progress-num=[^ ]* /, "", comment)
    if ((getline command) > 0) {
      key = comment " | " command
      if (!((key, FILENAME) in seen)) {
        seen[key, FILENAME] = 1
        count[key]++
        targets[key] = targets[key] "\n    " FILENAME
      }
    }
  }
  END {
    failed = 0
    for (key in count) {
      if (count[key] > 1) {
        printf "run by %d targets: %s%s\n", count[key], key, targets[key]
        failed = 1
      }
    }
    exit failed
  }' "${makefiles[@]}"
