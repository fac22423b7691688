// The file "AutoCorrect.vqac", through the scrambling adapter with scheme 0; every field
// big-endian through the byte-order converter:
//
//   0   4  magic 0x98761234
//   4   4  version 1
//   8  60  the 15 counts, 32 bits each, kind 0 first
//
// A file that is shorter, of another magic or of another version is not the model's: the model
// starts from the default counts and reports it.
#include "engine/dictionary/AutoCorrectList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "ByteArray.h"
#include "EngineStatus.h"
#include "ZOMPal.h"
#include "engine/base/FileOrderBytes.h"
#include "engine/dictionary/DictionaryBase.h"
#include "engine/dictionary/FolderFiles.h"
#include "input/KeyMapIndex.h"

namespace {

constexpr uint32_t kMagic = 0x98761234;
constexpr uint32_t kVersion = 1;
constexpr char kFileName[] = "AutoCorrect.vqac";
constexpr char kContextFolder[] = "Context";
// A count above this makes save() rescale all counts, which keeps them well within the 32 bits of
// a file field.
constexpr uint64_t kLargestStoredCount = 0xFFFFFF;
// The stored counts share 0.7 among the kinds and the edits learned since the last save share 0.1,
// so a few new edits shift the probabilities only slightly.
constexpr double kBaseShare = 0.7;
constexpr double kLearnedShare = 0.1;
// The kinds that options 206 to 213 set, in id order.
constexpr uint32_t kOptionKinds[] = {4, 5, 6, 7, 9, 10, 11, 12};
// Cost units of one edit.
constexpr uint64_t kEditCost = 1000;
// The substitution score falls by one 25th per substitution, to nothing from 25 on.
constexpr uint64_t kSubstitutionSteps = 25;

constexpr EngineResult kResultFolderMissing = 18;
constexpr EngineResult kResultCannotOpen = 9;

// The kind of an extra or substituted character by the weight of its nearest key.
uint32_t kindOfExtra(float weight) {
  // Exact comparison works because 2.5, 2.0 and 1.5 have exact float values; a weight in between
  // falls through to 7.
  if (weight == 2.5f) return 4;
  if (weight == 2.0f) return 5;
  if (weight == 1.5f) return 6;
  return 7;
}

bool near(const KeyMap* keys, char16_t a, char16_t b, float* weight) {
  *weight = 0.0f;
  // Without a key map no two characters are near, which makes the callers take their failure path.
  return keys != nullptr && keys->keyProximityWeight(a, b, weight) != 0;
}

}  // namespace

const AutoCorrectList::Counts& AutoCorrectList::defaultCounts() {
  static const Counts counts = {4, 4, 4, 4, 4, 4, 2, 2, 1, 4, 4, 2, 2, 1, 1};
  return counts;
}

EngineResult AutoCorrectList::init() {
  // Clearing the path as well means that save() refuses to write until a load has set one.
  counts_ = {};
  pending_ = {};
  pendingTotal_ = 0;
  base_ = {};
  probabilities_ = {};
  path_.clear();
  syncOptionValues();
  return kResultSuccess;
}

EngineResult AutoCorrectList::release() { return init(); }

EngineResult AutoCorrectList::setDefaultCounts() {
  // The probabilities are not touched here; the caller has to recompute them, as load() does at
  // its end.
  counts_ = defaultCounts();
  syncOptionValues();
  return kResultSuccess;
}

// The option values start at the counts of their kinds, so that one option changes one kind.
void AutoCorrectList::syncOptionValues() {
  for (size_t i = 0; i < optionValues_.size(); ++i) optionValues_[i] = counts_[kOptionKinds[i]];
}

void AutoCorrectList::recomputeProbabilities() {
  uint64_t total = 0;
  for (uint64_t count : counts_) total += count;
  if (total != 0) {
    for (size_t k = 0; k < kEditKindCount; ++k) {
      // With the default counts, which add up to 43, a count of 4 gives 4 / 43 * 0.7, about 0.065.
      // When all counts are 0 the base stays as it was, which avoids a division by zero.
      base_[k] = static_cast<double>(counts_[k]) / static_cast<double>(total) * kBaseShare;
    }
  }
  // This drops the learned part from the probabilities; the next learnKind() adds it back from
  // whatever is still pending.
  probabilities_ = base_;
}

// Compresses the counts to a logarithmic scale, keeping their order but shrinking the distances:
// 16777216 becomes 1663 and 4 becomes 160.
void AutoCorrectList::rescaleCounts() {
  uint64_t smallest = 65536;
  for (uint64_t& count : counts_) {
    count = static_cast<uint64_t>(std::log(static_cast<double>(count) + 1.0) * 100.0);
    smallest = std::min(smallest, count);
  }
  // Shifts the counts so that the smallest becomes 1: with 160 as the smallest, 1663 turns into
  // 1504. A smallest of 0 or 1 needs no shift, and the test keeps the unsigned subtraction from
  // wrapping.
  if (smallest >= 2) {
    for (uint64_t& count : counts_) count -= smallest - 1;
  }
}

