#!/bin/sh
# Writes key maps and containers with keymap_tool from the repository's layout descriptions and
# checks what it made and how it refuses bad input.
set -eu
tool=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $1" >&2
  exit 1
}

"$tool" vqm "$data/en-US_QWERTY.txt" "$work/keymap_01.vqm" 1 || fail "vqm"
[ "$(head -n 9 "$work/keymap_01.vqm" | tr '\n' ' ')" = "5 API-Converted 0x00000001 1 7 1 1 1 26 " ] ||
  fail "vqm header"
# Without a number the description's id is the layout number.
"$tool" vqm "$data/ko-KR_Dubeolsik.txt" "$work/korean.vqm" || fail "vqm without a number"
[ "$(sed -n 3p "$work/korean.vqm")" = "0x00000003" ] || fail "the description's id"
status=0
"$tool" vqm "$data/en-US_QWERTY.txt" "$work/x.vqm" 1x 2> /dev/null || status=$?
[ "$status" = 2 ] || fail "a bad number must be refused (status $status)"

"$tool" vqz "$work" "$data"/*.txt > "$work/out" || fail "vqz"
for name in api_kmp_en-US_QWERTY_Standard api_kmp_zh-TW_Zhuyin_Standard api_kmp_ja-JP_Kana_JIS \
    api_kmp_ko-KR_Dubeolsik_2Set api_kmp_zh-CN_Pinyin_QWERTY; do
  [ -s "$work/$name.vqz" ] || fail "no $name.vqz"
  grep -q "$name.vqz" "$work/out" || fail "$name.vqz not reported"
done

# Storing again replaces the layout: the container keeps one.
before=$(cksum < "$work/api_kmp_ko-KR_Dubeolsik_2Set.vqz")
"$tool" vqz "$work" "$data/ko-KR_Dubeolsik.txt" > /dev/null || fail "second vqz"
[ "$(cksum < "$work/api_kmp_ko-KR_Dubeolsik_2Set.vqz")" = "$before" ] || fail "replace"

# A description whose id or qualifier changed leaves no earlier layout in its container.
sed -e 's/^id .*/id 9/' -e 's/^qualifier .*/qualifier Kore/' "$data/ko-KR_Dubeolsik.txt" \
  > "$work/changed.txt"
"$tool" vqz "$work" "$work/changed.txt" > /dev/null || fail "changed vqz"
[ "$(wc -c < "$work/api_kmp_ko-KR_Dubeolsik_2Set.vqz")" -le "$(printf '%s' "$before" |
  cut -d' ' -f2)" ] || fail "a changed description must replace the stored layout"

printf 'tag ../x\nname A\nsubname B\nkey 1 Q 0 0 1 1 q\n' > "$work/unsafe.txt"
status=0
"$tool" vqz "$work" "$work/unsafe.txt" 2> /dev/null || status=$?
[ "$status" = 1 ] || fail "an unsafe tag must be refused (status $status)"

printf 'tag en\nkey 1 Q 0 0 1\n' > "$work/bad.txt"
status=0
"$tool" vqm "$work/bad.txt" "$work/bad.vqm" 2> /dev/null || status=$?
[ "$status" = 2 ] || fail "a bad description must be refused (status $status)"
[ ! -e "$work/bad.vqm" ] || fail "nothing is written for a bad description"

status=0
"$tool" 2> /dev/null || status=$?
[ "$status" = 2 ] || fail "usage"
echo "keymap_tool: all checks passed"
