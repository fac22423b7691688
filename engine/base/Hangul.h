/*
 * Hangul jamo composition and decomposition over NUL-terminated UTF-16 texts.
 *
 * Korean input arrives as Hangul compatibility jamo (U+3131..U+3163) and dictionaries store
 * precomposed syllables (U+AC00..U+D7A3, S = 0xAC00 + (L - 1) x 588 + (V - 1) x 28 + T with the
 * 1-based initial and vowel indexes and the final index, 0 for none). These functions turn jamo
 * into syllables and back, classify Korean characters, build vowels from the strokes of a
 * stroke-vowel keyboard (U+318D and U+2025 with U+3161 and U+3163) and match initial-consonant
 * queries. They keep no state and allocate nothing.
 *
 * The header is C-callable: the service's engine adapter uses hangulDecomposeSyllables directly.
 * Results are EngineResult values: 1 success, 13 bad argument, 18 null pointer, 89 too long.
 */
#ifndef ENGINE_BASE_HANGUL_H
#define ENGINE_BASE_HANGUL_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum { kHangulRowUnits = 255 }; /* units of each row of hangulExpandTrailingStroke */

typedef struct HangulJamoPair {
  char16_t compound;
  char16_t first;
  char16_t second;
} HangulJamoPair;

typedef struct HangulStrokeCompletion {
  char16_t stroke;
  uint32_t count;
  char16_t vowels[6];
} HangulStrokeCompletion;

extern const char16_t kHangulInitials[19];
extern const char16_t kHangulVowels[21];
extern const char16_t kHangulFinals[27]; /* final index 1 is kHangulFinals[0] */
extern const HangulJamoPair kHangulVowelPairs[7];
extern const HangulJamoPair kHangulFinalPairs[11];
extern const HangulJamoPair kHangulStrokeVowels[13];
extern const HangulStrokeCompletion kHangulStrokeCompletions[2];

/* The 1-based position of the jamo in its table; false (index untouched) when absent or for a
   null out-pointer. */
bool hangulInitialIndex(char16_t jamo, uint32_t* index);
bool hangulVowelIndex(char16_t jamo, uint32_t* index);
bool hangulFinalIndex(char16_t jamo, uint32_t* index);

bool hangulComposeVowelPair(char16_t first, char16_t second, char16_t* out);
bool hangulComposeFinalPair(char16_t first, char16_t second, char16_t* out);
/* A compound vowel (looked for first) or compound final into its two parts. */
bool hangulSplitCompoundJamo(char16_t jamo, char16_t* first, char16_t* second);
/* The first stroke-vowel row with these parts / with this vowel (so U+3151 splits into U+314F
   and U+318D). */
bool hangulComposeStrokeVowel(char16_t first, char16_t second, char16_t* out);
bool hangulSplitStrokeVowel(char16_t vowel, char16_t* first, char16_t* second);

bool hangulIsConsonantJamo(char16_t ch);    /* U+3131..U+314E */
bool hangulIsNotConsonantJamo(char16_t ch); /* its negation */
bool hangulIsVowelJamo(char16_t ch);        /* U+314F..U+3163 */
bool hangulIsSyllable(char16_t ch);         /* U+AC00..U+D7A3 */
bool hangulIsKoreanChar(char16_t ch);       /* a syllable, a jamo, U+318D or U+2025 */
/* A syllable or a compound vowel or final jamo: a character built of more than one jamo. */
bool hangulIsCompound(char16_t ch);

/* Composes a jamo text into syllables as a 2-set keyboard composes the same jamo typed in order
   (lone consonants join into a compound final, ㄹ ㅂ giving ㄼ); other units are copied. dst
   holds as many units as src plus one. 18 for a null pointer, else 1. */
int hangulComposeJamo(const char16_t* src, char16_t* dst);

/* Writes each syllable as its initial, vowel and final (if any) jamo, a compound vowel or final
   as its two parts; a standalone compound jamo is split too; every other unit is copied, and the
   NUL. dst holds five units per source unit plus one. 18 for a null pointer, else 1. */
int hangulDecomposeSyllables(const char16_t* src, char16_t* dst);

/* True when none of the first count units is a vowel jamo and more than one is a consonant
   jamo (an initial-consonant search such as U+3131 U+3134). */
bool hangulIsConsonantQuery(const char16_t* text, size_t count);

/* 0 when the initial consonants of the jamo text, vowels and finals skipped, match the first
   length units of the query (length 1 to 3072; a shorter query counts with its own length);
   otherwise -1 or the difference of the mismatching text and query units. */
int hangulMatchConsonantQuery(const char16_t* jamoText, const char16_t* query, size_t length);

/* A loose walk of both texts: the text may skip vowels and a consonant followed by a consonant,
   the query units that are no consonants. False when count query units matched or both ended
   together; true at the first mismatch, when one ends first, and when the texts are equal. */
bool hangulCompareJamoPrefix(const char16_t* text, const char16_t* query, size_t count);

/* For a text (at most 254 units) ending in U+318D or U+2025: one row per vowel that stroke can
   still become (6 or 2), each the text with its last unit replaced by that vowel, decomposed
   into jamo. 1 with *count set; 13 with count 0 for a null, empty, too long or otherwise ending
   text; 89 with count 0 when a decomposed row does not fit its 255 units. */
int hangulExpandTrailingStroke(const char16_t* text, char16_t (*rows)[kHangulRowUnits],
                               uint32_t* count);

#ifdef __cplusplus
}
#endif

#endif /* ENGINE_BASE_HANGUL_H */
