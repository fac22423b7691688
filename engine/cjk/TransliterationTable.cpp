// Loading a ".trn" table (its layout is given at the top of its writer, tools/cjk/TrnWriter.cpp),
// binding it to its language dictionary, word ids, expansions and the merge of expansions with
// converted candidates.
#include "engine/cjk/TransliterationTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "CharClass.h"
#include "EngineAllocation.h"
#include "UtfConversion.h"
#include "ZOMPal.h"
#include "engine/cjk/CjkTypes.h"
#include "engine/dictionary/DictionaryBase.h"
#include "engine/install/DictionaryInfo.h"
#include "engine/install/DictionarySetManager.h"
#include "input/SuggestionEntry.h"

namespace {

// Counts the ending NUL, so load refuses a path of 4096 bytes or more.
constexpr size_t kPathCapacity = 4096;
constexpr size_t kUtf8WordBytes = 1024;
// keyText reserves one unit for the NUL, which leaves 254 for the text.
constexpr size_t kKeyTextUnits = 255;
constexpr size_t kMostCandidates = 20;
constexpr size_t kKeptEntries = 4;
constexpr uint32_t kCorrectionFlag = 0x10;
constexpr int32_t kTransliterationEntryKind = 26;
constexpr uint32_t kTransliterationEntryFlags = 64;
constexpr int32_t kReadingEntryBits = 8 | 16;

// Built byte by byte, so neither the host's byte order nor the alignment of p matters. Widening
// before the shift keeps a top byte of 0x80 or more out of the sign bit of an int.
uint32_t le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool terminated(const char16_t* field) {
  return std::find(field, field + kTrnRuleUnits, u'\0') != field + kTrnRuleUnits;
}

// Appends unless an equal candidate is there already.
void addDistinct(std::vector<TrnCandidate>* out, const TrnCandidate& candidate) {
  for (const TrnCandidate& c : *out) {
    if (c.equals(candidate)) return;
  }
  out->push_back(candidate);
}

}  // namespace

// Turns the file's little-endian bytes into values for readSections. It borrows the context and
// the file, which readFile opens and closes, and moves forward only, so the order of the calls is
// the layout of the file.
class TransliterationTable::Reader {
 public:
  Reader(ZOMPalContext* context, ZOMPalFile* file) : context_(context), file_(file) {}
  bool bytes(void* out, uint32_t count) {
    return ZOMPal_Read(context_, file_, count, out) == kResultSuccess;
  }
  bool u8(uint8_t* out) { return bytes(out, 1); }
  bool u16(uint16_t* out) {
    uint8_t b[2];
    if (!bytes(b, 2)) return false;
    *out = le16(b);
    return true;
  }
  bool u32(uint32_t* out) {
    uint8_t b[4];
    if (!bytes(b, 4)) return false;
    *out = le32(b);
    return true;
  }
  bool rule(TrnRule* out) {
    // The struct's size is also the record's size in the file, so a change to TrnRule shifts every
    // record after the first. The texts lie at bytes 0, 16 and 32, and the numbers at 48, 52 and
    // 56.
    uint8_t b[sizeof(TrnRule)];
    if (!bytes(b, sizeof b)) return false;
    char16_t* fields[] = {out->key, out->first, out->second};
    for (size_t f = 0; f < 3; ++f) {
      for (size_t u = 0; u < kTrnRuleUnits; ++u) fields[f][u] = le16(b + f * 16 + u * 2);
    }
    out->startState = le32(b + 48);
    out->reserved = le32(b + 52);
    out->condition = le32(b + 56);
    return true;
  }
  uint32_t position() const { return file_->position; }
  ZOMPalFile* file() const { return file_; }

 private:
  ZOMPalContext* context_;
  ZOMPalFile* file_;
};

TransliterationTable::~TransliterationTable() { reset(); }

// Unbinds the dictionary but keeps the set manager, so after reloading a loaded table
// bindDictionary has to be called again before appendExpansions can find words.
void TransliterationTable::reset() {
  dictionary_ = nullptr;
  trie_.clear();
  consonants_.clear();
  vowels_.clear();
  expansionMap_.clear();
  wordIds_.clear();
  syllables_.clear();
  firstForms_.clear();
  secondForms_.clear();
  expansions_.clear();
  loaded_ = 0;
}

