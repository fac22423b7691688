// The whole-sentence lattice of Pinyin (64) and Zhuyin (128) sentence input. The reading is typed
// without separators; for every key position the lattice keeps at most 20 paths, each the reading
// of one phrase that ends at that key linked to the path it continues. Per keystroke only the last
// column is built, from the start positions at most 6 (Pinyin) or 4 (Zhuyin) keys back; an empty
// earlier column is filled first, column by column from the first empty one, so that no input
// length can exhaust the stack. The best whole sentence is written back into the typed keys.
//
// A path's text and syllable string are bounded records: texts are cut at 31 units and syllable
// strings at 255 bytes.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "EngineStatus.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/cjk/CjkTypes.h"
#include "engine/cjk/SentenceConverter.h"

namespace {

// Keeps the sentence lattice in step with the typed keys. A keystroke is first compared with the
// stored key codes; then the last column is built, a separator is appended to the existing paths,
// or the lattice is merely read again. To build a column, the word source supplies the phrases for
// each start position, and each phrase is joined to the paths ending just before it, with the
// joined reading scored as a whole. Paths link to paths in earlier columns by pointer, so columns
// have to be built from the left. The sentences are then collected and the front one is copied
// into the keys.
constexpr char16_t kSeparator = u'\'';
constexpr uint64_t kPinyinWindow = 6;
constexpr uint64_t kZhuyinWindow = 4;
constexpr uint64_t kLatticeMatches = 10;
// The most segments a reading may have to be kept on its score alone, for the last column and for
// columns filled in behind it; addLatticePaths applies them.
constexpr uint64_t kExtensionSegments = 20;
constexpr uint64_t kFillSegments = 5;

constexpr auto reportedStatus = reportedBy<kStatusModulePredictionCore>;

bool isToneMark(char16_t c) { return c == 0x02CA || c == 0x02C7 || c == 0x02CB || c == 0x02D9; }

// Stops at room as well as at a zero, so a text that fills its record without a terminator is
// still measured safely within it.
uint64_t unitLength(const char16_t* text, uint64_t room) {
  uint64_t n = 0;
  while (n < room && text[n] != 0) ++n;
  return n;
}

// A longer text is cut to leave room for the terminating zero; the caller's length must not exceed
// what text holds.
void copyText(char16_t (&out)[kLatticeTextUnits], const char16_t* text, uint64_t length) {
  const uint64_t n = std::min<uint64_t>(length, kLatticeTextUnits - 1);
  std::copy_n(text, n, out);
  out[n] = 0;
}

// The typed unit of a key without a key record. The write-back puts the first letter of every
// syllable in upper case in the key buffer; that is no new key, so the letter counts as typed.
uint16_t typedKeyCode(const InputRecord& input, uint64_t i) {
  const char16_t unit = input.keyBuffer[i];
  return unit >= u'A' && unit <= u'Z' ? static_cast<uint16_t>(unit + 32) : unit;
}

// addLatticePaths and the separator branch store key codes that findLatticeChange later compares
// with this value. Storing and comparing must derive the code alike, or an unchanged key would
// look changed at the next keystroke. Any gap in the key record falls back to the typed unit.
uint16_t firstKeyCode(const InputRecord& input, uint64_t i) {
  if (i >= input.keyAlternatives.size()) return typedKeyCode(input, i);
  const KeyMapIndexEntry* entry = input.keyAlternatives[i];
  if (entry == nullptr || entry->key == nullptr || entry->key->codes == nullptr ||
      entry->key->codeCount == 0)
    return typedKeyCode(input, i);
  return entry->key->codes[0];
}

// The unfinished Pinyin initials "ch", "sh" and "zh".
bool unfinishedInitial(CjkBridge* bridge, const char16_t* text, uint64_t length) {
  if (length != 2 || bridge == nullptr) return false;
  // The text may lie in the middle of a longer reading, so the two units are copied to get a
  // terminated string.
  const char16_t pair[3] = {text[0], text[1], 0};
  int32_t flag = 0;
  return bridge->isTwoLetterInitial(pair, &flag) == kResultSuccess && flag == 1;
}

// Rule R: the phrase entry's syllable lengths, else one byte holding the match length.
void syllablesOf(SentenceWordSource& source, const SentencePhraseMatch& m,
                 uint8_t (&out)[kSyllableStringRoom]) {
  // The cleared array supplies the terminating zero of whatever is written below.
  std::memset(out, 0, sizeof out);
  const uint8_t* attributes = m.hasEntry != 0 ? source.phraseAttributes(m) : nullptr;
  if (attributes != nullptr) {
    uint64_t k = 0;
    // Stops one byte short of the room to keep that zero. An entry with an empty attribute string
    // leaves the syllables empty; the fallback below serves only matches without attributes.
    while (k + 1 < kSyllableStringRoom && attributes[k] != 0) {
      out[k] = attributes[k];
      ++k;
    }
    return;
  }
  // Clamped before the cast: a length of 256 would otherwise wrap to 0 and read as an empty
  // syllable string.
  out[0] = static_cast<uint8_t>(std::min<uint64_t>(m.length, 0xFF));
}

// The share of match k in the usage of the start position's matches; equal shares when none of
// them has any usage.
double usageShare(const SentenceMatchArray& matches, int32_t count, int32_t k) {
  // Negative scores count as zero. Scores of 3, 1 and 0 give shares of 0.75, 0.25 and 0; three
  // scores of 0 give a third each. The count must be above zero.
  double total = 0.0;
  for (int32_t i = 0; i < count; ++i) total += std::max(matches.match[i].score, 0.0);
  if (total <= 0.0) return 1.0 / count;
  return std::max(matches.match[k].score, 0.0) / total;
}

bool growColumns(SentenceLattice* lattice, uint64_t n) {
  LatticeColumn* columns = lattice->columns;
  // The size of the array is kept in its first column, so column 0 must exist before the array can
  // grow.
  const uint64_t allocated = columns[0].allocatedColumns;
  if (allocated >= n) return true;
  // The columns may move here, so a column pointer taken earlier is stale afterwards. The path
  // arrays are separate allocations and stay put, which keeps the links between paths valid.
  auto* grown = static_cast<LatticeColumn*>(std::realloc(columns, n * sizeof(LatticeColumn)));
  if (grown == nullptr) return false;  // the old array stays in place
  // New columns start with no path array and a count of zero, which is what the search for empty
  // columns and ensurePaths test.
  std::memset(grown + allocated, 0, (n - allocated) * sizeof(LatticeColumn));
  grown[0].allocatedColumns = n;
  lattice->columns = grown;
  return true;
}

// The array gets its full room at once and is never enlarged here, so pointers from later columns
// into it hold while paths are added.
bool ensurePaths(LatticeColumn* column) {
  if (column->paths != nullptr) return true;
  column->paths = static_cast<LatticePath*>(std::calloc(kLatticePathRoom, sizeof(LatticePath)));
  return column->paths != nullptr;
}

// A work copy of the input cut to n keys: one whole segment, the key entries and attributes.
std::unique_ptr<InputRecord> workCopy(const InputRecord& input, uint64_t n) {
  // The copy lets the build loops move prefixLength from start to start and cut the keys without
  // touching the caller's record. Null means that some part could not be allocated.
  std::unique_ptr<InputRecord> work(new (std::nothrow) InputRecord());
  if (work == nullptr) return nullptr;
  n = std::min<uint64_t>(n, kInputBufferUnits - 1);
  std::copy_n(input.keyBuffer, n, work->keyBuffer);
  work->keyBuffer[n] = 0;
  work->keyCount = work->keyCursor = n;
  if (!work->segments.segment[0].text.assign(input.keyBuffer, n)) return nullptr;
  work->segments.index[0] = n;
  work->segments.segmentCount = work->segments.secondCount = 1;
  work->segments.flag = 0;
  try {
    work->keyAlternatives.assign(
        input.keyAlternatives.begin(),
        input.keyAlternatives.begin() +
            static_cast<std::ptrdiff_t>(std::min<uint64_t>(n, input.keyAlternatives.size())));
  } catch (...) {
    return nullptr;
  }
  if (!work->keyAttributes.append(input.keyAttributes.data(),
                                  std::min<uint64_t>(n, input.keyAttributes.length())))
    return nullptr;
  work->prefixLength = input.prefixLength;
  work->toneState = input.toneState;
  work->latticeStart = input.latticeStart;
  return work;
}

}  // namespace

