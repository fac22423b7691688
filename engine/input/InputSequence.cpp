/*
 * Edits a run of typed characters held in three parallel arrays (text, attribute bytes, key
 * entries) and keeps facts derived from the attributes up to date. An insertion only adds bits, so
 * it notes the new byte; replacing, erasing and mask changes can remove bits, so they clear the
 * summary and rescan. The marked range is worked out on demand and cached, and each edit drops
 * that cache. Mask changes are applied first and judged afterwards, with a saved copy of the
 * attributes to go back to.
 */
#include "input/InputSequence.h"

#include <algorithm>
#include <cstring>

#include "EngineAllocation.h"
#include "NarrowString.h"
#include "TraceOutput.h"
#include "engine/base/RecordList.h"

InputSequence::InputSequence() = default;

// A constructor has no result to return, so a failed copy is reported through the global
// construction flag and the new object is left reset.
InputSequence::InputSequence(const InputSequence& other) : EngineObject() {
  if (!copyFrom(other)) gConstructionFailed = 1;
}

// The result of the copy is dropped here: when memory runs out the target ends up empty. Call
// copyFrom directly where the caller has to know.
InputSequence& InputSequence::operator=(const InputSequence& other) {
  copyFrom(other);
  return *this;
}

bool InputSequence::copyFrom(const InputSequence& other) {
  if (&other == this) return true;
  // The three arrays are sized before any scalar is copied. If one of them fails, reset brings all
  // three back to length 0, so they never stay at different lengths.
  if (!text_.assign(other.text_) || !attributes_.assign(other.attributes_) ||
      !resizeRecords(&keyRecords_, other.length())) {
    reset();
    return false;
  }
  start_ = other.start_;
  end_ = other.end_;
  hasAmbiguous_ = other.hasAmbiguous_;
  hasSuggested_ = other.hasSuggested_;
  hasPunctuation_ = other.hasPunctuation_;
  hasUppercase_ = other.hasUppercase_;
  markedStart_ = other.markedStart_;
  markedEnd_ = other.markedEnd_;
  return true;
}

bool InputSequence::reserve(size_t n) {
  return reserveRecords(&keyRecords_, n) && attributes_.reserve(n) && text_.reserve(n) != nullptr;
}

// Only the arrays are emptied; the positions, summary flags and cached range keep their values.
// Use reset for an object that goes on being used.
void InputSequence::release() {
  attributes_.release();
  savedAttributes_.release();
  text_.release();
  keyRecords_.clear();
}

void InputSequence::reset() {
  text_.clear();
  keyRecords_.clear();
  attributes_.clear();
  savedAttributes_.clear();
  resetSummary();
  start_ = kInputUnset;
  end_ = 0;
}

void InputSequence::resetSummary() {
  hasAmbiguous_ = 0;
  hasSuggested_ = 0;
  hasPunctuation_ = 0;
  hasUppercase_ = 0;
  markedStart_ = kInputUnset;
  markedEnd_ = kInputUnset;
}

bool InputSequence::append(char16_t character, uint8_t attribute,
                           const KeyMapIndexEntry* keyRecord) {
  return insert(length(), character, attribute, keyRecord);
}

bool InputSequence::insert(size_t index, char16_t character, uint8_t attribute,
                           const KeyMapIndexEntry* keyRecord) {
  // The length is that of the attribute array, which stands for all three because every edit
  // changes them together.
  const size_t n = length();
  if (index > n) return false;
  // Room in all three arrays first, so that the edits below cannot fail half-way.
  const size_t room = std::max<size_t>(n + 1, 2 * n);
  // An array grows only when it is full, and then to twice the length, so that repeated typing
  // seldom reallocates: length 5 asks for 10, length 0 asks for 1.
  if (text_.capacity() < n + 1 && text_.reserve(room) == nullptr) return false;
  if (attributes_.capacity() < n + 1 && !attributes_.reserve(room)) return false;
  if (keyRecords_.capacity() < n + 1 && !reserveRecords(&keyRecords_, room)) return false;
  insertRecord(&keyRecords_, index, keyRecord);
  attributes_.insert(index, attribute);
  text_.insert(index, &character, 1, 0);
  // Later characters have moved by one, so a cached range may be stale. Unsetting its start is
  // enough to make markedRange compute both ends again.
  markedStart_ = kInputUnset;
  noteAttribute(attribute);
  return true;
}

bool InputSequence::replaceAt(size_t index, char16_t character, uint8_t attribute,
                              const KeyMapIndexEntry* keyRecord) {
  if (index >= length()) return false;
  keyRecords_[index] = keyRecord;
  *attributes_.at(index) = attribute;
  *text_.pointerAt(index) = character;
  // The overwritten byte may have been the last one with some bit. Since noteAttribute only raises
  // flags, they must be zeroed before the rescan.
  resetSummary();
  recomputeSummary();
  return true;
}

