// The text key map parser (the format is described in KeyMap.h).
#include <cstdlib>
#include <cstring>

#include "KeyMap.h"

namespace {

// A line buffer of 60 bytes: at most 59 bytes of a line per read.
constexpr uint16_t kLineCapacity = 60;
constexpr int64_t kHighestVersion = 5;
constexpr uint64_t kSpecialCodeBit = 0x80000;
// The greatest code count line: 255 codes and one special code line.
constexpr int64_t kMaxCodeLines = kKeyTableMaxCodesPerKey + 1;
// Numbers stop growing here; every range check lies far below.
constexpr int64_t kNumberCeiling = int64_t{1} << 40;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The -1 also covers the terminating zero, so digit loops built on it stop at the end of the line.
int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

const char* skipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

// Blanks, an optional sign and decimal digits from the start of text; whatever follows the digits
// (a carriage return, say) is ignored. *end points behind the digits. False without digits.
bool parseDecimal(const char* text, int64_t* value, const char** end) {
  const char* p = skipBlanks(text);
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (!isDigit(*p)) return false;
  int64_t number = 0;
  for (; isDigit(*p); ++p) {
    // Further digits are still consumed but no longer added, so the value cannot overflow. Twenty
    // nines stop at 9999999999999, which later range checks still refuse, and *end still lands
    // behind the last digit.
    if (number < kNumberCeiling) number = number * 10 + (*p - '0');
  }
  *value = negative ? -number : number;
  *end = p;
  return true;
}

// Blanks, an optional "0x" and hex digits; false without digits or beyond 32 bits.
bool parseHex(const char* text, uint32_t* value) {
  const char* p = skipBlanks(text);
  // The prefix is skipped only when a hex digit follows. "0x41" gives 0x41, while "0xZ" is read as
  // the digit 0 with the rest ignored.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && hexValue(p[2]) >= 0) p += 2;
  if (hexValue(*p) < 0) return false;
  uint64_t number = 0;
  for (; hexValue(*p) >= 0; ++p) {
    number = number * 16 + static_cast<uint64_t>(hexValue(*p));
    // Tested after each digit, so number is at most 32 bits wide before the next multiplication
    // and cannot overflow 64. "100000000" is refused at its ninth digit, while leading zeros do no
    // harm.
    if (number > UINT32_MAX) return false;
  }
  *value = static_cast<uint32_t>(number);
  return true;
}

bool inRange(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }

}  // namespace

// Reads the map's open file strictly forward, line by line, into the table. Each step answers
// false after recording its cause with map_.fail, which the "||" returns rely on to be false, and
// run then stops. Arrays are attached to the table as soon as they are allocated and are not freed
// here on failure.
class KeyMap::Parser {
 public:
  Parser(KeyMap& map, KeyTable& table) : map_(map), table_(table) {}

  // The order of the reads is the file format: version, then layout text and id from version 3 on,
  // layout number, one ignored line, keyboard type, the variants from version 4 on, and the keys.
  // Leaving out or adding a read shifts the meaning of every line after it.
  bool run(uint32_t mode) {
    int64_t version = 0;
    if (!readDecimal(&version)) return false;
    // Checked before the narrowing below, as are the other numbers here; a cast first would turn
    // 65537 into version 1.
    if (!inRange(version, 0, kHighestVersion)) return map_.fail(KeyMapFailure::kVersion);
    table_.formatVersion = static_cast<uint16_t>(version);
    if (version <= 2) {
      if (!setFallbackText()) return false;
    } else if (!readLayoutText() || !readHex(&table_.layoutId)) {
      return false;
    }
    int64_t number = 0;
    if (!readDecimal(&number)) return false;
    if (!inRange(number, 0, UINT8_MAX)) return map_.fail(KeyMapFailure::kLimits);
    table_.layoutNumber = static_cast<uint8_t>(number);
    // A header-only load succeeds without keys and without setting table_.loaded.
    if (mode == KeyMap::kLoadHeaderOnly) return true;

    if (!readLine()) return false;  // read and not interpreted
    table_.maxCodesPerKey = 0;
    if (!readDecimal(&number)) return false;
    if (!inRange(number, 0, UINT16_MAX)) return map_.fail(KeyMapFailure::kLimits);
    table_.keyboardType = static_cast<uint16_t>(number);

    int32_t variant = 0;
    if (version >= 4 && !selectVariant(&variant)) return false;
    if (!readKeys() || !buildIndex()) return false;
    // Set only once keys and index are complete, so a failed load does not change the map's loaded
    // variant. It is 0 for versions below 4, which have no variants.
    map_.loadedVariant_ = variant;
    table_.loaded = 1;
    return true;
  }

