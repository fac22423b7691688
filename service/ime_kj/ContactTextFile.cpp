// Contact text files: one contact per line, "first : last", for loading a phone book by hand.
#include <fstream>
#include <sstream>

#include "ime_kj/ContactRecord.h"
#include "ime_kj/ZOMWrap.h"

namespace {

constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

}  // namespace

namespace zomwrap {

namespace {

constexpr char kSeparator[] = ":";

// Words are rejoined with single spaces, so runs of blanks or tabs collapse; an empty range gives
// an empty name.
std::string joined(const std::vector<std::string>& words, size_t begin, size_t end) {
  std::string text;
  for (size_t i = begin; i < end; ++i) text += (i == begin ? "" : " ") + words[i];
  return text;
}

}  // namespace

PhoneBookEntry parseContactLine(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  PhoneBookEntry entry;
  const size_t middle = words.size() / 2;
  // Only the middle word and its neighbours are tried: "a b c : d" has five words, so indices 2, 1
  // and 3 are tested and the colon is found at 3.
  std::vector<size_t> candidates{middle};
  if (middle >= 1) candidates.push_back(middle - 1);
  candidates.push_back(middle + 1);
  for (const size_t at : candidates) {
    // The separator must be a word of its own; "a:b" matches nowhere and leaves both names empty.
    if (at >= words.size() || words[at] != kSeparator) continue;
    entry.firstName = joined(words, 0, at);
    entry.lastName = joined(words, at + 1, words.size());
    break;
  }
  return entry;
}

}  // namespace zomwrap

std::vector<PhoneBookEntry> readContactTextFile(const char* path) {
  std::vector<PhoneBookEntry> entries;
  if (path == nullptr) return entries;
  // A file that cannot be opened fails the first read, giving an empty list.
  std::ifstream file(path, std::ios::binary);
  bool firstLine = true;
  for (std::string line; std::getline(file, line);) {
    // Left in place, the mark would stick to the first name; sizeof counts the terminator, hence 4
    // - 1 = 3 bytes.
    if (firstLine && line.rfind(kUtf8ByteOrderMark, 0) == 0)
      line.erase(0, sizeof kUtf8ByteOrderMark - 1);
    firstLine = false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find(':') == std::string::npos) continue;
    entries.push_back(zomwrap::parseContactLine(line));
  }
  return entries;
}
