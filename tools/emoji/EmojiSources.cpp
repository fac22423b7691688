/*
 * Reads the text sources of the emoji data and turns them into key and value pairs. Each reader
 * goes through its file line by line, skips lines that do not fit its pattern and fails only when
 * the file cannot be opened. addAnnotatedEmoji then joins the emoji list with the annotations of
 * one file by code point. It appends to the set, so the order of the emoji and of the calls
 * decides the order of the pairs.
 */
#include "emoji/EmojiSources.h"

#include <fstream>
#include <sstream>

namespace emojisource {

namespace {

std::string trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The code point of a UTF-8 text that is exactly one character; false otherwise.
bool singleCodePoint(const std::string& text, uint32_t* codePoint) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const size_t length = text.size();
  if (length == 0 || length > 4) return false;
  // The lead byte tells the length of the character, which must be the whole text. An emoji
  // followed by a variation selector is therefore refused.
  const size_t expected = bytes[0] < 0x80 ? 1 : bytes[0] >= 0xF0 ? 4 : bytes[0] >= 0xE0 ? 3 : 2;
  if (expected != length) return false;
  // Masks off the length bits of the lead byte; each further byte then adds 6 bits. For E2 9C 85
  // the value goes 0x2, 0x9C, 0x2705.
  uint32_t value = expected == 1 ? bytes[0] : bytes[0] & (0x7F >> expected);
  for (size_t i = 1; i < length; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return false;
    value = (value << 6) | (bytes[i] & 0x3F);
  }
  *codePoint = value;
  return true;
}

std::string decodeEntities(std::string text) {
  // "&amp;" must come last: "&amp;lt;" then becomes the text "&lt;", whereas decoding it first
  // would turn that on into "<".
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : kEntities) {
    for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
      text.replace(at, std::char_traits<char>::length(entity), plain);
    }
  }
  return text;
}

bool readLines(const std::string& path, std::vector<std::string>* lines, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read " + path;
    return false;
  }
  for (std::string line; std::getline(in, line);) lines->push_back(line);
  return true;
}

// Drops a key that lowerUtf8 returns empty, as it does for illegal UTF-8, so that no pair with an
// empty key reaches the set.
void addKey(std::vector<EmojiKeyValue>* pairs, const std::string& key, uint16_t value) {
  const std::string lowered = lowerUtf8(key);
  if (!lowered.empty()) pairs->emplace_back(lowered, value);
}

}  // namespace

bool readEmojiTest(const std::string& path, std::vector<uint32_t>* emoji, std::string* error) {
  std::vector<std::string> lines;
  if (!readLines(path, &lines, error)) return false;
  for (const std::string& line : lines) {
    const size_t semicolon = line.find(';');
    if (line.empty() || line[0] == '#' || semicolon == std::string::npos) continue;
    const std::string points = trim(line.substr(0, semicolon));
    // Without a '#' the length comes out huge and substr stops at the end of the line.
    const std::string status = trim(line.substr(semicolon + 1, line.find('#') - semicolon - 1));
    // A blank between the code points marks a sequence, which has no single value to store.
    if (status != "fully-qualified" || points.find(' ') != std::string::npos) continue;
    emoji->push_back(static_cast<uint32_t>(std::stoul(points, nullptr, 16)));
  }
  return true;
}

bool readAnnotations(const std::string& path, std::map<uint32_t, Annotation>* annotations,
                     std::string* error) {
  std::vector<std::string> lines;
  if (!readLines(path, &lines, error)) return false;
  constexpr char kOpen[] = "<annotation cp=\"";
  for (const std::string& line : lines) {
    const size_t start = line.find(kOpen);
    if (start == std::string::npos) continue;
    // sizeof counts the terminating null, hence the 1 taken off.
    const size_t cpStart = start + sizeof kOpen - 1;
    const size_t cpEnd = line.find('"', cpStart);
    const size_t textStart = line.find('>', cpEnd);
    const size_t textEnd = line.find("</annotation>", textStart);
    // One check serves all three searches: a find that starts from npos gives npos again, so an
    // early miss carries through. An annotation must open and close on one line.
    if (cpEnd == std::string::npos || textStart == std::string::npos ||
        textEnd == std::string::npos)
      continue;
    uint32_t codePoint = 0;
    if (!singleCodePoint(decodeEntities(line.substr(cpStart, cpEnd - cpStart)), &codePoint))
      continue;
    const std::string text = decodeEntities(line.substr(textStart + 1, textEnd - textStart - 1));
    // An emoji's keywords and its spoken name stand on separate lines; both land in the same
    // record, whichever comes first.
    Annotation& annotation = (*annotations)[codePoint];
    // Compares the 12 characters from the closing quote of cp onwards, so type must be the next
    // attribute.
    if (line.compare(cpEnd, 12, "\" type=\"tts\"") == 0) {
      annotation.spokenName = trim(text);
      continue;
    }
    // Splits at '|' only, so "face | grinning face" gives the keywords "face" and "grinning face".
    std::stringstream parts(text);
    for (std::string part; std::getline(parts, part, '|');) {
      if (!trim(part).empty()) annotation.keywords.push_back(trim(part));
    }
  }
  return true;
}

bool readWordList(const std::string& path, std::vector<std::string>* words, std::string* error) {
  std::vector<std::string> lines;
  if (!readLines(path, &lines, error)) return false;
  for (const std::string& line : lines) {
    const std::string word = trim(line);
    if (!word.empty() && word[0] != '#') words->push_back(lowerUtf8(word));
  }
  return true;
}

void addAnnotatedEmoji(const std::vector<uint32_t>& emoji,
                       const std::map<uint32_t, Annotation>& annotations, EmojiDataSet* set) {
  for (uint32_t codePoint : emoji) {
    uint16_t value = 0;
    const auto found = annotations.find(codePoint);
    // Skips an emoji that has no 16-bit value or that this annotation file does not cover.
    if (!emojiValueOf(codePoint, &value) || found == annotations.end()) continue;
    for (const std::string& keyword : found->second.keywords) {
      // A keyword without a blank goes into both tables: "cat" becomes a word and a phrase, "cat
      // face" a phrase only.
      if (keyword.find(' ') == std::string::npos) addKey(&set->words, keyword, value);
      addKey(&set->phrases, keyword, value);
    }
    // A spoken name goes to the phrases even when it is a single word. If it repeats a keyword,
    // the pair is added twice and buildEmojiData keeps the value once.
    if (!found->second.spokenName.empty()) addKey(&set->phrases, found->second.spokenName, value);
  }
}

}  // namespace emojisource