bool InputSequence::erase(size_t index, size_t count) {
  const size_t n = length();
  // Comparing with n - index avoids a wrap in index + count. A range that is too long is refused,
  // not cut: with length 5 and index 3, a count of 2 passes and 3 fails.
  if (index >= n || count > n - index) return false;
  const auto first = keyRecords_.begin() + static_cast<std::ptrdiff_t>(index);
  keyRecords_.erase(first, first + static_cast<std::ptrdiff_t>(count));
  attributes_.erase(index, count);
  text_.erase(index, count);
  resetSummary();
  recomputeSummary();
  return true;
}

// The entries become null but keep their number, so the array stays in step with the text.
void InputSequence::clearKeyRecords() {
  std::fill(keyRecords_.begin(), keyRecords_.end(), nullptr);
}

// Flags are only ever raised here, so calls can be added up over many bytes in any order.
void InputSequence::noteAttribute(uint8_t attribute) {
  if ((attribute & kInputAttrAmbiguous) != 0) hasAmbiguous_ = 1;
  if ((attribute & kInputAttrPunctuation) != 0) hasPunctuation_ = 1;
  if ((attribute & kInputAttrSuggested) != 0) hasSuggested_ = 1;
  if ((attribute & kInputAttrUppercase) != 0) hasUppercase_ = 1;
}

void InputSequence::recomputeSummary() {
  for (size_t i = 0; i < attributes_.length(); ++i) noteAttribute(*attributes_.at(i));
}

bool InputSequence::markedRange(uint64_t* first, uint64_t* last) {
  // Computes only when there is an ambiguous character and no cached start. Example: start 10 and
  // attributes 00 01 10 80 give 11 for the first and 13 for the last; the byte 10 between them has
  // neither bit but lies inside the range. A literal before the first ambiguous character is not
  // counted.
  if (hasAmbiguous_ == 1 && markedStart_ == kInputUnset) {
    bool found = false;
    for (size_t i = 0; i < attributes_.length(); ++i) {
      const uint8_t attribute = *attributes_.at(i);
      if ((attribute & kInputAttrAmbiguous) != 0 && !found) {
        markedStart_ = start_ + i;
        markedEnd_ = start_ + i;
        found = true;
      } else if (found && (attribute & (kInputAttrAmbiguous | kInputAttrLiteral)) != 0) {
        markedEnd_ = start_ + i;
      }
    }
  }
  if (first != nullptr) *first = markedStart_;
  if (last != nullptr) *last = markedEnd_;
  return hasAmbiguous_ != 0;
}

bool InputSequence::hasPunctuationIn(size_t first, size_t last) const {
  // The summary flag saves the scan when no character has the bit.
  if (hasPunctuation_ == 0) return false;
  for (size_t i = first; i <= last && i < attributes_.length(); ++i) {
    if ((*attributes_.at(i) & kInputAttrPunctuation) != 0) return true;
  }
  return false;
}

void InputSequence::changeAttributes(size_t index, size_t count, uint8_t setBits,
                                     uint8_t clearBits) {
  const size_t n = length();
  if (index >= n) return;
  // Cutting the count to what is left also keeps index + count from wrapping in the loop. Clearing
  // is applied after setting, so a bit in both masks ends up 0: byte 10 with set 03 and clear 01
  // becomes 12.
  count = std::min(count, n - index);
  if (count == 0) return;
  for (size_t i = index; i < index + count; ++i) {
    uint8_t* attribute = attributes_.at(i);
    *attribute = static_cast<uint8_t>((*attribute | setBits) & ~clearBits);
  }
  resetSummary();
  recomputeSummary();
}

bool InputSequence::hasSingleMarkedRun(size_t cursorIndex) const {
  const size_t n = length();
  if (cursorIndex > n) return false;
  constexpr uint8_t kRunBits = kInputAttrAmbiguous | kInputAttrLiteral;
  bool inRun = false;
  bool runEnded = false;
  for (size_t i = 0; i < n; ++i) {
    const bool marked = (*attributes_.at(i) & kRunBits) != 0;
    // A marked character after a closed run means a second run. For unmarked, marked, unmarked,
    // marked, the third closes the run and the fourth returns false. A sequence with no marked
    // character passes.
    if (marked && runEnded) return false;
    if (!marked && inRun) runEnded = true;
    inRun = marked;
  }
  return true;
}

namespace {

// An ambiguous character needs a key look-up until one of the two key bits shows that it has one.
bool needsKey(uint8_t attribute) {
  return (attribute & kInputAttrAmbiguous) != 0 &&
         (attribute & (kInputAttrKeyCode | kInputAttrKeyGroup)) == 0;
}

}  // namespace

