// TransliterationTable: the ".trn" table of a language that is typed in Latin letters and written
// in another script. It maps a dictionary word to its written forms (expansions), converts the
// typed Latin text rule by rule into target-script candidates (convert), and maps a target-script
// word back to the WordId of its dictionary word (wordIdOf).
//
// Conversion grows candidates from the start of the text: each step lets every unfinished
// candidate consume one more rule key and append one of that rule's forms; afterwards an output
// whose syllables the table does not know is dropped. Language 158 has a pass pair of its own
// that tests each rule's start state and keeps every candidate.
//
// The engine core creates one table (createTransliterationTable), loads it for the current
// language and binds it to that language's dictionary; the prediction core asks it. Used under
// the engine-wide lock only. The methods the prediction core reaches are virtual so that a core
// can be tested with a table of its own.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "EngineResult.h"
#include "WordId.h"
#include "trie/SuccinctTrie.h"

class DictionaryBase;
class DictionarySetManager;
class SuggestionEntry;

inline constexpr size_t kTrnHeaderBytes = 84;
inline constexpr size_t kTrnRuleUnits = 8;  // a rule field: at most 7 units and the NUL

// One conversion rule, 60 bytes in the file and in memory.
struct TrnRule {
  char16_t key[kTrnRuleUnits];
  char16_t first[kTrnRuleUnits];
  char16_t second[kTrnRuleUnits];
  uint32_t startState;
  uint32_t reserved;
  uint32_t condition;
};
static_assert(sizeof(TrnRule) == 60);

// Candidate kinds.
inline constexpr int32_t kTrnTypedWord = 1;
inline constexpr int32_t kTrnConverted = 2;
inline constexpr int32_t kTrnOtherWord = 3;
inline constexpr int32_t kTrnCorrectedWord = 5;

// A consumed text holds at most this many units of the typed text.
inline constexpr size_t kTrnConsumedUnits = 58;

struct TrnCandidate {
  std::u16string output;
  int32_t kind = 0;
  std::u16string consumed;  // at most kTrnConsumedUnits units
  uint32_t state = 0;
  int16_t steps = 0;
  WordId wordId = 0;

  bool equals(const TrnCandidate& other) const {
    return output == other.output && consumed == other.consumed;
  }
};

// A working suggestion of the prediction core as the table reads it.
struct TrnSuggestion {
  const char16_t* text;
  uint64_t length;
  WordId wordId;
  uint32_t flags;  // 0x10: a correction
};

class TransliterationTable {
 public:
  TransliterationTable() = default;
  virtual ~TransliterationTable();
  TransliterationTable(const TransliterationTable&) = delete;
  TransliterationTable& operator=(const TransliterationTable&) = delete;

  // Forgets the dictionary, every rule, map, set and the trie; the header copy and the language
  // id keep their last values.
  virtual void reset();
  // <folder>/Dictionaries/<name>.trn. 12 cannot be opened or closed, 11 the file ends inside
  // the header or a section, 0 a rule count disagrees with the header, a rule field lacks its
  // terminator or the trie cannot be read; the table is then reset.
  virtual EngineResult load(const char* folder, const char* name);
  EngineResult readFile(const char* path);
  // 110 without a set manager; else the set manager's lookup of the language's dictionary.
  virtual EngineResult bindDictionary(DictionarySetManager* manager, uint8_t languageId);
  virtual bool isLoaded() const { return loaded_ != 0; }
  virtual uint8_t languageId() const { return languageId_; }