LatticePath* SentenceConverter::bestLatticePath(LatticeColumn* columns, uint64_t column) {
  if (columns == nullptr || columns[column].paths == nullptr) return nullptr;
  LatticeColumn& c = columns[column];
  LatticePath* best = &c.paths[0];
  for (uint64_t i = 1; i < c.pathCount && i < kLatticePathRoom; ++i) {
    if (c.paths[i].score > best->score) best = &c.paths[i];
  }
  return best;
}

uint8_t SentenceConverter::findLatticeChange(InputRecord* input, uint64_t* position) {
  SentenceLattice* lattice = state_.lattice;
  // The position is left unwritten here, and also for a null key record below, so the caller has
  // to preset it; extendSentenceLattice presets its last column.
  if (lattice == nullptr || lattice->columns == nullptr || lattice->usedColumns == 0 ||
      input == nullptr || position == nullptr)
    return 1;
  const uint64_t n = input->keyCount;
  uint64_t j = static_cast<uint64_t>(std::max<int32_t>(input->latticeStart, 0));
  // i counts keys and j columns, which differ by the lattice start. With columns n, i, h, a the
  // keys "nihu" stop at 3 with answer 1, "nihao" runs to 4 with answer 0, and "nih" gives 3 with
  // answer 0, since leftover columns are no change.
  for (uint64_t i = 0; j < n && j < lattice->usedColumns && i < n; ++i, ++j) {
    if (i < input->keyAlternatives.size() && input->keyAlternatives[i] == nullptr) return 1;
    if (firstKeyCode(*input, i) != lattice->columns[j].keyCode) {
      *position = j;
      return 1;
    }
  }
  // All keys match, but the last is a tone mark with its tone state set. Its column is reported as
  // changed all the same, so that it is built again.
  if (j >= 1 && services_.inputType == kInputTypeZhuyinSentence && n > 0 &&
      isToneMark(input->keyBuffer[n - 1]) && input->toneState != 0 && j == n) {
    *position = j - 1;
    return 1;
  }
  *position = j;
  return 0;
}

