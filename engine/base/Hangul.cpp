#include "Hangul.h"

#include "EngineResult.h"

const char16_t kHangulInitials[19] = {0x3131, 0x3132, 0x3134, 0x3137, 0x3138, 0x3139, 0x3141,
                                      0x3142, 0x3143, 0x3145, 0x3146, 0x3147, 0x3148, 0x3149,
                                      0x314A, 0x314B, 0x314C, 0x314D, 0x314E};

const char16_t kHangulVowels[21] = {0x314F, 0x3150, 0x3151, 0x3152, 0x3153, 0x3154, 0x3155,
                                    0x3156, 0x3157, 0x3158, 0x3159, 0x315A, 0x315B, 0x315C,
                                    0x315D, 0x315E, 0x315F, 0x3160, 0x3161, 0x3162, 0x3163};

const char16_t kHangulFinals[27] = {0x3131, 0x3132, 0x3133, 0x3134, 0x3135, 0x3136, 0x3137,
                                    0x3139, 0x313A, 0x313B, 0x313C, 0x313D, 0x313E, 0x313F,
                                    0x3140, 0x3141, 0x3142, 0x3144, 0x3145, 0x3146, 0x3147,
                                    0x3148, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};

const HangulJamoPair kHangulVowelPairs[7] = {
    {0x3158, 0x3157, 0x314F}, {0x3159, 0x3157, 0x3150}, {0x315A, 0x3157, 0x3163},
    {0x315D, 0x315C, 0x3153}, {0x315E, 0x315C, 0x3154}, {0x315F, 0x315C, 0x3163},
    {0x3162, 0x3161, 0x3163},
};

const HangulJamoPair kHangulFinalPairs[11] = {
    {0x3133, 0x3131, 0x3145}, {0x3135, 0x3134, 0x3148}, {0x3136, 0x3134, 0x314E},
    {0x313A, 0x3139, 0x3131}, {0x313B, 0x3139, 0x3141}, {0x313C, 0x3139, 0x3142},
    {0x313D, 0x3139, 0x3145}, {0x313E, 0x3139, 0x314C}, {0x313F, 0x3139, 0x314D},
    {0x3140, 0x3139, 0x314E}, {0x3144, 0x3142, 0x3145},
};

