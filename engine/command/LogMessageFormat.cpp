#include "engine/command/LogMessageFormat.h"

#include <bit>
#include <charconv>
#include <cstring>

#include "zomsysmem/zomsystemcontext.h"

namespace {

enum class ArgumentType { kInt, kUnsigned, kLongLong, kUnsignedLongLong, kDouble, kText, kAddress };

enum class Length { kNone, kChar, kShort, kLong, kLongLong, kWord, kLongDouble };

// One conversion as it is handed to the C library: flags, width and precision as the caller
// wrote them (each flag once), the length this module chooses for the argument type, and the
// conversion character. The longest is '%', five flags, two four-digit numbers, '.', "ll", the
// conversion and the NUL: 19 bytes.
struct Conversion {
  char spec[24] = {};
  size_t size = 0;
  ArgumentType type = ArgumentType::kInt;
  bool literalPercent = false;

  void add(char c) { spec[size++] = c; }
  void add(const char* text) {
    while (*text != 0) add(*text++);
  }
};

bool isFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a decimal field (possibly empty, then 0) and appends its value; false when it is above
// kLogMessageMaxField.
bool readField(const char*& text, Conversion* conversion, bool keepEmpty) {
  uint32_t value = 0;
  const bool present = isDigit(*text);
  for (; isDigit(*text); ++text) {
    value = value * 10 + static_cast<uint32_t>(*text - '0');
    if (value > kLogMessageMaxField) return false;
  }
  if (present || keepEmpty) {
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (const char* digit = digits; digit != end; ++digit) conversion->add(*digit);
  }
  return true;
}

Length readLength(const char*& text) {
  switch (*text) {
    case 'h':
      if (text[1] == 'h') {
        text += 2;
        return Length::kChar;
      }
      ++text;
      return Length::kShort;
    case 'l':
      if (text[1] == 'l') {
        text += 2;
        return Length::kLongLong;
      }
      ++text;
      return Length::kLong;
    case 'j':
    case 'z':
    case 't':
      ++text;
      return Length::kWord;
    case 'L':
      ++text;
      return Length::kLongDouble;
    default:
      return Length::kNone;
  }
}

// Completes an integer conversion: 64-bit lengths read the whole slot, the others its low 32
// bits (a char or short length is kept: the C library narrows the int itself).
bool finishInteger(Length length, bool isSigned, char conversionChar, Conversion* conversion) {
  switch (length) {
    case Length::kNone:
      break;
    case Length::kChar:
      conversion->add("hh");
      break;
    case Length::kShort:
      conversion->add('h');
      break;
    case Length::kLong:
    case Length::kLongLong:
    case Length::kWord:
      conversion->add("ll");
      conversion->type = isSigned ? ArgumentType::kLongLong : ArgumentType::kUnsignedLongLong;
      conversion->add(conversionChar);
      return true;
    case Length::kLongDouble:
      return false;
  }
  conversion->type = isSigned ? ArgumentType::kInt : ArgumentType::kUnsigned;
  conversion->add(conversionChar);
  return true;
}

bool finishConversion(Length length, char conversionChar, Conversion* conversion) {
  switch (conversionChar) {
    case 'd':
    case 'i':
      return finishInteger(length, true, conversionChar, conversion);
    case 'u':
    case 'o':
    case 'x':
    case 'X':
      return finishInteger(length, false, conversionChar, conversion);
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      // "l" means nothing for a double; a long double cannot come from a 64-bit slot.
      if (length != Length::kNone && length != Length::kLong) return false;
      conversion->type = ArgumentType::kDouble;
      break;
    case 'c':
      conversion->type = ArgumentType::kInt;
      break;
    case 's':
      conversion->type = ArgumentType::kText;
      break;
    case 'p':
      conversion->type = ArgumentType::kAddress;
      break;
    default:  // %n, wide characters, unknown or missing conversions
      return false;
  }
  if (conversionChar == 'c' || conversionChar == 's' || conversionChar == 'p') {
    if (length != Length::kNone) return false;
  }
  conversion->add(conversionChar);
  return true;
}

// Parses the conversion that follows a '%' at text; the position after it, or null when it is
// refused.
const char* parseConversion(const char* text, Conversion* conversion) {
  if (*text == '%') {
    conversion->literalPercent = true;
    return text + 1;
  }
  conversion->add('%');
  for (bool seen[5] = {}; isFlag(*text); ++text) {
    const size_t index = static_cast<size_t>(std::strchr("-+ #0", *text) - "-+ #0");
    if (!seen[index]) conversion->add(*text);
    seen[index] = true;
  }
  if (*text == '*' || !readField(text, conversion, false)) return nullptr;
  if (*text == '.') {
    ++text;
    conversion->add('.');
    if (*text == '*' || !readField(text, conversion, true)) return nullptr;
  }
  const Length length = readLength(text);
  const char conversionChar = *text;
  if (conversionChar == 0 || !finishConversion(length, conversionChar, conversion)) return nullptr;
  conversion->add('\0');
  return text + 1;
}

// The bounded text being built: at most capacity - 1 bytes and always a NUL.
struct Output {
  char* buffer;
  size_t capacity;
  size_t used = 0;

