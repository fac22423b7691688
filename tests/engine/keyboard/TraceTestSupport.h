// The trace decoder's test fixtures: the English layout of data/keyboard/ with an apostrophe key
// beside L, synthetic traces over it, and the decoder's engine services answered from tables.
#pragma once

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TraceDecoder.h"
#include "UnicodeCase.h"
#include "trace/TraceSynthesis.h"

namespace tracetest {

// Reads the layout file afresh on each call and appends one key line as text, so that the parser
// handles the apostrophe key like the keys of the file. The file has to end in a line break, or
// the added line would join its last one. If the file can't be opened, the result is the
// apostrophe line alone.
inline std::string englishLayoutText() {
  std::ifstream in(IME_SOURCE_DIR "/data/keyboard/en-US_QWERTY.txt");
  std::stringstream text;
  text << in.rdbuf();
  // Row 1 ends at L (column 8); the apostrophe key follows it.
  return text.str() + "key 27 ' 1 9 1 1 '\n";
}

// The keys are filled in from the parsed text first and build() runs last, over the complete set.
// The caller owns the geometry.
inline void fillEnglish(KeyboardGeometry* geometry) {
  const KeymapDescription layout = parseKeymapDescription(englishLayoutText(), "test");
  tracesynthesis::fillGeometry(layout, geometry);
  geometry->build();
}

inline tracesynthesis::Trace traceOf(const KeyboardGeometry& geometry, const std::u16string& word,
                                     double spread = 0.0, uint64_t seed = 1) {
  return tracesynthesis::synthesise(geometry, word, spread, seed);
}

// The slot takes the bits from 24 up and the index the low 24 bits: slot 2 with index 5 gives
// 0x02000005. An index above 0xFFFFFF would spill into the slot.
inline WordId wordIdOf(uint8_t slot, uint32_t index) {
  return (static_cast<WordId>(slot) << 24) | index;
}

// A dictionary of words numbered in sorted order from 1; its word-start tables list each two-
// and three-letter start once with its range.
class FakeLexicon : public TraceLexicon {
 public:
  // Sorting comes first because a word's id is its sorted position plus one. With car, cat and dog
  // the two-letter table becomes "ca" for 1 to 2 and "do" for 3 to 3, while the three-letter table
  // has one entry per word. The order is by code unit, so "Cat" and "cat" have different starts.
  FakeLexicon(uint8_t id, std::vector<std::u16string> words) : id_(id), words_(std::move(words)) {
    std::sort(words_.begin(), words_.end());
    for (uint32_t letters = 2; letters <= 3; ++letters) {
      for (uint32_t i = 0; i < words_.size(); ++i) {
        if (words_[i].size() < letters) continue;
        const std::u16string start = words_[i].substr(0, letters);
        auto& table = starts_[letters - 2];
        // Words that share a start are neighbours in sorted order, so comparing with the last
        // entry is enough to find the range to extend.
        if (!table.empty() && std::u16string(table.back().letters, letters) == start &&
            table.back().last + 1 == wordIdOf(id_, i + 1)) {
          table.back().last = wordIdOf(id_, i + 1);
          continue;
        }
        TraceWordStart entry{};
        std::copy(start.begin(), start.end(), entry.letters);
        entry.first = entry.last = wordIdOf(id_, i + 1);
        table.push_back(entry);
      }
    }
  }

  // Matches exactly, case included. Zero can mean "absent" because numbering starts at 1. A word
  // listed twice yields the id of its first copy.
  WordId idOf(const std::u16string& word) const {
    for (uint32_t i = 0; i < words_.size(); ++i) {
      if (words_[i] == word) return wordIdOf(id_, i + 1);
    }
    return 0;
  }
  // Appends a second copy of an entry, which lets a test break the rule that each start is listed
  // once. With two entries and index 0, the table grows to three and the last equals the first.
  // letters must be 2 or 3, and index must lie inside the table.
  void duplicateStart(uint32_t letters, size_t index) {
    starts_[letters - 2].push_back(starts_[letters - 2][index]);
  }

