/*
 * Reads a keyboard layout from text and exposes it as a KeyboardLayout. The text is taken line by
 * line: a line is split into fields, parseStatement stores them in the description, and the
 * smaller parsers throw LineError, which the line loop turns into an error with origin and line
 * number. Afterwards layout() builds a view whose pointers lead into the description's own strings
 * and vectors, so the description must outlive it.
 */
#include "KeymapDescription.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace {

// Carries a message without a position, since the small parsers do not know their line.
// parseKeymapDescription catches this type and adds the place.
class LineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

uint32_t parseNumber(const std::string& text, int base) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, base);
  // An empty text also leaves *end at the null, so it needs its own test. The minus is refused
  // because strtoull would negate the value and could wrap it into range. On overflow strtoull
  // returns its largest value, which the last comparison catches.
  if (text.empty() || *end != '\0' || text[0] == '-' || value > UINT32_MAX) {
    throw LineError("not a number: " + text);
  }
  return static_cast<uint32_t>(value);
}

// The first character of text (U+XXXX or UTF-8) and the number of bytes it took.
char16_t parseCharacter(const std::string& text, size_t* used) {
  // Exactly four digits are read, so the code fits char16_t and `used` is 6. What follows, such as
  // "/FLAGS", is left to the caller. A shorter text like "U" is read as an ordinary character.
  if (text.size() >= 6 && text[0] == 'U' && text[1] == '+') {
    const uint32_t code = parseNumber(text.substr(2, 4), 16);
    *used = 6;
    return static_cast<char16_t>(code);
  }
  if (text.empty()) throw LineError("a character is missing");
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  // Four-byte leads get length 0, because their characters lie outside the BMP. Three bytes carry
  // at most 16 bits, so the final cast loses nothing.
  size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 0;
  if (length == 0 || text.size() < length) throw LineError("not a BMP character: " + text);
  uint32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1F) : (lead & 0x0F);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) >> 6) != 0x2) throw LineError("not UTF-8: " + text);
    code = (code << 6) | (byte(i) & 0x3F);
  }
  *used = length;
  return static_cast<char16_t>(code);
}

// The character is read before the slash is looked for, so a slash can itself be the character.
// "、/0x40000" uses three bytes for U+3001, then reads the flags 0x40000.
LayoutCode parseCode(const std::string& token) {
  size_t used = 0;
  LayoutCode code{parseCharacter(token, &used), 0};
  if (used == token.size()) return code;
  if (token[used] != '/') throw LineError("unexpected text after the character: " + token);
  code.flags = parseNumber(token.substr(used + 1), 16);
  return code;
}

char16_t parseKeyCode(const std::string& token) {
  size_t used = 0;
  const char16_t code = parseCharacter(token, &used);
  if (used != token.size()) throw LineError("one character expected: " + token);
  return code;
}

void parseKey(const std::vector<std::string>& fields, KeymapDescription& description) {
  // Eight fields are the word "key", the id, the code, four geometry numbers in fields 3 to 6 and
  // at least one character from field 7 on.
  if (fields.size() < 8) throw LineError("key needs an id, a code, four numbers and characters");
  KeymapDescription::Key key;
  key.id = parseNumber(fields[1], 10);
  key.keyCode = parseKeyCode(fields[2]);
  for (int g = 0; g < 4; ++g) key.geometry[g] = parseNumber(fields[3 + g], 10);
  for (size_t i = 7; i < fields.size(); ++i) key.codes.push_back(parseCode(fields[i]));
  description.keys.push_back(std::move(key));
}

// Needs at least one field. A repeated statement replaces the earlier value, while each "key" adds
// another key, in file order.
void parseStatement(const std::vector<std::string>& fields, KeymapDescription& description) {
  const std::string& word = fields[0];
  if (word == "key") return parseKey(fields, description);
  if (fields.size() != 2) throw LineError(word + " takes one value");
  const std::string& value = fields[1];
  if (word == "tag") {
    description.tag = value;
  } else if (word == "qualifier") {
    description.qualifier = value;
    // Recorded separately so that layout() can pass a null qualifier when the file has none.
    description.hasQualifier = true;
  } else if (word == "name") {
    description.name = value;
  } else if (word == "subname") {
    description.subname = value;
  } else if (word == "type") {
    description.keyboardType = parseNumber(value, 10);
  } else if (word == "id") {
    description.id = parseNumber(value, 10);
  } else {
    throw LineError("unknown statement: " + word);
  }
}

}  // namespace

// Rebuilds the view on each call, so key pointers from an earlier call no longer hold. A copied or
// moved description needs its own call, since the copied pointers still refer to the source.
KeyboardLayout& KeymapDescription::layout() {
  layoutKeys_.clear();
  for (Key& key : keys) {
    LayoutKey& out = layoutKeys_.emplace_back();
    out = {key.id,
           key.keyCode,
           key.codes.size(),
           key.codes.empty() ? nullptr : key.codes.data(),
           0,
           {key.geometry[0], key.geometry[1], key.geometry[2], key.geometry[3]}};
  }
  layout_.descriptor = {id,           tag.c_str(),     hasQualifier ? qualifier.c_str() : nullptr,
                        name.c_str(), subname.c_str(), keyboardType};
  // The array's address is taken after the loop, because emplace_back may move the elements while
  // the vector grows.
  layout_.keyCount = layoutKeys_.size();
  layout_.keys = layoutKeys_.empty() ? nullptr : layoutKeys_.data();
  // Comes last, as it needs the keys and their count in place; the loop above set the key flags to
  // 0.
  layout_.updateKeyFlags();
  return layout_;
}

KeymapDescription parseKeymapDescription(const std::string& text, const std::string& origin) {
  KeymapDescription description;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // getline leaves the carriage return of a CRLF line ending, which is removed here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> fields{std::istream_iterator<std::string>(words),
                                    std::istream_iterator<std::string>()};
    // Splitting at blanks yields no empty fields, so fields[0][0] exists. Only a leading # makes a
    // comment; further along it can be a key's character.
    if (fields.empty() || fields[0][0] == '#') continue;
    try {
      parseStatement(fields, description);
    } catch (const LineError& error) {
      throw std::runtime_error(origin + ":" + std::to_string(number) + ": " + error.what());
    }
  }
  // Checked after the last line, as statements may come in any order; the error therefore names no
  // line.
  if (description.tag.empty() || description.name.empty() || description.subname.empty() ||
      description.keys.empty()) {
    throw std::runtime_error(origin + ": tag, name, subname and at least one key are needed");
  }
  return description;
}

KeymapDescription readKeymapDescription(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  // The stream-buffer iterators copy the bytes as they are, blanks and line ends included. The
  // extra parentheses keep this from being parsed as a function declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return parseKeymapDescription(text, path);
}