 private:
  // Each call overwrites line_, so a line's values must be taken out before the next one is read.
  bool readLine() {
    if (ZOMPal_ReadLine8(&map_.context_, map_.file_, kLineCapacity, line_) != kResultSuccess) {
      return map_.fail(KeyMapFailure::kMissingLine);
    }
    return true;
  }

  bool readDecimal(int64_t* value) {
    const char* end = nullptr;
    if (!readLine()) return false;
    return parseDecimal(line_, value, &end) || map_.fail(KeyMapFailure::kBadLine);
  }

  bool readHex(uint32_t* value) {
    if (!readLine()) return false;
    return parseHex(line_, value) || map_.fail(KeyMapFailure::kBadLine);
  }

  // "row,column", both unsigned.
  bool readPosition(int32_t* row, int32_t* column) {
    if (!readLine()) return false;
    int64_t first = 0;
    int64_t second = 0;
    const char* end = nullptr;
    if (!parseDecimal(line_, &first, &end)) return map_.fail(KeyMapFailure::kBadLine);
    // Blanks may stand on both sides of the comma, since parseDecimal skips those behind it: "3 ,
    // 12" gives row 3 and column 12, while "3;12" is a bad line.
    end = skipBlanks(end);
    if (*end != ',' || !parseDecimal(end + 1, &second, &end)) {
      return map_.fail(KeyMapFailure::kBadLine);
    }
    if (!inRange(first, 0, INT32_MAX) || !inRange(second, 0, INT32_MAX)) {
      return map_.fail(KeyMapFailure::kLimits);
    }
    *row = static_cast<int32_t>(first);
    *column = static_cast<int32_t>(second);
    return true;
  }

  bool setText(const char16_t* text, size_t length) {
    // The copy is made before the old text is freed, so running out of memory keeps the old text.
    // One extra unit holds the terminator, which the callers need not supply.
    auto* copy = static_cast<char16_t*>(std::malloc((length + 1) * sizeof(char16_t)));
    if (copy == nullptr) return map_.fail(KeyMapFailure::kOutOfMemory);
    if (length != 0) std::memcpy(copy, text, length * sizeof(char16_t));
    copy[length] = 0;
    std::free(table_.layoutText);
    table_.layoutText = copy;
    return true;
  }

  // The name of the file being read, each byte widened to one unit.
  bool setFallbackText() {
    size_t length = 0;
    const char* stem = KeyMap::fileStem(map_.readPath_, &length);
    char16_t wide[kZOMPalPathCapacity];
    if (length >= kZOMPalPathCapacity) length = kZOMPalPathCapacity - 1;
    // Going through unsigned char keeps high bytes positive: 0xE9 becomes 0x00E9, where a signed
    // char would extend to 0xFFE9.
    for (size_t i = 0; i < length; ++i) wide[i] = static_cast<unsigned char>(stem[i]);
    return setText(wide, length);
  }

  bool readLayoutText() {
    if (!readLine()) return false;
    // Line ends are trimmed before the test for emptiness, so a line with nothing but a carriage
    // return also falls back to the file name.
    size_t length = std::strlen(line_);
    while (length > 0 && (line_[length - 1] == '\r' || line_[length - 1] == '\n')) --length;
    char16_t wide[kLineCapacity];
    uint32_t written = 0;
    // A line that is empty or cannot be converted is no error; the file name stands in. The buffer
    // is large enough because UTF-16 never needs more units than UTF-8 has bytes, and a line has
    // at most 59.
    if (length == 0 ||
        ZOMPal_Utf8ToUtf16(line_, static_cast<uint32_t>(length), wide, kLineCapacity, &written) !=
            kResultSuccess ||
        written == 0) {
      return setFallbackText();
    }
    return setText(wide, written);
  }

