// The results of the prediction core that callers above it test for by name.
#pragma once

#include "EngineResult.h"

// A word that more than one language dictionary holds.
inline constexpr EngineResult kResultAmbiguousWord = 4;
// The dictionary a lookup for a language needs is not there.
inline constexpr EngineResult kResultNoLanguageDictionary = 37;
// No dictionary manager.
inline constexpr EngineResult kResultNoDictionaryManager = 79;

// The wrong dictionary class for the place it is attached to.
inline constexpr EngineResult kResultWrongDictionaryType = 36;
// A text that does not fit its buffer.
inline constexpr EngineResult kResultTextTooLong = 67;
// A null text.
inline constexpr EngineResult kResultNullText = 110;
// A word already known.
inline constexpr EngineResult kResultWordKnown = 111;
