// Ranges of WordIds: the words of a compressed dictionary are sorted and numbered in order, so the
// words that begin with one prefix are one run of consecutive WordIds. Completions pass between
// the dictionaries, the manager and the prediction core as such runs.
#pragma once

#include <cstdint>

#include "WordId.h"

// Both ends inclusive.
struct WordIdRange {
  WordId first;
  WordId last;
};

// The run of words that begin with a prefix of at most three units.
struct PrefixRange {
  char16_t prefix[4];  // NUL-terminated
  WordId first;
  WordId last;
};