  // Positions the reader at the key count of the requested variant (the first one for 0).
  bool selectVariant(int32_t* variant) {
    int64_t count = 0;
    int64_t id = 0;
    if (!readDecimal(&count)) return false;
    if (count <= 0) return map_.fail(KeyMapFailure::kZeroCount);
    if (count > INT32_MAX) return map_.fail(KeyMapFailure::kLimits);
    map_.variantCount_ = static_cast<int32_t>(count);
    if (!readVariantId(&id)) return false;
    const int32_t requested = map_.requestedVariant_;
    // 0 can stand for "the first one" because readVariantId refuses it as an id.
    if (requested == 0) {
      *variant = static_cast<int32_t>(id);
      return true;
    }
    // At the top of each round, id belongs to the variant whose key count comes next. With
    // variants 7 and 9 and 9 requested, round 0 skips the keys of 7 and reads id 9, and round 1
    // returns with the reader at the key count of 9.
    for (int64_t i = 0; i < count; ++i) {
      if (id == requested) {
        *variant = requested;
        return true;
      }
      if (!skipVariant()) return false;
      // No id follows the last variant, so reading one there would report a missing line or a bad
      // one instead of kVariantMissing.
      if (i + 1 < count && !readVariantId(&id)) return false;
    }
    return map_.fail(KeyMapFailure::kVariantMissing);
  }

  bool readVariantId(int64_t* id) {
    if (!readDecimal(id)) return false;
    if (*id == 0) return map_.fail(KeyMapFailure::kZeroCount);
    return inRange(*id, INT32_MIN, INT32_MAX) || map_.fail(KeyMapFailure::kLimits);
  }

  // The file gives no size for a variant, so passing one means walking its keys. The sequence of
  // lines must stay in step with readKey: id, position in version 5, number of code lines, code
  // lines. The code lines are not parsed, so a malformed one goes unnoticed here.
  bool skipVariant() {
    int64_t keys = 0;
    if (!readKeyCount(&keys)) return false;
    for (int64_t k = 0; k < keys; ++k) {
      int64_t number = 0;
      int32_t row = 0;
      int32_t column = 0;
      if (!readDecimal(&number)) return false;
      if (table_.formatVersion == 5 && !readPosition(&row, &column)) return false;
      if (!readDecimal(&number)) return false;
      if (number == 0) return map_.fail(KeyMapFailure::kZeroCount);
      if (!inRange(number, 1, kMaxCodeLines)) return map_.fail(KeyMapFailure::kLimits);
      for (int64_t c = 0; c < number; ++c) {
        if (!readLine()) return false;
      }
    }
    return true;
  }

  bool readKeyCount(int64_t* count) {
    if (!readDecimal(count)) return false;
    if (*count == 0) return map_.fail(KeyMapFailure::kZeroCount);
    return inRange(*count, 1, kKeyTableMaxKeys) || map_.fail(KeyMapFailure::kLimits);
  }

  bool readKeys() {
    int64_t count = 0;
    if (!readKeyCount(&count)) return false;
    // Zeroed records matter: keys without codes keep null arrays, and before version 5 row and
    // column stay 0.
    table_.keys =
        static_cast<KeyRecord*>(std::calloc(static_cast<size_t>(count), sizeof(KeyRecord)));
    if (table_.keys == nullptr) return map_.fail(KeyMapFailure::kOutOfMemory);
    table_.keyCount = static_cast<uint8_t>(count);
    uint32_t total = 0;
    for (int64_t k = 0; k < count; ++k) {
      KeyRecord& key = table_.keys[k];
      if (!readKey(key, k > 0 ? &table_.keys[k - 1] : nullptr)) return false;
      total += key.codeCount;
      // Tested after each key, so an oversized file is refused early and before the total is
      // narrowed. Special codes are not part of codeCount and do not add to it.
      if (total > kKeyTableMaxTotalCodes) return map_.fail(KeyMapFailure::kLimits);
    }
    table_.totalCodes = static_cast<uint16_t>(total);
    return true;
  }

