// The words the core collects before a token for the suggestion and intent passes: the token's
// own text first, then up to two context words before it, nearest first.
#pragma once

#include <vector>

#include "WideString.h"

struct ContextWordList {
  std::vector<WideString> words;
};
