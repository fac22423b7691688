// The sources of the default emoji data: Unicode's emoji-test.txt (which emoji, in which order),
// CLDR's annotation files (the keywords and spoken names of each emoji per language) and a list
// of the words that ask for emoji.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "emoji/EmojiDataWriter.h"

namespace emojisource {

// The fully-qualified emoji of emoji-test.txt that are a single code point, in file order.
bool readEmojiTest(const std::string& path, std::vector<uint32_t>* emoji, std::string* error);

struct Annotation {
  std::vector<std::string> keywords;  // as the file gives them, entities decoded
  std::string spokenName;             // the "tts" annotation; empty when there is none
};

// The annotations of single-code-point emoji in a CLDR annotation file, by code point.
bool readAnnotations(const std::string& path, std::map<uint32_t, Annotation>* annotations,
                     std::string* error);

// The words of a list, one a line; empty lines and lines starting with '#' are skipped.
bool readWordList(const std::string& path, std::vector<std::string>* words, std::string* error);

// Adds the keys of each emoji in order, lower-cased: its single-word keywords to the words, every
// keyword and its spoken name to the phrases.
void addAnnotatedEmoji(const std::vector<uint32_t>& emoji,
                       const std::map<uint32_t, Annotation>& annotations, EmojiDataSet* set);

}  // namespace emojisource