EngineResult SentenceConverter::extendSentenceLattice(InputRecord* input,
                                                      SentenceCandidateList* list) {
  // What the reading scorer keeps describes this keystroke's reading only; without the reset it
  // would grow by every keystroke's candidates.
  state_.matches.exact.clear();
  state_.matches.completions.clear();
  return extendSentenceLattice(input, list, *this);
}

// Adds to column last the phrases that run from key s to key last. Called once per start position,
// it appends to what earlier starts left there, and column s - 1 must already be built. extension
// is true for the column of the current keystroke and false for a column filled in behind it.
EngineResult SentenceConverter::addLatticePaths(SentenceWordSource& source, InputRecord* work,
                                                uint64_t s, uint64_t last,
                                                const SentenceMatchArray& matches, uint8_t* first,
                                                bool extension) {
  LatticeColumn* columns = state_.lattice->columns;
  LatticeColumn& column = columns[last];
  if (!ensurePaths(&column)) return reportedStatus(kResultOutOfMemory, __LINE__);
  // Stored for the comparison at the next keystroke.
  column.keyCode = firstKeyCode(*work, last);
  column.keyCode2 = 0;
  column.index = static_cast<uint8_t>(last);
  const uint8_t languageId = services_.languageId;
  const uint64_t n = work->keyCount;
  const int32_t count = std::min<int32_t>(matches.count, kSentenceMatchRoom);

  if (s == 0) {
    // The count carries on from earlier starts, so those take the slots first and matches beyond
    // the room are dropped.
    for (int32_t k = 0; k < count && column.pathCount < kLatticePathRoom; ++k) {
      const SentencePhraseMatch& m = matches.match[k];
      LatticePath& p = column.paths[column.pathCount++];
      clearLatticePath(&p);
      copyText(p.text, m.text, unitLength(m.text, kSentenceMatchTextUnits));
      p.score = m.score;
      // A single unit or an unfinished initial is only partial: "n" and "zh" are partial, "ni" is
      // whole.
      p.kind = m.length < 2 || unfinishedInitial(services_.bridge, m.text, m.length)
                   ? kLatticePartial
                   : kLatticeWhole;
      syllablesOf(source, m, p.syllableLengths);
      p.candidateFlag = m.userFlag == 1 ? 1 : 0;
    }
    return kResultSuccess;
  }

  // The paths to continue end at the key before s: for "nihao" with s 2 and last 4, "hao"
  // continues the paths of column 1, such as "ni".
  LatticeColumn& before = columns[s - 1];
  const uint64_t segmentLimit = extension ? kExtensionSegments : kFillSegments;
  for (uint64_t q = 0; q < before.pathCount && before.paths != nullptr; ++q) {
    LatticePath* path = &before.paths[q];
    // All matches are tried on one earlier path before the next path gets its turn, so in a column
    // that fills up the later paths lose their continuations.
    for (int32_t k = 0; k < count && column.pathCount < kLatticePathRoom; ++k) {
      const SentencePhraseMatch& m = matches.match[k];
      const uint64_t mLength = unitLength(m.text, kSentenceMatchTextUnits);
      // The chain's texts, nearest first; the reading R is them reversed with m's text last.
      std::vector<const LatticePath*> chain;
      for (const LatticePath* c = path; c != nullptr && chain.size() < kInputBufferUnits;
           c = c->previous) {
        chain.push_back(c);
      }
      char16_t reading[kInputBufferUnits] = {};
      uint64_t length = 0;
      // One length per piece, separators included, so the joined reading can be cut back into its
      // pieces below.
      std::vector<uint64_t> lengths;
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const uint64_t l = unitLength((*it)->text, kLatticeTextUnits);
        // Each piece is cut to what is left of the buffer, with the last unit kept for the
        // terminating zero.
        const uint64_t take = std::min<uint64_t>(l, kInputBufferUnits - 1 - length);
        std::copy_n((*it)->text, take, reading + length);
        length += take;
        lengths.push_back(take);
      }
      const uint64_t take = std::min<uint64_t>(mLength, kInputBufferUnits - 1 - length);
      std::copy_n(m.text, take, reading + length);
      length += take;
      lengths.push_back(take);

      auto segments = std::make_unique<SegmentArray>();
      uint64_t kept = 0;
      uint64_t at = 0;
      for (uint64_t l : lengths) {
        const uint64_t end = at + l;
        // Separators and empty pieces form no segment, but the position still moves past them. The
        // pieces "ni", "'" and "hao" give the reading "ni'hao" with two segments of lengths 2 and
        // 3.
        if (l != 0 && reading[end - 1] != kSeparator && kept < kSegmentCapacity) {
          Segment& segment = segments->segment[kept];
          if (!segment.text.assign(reading + at, l))
            return reportedStatus(kResultOutOfMemory, __LINE__);
          // Only a finished piece is flagged: 1 for "ni", 0 for "n" or "zh".
          segment.flag = l >= 2 && !unfinishedInitial(services_.bridge, reading + at, l) ? 1 : 0;
          segments->index[kept] = l;
          ++kept;
        }
        at = end;
      }
      segments->segmentCount = segments->secondCount = kept;
      // The joined reading covers all keys, so it is the current input itself. The flag goes to
      // the scorer as its keep argument and stays set for the rest of this call.
      if (length == n && extension) *first = 1;

      ReadingScore score;
      EngineResult scored = kResultSuccess;
      // A separator changes nothing about the reading, so the score is passed on without a
      // conversion. The more flag lets the path through the next test whatever its number of
      // segments.
      if (mLength == 1 && m.text[0] == kSeparator) {
        score.score = path->score;
        score.moreFlag = 1;
        score.kind = kLatticeSeparated;
      } else {
        scored = source.scoreReading(reading, length, languageId, segments.get(),
                                     extension ? *first : 0, &score);
      }
      // A path survives either with a successful score and no more segments than the limit, or
      // through its more flag alone. With 6 segments and no more flag it is dropped while filling
      // but kept in the last column if it was scored.
      if (!((kept <= segmentLimit && scored == kResultSuccess) || score.moreFlag != 0)) continue;
      LatticePath& p = column.paths[column.pathCount++];
      clearLatticePath(&p);
      copyText(p.text, m.text, mLength);
      p.score = score.score;
      // Points into the path array of column s - 1; rebuilding that column under this one would
      // leave the link on another path's contents.
      p.previous = path;
      p.kind = score.kind;
      p.acceptFlag = score.moreFlag;
      p.candidateFlag = score.candidateFlag;
      syllablesOf(source, m, p.syllableLengths);
    }
  }

  // Reached when neither this start nor an earlier one gave the column a path. The matches are
  // then hung on the best path before them without a score of their own, so that the column does
  // not stay empty and end the sentence scan.
  if (column.pathCount == 0) {
    LatticePath* best = bestLatticePath(columns, s - 1);
    // The last column cannot do without a path to continue. A filled column can: its matches then
    // begin a chain of their own with their own scores.
    if (best == nullptr && extension) return kResultMissingObject;
    // In the last column a best path of score 8 with match scores of 3 and 1 gives new paths of 6
    // and 2.
    for (int32_t k = 0; k < count && column.pathCount < kLatticePathRoom; ++k) {
      const SentencePhraseMatch& m = matches.match[k];
      LatticePath& p = column.paths[column.pathCount++];
      clearLatticePath(&p);
      copyText(p.text, m.text, unitLength(m.text, kSentenceMatchTextUnits));
      // A scored path carries the score of its whole reading, not a sum over its phrases. An
      // unscored continuation has no such score: it keeps the score of the path it continues,
      // scaled by its phrase's usage share, so that a further piece never raises a path above a
      // scored one over the same keys.
      p.score =
          extension && best != nullptr ? best->score * usageShare(matches, count, k) : m.score;
      p.previous = best;
      p.kind = extension ? kLatticeUnscored : kLatticeWhole;
      syllablesOf(source, m, p.syllableLengths);
    }
  }
  return kResultSuccess;
}