namespace {

constexpr char16_t kStrokeDot = 0x318D;
constexpr char16_t kStrokeDoubleDot = 0x2025;
constexpr char16_t kStrokeHorizontal = 0x3161;
constexpr char16_t kStrokeVertical = 0x3163;

constexpr int kSyllableBase = 0xAC00;
constexpr int kSyllableLast = 0xD7A3;
constexpr int kInitialStride = 588;  // 21 vowels x 28 finals
constexpr int kVowelStride = 28;

constexpr size_t kMaxStrokeText = kHangulRowUnits - 1;
constexpr size_t kMaxQueryLength = 3072;
// A syllable decomposes into at most five jamo.
constexpr size_t kDecomposedRowUnits = 5 * kMaxStrokeText + 1;

template <size_t N>
bool indexIn(const char16_t (&table)[N], char16_t jamo, uint32_t* index) {
  if (index == nullptr) return false;
  for (size_t i = 0; i < N; ++i) {
    if (table[i] == jamo) {
      *index = static_cast<uint32_t>(i + 1);
      return true;
    }
  }
  return false;
}

template <size_t N>
bool composeFrom(const HangulJamoPair (&table)[N], char16_t first, char16_t second, char16_t* out) {
  if (out == nullptr) return false;
  for (const HangulJamoPair& row : table) {
    if (row.first == first && row.second == second) {
      *out = row.compound;
      return true;
    }
  }
  return false;
}

template <size_t N>
bool splitFrom(const HangulJamoPair (&table)[N], char16_t compound, char16_t* first,
               char16_t* second) {
  if (first == nullptr || second == nullptr) return false;
  for (const HangulJamoPair& row : table) {
    if (row.compound == compound) {
      *first = row.first;
      *second = row.second;
      return true;
    }
  }
  return false;
}

// Writes a jamo, a compound one as its two parts; returns the units written.
size_t writeJamo(char16_t jamo, char16_t* dst) {
  char16_t first = 0;
  char16_t second = 0;
  if (!hangulSplitCompoundJamo(jamo, &first, &second)) {
    dst[0] = jamo;
    return 1;
  }
  dst[0] = first;
  dst[1] = second;
  return 2;
}

bool isFinalConsonant(char16_t ch) {
  uint32_t index = 0;
  return hangulFinalIndex(ch, &index);
}

// One composition step read at the cursor: the vowel and final of a syllable whose initial is
// the unit before the cursor, where the cursor goes next and a unit to write after the syllable.
struct SyllableStep {
  char16_t vowel = 0;  // 0: no syllable starts here
  char16_t final = 0;
  size_t next = 0;
  char16_t setAside = 0;
};

// The final consonant read from f on (F, G, H being the three units there).
void readFinal(const char16_t* src, size_t f, SyllableStep& step) {
  const char16_t F = src[f];
  if (!isFinalConsonant(F)) {
    step.next = F == 0 ? f : f + 1;
    if (F != 0 && src[f + 1] == 0) step.setAside = F;
    return;
  }
  const char16_t G = src[f + 1];
  if (G == 0) {
    step.final = F;
    step.next = f + 1;
    return;
  }
  if (hangulIsVowelJamo(G)) {
    step.next = f + 1;  // F starts the next syllable
    return;
  }
  if (!hangulIsConsonantJamo(G)) {
    // Anything else ends the syllable at F.
    step.final = F;
    step.next = f + 2;
    if (src[f + 2] == 0) step.setAside = G;
    return;
  }
  const char16_t H = src[f + 2];
  char16_t pair = 0;
  const bool paired = hangulComposeFinalPair(F, G, &pair);
  if (H == 0) {
    step.final = paired ? pair : F;
    if (!paired) step.setAside = G;
    step.next = f + 2;
  } else if (hangulIsVowelJamo(H) || !paired) {
    step.final = F;  // G starts the next syllable
    step.next = f + 2;
  } else {
    step.final = pair;
    step.next = f + 3;
    if (src[f + 3] == 0) step.setAside = H;
  }
}

SyllableStep readSyllable(const char16_t* src, size_t cursor) {
  SyllableStep step;
  const char16_t c0 = src[cursor];
  if (!hangulIsVowelJamo(c0)) return step;
  const char16_t c1 = src[cursor + 1];
  if (hangulIsVowelJamo(c1)) {
    char16_t compound = 0;
    if (hangulComposeVowelPair(c0, c1, &compound)) {
      step.vowel = compound;
      readFinal(src, cursor + 2, step);
    } else {
      step.vowel = c0;
      step.next = cursor + 2;
      if (src[cursor + 2] == 0) step.setAside = c1;
    }
    return step;
  }
  step.vowel = c0;
  readFinal(src, cursor + 1, step);
  return step;
}

// The syllable of the three jamo; 0 when they make none (no initial consonant, say).
char16_t syllableOf(char16_t initial, char16_t vowel, char16_t final) {
  uint32_t l = 0;
  uint32_t v = 0;
  uint32_t t = 0;
  hangulInitialIndex(initial, &l);
  hangulVowelIndex(vowel, &v);
  if (final != 0) hangulFinalIndex(final, &t);
  const int s = kSyllableBase + (static_cast<int>(l) - 1) * kInitialStride +
                (static_cast<int>(v) - 1) * kVowelStride + static_cast<int>(t);
  return s >= kSyllableBase && s <= kSyllableLast ? static_cast<char16_t>(s) : 0;
}

size_t lengthUpTo(const char16_t* text, size_t limit) {
  size_t length = 0;
  while (length < limit && text[length] != 0) ++length;
  return length;
}

bool sameText(const char16_t* a, const char16_t* b) {
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

const HangulStrokeCompletion* completionsAfter(char16_t stroke) {
  for (const HangulStrokeCompletion& row : kHangulStrokeCompletions) {
    if (row.stroke == stroke) return &row;
  }
  return nullptr;
}

}  // namespace

const HangulJamoPair kHangulStrokeVowels[13] = {
    {0x314F, kStrokeVertical, kStrokeDot},
    {0x3150, 0x314F, kStrokeVertical},
    {0x3151, 0x314F, kStrokeDot},
    {0x3151, kStrokeVertical, kStrokeDoubleDot},
    {0x3152, 0x3151, kStrokeVertical},
    {0x3153, kStrokeDot, kStrokeVertical},
    {0x3154, 0x3153, kStrokeVertical},
    {0x3155, kStrokeDoubleDot, kStrokeVertical},
    {0x3156, 0x3155, kStrokeVertical},
    {0x3157, kStrokeDot, kStrokeHorizontal},
    {0x315B, kStrokeDoubleDot, kStrokeHorizontal},
    {0x315C, kStrokeHorizontal, kStrokeDot},
    {0x3160, kStrokeHorizontal, kStrokeDoubleDot},
};

const HangulStrokeCompletion kHangulStrokeCompletions[2] = {
    {kStrokeDot, 6, {0x3153, 0x3154, 0x3157, 0x3158, 0x3159, 0x315A}},
    {kStrokeDoubleDot, 2, {0x3156, 0x315B}},
};

bool hangulInitialIndex(char16_t jamo, uint32_t* index) {
  return indexIn(kHangulInitials, jamo, index);
}

bool hangulVowelIndex(char16_t jamo, uint32_t* index) {
  return indexIn(kHangulVowels, jamo, index);
}

bool hangulFinalIndex(char16_t jamo, uint32_t* index) {
  return indexIn(kHangulFinals, jamo, index);
}

bool hangulComposeVowelPair(char16_t first, char16_t second, char16_t* out) {
  return composeFrom(kHangulVowelPairs, first, second, out);
}

bool hangulComposeFinalPair(char16_t first, char16_t second, char16_t* out) {
  return composeFrom(kHangulFinalPairs, first, second, out);
}

bool hangulSplitCompoundJamo(char16_t jamo, char16_t* first, char16_t* second) {
  return splitFrom(kHangulVowelPairs, jamo, first, second) ||
         splitFrom(kHangulFinalPairs, jamo, first, second);
}

bool hangulComposeStrokeVowel(char16_t first, char16_t second, char16_t* out) {
  return composeFrom(kHangulStrokeVowels, first, second, out);
}

bool hangulSplitStrokeVowel(char16_t vowel, char16_t* first, char16_t* second) {
  return splitFrom(kHangulStrokeVowels, vowel, first, second);
}

bool hangulIsConsonantJamo(char16_t ch) { return ch >= 0x3131 && ch <= 0x314E; }

bool hangulIsNotConsonantJamo(char16_t ch) { return !hangulIsConsonantJamo(ch); }

bool hangulIsVowelJamo(char16_t ch) { return ch >= 0x314F && ch <= 0x3163; }

bool hangulIsSyllable(char16_t ch) { return ch >= kSyllableBase && ch <= kSyllableLast; }

bool hangulIsKoreanChar(char16_t ch) {
  return hangulIsSyllable(ch) || (ch >= 0x3131 && ch <= 0x3163) || ch == kStrokeDot ||
         ch == kStrokeDoubleDot;
}

// Each step takes the unit before the cursor as the initial and reads a vowel and a final from
// the cursor on. Where no syllable results, the initial is written as it is (at the end of the
// text together with the unit under the cursor, joined when the two form a compound vowel).
int hangulComposeJamo(const char16_t* src, char16_t* dst) {
  if (src == nullptr || dst == nullptr) return kResultMissingObject;
  size_t out = 0;
  if (src[0] != 0 && src[1] == 0) dst[out++] = src[0];
  for (size_t cursor = 1; src[0] != 0 && src[cursor] != 0;) {
    const char16_t initial = src[cursor - 1];
    const SyllableStep step = readSyllable(src, cursor);
    const char16_t syllable = step.vowel != 0 ? syllableOf(initial, step.vowel, step.final) : 0;
    if (syllable != 0) {
      dst[out++] = syllable;
      if (step.setAside != 0) dst[out++] = step.setAside;
      cursor = step.next;
      continue;
    }
    char16_t compound = 0;
    if (src[cursor + 1] != 0) {
      dst[out++] = initial;
    } else if (hangulComposeVowelPair(initial, src[cursor], &compound)) {
      dst[out++] = compound;
    } else {
      dst[out++] = initial;
      dst[out++] = src[cursor];
    }
    ++cursor;
  }
  dst[out] = 0;
  return kResultSuccess;
}

int hangulDecomposeSyllables(const char16_t* src, char16_t* dst) {
  if (src == nullptr || dst == nullptr) return kResultMissingObject;
  size_t out = 0;
  for (; *src != 0; ++src) {
    if (!hangulIsSyllable(*src)) {
      out += writeJamo(*src, dst + out);
      continue;
    }
    const int index = *src - kSyllableBase;
    dst[out++] = kHangulInitials[index / kInitialStride];
    out += writeJamo(kHangulVowels[index % kInitialStride / kVowelStride], dst + out);
    if (const int final = index % kVowelStride; final != 0) {
      out += writeJamo(kHangulFinals[final - 1], dst + out);
    }
  }
  dst[out] = 0;
  return kResultSuccess;
}

bool hangulIsConsonantQuery(const char16_t* text, size_t count) {
  if (text == nullptr) return false;
  size_t consonants = 0;
  for (size_t i = 0; i < count && text[i] != 0; ++i) {
    if (hangulIsVowelJamo(text[i])) return false;
    if (hangulIsConsonantJamo(text[i])) ++consonants;
  }
  return consonants > 1;
}

int hangulMatchConsonantQuery(const char16_t* jamoText, const char16_t* query, size_t length) {
  if (jamoText == nullptr || query == nullptr || length > kMaxQueryLength) return -1;
  length = lengthUpTo(query, length);
  if (length == 0 || sameText(jamoText, query)) return -1;
  size_t matched = 0;
  for (const char16_t* t = jamoText; matched < length; ++t) {
    if (t[0] == 0 || t[1] == 0) return -1;  // a final unit never starts a syllable
    const char16_t q = query[matched];
    const bool nextIsConsonant = hangulIsConsonantJamo(t[1]);
    if (t[0] == q) {
      if (!nextIsConsonant) ++matched;
    } else if (hangulIsConsonantJamo(t[0]) && !nextIsConsonant) {
      return static_cast<int>(t[0]) - static_cast<int>(q);
    }
  }
  return 0;
}

bool hangulCompareJamoPrefix(const char16_t* text, const char16_t* query, size_t count) {
  if (text == nullptr || query == nullptr) return true;
  if (sameText(text, query)) return true;
  size_t matched = 0;
  while (matched < count) {
    const char16_t t = *text;
    const char16_t q = *query;
    if (t == 0 || q == 0) return t != q;
    if (t == q) {
      ++text;
      ++query;
      ++matched;
    } else if (hangulIsVowelJamo(t) ||
               (hangulIsConsonantJamo(t) && hangulIsConsonantJamo(text[1]))) {
      ++text;
    } else if (!hangulIsConsonantJamo(q)) {
      ++query;
    } else {
      return true;
    }
  }
  return false;
}

int hangulExpandTrailingStroke(const char16_t* text, char16_t (*rows)[kHangulRowUnits],
                               uint32_t* count) {
  if (count != nullptr) *count = 0;
  if (text == nullptr || rows == nullptr || count == nullptr) return kResultBadArgument;
  const size_t length = lengthUpTo(text, kMaxStrokeText + 1);
  if (length == 0 || length > kMaxStrokeText) return kResultBadArgument;
  const HangulStrokeCompletion* completions = completionsAfter(text[length - 1]);
  if (completions == nullptr) return kResultBadArgument;

  char16_t variant[kMaxStrokeText + 1];
  char16_t decomposed[kDecomposedRowUnits];
  for (size_t k = 0; k < length; ++k) variant[k] = text[k];
  variant[length] = 0;
  for (uint32_t i = 0; i < completions->count; ++i) {
    variant[length - 1] = completions->vowels[i];
    hangulDecomposeSyllables(variant, decomposed);
    const size_t units = lengthUpTo(decomposed, kHangulRowUnits);
    if (units >= kHangulRowUnits) return kResultBufferTooSmall;
    for (size_t k = 0; k <= units; ++k) rows[i][k] = decomposed[k];
  }
  *count = completions->count;
  return kResultSuccess;
}