  // The first two keys whose columns (rows) differ give the column (row) step.
  void noteSteps(const KeyRecord& key, const KeyRecord& previous) {
    if (table_.columnStep == 0 && key.column != previous.column) {
      table_.columnStep = key.column - previous.column;
    }
    if (table_.rowStep == 0 && key.row != previous.row) table_.rowStep = key.row - previous.row;
  }

  bool readKey(KeyRecord& key, const KeyRecord* previous) {
    int64_t number = 0;
    if (!readDecimal(&number)) return false;
    if (!inRange(number, 0, kKeyTableMaxKeyId)) return map_.fail(KeyMapFailure::kLimits);
    key.keyId = static_cast<int32_t>(number);
    if (table_.formatVersion == 5) {
      if (!readPosition(&key.row, &key.column)) return false;
      if (previous != nullptr) noteSteps(key, *previous);
    }
    if (!readDecimal(&number)) return false;
    if (!inRange(number, 0, kMaxCodeLines)) return map_.fail(KeyMapFailure::kLimits);
    if (number == 0) return true;
    if (number > table_.maxCodesPerKey) table_.maxCodesPerKey = static_cast<uint16_t>(number);
    // Sized by the number of lines, which is enough even when none is special; each special line
    // leaves one entry at the end unused.
    key.codes = static_cast<char16_t*>(std::calloc(static_cast<size_t>(number), sizeof(char16_t)));
    key.codeAttributes =
        static_cast<uint16_t*>(std::calloc(static_cast<size_t>(number), sizeof(uint16_t)));
    if (key.codes == nullptr || key.codeAttributes == nullptr) {
      return map_.fail(KeyMapFailure::kOutOfMemory);
    }
    for (int64_t c = 0; c < number; ++c) {
      uint32_t line = 0;
      if (!readHex(&line)) return false;
      // The low 16 bits are the code, the high 16 its attributes. 0x20041 stores code 0x41 with
      // attributes 2, while 0x80041 has the special bit and sets specialCode to 0x41. A second
      // special line replaces the first.
      if ((line & kSpecialCodeBit) != 0) {
        key.specialCode = static_cast<char16_t>(line & 0xFFFF);
      } else {
        key.codes[key.codeCount] = static_cast<char16_t>(line & 0xFFFF);
        key.codeAttributes[key.codeCount++] = static_cast<uint16_t>(line >> 16);
      }
    }
    // The line count allows one more than the code limit, to make room for a special line. If that
    // many lines hold no special one, the key is refused here.
    return key.codeCount <= kKeyTableMaxCodesPerKey || map_.fail(KeyMapFailure::kLimits);
  }

  bool buildIndex() {
    // A layout may consist of keys without codes. It then needs no index and still loads.
    if (table_.totalCodes == 0) return true;
    table_.codeIndex =
        static_cast<KeyCodeIndexEntry*>(std::calloc(table_.totalCodes, sizeof(KeyCodeIndexEntry)));
    if (table_.codeIndex == nullptr) return map_.fail(KeyMapFailure::kOutOfMemory);
    uint32_t next = 0;
    for (uint32_t k = 0; k < table_.keyCount; ++k) {
      const KeyRecord& key = table_.keys[k];
      for (uint32_t c = 0; c < key.codeCount; ++c) {
        // next cannot pass the end, because totalCodes is the sum of the same codeCount values,
        // made in readKeys. Sorting has to wait until all entries are in, since they arrive in key
        // order.
        table_.codeIndex[next++] = {key.codes[c], static_cast<uint8_t>(key.keyId & 0xFF),
                                    key.column, key.row};
      }
    }
    table_.sortCodeIndex();
    return true;
  }

  KeyMap& map_;
  KeyTable& table_;
  char line_[kLineCapacity] = {};
};

bool KeyMap::parse(uint32_t mode, KeyTable* table) { return Parser(*this, *table).run(mode); }
