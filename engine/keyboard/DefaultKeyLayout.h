// The built-in default layout: the 26 letter keys of a QWERTY keyboard in three rows, each key
// identified by its capital letter and producing its small letter followed by the accented
// letters that share the key. Every key has flags 0, height 1 and width 1; every code flags 0.
// The key map manager activates it when no caller-defined layout is active.
#pragma once

#include <cstddef>

#include "KeyboardLayout.h"

inline constexpr size_t kDefaultLayoutKeyCount = 26;

// The keys in key id order (ids 1 to 26); their codes live in a table of the program.
const LayoutKey* defaultLayoutKeys();
