// The size limit of the committed-word tree that the prediction core keeps.
#pragma once

#include <cstdint>

// The committed-word tree starts afresh at the next commit once it holds this many words, so that
// it cannot grow for ever.
inline constexpr uint64_t kCommittedWordTreeCap = 4096;