EngineResult TransliterationTable::load(const char* folder, const char* name) {
  // The old table goes before the arguments are checked, so a failed load leaves an empty table
  // and not the previous one.
  if (loaded_ != 0) reset();
  if (folder == nullptr || name == nullptr) return kResultBadArgument;
  char path[kPathCapacity];
  const int written = std::snprintf(path, sizeof path, "%s/Dictionaries/%s.trn", folder, name);
  // snprintf reports the length it wanted without the NUL, so a result equal to the buffer size
  // already means the path was cut.
  if (written < 0 || static_cast<size_t>(written) >= sizeof path) return kResultPathTooLong;
  const EngineResult result = readFile(path);
  if (result != kResultSuccess) {
    // Whatever a refused file put into the table goes with it.
    reset();
    return result;
  }
  loaded_ = 1;
  return kResultSuccess;
}

EngineResult TransliterationTable::readFile(const char* path) {
  ZOMPalContext context{};
  ZOMPal_InitContext(&context);
  ZOMPalFile* file = ZOMPal_OpenFileForRead(&context, path);
  if (file == nullptr) return kResultFileOpenFailed;
  Reader reader(&context, file);
  const EngineResult result = readSections(reader);
  const EngineResult closed = ZOMPal_CloseFileNoCommit(&context, file);
  // The file is closed whether or not the sections were good. A reading error takes precedence
  // over a closing error, but a failed close alone also refuses the table.
  if (result != kResultSuccess) return result;
  return closed == kResultSuccess ? kResultSuccess : kResultFileOpenFailed;
}

// The sections follow one another without any seeking: expansions, consonant rules, vowel rules,
// optional syllables, word ids, trie. The header gives the position where each section before the
// trie ends, and each loop reads whole records until it gets there. A short read gives
// kResultBadData and content that does not fit gives kResultFalse; load then clears what was
// stored.
EngineResult TransliterationTable::readSections(Reader& reader) {
  uint8_t header[kTrnHeaderBytes];
  if (!reader.bytes(header, sizeof header)) return kResultBadData;
  std::memcpy(header_, header, sizeof header_);
  languageId_ = header[81];
  joiner_ = le16(header + 76);

  while (reader.position() < le32(header + 52)) {
    uint32_t word = 0;
    uint8_t count = 0;
    if (!reader.u32(&word) || !reader.u8(&count)) return kResultBadData;
    Expansion expansion;
    expansion.count = count;
    for (uint8_t i = 0; i < count; ++i) {
      uint32_t keyId = 0;
      uint32_t value = 0;
      if (!reader.u32(&keyId) || !reader.u32(&value)) return kResultBadData;
      expansion.pairs.emplace_back(keyId, value);
    }
    // A word that appears twice keeps only its last expansion.
    expansionMap_[word] = std::move(expansion);
  }

  const struct {
    uint32_t end;
    uint8_t count;
    std::vector<TrnRule>* rules;
  } ruleSections[] = {{le32(header + 60), header[79], &consonants_},
                      {le32(header + 64), header[80], &vowels_}};
  for (const auto& section : ruleSections) {
    while (reader.position() < section.end) {
      TrnRule rule{};
      if (!reader.rule(&rule)) return kResultBadData;
      // An unterminated field would be read past its 16 bytes.
      if (!terminated(rule.key) || !terminated(rule.first) || !terminated(rule.second))
        return kResultFalse;
      section.rules->push_back(rule);
    }
    // The header's count is one byte, so a section can hold at most 255 rules.
    if (section.rules->size() != section.count) return kResultFalse;
  }
  // Needs both rule sections complete, because splitSyllables relies on the sets built here to
  // find where syllables start.
  collectForms();

  uint32_t ignored = 0;
  // This section and the word ids each begin with four bytes that are read only to reach the first
  // record.
  if (header[82] != 0) {
    if (!reader.u32(&ignored)) return kResultBadData;
    while (reader.position() < le32(header + 68)) {
      uint8_t length = 0;
      if (!reader.u8(&length)) return kResultBadData;
      std::u16string text(length, u'\0');
      for (char16_t& unit : text) {
        uint16_t u = 0;
        if (!reader.u16(&u)) return kResultBadData;
        unit = u;
      }
      uint16_t value = 0;
      if (!reader.u16(&value)) return kResultBadData;
      syllables_[text] = value;
    }
    // A vowel's second form also counts as a whole syllable, so isValid accepts it standing alone.
    // isValid looks only for the entry's presence, not its value.
    for (const TrnRule& rule : vowels_) {
      if (rule.second[0] != 0) syllables_[rule.second] = 1;
    }
  }

  if (!reader.u32(&ignored)) return kResultBadData;
  while (reader.position() < le32(header + 72)) {
    uint32_t keyId = 0;
    uint8_t entry[3];
    if (!reader.u32(&keyId) || !reader.bytes(entry, sizeof entry)) return kResultBadData;
    // The first of the three bytes is skipped, the other two are the low half of the id, and the
    // language goes into the top byte. Bytes 00 34 12 in language 158 (0x9E) give 0x9E001234.
    wordIds_[keyId] = uint32_t{le16(entry + 1)} | uint32_t{languageId_} << 24;
  }

  // The trie reads from the same open file, so it has to start exactly where the word id loop
  // stopped.
  if (trie_.read(reader.file(), 1) != kTrieSuccess) return kResultFalse;
  return kResultSuccess;
}