void AutoCorrectList::learnKind(uint32_t kind) {
  if (kind >= kEditKindCount) return;
  ++pendingTotal_;
  ++pending_[kind];
  // Every kind is recomputed because the new total changes all shares. After one edit of kind 3
  // and three of kind 4, these gain 0.025 and 0.075 over their base. The counts themselves change
  // only in save().
  for (size_t k = 0; k < kEditKindCount; ++k) {
    probabilities_[k] =
        static_cast<double>(pending_[k]) / static_cast<double>(pendingTotal_) * kLearnedShare +
        base_[k];
  }
}

void AutoCorrectList::setOptionValue(uint32_t id, uint64_t value) {
  if (id >= kFirstEditOption && id <= kLastEditOption) optionValues_[id - kFirstEditOption] = value;
  // All eight values are written back, not just the new one, so an id outside the range still
  // reapplies the stored values and recomputes.
  for (size_t i = 0; i < optionValues_.size(); ++i) counts_[kOptionKinds[i]] = optionValues_[i];
  recomputeProbabilities();
}

uint64_t AutoCorrectList::optionValue(uint32_t id) const {
  if (id < kFirstEditOption || id > kLastEditOption) return 0;
  return optionValues_[id - kFirstEditOption];
}

bool AutoCorrectList::readCounts(const uint8_t* data, uint32_t size, EngineResult* failure) {
  FileOrderReader cursor(data, size);
  uint32_t magic = 0;
  uint32_t version = 0;
  if (!cursor.read32(&magic) || !cursor.read32(&version)) {
    *failure = kResultBadData;
    return false;
  }
  if (magic != kMagic) {
    *failure = kResultBadMagic;
    return false;
  }
  if (version != kVersion) {
    *failure = kResultBadFileHeader;
    return false;
  }
  // Read into a local first, so a file that ends among the counts leaves the counts of the model
  // as they were.
  Counts read{};
  for (uint64_t& count : read) {
    uint32_t value = 0;
    if (!cursor.read32(&value)) {
      *failure = kResultBadData;
      return false;
    }
    count = value;
  }
  counts_ = read;
  return true;
}