  uint8_t dictionaryId() const override { return id_; }
  // Decided by the id alone, so a test chooses this through the constructor's id.
  bool isCjk() const override { return id_ == 67 || id_ == 68 || id_ == 69 || id_ == 195; }
  // Splits the id as wordIdOf joined it. Another dictionary's slot, index 0 or an index past the
  // last word gives kResultNotFound and leaves the buffer untouched. A word may have at most 254
  // units, as the terminator needs the last place.
  EngineResult getWord(WordId id, char16_t text[255], uint8_t* attribute) override {
    const uint32_t index = id & 0xFFFFFF;
    if ((id >> 24) != id_ || index == 0 || index > words_.size()) return kResultNotFound;
    const std::u16string& word = words_[index - 1];
    std::copy(word.begin(), word.end(), text);
    text[word.size()] = 0;
    if (attribute != nullptr) *attribute = 0;
    return kResultSuccess;
  }
  // Leaves *out unchanged when the word is absent. The text must be null-terminated, since its
  // length is found by converting it to a string.
  EngineResult findWord(const char16_t* text, WordId* out) override {
    const WordId id = idOf(text);
    if (id == 0) return kResultNotFound;
    *out = id;
    return kResultSuccess;
  }
  char16_t replacementCharacter(char16_t character) override { return character; }
  bool isElisionCharacter(char16_t character) override {
    return elisionStarts.find(character) != std::u16string::npos;
  }
  // Hands out a pointer into elisionStarts, which stays valid only until a test changes that
  // string.
  uint64_t elisionCharacters(const char16_t** characters) override {
    *characters = elisionStarts.c_str();
    return elisionStarts.size();
  }
  bool usesTurkicCasing() override { return turkic; }
  const char16_t* languageCode() override { return u"en-US"; }
  bool hasWordStartIndex() override { return hasIndex; }
  // The tables are indexed by letters minus 2, so only 2 and 3 are valid here and in wordStart.
  uint64_t wordStartCount(uint32_t letters) override { return starts_[letters - 2].size(); }
  TraceWordStart wordStart(uint32_t letters, uint64_t index) override {
    return starts_[letters - 2][index];
  }
  // Gives each matching word a range of its own, even where ids adjoin: "ca" over car and cat
  // yields 1 to 1 and 2 to 2, not 1 to 2. Results are appended without clearing the vector. A word
  // shorter than the prefix doesn't match, and a length of 0 matches all words.
  EngineResult findCompletions(const char16_t* text, uint64_t length,
                               std::vector<TraceWordRange>* out) override {
    bool found = false;
    for (uint32_t i = 0; i < words_.size(); ++i) {
      if (words_[i].compare(0, length, text, length) == 0) {
        out->push_back({wordIdOf(id_, i + 1), wordIdOf(id_, i + 1)});
        found = true;
      }
    }
    return found ? kResultSuccess : kResultNotFound;
  }
  EngineResult findWordsByPrefix(const char16_t* text, uint64_t length, std::vector<WordId>* out,
                                 bool) override {
    EngineResult result = kResultNotFound;
    std::vector<TraceWordRange> ranges;
    if (findCompletions(text, length, &ranges) == kResultSuccess) {
      // Taking only the first id loses nothing, because findCompletions makes ranges of a single
      // word.
      for (const TraceWordRange& range : ranges) out->push_back(range.first);
      result = kResultSuccess;
    }
    return result;
  }
  // This and the next two phrase services report a missing object and write nothing to their
  // outputs.
  EngineResult findPhraseId(const char16_t*, uint32_t*, uint32_t*, int32_t*) override {
    return kResultMissingObject;
  }
  EngineResult phraseText(uint32_t, uint32_t, int32_t, char16_t*, uint64_t*) override {
    return kResultMissingObject;
  }
  EngineResult predictPhrasesForTrace(const char16_t*, uint64_t, std::vector<TraceKeyRecord>*,
                                      uint32_t) override {
    return kResultMissingObject;
  }

  bool turkic = false;
  // Changes only the answer of hasWordStartIndex; the tables stay filled either way.
  bool hasIndex = true;
  std::u16string elisionStarts;

 private:
  uint8_t id_;
  std::vector<std::u16string> words_;
  // Element 0 holds the two-letter starts, element 1 the three-letter starts.
  std::vector<TraceWordStart> starts_[2];
};

// Serves one main and one user dictionary, either of which may be null. Both pointers are
// borrowed, so the lexicons must outlive this object.
class FakeDictionaries : public TraceDictionaries {
 public:
  FakeDictionaries(FakeLexicon* dictionary, FakeLexicon* user)
      : dictionary_(dictionary), user_(user) {}
  // Looks at the main dictionary only; the user dictionary isn't found here, even by its own id.
  TraceLexicon* dictionary(uint8_t id) override {
    return dictionary_ != nullptr && dictionary_->dictionaryId() == id ? dictionary_ : nullptr;
  }
  TraceLexicon* userDictionary() override { return user_; }
  // The same thresholds for all dictionaries. The frequency of 10 that FakePredictor gives to each
  // match falls between them.
  void frequencyThresholds(uint8_t, uint32_t* high, uint32_t* low) override {
    *high = 100;
    *low = 1;
  }

