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

// The 2-set (Dubeolsik) composer: jamo are taken one at a time into the syllable being built,
// which is written out when the next jamo cannot join it. That is the state a 2-set keyboard
// keeps, so composing a typed jamo text gives what the keyboard shows after those keys:
// - a consonant after a vowel becomes the final where it can be one; a second consonant joins
//   the final into a compound final of kHangulFinalPairs;
// - a vowel after a final takes the final (the second part of a compound one) as its initial;
// - a vowel joins the vowel before it into a compound vowel of kHangulVowelPairs;
// - a consonant with no vowel joins the consonant before it into a compound final where the
//   pair is one (ㄹ ㅂ gives ㄼ), else stands alone; a vowel with no consonant stands alone.
// Doubled consonants come from their own key: ㄱ ㄱ stays ㄱㄱ.
// Every other unit ends the syllable and is copied. The output is never longer than the input.
class JamoComposer {
 public:
  explicit JamoComposer(char16_t* dst) : dst_(dst) {}

  void add(char16_t unit) {
    if (hangulIsConsonantJamo(unit)) {
      addConsonant(unit);
    } else if (hangulIsVowelJamo(unit)) {
      addVowel(unit);
    } else if (hangulIsSyllable(unit)) {
      // A syllable already composed (a word opened again after its selection) composes on with
      // the jamo after it, as if its own jamo had been typed.
      flush();
      const int index = unit - kSyllableBase;
      initial_ = kHangulInitials[index / kInitialStride];
      vowel_ = kHangulVowels[index % kInitialStride / kVowelStride];
      const int final = index % kVowelStride;
      final_ = final != 0 ? kHangulFinals[final - 1] : 0;
    } else {
      flush();
      dst_[out_++] = unit;
    }
  }

  void finish() {
    flush();
    dst_[out_] = 0;
  }

 private:
  void addConsonant(char16_t consonant) {
    char16_t pair = 0;
    if (initial_ != 0 && vowel_ != 0) {
      if (final_ == 0 && isFinal(consonant)) {
        final_ = consonant;
        return;
      }
      if (final_ != 0 && hangulComposeFinalPair(final_, consonant, &pair)) {
        final_ = pair;
        return;
      }
    } else if (initial_ != 0 && hangulComposeFinalPair(initial_, consonant, &pair)) {
      initial_ = 0;
      final_ = pair;  // a compound final standing alone
      return;
    }
    flush();
    start(consonant);
  }

  void addVowel(char16_t vowel) {
    char16_t pair = 0;
    if (final_ != 0) {
      // The final, or the second part of a compound one, starts the next syllable.
      char16_t first = 0;
      char16_t moved = final_;
      if (splitFrom(kHangulFinalPairs, final_, &first, &moved)) {
        final_ = first;
      } else {
        final_ = 0;
      }
      flush();
      initial_ = moved;  // a simple final is always an initial too
      vowel_ = vowel;
      return;
    }
    if (vowel_ != 0 && hangulComposeVowelPair(vowel_, vowel, &pair)) {
      vowel_ = pair;
      return;
    }
    if (vowel_ == 0 && initial_ != 0) {
      vowel_ = vowel;
      return;
    }
    flush();
    vowel_ = vowel;
  }

  void start(char16_t consonant) {
    if (isInitial(consonant)) {
      initial_ = consonant;
    } else {
      final_ = consonant;  // a compound final typed as one unit stands alone
    }
  }

  // Writes the syllable being built: a syllable when it has an initial and a vowel, else the
  // one jamo it holds.
  void flush() {
    if (initial_ != 0 && vowel_ != 0) {
      dst_[out_++] = syllableOf(initial_, vowel_, final_);
    } else if (initial_ != 0) {
      dst_[out_++] = initial_;
    } else if (vowel_ != 0) {
      dst_[out_++] = vowel_;
    } else if (final_ != 0) {
      dst_[out_++] = final_;
    }
    initial_ = vowel_ = final_ = 0;
  }

  static bool isInitial(char16_t ch) {
    uint32_t index = 0;
    return hangulInitialIndex(ch, &index);
  }

  static bool isFinal(char16_t ch) {
    uint32_t index = 0;
    return hangulFinalIndex(ch, &index);
  }

  static char16_t syllableOf(char16_t initial, char16_t vowel, char16_t final) {
    uint32_t l = 0;
    uint32_t v = 0;
    uint32_t t = 0;
    hangulInitialIndex(initial, &l);
    hangulVowelIndex(vowel, &v);
    if (final != 0) hangulFinalIndex(final, &t);
    return static_cast<char16_t>(kSyllableBase + (l - 1) * kInitialStride + (v - 1) * kVowelStride +
                                 t);
  }

  char16_t* dst_;
  size_t out_ = 0;
  char16_t initial_ = 0;
  char16_t vowel_ = 0;
  char16_t final_ = 0;  // alone (no initial and vowel) only as a compound final
};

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

bool hangulIsCompound(char16_t ch) {
  char16_t first = 0;
  char16_t second = 0;
  return hangulIsSyllable(ch) || hangulSplitCompoundJamo(ch, &first, &second);
}

int hangulComposeJamo(const char16_t* src, char16_t* dst) {
  if (src == nullptr || dst == nullptr) return kResultMissingObject;
  JamoComposer composer(dst);
  for (; *src != 0; ++src) composer.add(*src);
  composer.finish();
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
