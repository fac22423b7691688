#!/bin/sh
# Checks the checked-in fuzz seeds against what their writers make now.
#
#   check_seeds.sh write CORPUS FOLDERS KEPT -- COMMAND...
#     Runs COMMAND with every "@OUT@" in its words replaced by a fresh corpus folder in which the
#     named FOLDERS (comma-separated) exist and are empty, then compares each of them, file names
#     and bytes, with the same folder under CORPUS. KEPT (comma-separated folder/file paths, or
#     "-") names the seeds of those folders that were added by hand, each to keep a fault once
#     found fixed: they must be there, and the writer need not make them.
#   check_seeds.sh accounted CORPUS NAMES...
#     Fails when a folder under CORPUS is not among NAMES: every seed folder is either made by a
#     writer checked above or named as written by hand.
set -eu

fail() {
  echo "FAIL: $1" >&2
  exit 1
}

mode=$1
corpus=$2
shift 2

if [ "$mode" = accounted ]; then
  for folder in "$corpus"/*/; do
    name=$(basename "$folder")
    found=0
    for known in "$@"; do
      [ "$known" = "$name" ] && found=1
    done
    [ "$found" = 1 ] || fail "fuzz/corpus/$name is made by no writer the seed checks know of"
  done
  echo ok
  exit 0
fi

[ "$mode" = write ] || fail "unknown mode $mode"
folders=$1
kept=$2
shift 2
[ "$1" = -- ] || fail "usage"
shift

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out="$work/corpus"
for folder in $(echo "$folders" | tr ',' ' '); do
  mkdir -p "$out/$folder"
done

# The command's words, with @OUT@ replaced, kept as separate words.
count=$#
i=0
while [ "$i" -lt "$count" ]; do
  word=$1
  shift
  case "$word" in
    *@OUT@*) word=$(printf '%s' "$word" | sed "s|@OUT@|$out|g") ;;
  esac
  set -- "$@" "$word"
  i=$((i + 1))
done
"$@" > "$work/log" 2>&1 || { cat "$work/log" >&2; fail "the writer failed: $*"; }

for seed in $(echo "$kept" | tr ',' ' '); do
  [ "$seed" = - ] && continue
  [ -f "$corpus/$seed" ] || fail "the seed fuzz/corpus/$seed kept by hand is gone"
  cp "$corpus/$seed" "$out/$seed"
done

for folder in $(echo "$folders" | tr ',' ' '); do
  diff -r "$corpus/$folder" "$out/$folder" > "$work/diff" 2>&1 || {
    cat "$work/diff" >&2
    fail "fuzz/corpus/$folder is not what its writer makes now; run the writer and commit"
  }
done
echo ok