  size_t room() const { return capacity - 1 - used; }

  void append(const char* text, size_t count) {
    const size_t kept = count < room() ? count : room();
    std::memcpy(buffer + used, text, kept);
    used += kept;
    buffer[used] = 0;
  }

  void format(const Conversion& conversion, uint64_t slot) {
    char* at = buffer + used;
    const size_t size = capacity - used;
    const char* spec = conversion.spec;
    switch (conversion.type) {
      case ArgumentType::kInt:
        used += ZOMSystem_Format8(at, size, spec, static_cast<int>(static_cast<uint32_t>(slot)));
        break;
      case ArgumentType::kUnsigned:
        used += ZOMSystem_Format8(at, size, spec, static_cast<unsigned>(slot));
        break;
      case ArgumentType::kLongLong:
        used += ZOMSystem_Format8(at, size, spec, static_cast<long long>(slot));
        break;
      case ArgumentType::kUnsignedLongLong:
        used += ZOMSystem_Format8(at, size, spec, static_cast<unsigned long long>(slot));
        break;
      case ArgumentType::kDouble:
        used += ZOMSystem_Format8(at, size, spec, std::bit_cast<double>(slot));
        break;
      case ArgumentType::kText: {
        const auto* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(slot));
        used += ZOMSystem_Format8(at, size, spec, text != nullptr ? text : "(null)");
        break;
      }
      case ArgumentType::kAddress:
        used += ZOMSystem_Format8(at, size, spec,
                                  reinterpret_cast<void*>(static_cast<uintptr_t>(slot)));
        break;
    }
  }
};

}  // namespace

bool isValidLogMessageFormat(const char* format) {
  if (format == nullptr) return false;
  size_t conversions = 0;
  for (const char* text = std::strchr(format, '%'); text != nullptr;
       text = std::strchr(text, '%')) {
    Conversion conversion;
    text = parseConversion(text + 1, &conversion);
    if (text == nullptr) return false;
    if (!conversion.literalPercent && ++conversions > kLogMessageArguments) return false;
  }
  return true;
}

bool formatLogMessage(char* buffer, size_t capacity, const char* format,
                      const uint64_t (&arguments)[kLogMessageArguments], size_t* length) {
  buffer[0] = 0;
  *length = 0;
  if (!isValidLogMessageFormat(format)) return false;
  Output output{buffer, capacity};
  size_t next = 0;
  for (const char* text = format; *text != 0 && output.room() != 0;) {
    const char* percent = std::strchr(text, '%');
    if (percent == nullptr) {
      output.append(text, std::strlen(text));
      break;
    }
    output.append(text, static_cast<size_t>(percent - text));
    Conversion conversion;
    text = parseConversion(percent + 1, &conversion);
    if (conversion.literalPercent) {
      output.append("%", 1);
    } else {
      output.format(conversion, arguments[next++]);
    }
  }
  // A %c of 0 ends the text early; the message is the NUL-terminated text.
  *length = std::strlen(buffer);
  return true;
}
