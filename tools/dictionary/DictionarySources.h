// The words of the default dictionaries, read from the Debian word lists a description names:
// SCOWL's English lists and the Korean hunspell dictionary.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dictionary/DictionaryDescription.h"

namespace dictionaryfile {

struct SourceWord {
  std::u16string stored;    // the text the dictionary holds
  std::u16string spelling;  // the text as the source spells it
  uint8_t attribute = 0;
  uint32_t count = 0;  // for the count table: how common the word is
};

struct SourceWords {
  std::vector<SourceWord> words;  // no two with the same stored text, in no particular order
  std::vector<std::string> filesRead;
  size_t skipped = 0;  // entries left out: other scripts, too long once stored
};

// The attribute byte of an English spelling by the case of its letters: 0x02 all lower case (or
// no cased letter), 0x01 a capital first letter only, 0x80 all capitals (two letters or more),
// 0x06 any other mix; 0x40 added for a word with one of the ligatures æ, œ, Æ, Œ.
uint8_t englishCaseAttribute(const std::u16string& spelling);

// SCOWL: every file FOLDER/LIST.LEVEL of the description's lists and levels that exists, UTF-8,
// one word a line. Words with an excluded ending are left out; the others are stored in lower
// case with englishCaseAttribute of their spelling. Spellings that are the same in lower case
// become one word: the one whose attribute comes first in the order lower case, capital first
// letter, capitals, mixed (then the smaller spelling), with the largest count of them all (the
// count of the lowest level any of them is listed at). False when a list or a level has no file at
// all or a file is not UTF-8.
bool readScowlWords(const DictionaryDescription& description, SourceWords* out, std::string& error);

// A hunspell ".dic" file whose words are written in conjoining jamo (U+1100 ...): each entry's
// word (the text before "/" and its flags) composed into precomposed syllables. Words made of
// syllables only are kept once, stored as hangulDecomposeSyllables writes them, with attribute
// 0 and the description's count; other entries are skipped.
bool readHunspellKoreanWords(const DictionaryDescription& description, SourceWords* out,
                             std::string& error);

// Inflected forms of the Korean words (a ".tsv" file: form TAB count, the form in precomposed
// syllables, as ko_corpus_tool forms writes it): each one a word of out, stored as the hunspell
// words are, with its count; a form that is already a word raises that word's count to its own
// where larger. False for a line without a count or not UTF-8.
bool addKoreanForms(const std::string& path, SourceWords* out, std::string& error);

// A plain word list (see "source words" in DictionaryDescription.h): each line's word stored as
// it stands with its attribute and the description's count. False for a line that is not UTF-8
// or whose attribute is no byte.
bool readPlainWords(const DictionaryDescription& description, SourceWords* out, std::string& error);

// The description's added words ("word" lines) that the source lacks: stored as they stand, with
// englishCaseAttribute of their text and count 1, below every word of a source.
void addDescribedWords(const DictionaryDescription& description, SourceWords* out);

// Special-character rows from canonical decompositions: for each character the stored words use
// whose decomposition begins with another character, a row of that base character holding it,
// and the ligatures æ and œ as alternatives of a and o. Alternatives ascend in each row.
std::map<char16_t, std::u16string> decompositionRows(const std::vector<SourceWord>& words,
                                                     const std::map<char16_t, char16_t>& bases);

}  // namespace dictionaryfile