EngineResult SentenceConverter::fillLatticeColumns(SentenceWordSource& source,
                                                   const InputRecord& work, uint64_t firstStart,
                                                   uint64_t end) {
  LatticeColumn* columns = state_.lattice->columns;
  // The columns are built in the order the nested fills would build them: from the first empty
  // one before end - 1 up to end - 1.
  uint64_t from = end;
  // With end 5 and column 2 the first empty one, from becomes 3 and the loop below builds columns
  // 2, 3 and 4. Without an empty column only column end - 1 is built.
  for (uint64_t k = firstStart; k + 1 < end; ++k) {
    if (columns[k].pathCount == 0) {
      from = k + 1;
      break;
    }
  }
  auto matches = std::make_unique<SentenceMatchArray>();
  for (uint64_t e = std::max<uint64_t>(from, 1); e <= end; ++e) {
    // The word source looks up readings that end at the last key of the record, so each column
    // needs a copy cut right behind its own key.
    std::unique_ptr<InputRecord> cut = workCopy(work, e);
    if (cut == nullptr) return reportedStatus(kResultOutOfMemory, __LINE__);
    // No window applies here: each start from firstStart on is tried.
    for (uint64_t s = firstStart; s < e; ++s) {
      cut->prefixLength = s;
      matches->clear();
      source.findWords(cut.get(), kLatticeMatches, matches.get(), 0);
      // A failed lookup and one without matches are treated alike: the start position is passed
      // over.
      if (matches->count <= 0) continue;
      uint8_t first = 0;
      const EngineResult added =
          addLatticePaths(source, cut.get(), s, e - 1, *matches, &first, false);
      if (added != kResultSuccess) return added;
    }
  }
  return kResultSuccess;
}

