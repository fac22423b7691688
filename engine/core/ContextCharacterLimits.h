// The limits of the characters proposed after the words before the cursor.
#pragma once

#include <cstdint>

// At most this many characters are proposed.
inline constexpr uint64_t kContextCharacterLimit = 8;
// The words read before the cursor, the last first.
inline constexpr uint64_t kContextCharacterWords = 3;  // the model knows no longer context
