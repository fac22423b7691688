/*
 * Converts the configuration record to and from a small text file: a version line, then pairs of
 * lines with a bracketed key and its value in hexadecimal. One constant table gives the key text,
 * offset and width of each stored field and drives both directions, so a field added there is both
 * written and expected on reading. Reading loads the file into memory and parses it over a record
 * of defaults. Writing formats the whole text first and touches the file only when the text is
 * complete.
 */
#include "engine/command/ConfigSettingsFile.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/base/AsciiText.h"
#include "engine/command/SharedResource.h"
#include "zomsysmem/zomsystemcontext.h"
#include "zomsystem/zomfilereplace.h"

namespace {

// The accessors treat a width of 8 as 64 bits and anything else as 32 bits, so a narrower field
// must not be listed.
struct ConfigKey {
  const char* text;
  size_t offset;  // in ConfigurationRecord
  size_t width;   // 4 or 8
};

// The offset is that of the part within the record plus that of the field within the part. The key
// text is made from the field's name, so renaming a field changes the file format and makes
// existing files fail to parse.
#define CONFIG_KEY(part, type, field)                                            \
  ConfigKey {                                                                    \
    "[" #field "]", offsetof(ConfigurationRecord, part) + offsetof(type, field), \
        sizeof(type::field)                                                      \
  }
#define SUGGESTION_KEY(field) CONFIG_KEY(suggestion, ZOMSuggestionConfig, field)
#define INPUT_MANAGER_KEY(field) CONFIG_KEY(inputManager, ZOMInputManagerConfig, field)

// The stored fields in file order; the key text is the field's name in brackets.
constexpr ConfigKey kConfigKeys[kConfigKeyCount] = {
    SUGGESTION_KEY(SuggConfig_fieldMask),
    SUGGESTION_KEY(SuggConfig_maxNumSuggestions),
    SUGGESTION_KEY(SuggConfig_maxPhraseWords),
    SUGGESTION_KEY(SuggConfig_numElisionCompletions),
    SUGGESTION_KEY(SuggConfig_suggestionThreshold),
    SUGGESTION_KEY(SuggConfig_includePunctSpaceInPhrase),
    SUGGESTION_KEY(SuggConfig_errorCorrectionOn),
    SUGGESTION_KEY(SuggConfig_completionOn),
    SUGGESTION_KEY(SuggConfig_useStoredCaps),
    SUGGESTION_KEY(SuggConfig_forceLower),
    SUGGESTION_KEY(SuggConfig_forceUpper),
    SUGGESTION_KEY(SuggConfig_useSentenceCase),
    SUGGESTION_KEY(SuggConfig_honourUserCaps),
    SUGGESTION_KEY(SuggConfig_pageSize),
    SUGGESTION_KEY(SuggConfig_numPinyinECCandidates),
    INPUT_MANAGER_KEY(InpMgrConfig_fieldMask),
    INPUT_MANAGER_KEY(InpMgrConfig_mergeCRLFOn),
    INPUT_MANAGER_KEY(InpMgrConfig_spaceCorrectionOn),
    INPUT_MANAGER_KEY(InpMgrConfig_errorCorrectionOn),
    INPUT_MANAGER_KEY(InpMgrConfig_errorCorrectionMode),
    INPUT_MANAGER_KEY(InpMgrConfig_composeWindowMode),
    INPUT_MANAGER_KEY(InpMgrConfig_FuzzyByte),
    INPUT_MANAGER_KEY(InpMgrConfig_getEnglishForCJK),
    INPUT_MANAGER_KEY(InpMgrConfig_learnNumbers),
    {"[LearnConfig_options]", offsetof(ConfigurationRecord, LearnConfig_options), 4},
};

#undef INPUT_MANAGER_KEY
#undef SUGGESTION_KEY
#undef CONFIG_KEY

// One bit per key; with 25 keys this is 0x1FFFFFF. The shift works on 32 bits, so the key count
// has to stay below 32.
constexpr uint32_t kAllKeys = (1u << kConfigKeyCount) - 1;
constexpr uint64_t kFormatVersion = 1;
// A whole settings file is under 2 KB; a file many times larger is not one.
constexpr size_t kMaxFileBytes = 16 * 1024;

// Copying bytes avoids reading the record through a pointer of another type; the 32-bit case is
// widened without sign extension.
uint64_t readField(const ConfigurationRecord& record, const ConfigKey& key) {
  const auto* at = reinterpret_cast<const uint8_t*>(&record) + key.offset;
  if (key.width == sizeof(uint64_t)) {
    uint64_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
  }
  uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

void storeField(ConfigurationRecord* record, const ConfigKey& key, uint64_t value) {
  auto* at = reinterpret_cast<uint8_t*>(record) + key.offset;
  if (key.width == sizeof(uint64_t)) {
    std::memcpy(at, &value, sizeof value);
  } else {
    // Only the low half goes into a 32-bit field. This lets -1, which the parser wraps to 64 one
    // bits, arrive as 0xFFFFFFFF.
    const auto low = static_cast<uint32_t>(value);
    std::memcpy(at, &low, sizeof low);
  }
}

// The lines of a text, without their LF and without a CR before it.
class LineReader {
 public:
  LineReader(const char* text, size_t size) : rest_(text, size) {}

  // A last line without LF is still returned, and an LF at the very end does not produce an extra
  // empty line. Empty lines in between are returned as such, and only one CR is removed.
  bool next(std::string_view* line) {
    if (rest_.empty()) return false;
    const size_t end = rest_.find('\n');
    *line = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
    return true;
  }

 private:
  // A view into the caller's text, which must outlive the reader and the lines it returns.
  std::string_view rest_;
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A whole line holding one hexadecimal number in the spelling strtol accepts (blanks around it,
// a sign, an optional 0x), up to 64 bits; a negative number wraps as unsigned. False for a line
// without digits, with anything after the number, or a number beyond 64 bits.
bool parseHexLine(std::string_view line, uint64_t* value) {
  size_t i = 0;
  while (i < line.size() && isBlank(line[i])) ++i;
  // The sign is only remembered here and applied at the end by subtracting from 0, so -1 gives
  // 0xFFFFFFFFFFFFFFFF.
  const bool negative = i < line.size() && line[i] == '-';
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) ++i;
  if (line.substr(i, 2) == "0x" || line.substr(i, 2) == "0X") {
    // The prefix is skipped only when a digit follows. In a bare 0x the 0 is read as the number
    // and the x is left over, which rejects the line.
    if (i + 2 < line.size() && hexDigit(line[i + 2]) >= 0) i += 2;
  }
  const size_t first = i;
  uint64_t number = 0;
  for (; i < line.size() && hexDigit(line[i]) >= 0; ++i) {
    // If the top four bits are in use, the next shift would lose them. Sixteen F digits pass and a
    // seventeenth is refused, while leading zeros may be of any number.
    if (number >> 60 != 0) return false;
    number = number << 4 | static_cast<uint64_t>(hexDigit(line[i]));
  }
  if (i == first) return false;
  while (i < line.size() && isBlank(line[i])) ++i;
  if (i != line.size()) return false;
  *value = negative ? 0 - number : number;
  return true;
}

// The index of the key a line names, or kConfigKeyCount for none.
size_t findKey(std::string_view line) {
  // The letter case of a key in the file does not matter.
  for (size_t i = 0; i < kConfigKeyCount; ++i) {
    if (equalIgnoringAsciiCase(line, kConfigKeys[i].text)) return i;
  }
  return kConfigKeyCount;
}

// Fields are stored as they are read, so after an error the record holds those that came before
// it. The caller therefore passes a record of its own.
CommandStatus parseInto(std::string_view text, ConfigurationRecord* record) {
  if (text.size() > kMaxFileBytes) return kStatusConfigBadData;
  LineReader lines(text.data(), text.size());
  std::string_view line;
  uint64_t version = 0;
  // The version is compared as a number, so 1 and 0x01 are both accepted. An empty text has no
  // first line and is reported as a bad version, not as bad data.
  if (!lines.next(&line) || !parseHexLine(line, &version) || version != kFormatVersion) {
    return kStatusConfigBadVersion;
  }
  // Records which keys have turned up, since they may come in any order.
  uint32_t seen = 0;
  while (lines.next(&line)) {
    const size_t key = findKey(line);
    uint64_t value = 0;
    // An unknown key, a key without a value line and a malformed value all end the parse. A blank
    // line where a key should be counts as an unknown key, even at the end of the file.
    if (key == kConfigKeyCount || !lines.next(&line) || !parseHexLine(line, &value)) {
      return kStatusConfigBadData;
    }
    storeField(record, kConfigKeys[key], value);
    // A repeated key sets the same bit again, and its later value replaces the earlier one.
    seen |= 1u << key;
  }
  // A file that lacks even one key is bad data, although the fields it did hold have been stored.
  return seen == kAllKeys ? kCommandSuccess : kStatusConfigBadData;
}

}  // namespace

CommandStatus parseConfigSettings(const char* text, size_t size, ConfigurationRecord* record) {
  // A null text is accepted with size 0 and then parsed as an empty one: the record receives the
  // defaults and the status is bad version.
  if (record == nullptr || (text == nullptr && size != 0)) return kStatusConfigInvalidArgument;
  // The result is handed over whatever the status, so after a failure the caller has defaults
  // overlaid with the fields read before the error.
  ConfigurationRecord read = ConfigurationRecord::defaults();
  const CommandStatus status = parseInto(std::string_view(text, size), &read);
  *record = read;
  return status;
}

CommandStatus readConfigSettings(const char* path, ConfigurationRecord* record) {
  if (path == nullptr || record == nullptr) return kStatusConfigInvalidArgument;
  SharedFile file(std::fopen(path, "rb"));
  // When the file cannot be opened or memory runs out, the caller's record stays untouched; from
  // the read onwards every outcome overwrites it.
  if (file.get() == nullptr) return kStatusConfigCannotOpen;
  // One byte more than the largest file taken, so that a larger one is seen as such.
  SharedText text(static_cast<char*>(std::malloc(kMaxFileBytes + 1)));
  if (text.get() == nullptr) return kStatusOutOfMemory;
  const size_t size = std::fread(text.get(), 1, kMaxFileBytes + 1, file.get());
  // A short count from fread can mean the end of the file or an error; only ferror tells them
  // apart, and part of a file must not be parsed as if it were whole.
  if (std::ferror(file.get()) != 0) {
    *record = ConfigurationRecord::defaults();
    return kStatusConfigBadData;
  }
  return parseConfigSettings(text.get(), size, record);
}

size_t formatConfigSettings(const ConfigurationRecord& record, char* buffer, size_t capacity) {
  if (buffer == nullptr || capacity == 0) return 0;
  size_t length = 0;
  // Format8 keeps at most room - 1 characters, so text that fills the room may have been cut.
  auto fits = [&](size_t added) {
    // One character must stay spare beyond the terminator, so a text of n characters needs a
    // capacity of at least n + 2. With capacity 10, a length of 8 passes and 9 is taken as cut.
    length += added;
    return length + 1 < capacity;
  };
  bool whole = fits(ZOMSystem_Format8(buffer, capacity, "%" PRIX64 "\n", kFormatVersion));
  // The loop stops at the first piece that does not fit, which keeps capacity - length at 2 or
  // more for each further call.
  for (size_t i = 0; whole && i < kConfigKeyCount; ++i) {
    whole = fits(ZOMSystem_Format8(buffer + length, capacity - length, "%s\n%" PRIX64 "\n",
                                   kConfigKeys[i].text, readField(record, kConfigKeys[i])));
  }
  if (!whole) {
    // A partial text is discarded, so the caller sees either the complete settings or an empty
    // string with length 0.
    buffer[0] = '\0';
    return 0;
  }
  return length;
}

CommandStatus writeConfigSettings(const char* path, const ConfigurationRecord* record) {
  if (path == nullptr || record == nullptr) return kStatusConfigInvalidArgument;
  char text[kConfigSettingsTextCapacity];
  const size_t length = formatConfigSettings(*record, text, sizeof text);
  // A text that did not fit is reported as a write failure before the existing file is touched.
  if (length == 0) return kStatusConfigWriteFailed;
  const ZOMReplaceResult result = ZOMReplaceFileBytes(path, text, length);
  if (result.ok()) return kCommandSuccess;
  // Failing at the open step is reported as cannot open; a failure at any other step of the
  // replacement becomes a write failure.
  return result.step == ZOMReplaceStep::kOpenHandle ? kStatusConfigCannotOpen
                                                    : kStatusConfigWriteFailed;
}