// Only the first unit of each form is kept. Vowels add their first forms alone, so a vowel's
// second form does not mark a unit as a syllable's continuation.
void TransliterationTable::collectForms() {
  for (const std::vector<TrnRule>* rules : {&consonants_, &vowels_}) {
    for (const TrnRule& rule : *rules) {
      if (rule.first[0] != 0) firstForms_.insert(rule.first[0]);
    }
  }
  for (const TrnRule& rule : consonants_) {
    if (rule.second[0] != 0) secondForms_.insert(rule.second[0]);
  }
}

EngineResult TransliterationTable::bindDictionary(DictionarySetManager* manager,
                                                  uint8_t languageId) {
  if (manager == nullptr) return kResultNotServed;
  setManager_ = manager;
  DictionaryInfo* record = nullptr;
  const EngineResult result = manager->findDictionaryById(languageId, &record, 1, 0);
  // The pointer is borrowed from the manager's record and must not outlive it. A failed lookup
  // unbinds any earlier dictionary, and a success without a record also leaves null, so users test
  // the pointer and not this result.
  dictionary_ = result == kResultSuccess && record != nullptr ? record->dictionary.get() : nullptr;
  return result;
}

// The trie's keys are UTF-8, so the text is converted before the lookup. It must be NUL-terminated
// and not null; wordIdOf checks for null first.
bool TransliterationTable::findKeyId(const char16_t* text, uint32_t* keyId) const {
  uint8_t utf8[kUtf8WordBytes];
  const char16_t* src = text;
  const char16_t* end = text + std::char_traits<char16_t>::length(text);
  uint8_t* dst = utf8;
  if (utf16ToUtf8(&src, end, &dst, utf8 + sizeof utf8, true) != kResultSuccess) return false;
  TrieCursor cursor;
  if (!cursor.setQuery(reinterpret_cast<const char*>(utf8), static_cast<uint64_t>(dst - utf8)))
    return false;
  if (!trie_.lookup(cursor)) return false;
  *keyId = static_cast<uint32_t>(cursor.key().id());
  return true;
}

EngineResult TransliterationTable::wordIdOf(const char16_t* text, WordId* out) {
  if (out == nullptr) return kResultBadArgument;
  *out = 0;
  uint32_t keyId = 0;
  if (text == nullptr || !findKeyId(text, &keyId)) return kResultNotFound;
  // The trie also holds the texts of expansions, so a text can have a key id without having a word
  // id.
  const auto found = wordIds_.find(keyId);
  if (found == wordIds_.end()) return kResultNotFound;
  *out = found->second;
  return kResultSuccess;
}

