/*
 * Turns the text description of a link file into LinkFileContents in two steps.
 * parseLinkDescription puts the numeric directives straight into the contents and sets text links
 * aside, since those need dictionaries to become WordIds. resolveTextLinks then looks the texts up
 * and appends the resulting pairs to the contents it is given, so it has to run after parsing and
 * before the image is written.
 */
#include "context/LinkDescription.h"

#include <sstream>

#include "dictionary/DictionaryDescription.h"
#include "engine/dictionary/DictionaryBase.h"

namespace linkfile {

namespace {

using dictionaryfile::parseNumber;

bool parseLine(const std::string& line, LinkDescription* out) {
  std::istringstream fields(line);
  std::string directive;
  fields >> directive;
  std::vector<std::string> values;
  if (directive == "link") {
    // Cut from the raw line, not from fields, because a phrase may hold spaces. In "link
    // gr8<TAB>great" the tab is at 8, so the key is the 3 bytes from 5; a tab at 5 would mean an
    // empty key.
    const size_t tab = line.find('\t');
    std::u16string key;
    std::u16string value;
    if (line.compare(0, 5, "link ") != 0 || tab == std::string::npos || tab <= 5 ||
        !dictionaryfile::decodeUtf8(line.substr(5, tab - 5), &key) ||
        !dictionaryfile::decodeUtf8(line.substr(tab + 1), &value) || key.empty() || value.empty()) {
      return false;
    }
    out->textLinks.emplace_back(key, value);
    return true;
  }
  for (std::string value; fields >> value;) values.push_back(value);
  uint32_t numbers[3] = {};
  // Values past the third are not parsed; the size checks below reject such a line.
  for (size_t i = 0; i < values.size() && i < 3; ++i) {
    if (!parseNumber(values[i], 0xFFFFFFFF, &numbers[i])) return false;
  }
  if (directive == "kind" && values.size() == 1 && numbers[0] <= 0xFF) {
    out->contents.kind = static_cast<uint8_t>(numbers[0]);
  } else if (directive == "header" && values.size() == 3) {
    for (int i = 0; i < 3; ++i) out->contents.header[i] = numbers[i];
  } else if (directive == "pair" && values.size() == 2) {
    out->contents.pairs.push_back({numbers[0], numbers[1]});
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool parseLinkDescription(const std::string& text, LinkDescription* out, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  // Skipped lines are counted too, so the number in the error matches the text as written.
  for (size_t number = 1; std::getline(lines, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    if (!parseLine(line, out)) {
      error = "line " + std::to_string(number) + ": not a kind, header, pair or link line";
      return false;
    }
  }
  return true;
}

bool resolveTextLinks(const LinkDescription& description, DictionaryBase* keys,
                      const std::vector<DictionaryBase*>& values, LinkFileContents* contents,
                      std::string& error) {
  if (!description.textLinks.empty() && (keys == nullptr || values.empty())) {
    error = "link lines need a key and a value dictionary";
    return false;
  }
  for (const auto& [keyText, valueText] : description.textLinks) {
    LinkPair pair{};
    bool found = keys->findWord(keyText.c_str(), &pair.key) == kResultSuccess;
    bool valueFound = false;
    for (DictionaryBase* dictionary : values) {
      // The order of values decides which WordId wins when several dictionaries hold the text.
      // Without a key, no value is looked up.
      if (found && dictionary->findWord(valueText.c_str(), &pair.value) == kResultSuccess) {
        valueFound = true;
        break;
      }
    }
    if (!found || !valueFound) {
      error = "no WordId for the link \"" + dictionaryfile::encodeUtf8(keyText) + "\" to \"" +
              dictionaryfile::encodeUtf8(valueText) + "\"";
      return false;
    }
    contents->pairs.push_back(pair);
  }
  return true;
}

}  // namespace linkfile