EngineResult InputSequence::applyAttributeMasks(size_t index, size_t count, const uint8_t* setMasks,
                                                const uint8_t* clearMasks, size_t cursorIndex,
                                                const KeyMapIndex* keyMap) {
  // The copy is taken before any byte changes, because the run test below can only judge the
  // finished result.
  if (!savedAttributes_.assign(attributes_)) return kResultOutOfMemory;
  const size_t n = length();
  if (index >= n) return kResultBadArgument;
  count = std::min(count, n - index);
  if (count == 0 || setMasks == nullptr || clearMasks == nullptr) return kResultBadArgument;

  size_t needingKeys = 0;
  for (size_t i = index; i < index + count; ++i) {
    uint8_t* attribute = attributes_.at(i);
    *attribute = static_cast<uint8_t>((*attribute | setMasks[i - index]) & ~clearMasks[i - index]);
    if (needsKey(*attribute)) ++needingKeys;
  }

  EngineResult result = kResultSuccess;
  if (!hasSingleMarkedRun(cursorIndex)) {
    attributes_.assign(savedAttributes_);  // same length: cannot fail
    result = kResultSplitsMarkedRun;
  } else {
    // Although the bound is n, the loop does not pass the changed range: needingKeys counts the
    // characters in that range, and it reaches 0 at the last of them, or the loop breaks earlier.
    for (size_t i = index; i < n && needingKeys != 0; ++i) {
      uint8_t* attribute = attributes_.at(i);
      if (!needsKey(*attribute)) continue;
      const KeyMapIndexEntry* key =
          keyMap != nullptr ? keyMap->findByCharacterOrLower(text_.data()[i], nullptr) : nullptr;
      if (key == nullptr) {
        result = kResultNotFound;
        break;
      }
      // The entry and the group bit are set together, so needsKey is false for this character on a
      // later call and its key is not looked up again.
      keyRecords_[i] = key;
      *attribute |= kInputAttrKeyGroup;
      --needingKeys;
    }
  }
  // Runs on every path from the mask loop on, restored attributes included, so flags and cached
  // range match whatever bytes were kept.
  resetSummary();
  recomputeSummary();
  return result;
}

namespace {

constexpr size_t kTraceLineUnits = 128;

// "Prefix" followed by "%02X " for each value; false when memory runs out.
template <typename Value>
bool hexLine(NarrowString* line, const char* prefix, size_t count, Value value) {
  if (!line->allocate(kTraceLineUnits) || !line->append(prefix)) return false;
  for (size_t i = 0; i < count; ++i) {
    const int byte = value(i);
    char cell[4];
    if (byte < 0) {
      std::memcpy(cell, "?? ", 3);
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      cell[0] = kHex[(byte >> 4) & 0xF];
      cell[1] = kHex[byte & 0xF];
      cell[2] = ' ';
    }
    if (!line->append(cell, 3)) return false;
  }
  return true;
}

}  // namespace

EngineResult InputSequence::trace() const {
  EngineResult result =
      traceLineFormat("e[%d,%d] a[%d,%d] A%d S%d P%d, U%d", static_cast<int32_t>(start_),
                      static_cast<int32_t>(end_), static_cast<int32_t>(markedStart_),
                      static_cast<int32_t>(markedEnd_), hasAmbiguous_, hasSuggested_,
                      hasPunctuation_, hasUppercase_);
  if (result != kResultSuccess) return result;

  const size_t n = length();
  WideString characters;
  if (!characters.allocate(kTraceLineUnits) || !characters.append(u"Lc: ")) {
    return kResultOutOfMemory;
  }
  for (size_t i = 0; i < n; ++i) {
    // Two spaces after the character make the cell as wide as a hex cell, so the columns of the
    // trace lines match up.
    const char16_t cell[3] = {text_.data()[i], u' ', u' '};
    if (!characters.append(cell, 3)) return kResultOutOfMemory;
  }
  result = traceWideLine(characters.data(), characters.length());
  if (result != kResultSuccess) return result;

  NarrowString line;
  if (!hexLine(&line, "Ih: ", n, [this](size_t i) { return int{*attributes_.at(i)}; })) {
    return kResultOutOfMemory;
  }
  result = traceLine(line.cStr(), line.length());
  if (result != kResultSuccess) return result;

  NarrowString keys;
  if (!hexLine(&keys, "Kh: ", keyRecords_.size(), [this](size_t i) {
        const KeyMapIndexEntry* key = keyRecords_[i];
        return key != nullptr ? static_cast<int>(key->keyCode & 0xFF) : -1;
      })) {
    return kResultOutOfMemory;
  }
  return traceLine(keys.cStr(), keys.length());
}