EngineResult SentenceConverter::extendSentenceLattice(InputRecord* input,
                                                      SentenceCandidateList* list,
                                                      SentenceWordSource& source) {
  SentenceLattice* lattice = state_.lattice;
  if (lattice == nullptr || lattice->columns == nullptr || input == nullptr || list == nullptr)
    return kResultNotFound;
  const uint64_t n = std::min<uint64_t>(input->keyCount, kInputBufferUnits - 1);
  // A lone separator has no reading before it to continue.
  if (n == 0 || (n == 1 && input->keyBuffer[0] == kSeparator)) return kResultNotFound;
  const bool separatorLast = input->keyBuffer[n - 1] == kSeparator;
  const auto latticeStart = static_cast<uint64_t>(std::max<int32_t>(input->latticeStart, 0));

  clearSentenceList(&input->sentenceCandidates);
  // The preset stands when findLatticeChange has no column to report, as with an empty lattice:
  // the rebuild then starts at the last key.
  uint64_t stop = n - 1;
  const uint8_t changed = findLatticeChange(input, &stop);
  input->sentenceReadingLength = 0;
  input->latticeMarker = 1;
  // Must come before the column pointer is taken, since growing may move the array.
  if (!growColumns(lattice, n)) return reportedStatus(kResultOutOfMemory, __LINE__);
  LatticeColumn* columns = lattice->columns;

  // Rebuilds after a change or when a key has no column yet. Keys "nihao" over four columns give
  // stop 4 against 5, so the last column is built. A separator whose own column is the stopping
  // point takes the cheaper branch below, and keys already covered are only read again.
  const bool rebuild =
      (changed == 1 || latticeStart + n != stop) && !(stop == n - 1 && separatorLast);
  if (rebuild) {
    if (changed == 1) {
      // Everything from the first changed column on is discarded; the columns before it are still
      // right for their keys and are continued.
      lattice->reset(stop);
      clearSentenceList(&input->sentenceCandidates);
      input->prefixLength = 0;
    }
    lattice->usedColumns = n;
    std::unique_ptr<InputRecord> work = workCopy(*input, n);
    if (work == nullptr) return reportedStatus(kResultOutOfMemory, __LINE__);
    const uint32_t type = services_.inputType;
    const uint64_t window = type == kInputTypePinyinSentence   ? kPinyinWindow
                            : type == kInputTypeZhuyinSentence ? kZhuyinWindow
                                                               : n;
    // The window follows the input type, while this test concerns a tone mark that closes the
    // reading.
    const bool toneLast = type == kInputTypeZhuyinSentence && isToneMark(input->keyBuffer[n - 1]) &&
                          input->toneState != 0;
    auto matches = std::make_unique<SentenceMatchArray>();
    bool found = false;
    const uint64_t last = n - 1;
    for (uint64_t s = latticeStart; s < n; ++s) {
      uint8_t first = s == 0 ? 1 : 0;
      work->prefixLength = s;
      // With 8 Pinyin keys the starts 0 and 1 are skipped and 2 to 7 tried, so the longest phrases
      // come first.
      if (n - s > window) continue;
      // found still holds the answer of the previous start. Once a start has given matches for a
      // reading that ends in a tone mark, the shorter ones are not tried, so the mark is not split
      // off as a phrase of its own.
      if (toneLast && s >= 1 && found) break;
      matches->clear();
      // The separator needs no lookup; it stands as its own single match without a phrase key.
      if (s == last && input->keyBuffer[s] == kSeparator) {
        matches->append(u"'", 1, 1.0, kNoPhraseKey);
      } else {
        source.findWords(work.get(), kLatticeMatches, matches.get(), first);
      }
      found = matches->count > 0;
      if (!found) continue;
      bool emptyBefore = false;
      // Joining a phrase needs the column before its start, so gaps are filled first. If five keys
      // arrive at once on an empty lattice, columns 0 to 3 are built here and column 4 by the call
      // that follows.
      for (uint64_t k = latticeStart; k < last; ++k) emptyBefore |= columns[k].pathCount == 0;
      if (emptyBefore && last != 0 && stop <= last) {
        const EngineResult filled = fillLatticeColumns(source, *work, 0, last);
        if (filled != kResultSuccess) return filled;
        columns = lattice->columns;
      }
      const EngineResult added =
          addLatticePaths(source, work.get(), s, last, *matches, &first, true);
      if (added != kResultSuccess) return added;
    }
    clearSentenceList(&state_.conversion.sentenceList);
    // The answer is not looked at: with an empty sentence list the write-back keeps the typed
    // keys.
    collectLatticeSentences(latticeStart, n, &input->sentenceCandidates,
                            &state_.conversion.sentenceList, separatorLast ? 1 : 0);
  } else if (stop == n - 1 && separatorLast) {
    // A separator typed at the end: each path of the column before it is continued by an
    // apostrophe and keeps its score and candidate flag. No lookup or scoring is needed.
    LatticeColumn& column = columns[stop];
    column.keyCode = kSeparator;
    column.keyCode2 = 0;
    if (!ensurePaths(&column)) return reportedStatus(kResultOutOfMemory, __LINE__);
    // The column may hold paths of an earlier key, so the slots are cleared before the count
    // starts again from zero.
    for (uint64_t p = 0; p < kLatticePathRoom; ++p) clearLatticePath(&column.paths[p]);
    column.index = static_cast<uint8_t>(stop);
    column.pathCount = 0;
    if (stop >= 1 && columns[stop - 1].paths != nullptr) {
      LatticeColumn& before = columns[stop - 1];
      for (uint64_t i = 0; i < before.pathCount && i < kLatticePathRoom; ++i) {
        LatticePath& p = column.paths[column.pathCount++];
        p.previous = &before.paths[i];
        p.score = before.paths[i].score;
        p.kind = kLatticeUnscored;
        copyText(p.text, u"'", 1);
        p.candidateFlag = before.paths[i].candidateFlag;
      }
    }
    // The key replaced another one. After "niha" the keys "ni'" stop at column 2, which now holds
    // the separator, so only the columns behind it are discarded.
    if (changed == 1) {
      lattice->reset(stop + 1);
      clearSentenceList(&input->sentenceCandidates);
      lattice->usedColumns = n;
    }
    lattice->usedColumns = std::max(lattice->usedColumns, n);
    collectLatticeSentences(latticeStart, n, &input->sentenceCandidates,
                            &state_.conversion.sentenceList, 1);
  } else {
    // The lattice already covers the keys, for example after the last one was deleted: "niha" cut
    // to "nih" needs no new path, only the sentences of the shorter range.
    collectLatticeSentences(latticeStart, n, &input->sentenceCandidates,
                            &state_.conversion.sentenceList, separatorLast ? 1 : 0);
  }
  return writeLatticeSentenceBack(input);
}

