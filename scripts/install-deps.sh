#!/usr/bin/env bash
# Installs the Debian packages the project builds and runs with, when any is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  lld                   # links the sanitizer test build in half the CPU time of GNU ld
  libgtest-dev libgmock-dev libbenchmark-dev
  protobuf-compiler libprotobuf-dev
  libsystemd-dev
  libhangul-dev         # the 2-set Hangul oracle of one session test; nothing else links it
  unicode-data
  unicode-cldr-core     # the emoji keywords (annotations) and the navigation names (main)
  tzdata                # the countries of the navigation names' cities (zone.tab)
  wamerican friso-dict  # English and Chinese word lists read by the dictionary codec tests
  scowl hunspell-ko     # the word lists of the default English and Korean dictionaries
  hunspell              # checks the Korean inflected forms the build spells against hunspell-ko
  # The Korean words people write: the word list of tesseract's Korean model, read at build time
  # with tesseract-ocr's combine_tessdata and dawg2wordlist.
  tesseract-ocr-kor tesseract-ocr
  wordnet-base          # the glosses the default English pair and three-word counts come from
  # The default English word counts: the unigram probabilities of pocketsphinx-en-us's language
  # model of US English and the pairs it expects, read through Debian's Python bindings of
  # sphinxbase (tools/sphinx_lm.py).
  pocketsphinx-en-us python3-pocketsphinx python3-sphinxbase
  mecab-ipadic          # the words and readings of the default Japanese dictionary and converter
  mecab mecab-ipadic-utf8  # the analyser that segments and reads the Japanese corpus at build time
  edict                 # its "(P)" marks: the common words of the default Japanese data
  # The Chinese data sets: jieba's words, OpenCC to convert them for Taiwan, rime's Pinyin
  # readings and stroke orders, and libbz2 to read Unihan's compressed files.
  python3-jieba opencc rime-data-terra-pinyin rime-data-stroke libbz2-dev
  xz-utils              # decompresses the word counts vendored under data/corpora/
  # Benchmarks only (bench/base, bench/dictionary): marisa-trie to measure the succinct trie
  # and the compressed dictionary against, and the English and Traditional Chinese word lists the
  # tries are measured on. Tests never need them.
  libmarisa-dev wamerican-insane rime-essay
  fortunes              # the English sayings tools/predict_eval types (run by hand)
  # The Debian Reference in Japanese and Traditional Chinese: the outside evaluation sets of the
  # targets kanji_reference_sets and chinese_reference_sets (made by hand, never counted).
  debian-reference-ja debian-reference-zh-tw
)
# Installed without their recommended packages, which would bring in the whole office suite (and,
# for mozc-server, what its GTK libraries recommend).
lean_packages=(
  libreoffice-help-ja   # the Japanese help pages: the text corpus of the Japanese data
  libreoffice-help-zh-tw  # the Traditional Chinese help pages: the Chinese evaluation sets
  libreoffice-l10n-zh-tw  # LibreOffice's Traditional Chinese interface: more counted Chinese text
  libreoffice-help-ko   # the Korean help pages: the word and pair counts of the Korean data
  libreoffice-help-en-us  # the US English help pages: the English pair and three-word counts
  # The open Japanese dictionary and its connection costs, read at build time out of the server's
  # executable (tools/cjk/OpenJapaneseDictionary.h); the build never runs it.
  mozc-server
)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
missing_lean=()
for p in "${lean_packages[@]}"; do
  installed "$p" || missing_lean+=("$p")
done
[ ${#missing[@]} -eq 0 ] && [ ${#missing_lean[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps.sh: missing ${missing[*]} ${missing_lean[*]}; run it as root, or install sudo, to install them" >&2
    exit 1
  fi
  as_root=(sudo)
fi

# Seconds to wait for another package manager (an unattended upgrade, say) to finish.
lock_wait=600

# apt-get as root. apt waits for dpkg's locks itself (DPkg::Lock::Timeout) but not for those of
# the package lists and the download cache: a run that fails on one of them is tried again until
# lock_wait has passed.
apt_get() {
  local errors deadline=$((SECONDS + lock_wait)) status
  errors=$(mktemp)
  while :; do
    status=0
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
      apt-get -o DPkg::Lock::Timeout="$lock_wait" "$@" 2>"$errors" || status=$?
    if [ "$status" -eq 0 ] || ! grep -q "Could not get lock" "$errors" ||
      [ "$SECONDS" -ge "$deadline" ]; then
      break
    fi
    sleep 5
  done
  cat "$errors" >&2
  rm -f "$errors"
  return "$status"
}

echo "Installing: ${missing[*]} ${missing_lean[*]}"
apt_get update -qq
[ ${#missing[@]} -eq 0 ] || apt_get install -y -qq "${missing[@]}"
[ ${#missing_lean[@]} -eq 0 ] || apt_get install -y -qq --no-install-recommends "${missing_lean[@]}"