EngineResult AutoCorrectList::load(const char* folder, uint8_t useContextSubfolder) {
  if (folder == nullptr) return kResultFolderMissing;
  // A null folder leaves the model untouched, while an empty one is refused only after the model
  // has been cleared.
  init();
  if (folder[0] == 0) return kResultBadArgument;
  try {
    path_ = folder;
    if (useContextSubfolder != 0) path_ += std::string("/") + kContextFolder;
    path_ += std::string("/") + kFileName;
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  // The capacity includes the terminating zero. Clearing the path keeps a later save() from using
  // it.
  if (path_.size() > kZOMPalPathCapacity - 1) {
    path_.clear();
    return kResultPathTooLong;
  }
  // The defaults go in before the file is looked for, so a missing or rejected file leaves a
  // usable model and load() still succeeds; only a file that exists but cannot be opened gives an
  // error, with the defaults in force.
  setDefaultCounts();
  if (ZOMPal_FileExists(fileAdapter_.context(), path_.c_str())) {
    bool opened = false;
    EngineResult failure = kResultBadData;
    const bool read =
        readFileImage(fileAdapter_, path_.c_str(), &opened,
                      [&](const uint8_t* data, uint32_t size) {
                        return readCounts(data, size, &failure) ? kResultSuccess : failure;
                      }) == kResultSuccess;
    if (!opened) {
      recomputeProbabilities();
      return kResultCannotOpen;
    }
    if (read) {
      syncOptionValues();
    } else {
      reportEngineStatus(failure, kStatusModulePredictionCore, __LINE__);
    }
  }
  recomputeProbabilities();
  return kResultSuccess;
}

EngineResult AutoCorrectList::writeCounts() {
  ByteArray bytes;
  FileOrderWriter image(&bytes);
  image.put32(kMagic);
  image.put32(kVersion);
  for (uint64_t count : counts_) image.put32(static_cast<uint32_t>(count));
  // The image is complete in memory before the file is created, so running out of memory here does
  // not touch the file.
  if (!image.ok()) return kResultOutOfMemory;
  ZOMPalContext* context = fileAdapter_.context();
  ZOMPalFile* file = ZOMPal_CreateFile(context, path_.c_str());
  if (file == nullptr) return kResultFileOpenFailed;
  if (ZOMPal_Write(context, file, static_cast<uint32_t>(bytes.length()), bytes.data()) !=
      kResultSuccess) {
    // A partly written file is closed without commit; on success the adapter's close decides the
    // result.
    ZOMPal_CloseFileNoCommit(context, file);
    return kResultWriteFailed;
  }
  return fileAdapter_.closeFile(file);
}

EngineResult AutoCorrectList::save() {
  if (path_.empty()) return kResultBadArgument;
  bool overflow = false;
  for (size_t k = 0; k < kEditKindCount; ++k) {
    // The pending edits become part of the counts before the write, so if writing fails they stay
    // in memory and the next save() writes them.
    counts_[k] += pending_[k];
    pending_[k] = 0;
    overflow = overflow || counts_[k] > kLargestStoredCount;
  }
  // Rescaled before anything is written, so every stored count fits.
  if (overflow) rescaleCounts();
  // The base has to follow the merged counts, and the option values too, or the next
  // setOptionValue() would put the old counts back.
  if (overflow || pendingTotal_ != 0) {
    recomputeProbabilities();
    syncOptionValues();
    pendingTotal_ = 0;
  }
  return writeCounts();
}

// Classifies the difference between the typed text t and the candidate c by their lengths: longer,
// equal or shorter typed text. Score and cost are in-out values; where the edits are recognised in
// the first two cases, the incoming score is added to the sum and divided along with it, so a
// start of 0 yields the mean probability per edit.
EngineResult AutoCorrectList::scoreEdit(const char16_t* t, uint64_t a, const char16_t* c,
                                        uint64_t b, uint32_t* kind, uint64_t* cost,
                                        DictionaryBase* dictionary, double* score) const {
  if (t == nullptr || c == nullptr || kind == nullptr || cost == nullptr || score == nullptr) {
    return kResultSuccess;
  }
  const KeyMap* keys = dictionary != nullptr ? dictionary->keyMap() : nullptr;
  const Probabilities& p = probabilities_;
  if (b < a) {
    // Extra typed characters.
    bool failed = dictionary == nullptr || b == 0;
    uint32_t found = kEditKindCount;
    double added = 0.0;
    uint64_t edits = 0;
    for (uint64_t i = 0, j = 0; !failed && i < a;) {
      if (j < b && t[i] == c[j]) {
        ++i;
        ++j;
        continue;
      }
      float weight = 0.0f;
      // At either end there is no neighbour on both sides, so the extra character is compared with
      // the candidate's last or first one. For "thew" against "the", the w is compared with the e.
      if (i == a - 1 || i == 0) {
        const char16_t other = i == a - 1 ? c[b - 1] : c[0];
        if (!near(keys, t[i], other, &weight)) {
          failed = true;
          break;
        }
        found = kindOfExtra(weight);
      } else {
        float w1 = 0.0f;
        float w2 = 0.0f;
        const bool byLeft = near(keys, t[i], t[i - 1], &w1);
        const bool byCandidate = j < b && near(keys, t[i], c[j], &w2);
        if (!byLeft && !byCandidate) {
          failed = true;
          break;
        }
        // The nearer of the two neighbours decides the kind; with several extra characters the
        // last one names the kind, while all of them count in the score.
        found = kindOfExtra(std::max(w1, w2));
      }
      added += p[found];
      ++edits;
      if (i == a - 1) break;
      ++i;
    }
    if (failed) {
      *kind = 8;
      *score = p[8];
      return kResultSuccess;
    }
    *kind = found < kEditKindCount ? found : 5;
    *score += added;
    if (edits > 0) *score /= static_cast<double>(edits);
    return kResultSuccess;
  }
  if (b == a) {
    // Substitutions and swaps.
    bool failed = dictionary == nullptr;
    // Kind 14 remains when the texts are identical; the score then stays as it came in.
    uint32_t found = 14;
    double added = 0.0;
    uint64_t edits = 0;
    uint64_t allowance = 0;
    for (uint64_t i = 0; !failed && i < a; ++i) {
      if (t[i] == c[i]) continue;
      // A swap lies inside both texts.
      if (i + 1 < a && t[i + 1] == c[i] && t[i] == c[i + 1]) {
        found = 3;
        ++edits;
        added += p[3];
        // Together with the loop's own step this passes both swapped characters: "teh" against
        // "the" is one edit of kind 3, not two substitutions.
        ++i;
        continue;
      }
      uint8_t keyId = 0;
      const bool offKeyboard = keys == nullptr || keys->findKeyOfCode(t[i], &keyId) == 0;
      char16_t mappedCandidate = c[i];
      char16_t mappedTyped = t[i];
      dictionary->mapCharacter(c[i], &mappedCandidate);
      // A typed character that has a key is compared as it is; only one without a key is mapped
      // first. The dictionary is not null here, since a missing one has set failed before the
      // loop.
      if (offKeyboard) dictionary->mapCharacter(t[i], &mappedTyped);
      const bool candidateMapped = mappedCandidate != c[i];
      const bool typedMapped = mappedTyped != t[i];
      // Without a key there is no distance to measure, so a mapped candidate character is accepted
      // as kind 9 before the proximity test.
      if (candidateMapped && offKeyboard) {
        found = 9;
        ++edits;
        added += p[9];
        continue;
      }
      float weight = 0.0f;
      if (!near(keys, mappedTyped, mappedCandidate, &weight)) {
        failed = true;
        break;
      }
      if (!candidateMapped && !typedMapped) {
        found = weight == 2.0f ? 10 : weight == 1.5f ? 11 : 12;
      } else {
        found = 9;
      }
      ++edits;
      added += p[found];
      // A run of the same substitution counts as one edit. Typed "aa" for "ss" gives one edit and
      // an allowance of 1000, which lowers an incoming cost of 2000 to 1000 below.
      while (i + 1 < a && t[i + 1] == t[i] && c[i + 1] == c[i]) {
        allowance += kEditCost;
        ++i;
      }
    }
    if (failed) {
      *kind = 13;
      *score = p[13];
      return kResultSuccess;
    }
    *kind = found;
    *score += added;
    if (edits > 0) *score /= static_cast<double>(edits);
    if (*cost < edits * kEditCost) {
      // Three edits with a cost of 2000 leave 22 of 25 steps, a factor of 0.88. The test keeps the
      // unsigned difference from wrapping beyond 25 edits.
      const uint64_t left = edits < kSubstitutionSteps ? kSubstitutionSteps - edits : 0;
      *score *= static_cast<double>(left) / static_cast<double>(kSubstitutionSteps);
    } else if (*cost > allowance) {
      *cost = std::max(*cost - allowance, allowance);
    }
    return kResultSuccess;
  }
  // Left-out characters.
  uint64_t matched = 0;
  uint32_t found = 0;
  for (uint64_t i = 0, j = 0; j < b;) {
    if (i < a && t[i] == c[j]) {
      ++i;
      ++j;
      ++matched;
    } else {
      // A left-out character that repeats the one before it gives kind 1: "helo" for "hello"
      // misses the second l. The last left-out character decides.
      found = j > 0 && c[j] == c[j - 1] ? 1 : 0;
      ++j;
    }
  }
  // Typed characters remain that the candidate does not contain in this order, so it is not a pure
  // omission.
  if (matched < a) {
    *kind = 14;
    *score = p[14];
    return kResultSuccess;
  }
  *kind = found;
  *score = p[0];
  return kResultSuccess;
}

// Lowers the cost for differences that the pairs explain. With the pair "ae" to "ä", "baer"
// against "bär" matches one unit and leaves no rest, so a cost of 2000 becomes 1000.
EngineResult AutoCorrectList::adjustCostForSubstitutions(uint64_t* cost, const char16_t* t,
                                                         uint64_t a, const char16_t* c, uint64_t b,
                                                         const SubstitutionPair* pairs,
                                                         size_t pairCount) {
  if (cost == nullptr || t == nullptr || c == nullptr) return kResultSuccess;
  uint64_t matched = 0;
  uint64_t i = 0;
  uint64_t j = 0;
  for (; i < a && j < b; ++i, ++j) {
    if (t[i] == c[j] || pairs == nullptr) continue;
    for (size_t k = 0; k < pairCount; ++k) {
      const SubstitutionPair& pair = pairs[k];
      // The length tests come before the comparisons, which would otherwise read past the end of a
      // text.
      if (pair.from == nullptr || pair.to == nullptr || pair.fromLength == 0 ||
          pair.toLength == 0 || pair.fromLength > a - i || pair.toLength > b - j ||
          std::char_traits<char16_t>::compare(t + i, pair.from, pair.fromLength) != 0 ||
          std::char_traits<char16_t>::compare(c + j, pair.to, pair.toLength) != 0) {
        continue;
      }
      matched += pair.toLength;
      // One less than the pair's length, because the loop adds the last step itself.
      i += pair.fromLength - 1;
      j += pair.toLength - 1;
      break;
    }
  }
  const int64_t restTyped = static_cast<int64_t>(a - std::min(i, a));
  const int64_t restCandidate = static_cast<int64_t>(b - std::min(j, b));
  const int64_t d =
      restTyped > restCandidate ? restTyped - restCandidate : restCandidate - restTyped;
  const int64_t adjusted = static_cast<int64_t>(*cost) +
                           (d - static_cast<int64_t>(matched)) * static_cast<int64_t>(kEditCost);
  // The cost can only fall: a result that is negative or not smaller is ignored. Without pairs
  // nothing is matched, so the cost stays.
  if (adjusted >= 0 && static_cast<uint64_t>(adjusted) < *cost)
    *cost = static_cast<uint64_t>(adjusted);
  return kResultSuccess;
}
