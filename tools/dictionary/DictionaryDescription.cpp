/*
 * Turns the text of a dictionary description into a DictionaryDescription. Each line is split into
 * tokens and handed to a Parser, which picks a directive by its first token and its number of
 * values and writes straight into the caller's object. Requirements that span several lines are
 * checked once, after the last line. The UTF-8 conversions at the end serve the parser and other
 * code of this namespace.
 */
#include "dictionary/DictionaryDescription.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "DescriptionTokens.h"
#include "UtfConversion.h"

namespace dictionaryfile {
namespace {

// Version 1, revision 0, in the layout of parseDataVersion(): the version in the upper 16 bits,
// the revision in the lower.
constexpr uint32_t kDefaultDataVersion = 1u << 16;

// kNone stands for an unknown name; line() refuses it, so a misspelt source is an error and not a
// missing one.
WordSourceKind sourceKind(const std::string& name) {
  if (name == "scowl") return WordSourceKind::kScowl;
  if (name == "hunspell-ko") return WordSourceKind::kHunspellKorean;
  if (name == "words") return WordSourceKind::kWordList;
  return WordSourceKind::kNone;
}

}  // namespace

// Accepts decimal, or hexadecimal after 0x: "0x1F" gives 31. The whole text must be digits, so an
// empty text, a sign, a trailing letter or a bare "0x" fails, as does a number that overflows or
// exceeds max. The value is written only on success.
bool parseNumber(const std::string& text, uint32_t max, uint32_t* value) {
  uint32_t parsed = 0;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* begin = text.data() + (hex ? 2 : 0);
  const char* end = text.data() + text.size();
  const auto [stop, status] = std::from_chars(begin, end, parsed, hex ? 16 : 10);
  if (status != std::errc() || stop != end || parsed > max) return false;
  *value = parsed;
  return true;
}

namespace {

// "2.5" becomes 2 << 16 | 5 = 131077. Without a dot the revision is 0, but "2." fails because the
// part after the dot is empty.
bool parseDataVersion(const std::string& text, uint32_t* value) {
  const size_t dot = text.find('.');
  uint32_t version = 0;
  uint32_t revision = 0;
  if (!parseNumber(text.substr(0, dot), 0xFFFF, &version)) return false;
  if (dot != std::string::npos && !parseNumber(text.substr(dot + 1), 0xFFFF, &revision)) {
    return false;
  }
  *value = version << 16 | revision;
  return true;
}

// Holds the state of one parse. line() is called for each line that has tokens, in file order, and
// complete() once after them.
class Parser {
 public:
  explicit Parser(DictionaryDescription& out) : out_(out) {}

  // The list must not be empty, as its first token is read unchecked. Number checks are part of
  // most branch conditions, so a value out of range falls through to the last branch: "id 300"
  // ends there because 300 is above 0xFF.
  bool line(const std::vector<std::string>& words, std::string& error) {
    const std::string& key = words[0];
    const size_t args = words.size() - 1;
    uint32_t value = 0;
    if (key == "id" && args == 1 && parseNumber(words[1], 0xFF, &value)) {
      out_.header.dictionaryId = static_cast<uint8_t>(value);
      hasId_ = true;
    } else if (key == "name" && args >= 1) {
      // The tokens of a name are joined again with one space between them.
      std::string name = words[1];
      for (size_t i = 2; i < words.size(); ++i) name += " " + words[i];
      if (!decodeUtf8(name, &out_.header.displayName)) return fail("malformed UTF-8", error);
    } else if (key == "language" && args == 1) {
      if (!decodeUtf8(words[1], &out_.header.languageCode)) return fail("malformed UTF-8", error);
    } else if (key == "data-version" && args == 1 && parseDataVersion(words[1], &value)) {
      out_.header.dataVersion = value;
    } else if (key == "format" && args == 1 && parseNumber(words[1], kMaxFormatVersion, &value)) {
      out_.header.formatVersion = value;
    } else if (key == "codecs" && args >= 1) {
      return codecs(words, error);
    } else if (key == "source" && args == 2 && sourceKind(words[1]) != WordSourceKind::kNone) {
      out_.source = sourceKind(words[1]);
      out_.sourcePath = words[2];
    } else if (key == "list" && args >= 1) {
      // Repeated list lines add up, whereas a repeated single-valued directive such as id or count
      // replaces the earlier value.
      out_.lists.insert(out_.lists.end(), words.begin() + 1, words.end());
    } else if (key == "level" && args == 2 && parseNumber(words[1], 1000, &value)) {
      return level(value, words[2], error);
    } else if (key == "exclude-ending" && args == 1) {
      std::u16string ending;
      if (!decodeUtf8(words[1], &ending)) return fail("malformed UTF-8", error);
      out_.excludedEndings.push_back(ending);
    } else if (key == "short-words" && args == 2) {
      ShortWordLimit limit;
      if (!parseNumber(words[1], 1000, &limit.length) ||
          !parseNumber(words[2], 1000, &limit.level)) {
        return fail("a short-word limit is a length and a level", error);
      }
      out_.shortWordLimits.push_back(limit);
    } else if (key == "contraction-endings" && args >= 1) {
      return texts(words, &out_.contractionEndings, error);
    } else if (key == "keep" && args >= 1) {
      return texts(words, &out_.keptWords, error);
    } else if (key == "spelling" && args >= 1) {
      return texts(words, &out_.preferredSpellings, error);
    } else if (key == "word" && args >= 1) {
      return texts(words, &out_.addedWords, error);
    } else if (key == "count" && args == 1 && parseNumber(words[1], UINT32_MAX, &value)) {
      out_.count = value;
    } else if (key == "frequencies" && args == 2 && words[1] == "wordnet") {
      out_.frequencyFolder = words[2];
    } else if (key == "rows" && args == 1 && words[1] == "decomposition") {
      out_.decompositionRows = true;
    } else {
      return fail("cannot read \"" + key + "\" with " + std::to_string(args) + " values", error);
    }
    return true;
  }