EngineResult TransliterationTable::keyText(uint32_t keyId, char16_t* out, size_t capacity,
                                           size_t* length) const {
  if (loaded_ == 0) return kResultNotInitialised;
  if (out == nullptr || capacity == 0 || length == nullptr) return kResultBadArgument;
  *length = 0;
  out[0] = 0;
  if (keyId >= trie_.numKeys()) return kResultNotFound;
  TrieCursor cursor;
  cursor.setQueryId(static_cast<int32_t>(keyId));
  if (!trie_.reverseLookup(cursor)) return kResultNotFound;
  const uint8_t* src = reinterpret_cast<const uint8_t*>(cursor.key().bytes());
  char16_t* dst = out;
  // One unit is held back for the NUL. If the conversion fails, the caller gets an empty string
  // and length 0, not a partial text.
  if (utf8ToUtf16(&src, src + cursor.key().length(), &dst, out + capacity - 1, true) !=
      kResultSuccess) {
    out[0] = 0;
    return kResultFalse;
  }
  *dst = 0;
  *length = static_cast<size_t>(dst - out);
  return kResultSuccess;
}

std::vector<WordId> TransliterationTable::expandedWords() const {
  std::vector<WordId> words;
  for (const auto& entry : expansionMap_) words.push_back(entry.first);
  return words;
}

// Appends to expansions_ without clearing it; the callers do that. Success means that the word has
// an entry in the table, even if each of its key texts was skipped as unreadable.
EngineResult TransliterationTable::expandWord(WordId word, int32_t kind) {
  if (word == 0) return kResultNotFound;
  const auto found = expansionMap_.find(word);
  if (found == expansionMap_.end()) return kResultNotFound;
  // A typed word gives -1, a corrected one 0 and any other 100.
  const int16_t steps = kind == kTrnTypedWord ? -1 : kind == kTrnOtherWord ? 100 : 0;
  for (const auto& [keyId, value] : found->second.pairs) {
    char16_t text[kKeyTextUnits];
    size_t length = 0;
    if (keyText(keyId, text, kKeyTextUnits, &length) != kResultSuccess) continue;
    while (length > 0 && unicodeIsSpace(text[length - 1])) --length;
    TrnCandidate candidate;
    candidate.output.assign(text, length);
    candidate.kind = kind;
    candidate.steps = steps;
    candidate.wordId = word;
    expansions_.push_back(std::move(candidate));
  }
  return kResultSuccess;
}

// Gathers the expansions of the suggested words first, because their number decides whether the
// typed text is converted at all, then merges both lists. The limit of 20 is tested before each
// word, so one word with many pairs can overshoot it; mergeCandidates makes the final cut.
EngineResult TransliterationTable::transliterateTyped(const char16_t* typed, uint64_t length,
                                                      const TrnSuggestion* suggestions,
                                                      uint64_t count,
                                                      std::vector<TrnCandidate>* out) {
  if (out == nullptr || (typed == nullptr && length != 0)) return kResultBadArgument;
  out->clear();
  expansions_.clear();
  bool typedWordKnown = false;
  uint32_t expandedWords = 0;
  for (uint64_t i = 0; suggestions != nullptr && i < count && expansions_.size() < kMostCandidates;
       ++i) {
    const TrnSuggestion& s = suggestions[i];
    // The match is exact, unit by unit, so a suggestion that differs only in case is not the typed
    // word.
    const bool isTyped =
        s.text != nullptr && s.length == length && std::equal(s.text, s.text + length, typed);
    const int32_t kind = isTyped                            ? kTrnTypedWord
                         : (s.flags & kCorrectionFlag) != 0 ? kTrnCorrectedWord
                                                            : kTrnOtherWord;
    if (expandWord(s.wordId, kind) != kResultSuccess) continue;
    ++expandedWords;
    if (isTyped) typedWordKnown = true;
  }
  std::vector<TrnCandidate> converted;
  // Rule conversion is left out only when the typed word itself was expanded and there are at
  // least 3 expansions in all. With 2, convert still runs to add more.
  if (length != 0 && !(typedWordKnown && expansions_.size() > 2))
    convert(std::u16string(typed, length), &converted);
  mergeCandidates(out, converted, typedWordKnown, expandedWords);
  return kResultSuccess;
}

