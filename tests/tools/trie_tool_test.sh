#!/bin/sh
# Builds images with trie_tool from small key files and checks its answers.
set -eu
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $1" >&2
  echo "--- got:" >&2
  cat "$work/out" >&2
  exit 1
}

expect() {  # expect "description" "expected output" command...
  what=$1
  expected=$2
  shift 2
  "$@" > "$work/out" 2>&1 || true
  printf '%s\n' "$expected" | cmp -s - "$work/out" || fail "$what"
}

printf 'apple\t5\napplet\t1\nbanana\t3\nband\t2\nbandana\t1\n\n' > "$work/keys.txt"
"$tool" build "$work/keys.txt" "$work/keys.trie" > /dev/null || fail "build"
"$tool" build --headerless --label-order "$work/keys.txt" "$work/plain.trie" > /dev/null ||
  fail "headerless build"

# Ids follow the breadth-first order of the nodes: apple, applet, banana, band, bandana.
expect "lookup" "$(printf '3\tband\nnot found\tban')" "$tool" lookup "$work/keys.trie" band ban
expect "reverse lookup of every id" "$(printf '0\tapple\n1\tapplet\n2\tbanana\n3\tband\n4\tbandana')" \
  "$tool" reverse "$work/keys.trie" 0 1 2 3 4
expect "common prefixes, shortest first" "$(printf '3\tband\n4\tbandana')" \
  "$tool" prefix --map "$work/keys.trie" bandanas
expect "predictive search, depth first" "$(printf '0\tapple\n1\tapplet\n2\tbanana\n3\tband')" \
  "$tool" predict --limit 4 "$work/keys.trie" ''
expect "predictive search in label order, headerless" "$(printf '3\tband\n4\tbandana')" \
  "$tool" predict --headerless "$work/plain.trie" band

printf 'a\\x00b\nzero\\x00\\x00end\n' > "$work/binary.txt"
"$tool" build --escaped "$work/binary.txt" "$work/binary.trie" > /dev/null || fail "binary build"
expect "binary keys" "$(printf '1\tzero\\x00\\x00end')" "$tool" predict --escaped "$work/binary.trie" 'zero\x00'

printf 'not a trie image at all' > "$work/bad.trie"
if "$tool" info "$work/bad.trie" > "$work/out" 2>&1; then fail "a damaged image is refused"; fi
echo "trie_tool: all checks passed"