  // 1 with the WordId of a target-script word; 3 (out 0) when the table does not know it.
  virtual EngineResult wordIdOf(const char16_t* text, WordId* out);
  // The key's text (at most capacity - 1 units and the NUL). 15 not loaded, 3 unknown key id,
  // 0 the key is no well-formed UTF-8 or does not fit.
  EngineResult keyText(uint32_t keyId, char16_t* out, size_t capacity, size_t* length) const;
  // Appends the expansions of the word to the expansion list: 1, or 3 when it has none.
  EngineResult expandWord(WordId word, int32_t kind);
  // Expansions of the suggestions and the rule conversion of the typed (lower-cased) text,
  // merged into out (emptied first): 1.
  virtual EngineResult transliterateTyped(const char16_t* typed, uint64_t length,
                                          const TrnSuggestion* suggestions, uint64_t count,
                                          std::vector<TrnCandidate>* out);
  // Keeps the first four entries and appends the expansions of their words as kind-26 entries;
  // 1. Without a bound dictionary nothing is looked up.
  virtual EngineResult appendExpansions(std::vector<SuggestionEntry*>* entries);
  void mergeCandidates(std::vector<TrnCandidate>* out, const std::vector<TrnCandidate>& converted,
                       bool typedWordKnown, uint32_t expandedWords);
  // Rule conversion of the lower-cased typed text into candidates; the number left. A text of
  // 59 units or more gives none: its consumed text could never be recorded whole.
  size_t convert(const std::u16string& typed, std::vector<TrnCandidate>* candidates) const;

  // Inspection.
  const std::vector<TrnRule>& consonantRules() const { return consonants_; }
  const std::vector<TrnRule>& vowelRules() const { return vowels_; }
  const std::map<std::u16string, uint16_t>& syllables() const { return syllables_; }
  const std::map<uint32_t, WordId>& wordIds() const { return wordIds_; }
  // The WordIds that have an expansion record.
  std::vector<WordId> expandedWords() const;
  const std::vector<TrnCandidate>& expansionList() const { return expansions_; }
  const uint8_t* header() const { return header_; }
  char16_t joiner() const { return joiner_; }
  const DictionaryBase* dictionary() const { return dictionary_; }
  // Splits text into syllables with a NUL before each; the number of syllables.
  size_t splitSyllables(const std::u16string& text, std::u16string* out) const;

 private:
  struct Expansion {
    std::vector<std::pair<uint32_t, uint32_t>> pairs;  // key id, value
    uint8_t count = 0;
  };
  struct Selection {
    std::vector<const TrnRule*> consonants;
    std::vector<const TrnRule*> vowels;
  };
  class Reader;

  EngineResult readSections(Reader& reader);
  void collectForms();
  bool findKeyId(const char16_t* text, uint32_t* keyId) const;

  Selection selectRules(char16_t unit, bool longestFirst) const;
  bool convertStep(const std::u16string& text, std::vector<TrnCandidate>* list) const;
  void startCandidates(const std::u16string& text, std::vector<TrnCandidate>* out) const;
  void extendCandidate(const std::u16string& text, const TrnCandidate& c,
                       std::vector<TrnCandidate>* out) const;
  void startCandidatesAlt(const std::u16string& text, std::vector<TrnCandidate>* out) const;
  void extendCandidateAlt(const std::u16string& text, const TrnCandidate& c,
                          std::vector<TrnCandidate>* out) const;
  void extendConsonant(const std::u16string& text, const TrnCandidate& c, const TrnRule& rule,
                       size_t f, std::vector<TrnCandidate>* out) const;
  void dropInvalidCandidates(std::vector<TrnCandidate>* list) const;
  bool isValid(const std::u16string& output) const;

  SuccinctTrie trie_;
  DictionaryBase* dictionary_ = nullptr;  // not owned
  uint8_t loaded_ = 0;
  std::vector<TrnCandidate> expansions_;
  DictionarySetManager* setManager_ = nullptr;  // not owned
  uint8_t header_[kTrnHeaderBytes] = {};
  uint8_t languageId_ = 0;
  char16_t joiner_ = 0;
  std::map<WordId, Expansion> expansionMap_;
  std::map<uint32_t, WordId> wordIds_;
  std::map<std::u16string, uint16_t> syllables_;
  std::set<char16_t> firstForms_;
  std::set<char16_t> secondForms_;
  std::vector<TrnRule> consonants_;
  std::vector<TrnRule> vowels_;
};

// The engine's table through the construction-failure protocol; null when memory runs out.
TransliterationTable* createTransliterationTable();

// Condition codes of a rule: count p, the unit just after the key (0 at the end), a state.
bool trnRuleConditionHolds(uint32_t code, size_t p, char16_t next, uint32_t state);
bool trnRuleConditionHoldsAlt(uint32_t code, size_t p, char16_t next, uint32_t state);
// The key's length when it is a prefix of text at position, else 0.
size_t trnKeyMatchLength(const char16_t* key, const std::u16string& text, size_t position);