  // Directives may come in any order, so these checks have to wait for the end of the text.
  bool complete(std::string& error) const {
    if (!hasId_) return fail("no id", error);
    if (out_.header.languageCode.empty()) return fail("no language", error);
    if (out_.source == WordSourceKind::kNone) return fail("no source", error);
    if (out_.source == WordSourceKind::kScowl && (out_.lists.empty() || out_.levels.empty())) {
      return fail("a scowl source without lists or levels", error);
    }
    return true;
  }

 private:
  static bool fail(const std::string& message, std::string& error) {
    error = message;
    return false;
  }

  bool codecs(const std::vector<std::string>& words, std::string& error) {
    std::vector<uint32_t> types;
    for (size_t i = 1; i < words.size(); ++i) {
      uint32_t type = 0;
      if (!parseNumber(words[i], 0xFF, &type)) return fail("bad codec type " + words[i], error);
      // Type 0 is accepted but not passed on, so "codecs 0" gives smallestOf() an empty list.
      if (type != 0) types.push_back(type);
    }
    out_.codecs = CodecRule::smallestOf(types);
    return true;
  }

  // The directive's words after its name, appended to out.
  static bool texts(const std::vector<std::string>& words, std::vector<std::u16string>* out,
                    std::string& error) {
    for (size_t i = 1; i < words.size(); ++i) {
      std::u16string text;
      if (!decodeUtf8(words[i], &text)) return fail("malformed UTF-8", error);
      out->push_back(text);
    }
    return true;
  }

  bool level(uint32_t level, const std::string& countText, std::string& error) {
    uint32_t count = 0;
    if (!parseNumber(countText, UINT32_MAX, &count)) return fail("bad count " + countText, error);
    // Strictly ascending: after level 20, both 10 and a second 20 are refused.
    if (!out_.levels.empty() && out_.levels.back().level >= level) {
      return fail("levels must ascend", error);
    }
    out_.levels.push_back({level, count});
    return true;
  }

  DictionaryDescription& out_;
  // Kept apart from the header because 0 is an accepted id and could not tell a missing line from
  // "id 0".
  bool hasId_ = false;
};

}  // namespace

bool parseDictionaryDescription(const std::string& text, DictionaryDescription& out,
                                std::string& error) {
  // Clears what an earlier parse left in the object. The default version is set before the lines
  // are read, so that a data-version line can override it.
  out = DictionaryDescription{};
  out.header.dataVersion = kDefaultDataVersion;
  Parser parser(out);
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Counted before empty lines are skipped, so that messages give the line's real place in the
    // text.
    ++number;
    const std::vector<std::string> words = descriptionTokens(line);
    if (words.empty()) continue;
    if (!parser.line(words, error)) {
      error = "line " + std::to_string(number) + ": " + error;
      return false;
    }
  }
  return parser.complete(error);
}

// Writes out only when the whole text converts; on malformed input it keeps its old value.
bool decodeUtf8(const std::string& text, std::u16string* out) {
  // A UTF-8 text never has fewer bytes than UTF-16 units.
  std::u16string units(text.size(), u'\0');
  const uint8_t* src = reinterpret_cast<const uint8_t*>(text.data());
  char16_t* dst = units.data();
  if (utf8ToUtf16(&src, src + text.size(), &dst, units.data() + units.size(), true) !=
      kResultSuccess) {
    return false;
  }
  // Cuts the buffer to the units written: the three bytes of U+20AC reserve three units and use
  // one.
  units.resize(static_cast<size_t>(dst - units.data()));
  *out = std::move(units);
  return true;
}

std::string encodeUtf8(const std::u16string& text) {
  // Three bytes for each unit are enough: a unit up to U+FFFF takes at most three, and a surrogate
  // pair takes four where six are reserved.
  std::string bytes(3 * text.size(), '\0');
  const char16_t* src = text.data();
  uint8_t* begin = reinterpret_cast<uint8_t*>(bytes.data());
  uint8_t* dst = begin;
  utf16ToUtf8(&src, src + text.size(), &dst, begin + bytes.size(), false);
  bytes.resize(static_cast<size_t>(dst - begin));
  return bytes;
}

}  // namespace dictionaryfile
