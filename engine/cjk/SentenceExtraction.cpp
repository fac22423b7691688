// Sentences read out of the lattice: every path of the target column followed back to its start
// is a whole sentence (the sentence list), and the first syllable group of every path is a first
// phrase (the input record's list). A path's syllable string is the syllable lengths of its chain
// in reading order, cut at 255 bytes.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "EngineStatus.h"
#include "engine/cjk/CjkTypes.h"
#include "engine/cjk/SentenceConverter.h"
#include "zomsystem/zomstrings_case.h"

namespace {

// Reads the built lattice from left to right and turns its paths into sentence lists. Each path is
// followed back over its links into one text and one syllable string, tested against the entries
// already listed, and added as a whole sentence, as a first phrase, or as both. One reader takes
// the whole sentences from the last phrase column, the other keeps the paths that begin with a
// given reading. Both need the columns filled without gaps, because a column without paths ends
// the scan, and both sort at the end so that the front entry can serve as the best one.
constexpr char16_t kSeparator = u'\'';
// One byte of the room stays free, so that a full syllable string still ends in a zero for the
// string comparison in isDuplicateSentence.
constexpr size_t kSyllableBytes = kSyllableStringRoom - 1;

bool isToneMark(char16_t c) { return c == 0x02CA || c == 0x02C7 || c == 0x02CB || c == 0x02D9; }

// The text must be exactly one apostrophe; a longer text that merely begins with one is an
// ordinary path.
bool isSeparatorPath(const LatticePath& p) { return p.text[0] == kSeparator && p.text[1] == 0; }

// The reading T and syllable string L of a path.
struct PathReading {
  // The texts of the chain in typing order, separators included.
  std::u16string text;
  // One byte per syllable. Separators add none, so the lengths may sum to less than the text.
  std::basic_string<uint8_t> syllables;
};

// The links run from the newest phrase to the oldest, so the chain is collected first and then
// walked in reverse. A path "hao" that continues "ni" gives the text "nihao" and the syllables 2,
// 3. The cap on the chain's size bounds the walk whatever the links hold.
void readPath(const LatticePath& last, PathReading* out) {
  out->text.clear();
  out->syllables.clear();
  std::vector<const LatticePath*> chain;
  for (const LatticePath* p = &last; p != nullptr && chain.size() < kInputBufferUnits;
       p = p->previous) {
    chain.push_back(p);
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const LatticePath& p = **it;
    out->text.append(p.text, std::char_traits<char16_t>::length(p.text));
    // A separator path may carry a length byte of its own, since syllablesOf falls back to the
    // match length, or none. Skipping it here makes both kinds read alike.
    if (isSeparatorPath(p)) continue;
    for (size_t k = 0; k < kSyllableBytes && p.syllableLengths[k] != 0; ++k) {
      if (out->syllables.size() >= kSyllableBytes) break;  // the string is cut, never overrun
      out->syllables.push_back(p.syllableLengths[k]);
    }
  }
}

// Score, kind and flags are those of the path's last phrase, also when the text is only the first
// syllable of it. Null means that the entry or its text could not be allocated; nothing is left
// behind then.
SentenceCandidate* newSentence(const std::u16string& text, const LatticePath& p,
                               const uint8_t* syllables, size_t count, uint32_t whole) {
  auto* sentence = new (std::nothrow) SentenceCandidate();
  if (sentence == nullptr) return nullptr;
  if (!sentence->text.assign(text.data(), text.size())) {
    delete sentence;
    return nullptr;
  }
  sentence->score = p.score;
  sentence->kind = static_cast<uint32_t>(p.kind);
  sentence->acceptFlag = static_cast<uint32_t>(p.acceptFlag);
  sentence->candidateFlag = static_cast<uint32_t>(p.candidateFlag);
  sentence->wholeFlag = whole;
  std::copy_n(syllables, std::min(count, kSyllableBytes), sentence->syllableLengths);
  return sentence;
}

// Takes over the sentence: when the list cannot grow the sentence is deleted here, so a caller
// must not touch it after a false answer.
bool pushSentence(SentenceCandidateList* list, SentenceCandidate* sentence) {
  try {
    list->push_back(sentence);
  } catch (...) {
    delete sentence;
    return false;
  }
  return true;
}

// The first-phrase entry of a path: the first syllable group of its reading.
EngineResult addFirstPhrase(SentenceCandidateList* list, const PathReading& reading,
                            const LatticePath& p, bool wholeSingle) {
  // A path made of separators only has no syllable to offer. That counts as success, so the scan
  // goes on.
  if (reading.syllables.empty()) return kResultSuccess;
  // The length byte can exceed the text, because path texts are cut when stored and their syllable
  // lengths are not.
  const size_t first = std::min<size_t>(reading.syllables[0], reading.text.size());
  // The first path with a given first syllable wins. With the columns read from the left, "ni"
  // keeps the score of its earliest path, and a later "nihao" adds no second "ni".
  if (SentenceConverter::isDuplicateSentence(*list, nullptr, reading.text.data(),
                                             reading.text.size(), first))
    return kResultSuccess;
  const uint8_t syllable = reading.syllables[0];
  // The whole flag is 0 only when this very path was just listed as a sentence of one syllable, so
  // the same text stands in both lists.
  SentenceCandidate* entry =
      newSentence(reading.text.substr(0, first), p, &syllable, 1, wholeSingle ? 0 : 1);
  if (entry == nullptr || !pushSentence(list, entry)) return kResultOutOfMemory;
  return kResultSuccess;
}

// The syllable string and text of the path are already among the whole sentences.
bool holdsSentence(const SentenceCandidateList& list, const PathReading& reading) {
  return SentenceConverter::isDuplicateSentence(list, reading.syllables.c_str(),
                                                reading.text.data(), reading.text.size(), 0);
}

}  // namespace

