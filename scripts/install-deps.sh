#!/usr/bin/env bash
# Installs the Debian packages the project builds and runs with, when any is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  protobuf-compiler libprotobuf-dev
  libsystemd-dev
  unicode-data
  wamerican friso-dict  # English and Chinese word lists read by the dictionary codec tests
  scowl hunspell-ko     # the word lists of the default English and Korean dictionaries
  # Benchmarks only (bench/base, bench/dictionary): marisa-trie to measure the succinct trie
  # and the compressed dictionary against, and the English and Traditional Chinese word lists the
  # tries are measured on. Tests never need them.
  libmarisa-dev wamerican-insane rime-essay
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