 private:
  FakeLexicon* dictionary_;
  FakeLexicon* user_;
};

// The output list holds null pointers; the entries themselves are kept here.
struct OutputEntry {
  uint8_t kind;
  std::u16string text;
  WordId id;
};

// Plays back what a test puts into its public tables and records what the decoder scores and
// outputs. Fill following, general and groups before decoding, then read scored and output
// afterwards.
class FakePredictor : public TracePredictor {
 public:
  // Ignores the context and ranges and copies the prepared list in order. With three entries and a
  // maximum of 2, two are written and *count is 2.
  EngineResult predictFollowingWords(WordId, WordId, const std::vector<TraceWordRange>&,
                                     const WordId*, uint64_t, uint32_t maximum, uint16_t* count,
                                     TracePrediction* out, bool) override {
    *count = 0;
    for (const TracePrediction& p : following) {
      if (*count >= maximum) break;
      out[(*count)++] = p;
    }
    return kResultSuccess;
  }
  EngineResult predictGeneralWords(WordId, uint32_t maximum, uint16_t* count, TracePrediction* out,
                                   uint8_t) override {
    *count = 0;
    for (const TracePrediction& p : general) {
      if (*count >= maximum) break;
      out[(*count)++] = p;
    }
    return kResultSuccess;
  }
  // The group comes from the table by exact text, with 3 for a text that isn't listed. The order
  // of the calls is kept in scored.
  EngineResult scoreTraceMatch(const TracePrediction*, uint16_t, WordId, WordId, TraceMatch* match,
                               const char16_t* text, uint8_t, const uint32_t*) override {
    // The hook runs before the match is filled in or recorded, so it sees the state before this
    // score. Calling an empty std::function would throw, hence the test.
    if (onScore) onScore();
    const auto found = groups.find(text);
    match->group = found != groups.end() ? found->second : 3;
    match->frequency = 10;
    scored.push_back(text);
    return kResultSuccess;
  }
  EngineResult applyStoredCase(WordId, char16_t*, const char16_t*) override {
    return kResultNotFound;
  }
  EngineResult applyCandidateCase(char16_t*, uint64_t*, uint64_t, uint8_t, uint8_t) override {
    return kResultSuccess;
  }
  uint8_t isSentenceStart(const void*, WordId) override { return 0; }
  uint8_t isSentenceStartForLanguage(const void*, uint8_t) override { return 0; }
  void resetSentenceStartCache() override {}
  // Without a Korean lexicon set, the answer is kResultMissingObject.
  EngineResult koreanComposedWord(WordId id, char16_t* text, uint8_t* attribute) override {
    return korean != nullptr ? korean->getWord(id, text, attribute) : kResultMissingObject;
  }
  // Searches the recorded output because the list passed in holds only nulls. The id and length
  // must agree and the letters may differ in case: "The" and "the" match under one id, but not
  // under two.
  bool outputHolds(const std::vector<SuggestionEntry*>&, WordId id, const char16_t* text,
                   uint64_t length) override {
    for (const OutputEntry& entry : output) {
      if (entry.id != id || entry.text.size() != length) continue;
      bool same = true;
      for (uint64_t i = 0; i < length && same; ++i) {
        same = unicodeToLowerChar(entry.text[i]) == unicodeToLowerChar(text[i]);
      }
      if (same) return true;
    }
    return false;
  }
  EngineResult appendOutput(std::vector<SuggestionEntry*>* list, uint8_t kind, const char16_t* text,
                            uint64_t length, WordId id) override {
    // failAppendAt counts from zero: with 2, two calls succeed and the third fails without
    // recording anything, after which calls succeed again. While it is negative, calls aren't
    // counted.
    if (failAppendAt >= 0 && appendCalls++ == failAppendAt) return kResultOutOfMemory;
    output.push_back({kind, std::u16string(text, length), id});
    // The null keeps the decoder's list as long as output, so sizes and positions agree.
    list->push_back(nullptr);
    return kResultSuccess;
  }

  std::function<void()> onScore;
  FakeLexicon* korean = nullptr;  // the prediction core's Korean dictionary
  std::vector<TracePrediction> following;
  std::vector<TracePrediction> general;
  std::map<std::u16string, int32_t> groups;
  std::vector<std::u16string> scored;
  std::vector<OutputEntry> output;
  int failAppendAt = -1;
  int appendCalls = 0;
};

class FakeLocales : public TraceLocales {
 public:
  EngineResult elisionPrefixes(const char16_t*, std::vector<std::u16string>* out,
                               std::u16string* marks) override {
    // With no prefixes set, both outputs stay as the caller left them.
    if (prefixes.empty()) return kResultNotFound;
    *out = prefixes;
    *marks = elisionMarks;
    return kResultSuccess;
  }
  std::vector<std::u16string> prefixes;
  std::u16string elisionMarks = u"'";
};

}  // namespace tracetest
