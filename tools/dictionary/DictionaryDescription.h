// The text description from which dictionary_tool makes a compressed dictionary of the default
// data set: its header fields and the Debian word list it is made of. One directive a line; a
// token that begins with '#' starts a comment that runs to the end of the line.
//
//   id N                    dictionary id byte (also the language's id in the language list)
//   name TEXT...            display name, at most 16 UTF-16 units (the rest of the line)
//   language CODE           five letters: language and region ("engUS")
//   data-version N[.R]      contents' version and revision (default 1.0)
//   format N                format version 1 to 3 (default 3)
//   codecs TYPE...          codec types a block may take, the smallest kept (default all:
//                           1 2 4 6 8 10); "codecs 0" leaves every block uncoded
//   source scowl FOLDER     SCOWL word lists: the files FOLDER/LIST.LEVEL of the lists and
//                           levels below that exist
//   list NAME...            SCOWL lists ("english-words", "american-upper", ...)
//   level N COUNT           a SCOWL level and the count its words get in the count table (with
//                           "frequencies", the weight their counts are made from)
//   exclude-ending TEXT     leave out the words that end in TEXT ("'s": possessives)
//   short-words N LEVEL     words of at most N letters come only from the levels up to LEVEL
//                           (several lines: each limit holds): the rarer short words of the lists
//                           are letters, symbols and clipped forms ("t", "Th", "lo"), which a
//                           user would be offered first whenever a word begins with them
//   contraction-endings TEXT...
//                           a word that ends in one of these ("'ll", "n't") counts at least at
//                           the level of the word before the ending (you'll as you, hadn't as
//                           had): SCOWL lists its contractions at levels of their own, which put
//                           you'll and I've beside rare words
//   keep TEXT...            words of the lists kept although they end in an excluded ending
//                           ("it's", a contraction the lists give among the possessives)
//   spelling TEXT...        the spelling each of these words keeps whichever other case the
//                           lists give it too ("I", the pronoun, over "i", the letter)
//   word TEXT...            words the source lacks, added at the lowest count (1) and stored as
//                           they stand: "XXY", the sentence-start marker whose pairs predict a
//                           text's first word (an English dictionary's lower-case words and
//                           lower-cased input never meet it, so it is never offered)
//   source hunspell-ko FILE the entries of a Korean hunspell dictionary (".dic"), unexpanded
//   source words FILE       a plain word list: UTF-8, one word a line, stored as it stands,
//                           optionally followed by a tab and its attribute byte (decimal or
//                           0x..; default 0x02). A relative FILE is relative to the description.
//   count N                 the count of every word of a hunspell or plain source
//   frequencies wordnet FOLDER
//                           weigh each word's count by how often the glosses of WordNet's data
//                           files in FOLDER use it (dictionary/GlossFrequencies.h): the count of
//                           its level or source becomes the weight of weightedCount
//   rows decomposition      special-character rows: each accented letter the words use as an
//                           alternative of the first character of its canonical decomposition
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dictionary/DictionaryWriter.h"

namespace dictionaryfile {

enum class WordSourceKind { kNone, kScowl, kHunspellKorean, kWordList };

struct ScowlLevel {
  uint32_t level = 0;
  uint32_t count = 0;
};

// Words of at most `length` units come only from the levels up to `level`.
struct ShortWordLimit {
  uint32_t length = 0;
  uint32_t level = 0;
};

struct DictionaryDescription {
  DictionaryHeader header;
  CodecRule codecs;
  WordSourceKind source = WordSourceKind::kNone;
  std::string sourcePath;
  std::vector<std::string> lists;
  std::vector<ScowlLevel> levels;  // ascending
  std::vector<std::u16string> excludedEndings;
  std::vector<ShortWordLimit> shortWordLimits;
  std::vector<std::u16string> contractionEndings;
  std::vector<std::u16string> keptWords;
  std::vector<std::u16string> preferredSpellings;
  std::vector<std::u16string> addedWords;
  uint32_t count = 0;
  std::string frequencyFolder;  // WordNet's data files; empty: counts as the levels give them
  // A language model's unigram section (ARPA text), in place of frequencyFolder: given on
  // dictionary_tool's command line (--unigrams), as the build writes it.
  std::string unigramFile;
  // Inflected forms added to a hunspell-ko source (addKoreanForms), given on dictionary_tool's
  // command line (--korean-forms), as the build writes them.
  std::string koreanFormsFile;
  bool decompositionRows = false;
};

// False with "line N: ..." in error for an unknown directive, a bad value, or a description that
// lacks its id, language or source (a SCOWL source also needs lists and levels).
bool parseDictionaryDescription(const std::string& text, DictionaryDescription& out,
                                std::string& error);

// A decimal or 0x-prefixed hexadecimal number of at most `max`.
bool parseNumber(const std::string& text, uint32_t max, uint32_t* value);

// UTF-8 to UTF-16 and back for the word lists; false for malformed input.
bool decodeUtf8(const std::string& text, std::u16string* out);
std::string encodeUtf8(const std::u16string& text);

}  // namespace dictionaryfile