EngineResult SentenceConverter::writeLatticeSentenceBack(InputRecord* input) {
  const uint64_t n = std::min<uint64_t>(input->keyCount, kInputBufferUnits - 1);
  const SentenceCandidateList& sentences = state_.conversion.sentenceList;
  // The collection leaves its preferred sentence at the front. Without any, the typed keys are
  // written back as they are.
  const SentenceCandidate* best = !sentences.empty() ? sentences.front() : nullptr;
  char16_t text[kInputBufferUnits] = {};
  uint64_t length = n;
  if (best != nullptr) {
    length = std::min<uint64_t>(best->text.length(), kInputBufferUnits - 1);
    std::copy_n(best->text.data(), length, text);
  } else {
    std::copy_n(input->keyBuffer, n, text);
  }
  if (best != nullptr && services_.inputType == kInputTypePinyinSentence) {
    uint64_t at = 0;
    // Puts a capital on each syllable: "nihao" with 2, 3 becomes "NiHao". The apostrophe of
    // "ni'hao" has no length byte, so it is stepped over by hand to give "Ni'Hao".
    for (uint64_t k = 0; k < kSyllableStringRoom && best->syllableLengths[k] != 0; ++k) {
      if (at >= length) break;
      // Only ASCII lower-case letters have a capital here.
      if (text[at] >= u'a' && text[at] <= u'z') text[at] = static_cast<char16_t>(text[at] - 32);
      at += best->syllableLengths[k];
      if (at < length && text[at] == kSeparator) ++at;
    }
  }
  // The keys are the tail of the composition. With a composition length of 7 and 5 keys the offset
  // is 2, so key 0 lands on unit 2 and the first two units stay.
  const uint64_t offset =
      input->compositionLength >= input->keyCount ? input->compositionLength - input->keyCount : 0;
  const uint64_t composition = input->compositionText.length();
  std::u16string shown(
      input->compositionText.data() != nullptr ? input->compositionText.data() : u"", composition);
  // The key count does not change: a shorter sentence leaves the remaining keys as typed, and a
  // longer one is cut.
  for (uint64_t i = 0; i < n && i < length; ++i) {
    input->keyBuffer[i] = text[i];
    // The composition text is written only where it reaches.
    if (offset + i < composition) shown[offset + i] = text[i];
  }
  if (!input->compositionText.assign(shown.data(), shown.size()))
    return reportedStatus(kResultOutOfMemory, __LINE__);
  return kResultSuccess;
}