bool SentenceConverter::isDuplicateSentence(const SentenceCandidateList& list,
                                            const uint8_t* syllables, const char16_t* text,
                                            uint64_t length, uint64_t prefix) {
  static const uint8_t kNoSyllables[1] = {0};
  if (syllables == nullptr) syllables = kNoSyllables;
  // The entry's length is tested first, so the comparison never reads past a shorter entry.
  const auto sameUnits = [text](const WideString& entry, uint64_t n) {
    return entry.length() >= n && std::equal(text, text + n, entry.data());
  };
  for (const SentenceCandidate* s : list) {
    if (s == nullptr) return false;
    // A prefix compares only the first syllable; without one the syllable strings must agree as
    // well, since the same text can be cut differently: "xian" with 4 and "xian" with 2, 2 are two
    // sentences.
    if (prefix != 0) {
      if (s->syllableLengths[0] == prefix && length >= prefix && sameUnits(s->text, prefix))
        return true;
    } else if (s->text.length() == length && sameUnits(s->text, length) &&
               std::strncmp(reinterpret_cast<const char*>(s->syllableLengths),
                            reinterpret_cast<const char*>(syllables), kSyllableStringRoom) == 0) {
      return true;
    }
  }
  return false;
}

namespace {

// Orders sentence candidates longer text first, then higher score first.
void sortSentenceCandidates(SentenceCandidateList* list) {
  // The sort is stable, so entries of equal length and score stay in the order in which the
  // columns and paths were read. The comparison reads both entries, so a list handed in must hold
  // no null slot.
  std::stable_sort(list->begin(), list->end(),
                   [](const SentenceCandidate* a, const SentenceCandidate* b) {
                     if (a->text.length() != b->text.length())
                       return a->text.length() > b->text.length();
                     return a->score > b->score;
                   });
}

}  // namespace

EngineResult SentenceConverter::collectLatticeSentences(uint64_t first, uint64_t end,
                                                        SentenceCandidateList* firstPhrases,
                                                        SentenceCandidateList* sentences,
                                                        uint8_t trailingSeparator) {
  clearSentenceList(&state_.conversion.sentenceList);
  clearSentenceList(firstPhrases);
  clearSentenceList(sentences);
  SentenceLattice* lattice = state_.lattice;
  if (lattice == nullptr || lattice->columns == nullptr || firstPhrases == nullptr ||
      sentences == nullptr)
    return kResultMissingObject;
  // With a trailing separator the sentences end one key earlier. For "ni'" end is 3 and target 2:
  // the paths of column 1 become the sentences, and column 2 then appends the apostrophe, which
  // brings the text back to 3 units.
  const uint64_t target = trailingSeparator != 0 && end > 0 ? end - 1 : end;
  const uint64_t columns = std::min<uint64_t>(end, lattice->columns[0].allocatedColumns);
  PathReading reading;
  for (uint64_t c = first; c < columns; ++c) {
    const LatticeColumn& column = lattice->columns[c];
    if (column.paths == nullptr || column.pathCount == 0) break;
    // A separator column lists none of its own paths. It matters only after the target column; an
    // inner one meets an empty sentence list, and the paths behind it carry its apostrophe in
    // their chains.
    if (column.keyCode == kSeparator) {
      for (SentenceCandidate* s : *sentences) {
        s->kind = kLatticeSeparated;
        if (c + 1 == end && !s->text.append(u"'", 1)) return kResultOutOfMemory;
      }
      continue;
    }
    for (uint64_t i = 0; i < column.pathCount && i < kLatticePathRoom; ++i) {
      const LatticePath& p = column.paths[i];
      readPath(p, &reading);
      bool addedWhole = false;
      // Only paths that end in the target column are whole sentences; paths of earlier columns
      // contribute their first phrase alone.
      if (c + 1 == target && !holdsSentence(*sentences, reading)) {
        SentenceCandidate* whole =
            newSentence(reading.text, p, reading.syllables.data(), reading.syllables.size(), 1);
        if (whole == nullptr || !pushSentence(sentences, whole)) {
          reportEngineStatus(kResultOutOfMemory, kStatusModulePredictionCore, __LINE__);
          return kResultOutOfMemory;
        }
        addedWhole = true;
      }
      if (addFirstPhrase(firstPhrases, reading, p, addedWhole && reading.syllables.size() == 1) !=
          kResultSuccess)
        return kResultOutOfMemory;
    }
  }
  sortSentenceCandidates(firstPhrases);
  sortSentenceCandidates(sentences);
  // Among the sentences that cover all the keys, the first whose kind lies in 1 to 4 goes to the
  // front, ahead of better scored ones of another kind. It is a swap, not a shift: scores 9, 7, 5
  // with only the third qualifying become 5, 7, 9. The length order lets the loop stop at the
  // first other length.
  for (size_t i = 0; i < sentences->size(); ++i) {
    SentenceCandidate* s = (*sentences)[i];
    if (s == nullptr) return kResultMissingObject;
    if (s->text.length() != end) break;
    if (s->kind >= 1 && s->kind <= 4) {
      std::swap((*sentences)[0], (*sentences)[i]);
      break;
    }
  }
  return kResultSuccess;
}

