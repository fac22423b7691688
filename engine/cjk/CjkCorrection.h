// The error-tolerant completions both converters share: a Chinese or Japanese dictionary's
// key-prefix table gives the corrections of one to three typed keys at once; a longer input is
// matched against the table's three-key list, which the caller keeps with its ready flag for the
// following keystrokes, and each converter rescores that list against all typed keys its own way.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "EngineResult.h"
#include "engine/keyboard/KeyPrefixTable.h"

class CompressedDictionary;
class DictionaryBase;
class EditDistanceMatrix;
class WordCountSource;
struct RankedList;

namespace cjkcorrection {

// The dictionary when it is a compressed one with a key map and loaded key-prefix tables.
CompressedDictionary* correctionDictionary(DictionaryBase* dictionary);

// Rescores the three-key list against all typed keys (the matrix holds them) into the two ranked
// lists and out: 1, 3 nothing passed, or a failure.
using Rescore = std::function<EngineResult(const std::vector<PhraseKeyRecord>& threeKeys,
                                           CompressedDictionary* dictionary,
                                           std::vector<PhraseKeyRecord>* out)>;

// 0 without a dictionary; 13 without key map, tables or out; 3 for no keys. Up to three keys: out
// cleared and filled by the table's corrections, *ready set at three keys and cleared when out
// is empty; 1. Four keys or more: 3 without the three-key list; the list built while *ready is 0,
// then rescored.
EngineResult collectCompletions(DictionaryBase* bound, const char16_t* keys, uint64_t count,
                                EditDistanceMatrix* matrix, std::vector<PhraseKeyRecord>* threeKeys,
                                std::vector<PhraseKeyRecord>* out, RankedList* whole,
                                RankedList* longer, WordCountSource* counts, uint8_t* ready,
                                const Rescore& rescore);

}  // namespace cjkcorrection
