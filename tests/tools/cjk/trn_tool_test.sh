#!/bin/sh
# Writes ".trn" tables with trn_tool from the repository's descriptions, checks the header bytes
# it wrote, that the fuzz seeds are still what the tool writes, and how it refuses bad input.
set -eu
tool=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $1" >&2
  exit 1
}

byte() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }

"$tool" "$source/tests/engine/cjk/DevanagariTable.txt" "$work/hinIN.trn" || fail "fixture"
[ "$(byte "$work/hinIN.trn" 81)" = 52 ] || fail "language byte"
[ "$(byte "$work/hinIN.trn" 82)" = 1 ] || fail "syllable section byte"
[ "$(byte "$work/hinIN.trn" 79)" = 57 ] || fail "consonant count"
[ "$(byte "$work/hinIN.trn" 80)" = 10 ] || fail "vowel count"
cmp -s "$work/hinIN.trn" "$source/fuzz/corpus/transliteration_table/devanagari" ||
  fail "the devanagari fuzz seed is not what the tool writes"
"$tool" "$source/fuzz/cjk/Language158Table.txt" "$work/158.trn" || fail "language 158"
cmp -s "$work/158.trn" "$source/fuzz/corpus/transliteration_table/language-158" ||
  fail "the language-158 fuzz seed is not what the tool writes"

printf 'language 52\nconsonant k toolong12 x\n' > "$work/bad.txt"
status=0
"$tool" "$work/bad.txt" "$work/bad.trn" 2> "$work/err" || status=$?
[ "$status" = 1 ] || fail "a form of eight units: status $status"
grep -q "line 2" "$work/err" || fail "the bad line is not named"
[ ! -e "$work/bad.trn" ] || fail "a refused description leaves a file"

status=0
"$tool" "$work/absent.txt" "$work/x.trn" 2> /dev/null || status=$?
[ "$status" = 2 ] || fail "a missing description: status $status"
status=0
"$tool" 2> /dev/null || status=$?
[ "$status" = 2 ] || fail "usage: status $status"
echo ok
