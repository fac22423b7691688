/*
 * Compares language tags without allocating, by walking both strings in step and measuring one
 * subtag of each at a time. Qualifiers are looked at only after the tags have matched. The single
 * matcher holds no state and is built on first use.
 */
#include "LanguageTagMatcher.h"

#include <cstddef>

namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

size_t subtagLength(const char* text) {
  size_t n = 0;
  while (text[n] != '\0' && text[n] != '-') ++n;
  return n;
}

bool sameSubtag(const char* a, size_t aLength, const char* b, size_t bLength) {
  // A "*" stands for one subtag of any length, so "en-*" matches "en-US" but not "en".
  if ((aLength == 1 && a[0] == '*') || (bLength == 1 && b[0] == '*')) return true;
  if (aLength != bLength) return false;
  for (size_t i = 0; i < aLength; ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

bool sameTextIgnoringCase(const char* a, const char* b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (lowerAscii(*a) != lowerAscii(*b)) return false;
  }
  return *a == *b;
}

class SubtagLanguageTagMatcher final : public LanguageTagMatcher {
 public:
  bool matches(const char* candidateTag, const char* candidateQualifier, const char* patternTag,
               const char* patternQualifier) const override {
    if (candidateTag == nullptr || patternTag == nullptr || *candidateTag == '\0' ||
        *patternTag == '\0') {
      return false;
    }
    const char* a = candidateTag;
    const char* b = patternTag;
    for (;;) {
      const size_t aLength = subtagLength(a);
      const size_t bLength = subtagLength(b);
      if (!sameSubtag(a, aLength, b, bLength)) return false;
      a += aLength;
      b += bLength;
      // Both tags must end at the same subtag: "en" against "en-US" stops here with a mismatch.
      if (*a == '\0' || *b == '\0') {
        if (*a != *b) return false;
        break;
      }
      ++a;
      ++b;
    }
    // A pattern without a qualifier accepts any candidate. With one, a missing candidate qualifier
    // counts as empty and fails.
    if (patternQualifier == nullptr || *patternQualifier == '\0') return true;
    return sameTextIgnoringCase(candidateQualifier, patternQualifier);
  }
};

}  // namespace

const LanguageTagMatcher& subtagLanguageTagMatcher() {
  static const SubtagLanguageTagMatcher matcher;
  return matcher;
}
