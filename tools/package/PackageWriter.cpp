/*
 * Builds a Package from a description text and turns a Package into the bytes of its file.
 * parsePackageDescription fills the fields and loads each entry's data from disk. packageImage
 * then lays everything out in a fixed order, packageFileBytes scrambles the result for one package
 * type, and writePackageFile stores it. The image carries no field names, so the order of the
 * writes and the conditions on optional fields are the format itself.
 */
#include "package/PackageWriter.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "DescriptionTokens.h"
#include "FileOutput.h"
#include "dictionary/ScrambledImage.h"

namespace packagefile {

namespace {

// Wider numbers are built from narrower ones, low half first, so 0x11223344 comes out as 44 33 22
// 11 on any host.
class LittleEndianOut {
 public:
  void u8(uint8_t value) { bytes_.push_back(value); }
  void u16(uint16_t value) {
    u8(static_cast<uint8_t>(value));
    u8(static_cast<uint8_t>(value >> 8));
  }
  void u32(uint32_t value) {
    u16(static_cast<uint16_t>(value));
    u16(static_cast<uint16_t>(value >> 16));
  }
  // A length byte (cut to 8 bits as written) and the units.
  void counted(const std::u16string& text) {
    u8(static_cast<uint8_t>(text.size()));
    for (char16_t unit : text) u16(unit);
  }
  // The length counts bytes here, while counted gives it in 16-bit units.
  void counted8(const std::string& text) {
    u8(static_cast<uint8_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
  }
  void data(const std::vector<uint8_t>& data) {
    u32(static_cast<uint32_t>(data.size()));
    bytes_.insert(bytes_.end(), data.begin(), data.end());
  }
  // Moves the buffer out, so this must be the last call.
  std::vector<uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

// Makes one unit of each byte without decoding UTF-8, unlike utf16 below; it suits ASCII names.
std::u16string widened(const std::string& text) { return {text.begin(), text.end()}; }

void writeEntry(LittleEndianOut* out, const Entry& entry, uint16_t revision) {
  out->u8(entry.kind);
  // An entry of kind 4 is only its length and data, with no word or name before them.
  if (entry.kind == 4) {
    out->data(entry.data);
    return;
  }
  out->u32(entry.word);
  // Units set on the entry take the place of its name.
  out->counted(entry.units.value_or(widened(entry.name)));
  // The description exists only for these two kinds and from revision 4 on; written elsewhere it
  // would shift the data after it.
  if ((entry.kind == 1 || entry.kind == 6) && revision >= 4) out->counted(entry.description);
  out->data(entry.data);
}

bool readBytes(const std::string& path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The UTF-8 text of a description field as UTF-16 (the fields are short and mostly ASCII).
std::u16string utf16(const std::string& text) {
  // The lead byte gives the sequence length and the top bits, and each following byte adds six
  // more: C3 A9 gives 3 << 6 | 0x29 = 0xE9, é.
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    uint32_t code = c;
    size_t length = 1;
    if (c >= 0xF0) {
      code = c & 0x07, length = 4;
    } else if (c >= 0xE0) {
      code = c & 0x0F, length = 3;
    } else if (c >= 0xC0) {
      code = c & 0x1F, length = 2;
    }
    // The second condition keeps a sequence cut off by the end of the text from reading past it.
    for (size_t k = 1; k < length && i + k < text.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    i += length;
    if (code >= 0x10000) {
      // Characters beyond 16 bits become a surrogate pair: U+1F600 leaves 0xF600, which gives D83D
      // and DE00.
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
  }
  return out;
}

// Joins with single spaces whatever the spacing in the line was. A start past the last token gives
// an empty text, so a directive may stand without a value.
std::string rest(const std::vector<std::string>& tokens, size_t from) {
  std::string text;
  for (size_t i = from; i < tokens.size(); ++i) text += (i > from ? " " : "") + tokens[i];
  return text;
}

}  // namespace

std::vector<uint8_t> packageImage(const Package& package) {
  LittleEndianOut out;
  out.u32(package.versionWord());
  // These three fields are tied to revision 7 exactly, not to later ones as well.
  if (package.revision == 7) {
    out.counted8(package.vendor);
    out.counted8(package.device);
    out.u32(package.productFlag);
  }
  out.u32(package.type);
  out.counted(package.title);
  out.u8(package.dictionaryId);
  const uint8_t id = package.dictionaryId;
  // Only these ids have a mask in the image; one set for another id is not written.
  if (id == 67 || id == 68 || id == 69 || id == 195) out.u16(package.inputMethodMask);
  out.counted(package.language);
  out.counted(package.shortText);
  // A set entryCount changes only this byte: the loop below still writes all the entries.
  out.u8(package.entryCount.value_or(static_cast<uint8_t>(package.entries.size())));
  for (const Entry& entry : package.entries) writeEntry(&out, entry, package.revision);
  return out.take();
}

std::vector<uint8_t> packageFileBytes(const Package& package) {
  std::vector<uint8_t> image = packageImage(package);
  // Type 2 alone is scrambled; other types are stored as laid out.
  return package.type == 2 ? scrambledImage(std::move(image)) : image;
}

bool writePackageFile(const std::string& path, const Package& package, std::string* error) {
  if (writeFileAside(path, packageFileBytes(package))) return true;
  *error = "cannot write " + path;
  return false;
}

// Fields are set as lines are read, so after a failure the package holds what came before the bad
// line. A repeated directive replaces the earlier value, while "entry" adds one more.
bool parsePackageDescription(const std::string& text, const std::string& baseFolder,
                             Package* package, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  // number is captured by reference, so the message names the line being read at the time of
  // failure.
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  try {
    while (std::getline(lines, line)) {
      // Counted before blank lines are skipped, to match the line numbers of the text.
      ++number;
      const std::vector<std::string> t = descriptionTokens(line);
      if (t.empty()) continue;
      const std::string& key = t[0];
      // Base 0 takes the notation from the prefix: "0x10" is 16 and "010" is 8. A missing token or
      // a word that is no number throws, and the catch below turns that into an error with the
      // line.
      auto number_at = [&](size_t i) { return std::stoul(t.at(i), nullptr, 0); };
      if (key == "version") {
        package->major = static_cast<uint8_t>(number_at(1));
        package->minor = static_cast<uint8_t>(number_at(2));
        package->revision = static_cast<uint16_t>(number_at(3));
      } else if (key == "vendor") {
        package->vendor = rest(t, 1);
      } else if (key == "device") {
        package->device = rest(t, 1);
      } else if (key == "product") {
        package->productFlag = static_cast<uint32_t>(number_at(1));
      } else if (key == "type") {
        package->type = static_cast<uint32_t>(number_at(1));
      } else if (key == "title") {
        package->title = utf16(rest(t, 1));
      } else if (key == "id") {
        package->dictionaryId = static_cast<uint8_t>(number_at(1));
      } else if (key == "mask") {
        package->inputMethodMask = static_cast<uint16_t>(number_at(1));
      } else if (key == "language") {
        package->language = utf16(rest(t, 1));
      } else if (key == "short") {
        package->shortText = utf16(rest(t, 1));
      } else if (key == "entry") {
        // entry <kind> <name> <data file> [<word> [<description>...]]; the document:
        // entry 4 <data file>
        Entry entry;
        entry.kind = static_cast<uint8_t>(number_at(1));
        // Kind 4 has no name, so its file stands one token earlier.
        const std::string file = entry.kind == 4 ? t.at(2) : t.at(3);
        if (entry.kind != 4) {
          entry.name = t.at(2);
          // Word and description are optional; without the token, word keeps its default.
          if (t.size() > 4) entry.word = static_cast<uint32_t>(number_at(4));
          entry.description = utf16(rest(t, 5));
        }
        if (!readBytes(baseFolder + "/" + file, &entry.data)) return fail("cannot read " + file);
        package->entries.push_back(std::move(entry));
      } else {
        return fail("unknown directive " + key);
      }
    }
  } catch (const std::exception&) {
    return fail("missing or bad value");
  }
  return true;
}

}  // namespace packagefile
