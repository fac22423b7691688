// The keyboard layer's character-to-keys lookup under the name the dictionary sources include.
#pragma once

#include "engine/keyboard/CharacterKeyLookup.h"