void TransliterationTable::mergeCandidates(std::vector<TrnCandidate>* out,
                                           const std::vector<TrnCandidate>& converted,
                                           bool typedWordKnown, uint32_t expandedWords) {
  const size_t expansionCount = std::min(expansions_.size(), kMostCandidates);
  const size_t convertedCount = std::min(converted.size(), kMostCandidates);
  auto addConverted = [out](TrnCandidate candidate) {
    candidate.wordId = 0;
    addDistinct(out, candidate);
  };
  // A known typed word puts its expansions ahead of the conversions. Otherwise the first
  // conversion leads: conversions C1, C2, C3 and expansions E1, E2 give C1, E1, E2, C2, C3.
  if (typedWordKnown) {
    for (size_t i = 0; i < expansionCount; ++i) addDistinct(out, expansions_[i]);
    for (size_t i = 0; i < convertedCount && out->size() < kMostCandidates; ++i)
      addConverted(converted[i]);
  } else {
    bool expansionsAdded = false;
    for (size_t i = 0; i < convertedCount && out->size() < kMostCandidates; ++i) {
      addConverted(converted[i]);
      if (expansionsAdded || expandedWords == 0) continue;
      for (size_t e = 0; e < expansions_.size() && out->size() < kMostCandidates; ++e)
        addDistinct(out, expansions_[e]);
      expansionsAdded = true;
    }
    // Matters when nothing was converted, since the loop above then never reached the expansions.
    // In other cases they are already in the list, or it is full.
    for (size_t e = 0; e < expansionCount && out->size() < kMostCandidates; ++e)
      addDistinct(out, expansions_[e]);
  }
  expansions_.clear();
}

EngineResult TransliterationTable::appendExpansions(std::vector<SuggestionEntry*>* entries) {
  if (entries == nullptr) return kResultBadArgument;
  expansions_.clear();
  // The list owns its entries: those past the fourth are deleted, even when no dictionary is
  // bound, so callers must not hold pointers to them.
  if (entries->size() > kKeptEntries) {
    for (size_t i = kKeptEntries; i < entries->size(); ++i) delete (*entries)[i];
    entries->resize(kKeptEntries);
  }
  // The prediction core keeps the option before the language is checked, so this can be asked
  // while no dictionary is bound: there is then nothing to look the entries up in.
  if (dictionary_ == nullptr) return kResultSuccess;
  // Results are collected apart because adding to entries inside the loop would invalidate its
  // iterators and expand the new entries as well.
  std::vector<TrnCandidate> collected;
  for (const SuggestionEntry* entry : *entries) {
    if (entry == nullptr) continue;
    const std::u16string text(entry->text.data() != nullptr ? entry->text.data() : u"",
                              entry->text.length());
    WordId word = 0;
    // The dictionary turns the entry's text into a word id, which expandWord then looks up in the
    // table, so both must use the same ids.
    if (dictionary_->findWord(text.c_str(), &word) != kResultSuccess) continue;
    const int32_t kind = (entry->kind & kReadingEntryBits) != 0 ? kTrnTypedWord : kTrnOtherWord;
    if (expandWord(word, kind) != kResultSuccess) continue;
    for (const TrnCandidate& c : expansions_) {
      if (collected.size() >= kMostCandidates) break;
      addDistinct(&collected, c);
    }
    expansions_.clear();
  }
  // At most 4 kept entries and 20 new ones leave here. If an allocation fails, those already
  // appended stay in the list and belong to it.
  for (const TrnCandidate& c : collected) {
    SuggestionEntry* entry =
        createEngineObject<SuggestionEntry>(kTransliterationEntryKind, c.output.data(),
                                            c.output.size(), static_cast<int32_t>(c.wordId));
    if (entry == nullptr) return kResultOutOfMemory;
    entry->flags = kTransliterationEntryFlags;
    entries->push_back(entry);
  }
  return kResultSuccess;
}

// Can return null, as the same helper's result is tested in appendExpansions. The new table is
// empty until load succeeds, and appendExpansions adds nothing until bindDictionary has found a
// dictionary.
TransliterationTable* createTransliterationTable() {
  return createEngineObject<TransliterationTable>();
}
