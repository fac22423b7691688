// The spelling variants of a typed text: each character may stand for itself or for one of the
// active alternatives of its special-character row, and the variants are grown position by
// position, keeping only those that some word of the dictionary still begins with. A ligature
// alternative may absorb the typed letters it stands for ("ae" typed for "æ").
#include <cstring>

#include "engine/base/RecordList.h"
#include "engine/dictionary/DictionaryBase.h"

namespace {

bool isLatinLigature(char16_t unit) {
  return unit == 0x00E6 || unit == 0x0153 || unit == 0x00C6 || unit == 0x0152;
}

// The alef that each lam-alef ligature absorbs, or 0.
char16_t alefOfLamAlef(char16_t unit) {
  switch (unit) {
    case 0xFEF5:
    case 0xFEF6:
      return 0x0622;
    case 0xFEF7:
    case 0xFEF8:
      return 0x0623;
    case 0xFEF9:
    case 0xFEFA:
      return 0x0625;
    case 0xFEFB:
    case 0xFEFC:
      return 0x0627;
    default:
      return 0;
  }
}

constexpr char16_t kAllahLigature = 0xFDF2;
constexpr char16_t kLam = 0x0644;
constexpr char16_t kHeh = 0x0647;

// Removes count units after position; the rest, with its NUL, moves towards the front.
void removeUnits(SpellingVariant* variant, uint64_t position, uint64_t count) {
  char16_t* text = variant->text;
  const uint64_t from = position + 1 + count;
  uint64_t end = from;
  while (end < kSpellingVariantUnits - 1 && text[end] != 0) ++end;
  std::memmove(text + position + 1, text + from, (end - from + 1) * sizeof(char16_t));
  variant->length -= count;
}

}  // namespace

bool DictionaryBase::isSkippedLigature(char16_t alternative) const {
  return skipsLigatureAlternatives() && isLatinLigature(alternative);
}

bool DictionaryBase::appendLigatureVariant(const char16_t (&text)[kSpellingVariantUnits],
                                           uint64_t length, uint64_t position, uint64_t typedLength,
                                           char16_t alternative, uint32_t matchFlags,
                                           std::vector<SpellingVariant>* list) const {
  SpellingVariant variant;
  std::memcpy(variant.text, text, sizeof variant.text);
  variant.text[kSpellingVariantUnits - 1] = 0;
  variant.length = length;
  variant.matchFlags = matchFlags;
  const uint64_t q = position;
  const uint64_t n = typedLength;
  const char16_t* t = variant.text;
  if (!usesNordicLigatures()) {
    if (isLatinLigature(alternative) && q + 1 < n && t[q + 1] == u'e') {
      removeUnits(&variant, q, 1);
    } else if (alefOfLamAlef(alternative) != 0 && q + 1 < n &&
               t[q + 1] == alefOfLamAlef(alternative)) {
      removeUnits(&variant, q, 1);
    } else if (alternative == kAllahLigature) {
      if (q == 0 && n == 2 && t[1] == kLam) {
        variant.text[1] = 0;
        variant.length -= 1;
      } else if (q == 0 && n == 3 && t[1] == kLam && t[2] == kLam) {
        variant.text[1] = 0;
        variant.length -= 2;
      } else if (q + 3 < n && t[q + 1] == kLam && t[q + 2] == kLam && t[q + 3] == kHeh) {
        removeUnits(&variant, q, 3);
      }
    }
  }
  return appendRecord(list, variant);
}

EngineResult DictionaryBase::collectSpellingVariants(const char16_t* text, uint64_t length,
                                                     std::vector<SpellingVariant>* list,
                                                     uint8_t* fullPrefix) {
  if (text == nullptr || list == nullptr || fullPrefix == nullptr) return kResultBadArgument;
  *fullPrefix = 0;
  if (length == 0 || length > kSpellingVariantMaxTyped) return kResultNotFound;
  const uint64_t n = length;
  const auto prefixLength = [](uint64_t units) { return static_cast<uint16_t>(units); };

  // The variants grow in a list of their own; the caller's list only receives the survivors.
  std::vector<SpellingVariant> variants;
  char16_t work[kSpellingVariantUnits] = {};
  std::memcpy(work, text, n * sizeof(char16_t));
  uint32_t flags = 0;
  EngineResult result = hasPrefix(work, 1, &flags);
  if (result != kResultSuccess && result != kResultNotFound) return result;
  if (result == kResultSuccess) {
    // No alternative stands at position 0 yet: the variant is the text as typed.
    if (!appendLigatureVariant(work, n, 0, n, 0, flags, &variants)) return kResultOutOfMemory;
    uint32_t fullFlags = 0;
    if (hasPrefix(work, prefixLength(n), &fullFlags) == kResultSuccess) *fullPrefix = 1;
  }

  uint16_t count = 0;
  uint16_t row = 0;
  if (findAlternatives(text[0], &count, &row) != 0) {
    for (uint16_t j = 0; j < count; ++j) {
      const char16_t alternative = alternativeAt(row, j);
      if (isSkippedLigature(alternative)) continue;
      work[0] = alternative;
      result = hasPrefix(work, 1, &flags);
      if (result == kResultNotFound) continue;
      if (result != kResultSuccess) return result;
      if (!appendLigatureVariant(work, n, 0, n, alternative, flags, &variants)) {
        return kResultOutOfMemory;
      }
    }
  }
  if (variants.empty()) return kResultNotFound;

  // Each round replaces the variants of the previous one by those that still begin a word with
  // one more unit: the variant as it stands and each alternative of the typed unit in its place.
  std::vector<SpellingVariant> next;
  for (uint64_t p = 1; p < n; ++p) {
    if (variants.empty()) return kResultNotFound;
    next.clear();
    count = 0;
    const bool hasRow = findAlternatives(text[p], &count, &row) != 0;
    for (SpellingVariant& variant : variants) {
      const uint64_t m = p + 1 < variant.length ? p + 1 : variant.length;
      result = hasPrefix(variant.text, prefixLength(m), &flags);
      if (result != kResultSuccess && result != kResultNotFound) return result;
      if (result == kResultSuccess) {
        variant.matchFlags = flags;
        if (!appendRecord(&next, variant)) return kResultOutOfMemory;
      }
      // A variant that a ligature made shorter has no unit at p to replace: its alternatives
      // would only write past its text and repeat it.
      for (uint16_t j = 0; hasRow && p < variant.length && j < count; ++j) {
        const char16_t alternative = alternativeAt(row, j);
        if (isSkippedLigature(alternative)) continue;
        variant.text[p] = alternative;
        result = hasPrefix(variant.text, prefixLength(m), &flags);
        if (result == kResultNotFound) continue;
        if (result != kResultSuccess) return result;
        if (!appendLigatureVariant(variant.text, variant.length, p, n, alternative, flags, &next)) {
          return kResultOutOfMemory;
        }
      }
    }
    variants.swap(next);
  }
  if (variants.empty()) return kResultNotFound;
  for (const SpellingVariant& variant : variants) {
    if (!appendRecord(list, variant)) return kResultOutOfMemory;
  }
  return kResultSuccess;
}