EngineResult SentenceConverter::collectSentencesForReading(InputRecord* input,
                                                           SentenceCandidateList* sentences,
                                                           const char16_t* reading, uint64_t length,
                                                           uint64_t syllables, uint8_t countMode,
                                                           uint8_t fullLength) {
  if (input == nullptr || sentences == nullptr) return kResultMissingObject;
  clearSentenceList(sentences);
  clearSentenceList(&input->sentenceCandidates);
  char16_t lowered[kInputBufferUnits] = {};
  // One unit must remain for the terminating zero that the lower-casing reads up to.
  if (reading == nullptr || length >= kInputBufferUnits) return kResultBadArgument;
  char16_t source[kInputBufferUnits] = {};
  std::copy_n(reading, length, source);
  // The write-back puts capitals into the typed keys, so a reading taken from them, such as "Ni",
  // has to be lowered before it can match a path text.
  if (ZOMStrings_ToLower16(lowered, kInputBufferUnits, source, 1) != 0) return kResultBadArgument;
  const uint64_t keys = std::min<uint64_t>(input->keyCount, kInputBufferUnits - 1);
  std::u16string wanted(lowered, length);
  // When the last Zhuyin key is a tone mark that the reading lacks, the remaining keys are added
  // to it. A reading of 2 units under 3 keys is then searched with all 3, because the first
  // syllable must match in length too.
  if (services_.inputType == kInputTypeZhuyinSentence && keys > 0 &&
      isToneMark(input->keyBuffer[keys - 1]) && input->toneState != 0 && length < keys &&
      (length == 0 || !isToneMark(lowered[length - 1]))) {
    wanted.append(input->keyBuffer + length, keys - length);
  }
  SentenceLattice* lattice = state_.lattice;
  if (lattice == nullptr || lattice->columns == nullptr) return kResultSuccess;
  const bool separatorLast = keys > 0 && input->keyBuffer[keys - 1] == kSeparator;
  const uint64_t columns = std::min<uint64_t>(keys, lattice->columns[0].allocatedColumns);
  PathReading path;
  // A negative lattice start counts as column 0.
  const auto start = static_cast<uint64_t>(std::max<int32_t>(input->latticeStart, 0));
  for (uint64_t c = start; c < columns; ++c) {
    const LatticeColumn& column = lattice->columns[c];
    if (column.paths == nullptr || column.pathCount == 0) break;
    for (uint64_t i = 0; i < column.pathCount && i < kLatticePathRoom; ++i) {
      const LatticePath& p = column.paths[i];
      readPath(p, &path);
      const size_t r = wanted.size();
      // The first syllable must be exactly as long as the reading: "ni" accepts "nihao" cut as 2,
      // 3, but not "nian" cut as 4.
      bool qualifies =
          !path.syllables.empty() && path.syllables[0] == r && path.text.compare(0, r, wanted) == 0;
      if (fullLength != 0) qualifies = qualifies && path.text.size() == keys;
      // With countMode the number of syllables decides; without it the path must go on past the
      // reading, so "ni" itself is refused and "nihao" kept.
      qualifies =
          qualifies && (countMode != 0 ? path.syllables.size() == syllables : path.text.size() > r);
      qualifies =
          qualifies && (separatorLast || path.text.empty() || path.text.back() != kSeparator);
      if (qualifies && !holdsSentence(*sentences, path)) {
        SentenceCandidate* whole =
            newSentence(path.text, p, path.syllables.data(), path.syllables.size(), 1);
        if (whole == nullptr || !pushSentence(sentences, whole)) return kResultOutOfMemory;
      }
      // First phrases come from each path read, whether or not it qualified as a sentence.
      if (addFirstPhrase(&input->sentenceCandidates, path, p, false) != kResultSuccess)
        return kResultOutOfMemory;
    }
  }
  sortSentenceCandidates(sentences);
  sortSentenceCandidates(&input->sentenceCandidates);
  return kResultSuccess;
}
