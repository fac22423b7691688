/*
 * Reads the translated strings out of a catalogue image held in memory. The magic number is read
 * first, because it settles the byte order that the later reads of header words and table entries
 * rely on. The two tables are then walked in step, entry i of one belonging to entry i of the
 * other. Strings stay views into the caller's bytes until a form is copied into the result.
 */
#include "corpus/MessageCatalogue.h"

#include <cstdint>

namespace jacorpus {
namespace {

constexpr uint32_t kMagic = 0x950412de;
constexpr size_t kHeaderBytes = 28;

class CatalogueReader {
 public:
  explicit CatalogueReader(std::string_view bytes) : bytes_(bytes) {}

  // The 32-bit word at `at` in the byte order of the magic number; false when it lies outside.
  bool word(uint64_t at, uint32_t* value) const {
    // The position is 64-bit, so a table offset plus 8 times an index, both from 32-bit words,
    // cannot wrap round before this check.
    if (at + 4 > bytes_.size()) return false;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const auto byte = static_cast<uint8_t>(bytes_[at + (bigEndian_ ? i : 3 - i)]);
      v = (v << 8) | byte;
    }
    *value = v;
    return true;
  }

  bool readMagic() {
    uint32_t magic = 0;
    if (!word(0, &magic)) return false;
    if (magic == kMagic) return true;
    bigEndian_ = true;
    return word(0, &magic) && magic == kMagic;
  }

  // The string of entry `index` of the table at `table`; false when it or the NUL that ends it
  // lies outside.
  bool string(uint64_t table, uint64_t index, std::string_view* text) const {
    uint32_t length = 0;
    uint32_t offset = 0;
    // The comparison is >= to leave room for the NUL: offset 28 and length 4 need at least 33
    // bytes.
    if (!word(table + 8 * index, &length) || !word(table + 8 * index + 4, &offset) ||
        uint64_t{offset} + length >= bytes_.size()) {
      return false;
    }
    *text = bytes_.substr(offset, length);
    return true;
  }

 private:
  std::string_view bytes_;
  bool bigEndian_ = false;
};

}  // namespace

bool messageCatalogueTranslations(std::string_view bytes, std::vector<std::string>* translations,
                                  std::string* error) {
  translations->clear();
  CatalogueReader reader(bytes);
  uint32_t count = 0;
  uint32_t originals = 0;
  uint32_t translated = 0;
  if (bytes.size() < kHeaderBytes || !reader.readMagic() || !reader.word(8, &count) ||
      !reader.word(12, &originals) || !reader.word(16, &translated)) {
    *error = "not a message catalogue";
    return false;
  }
  for (uint64_t i = 0; i < count; ++i) {
    std::string_view original;
    std::string_view translation;
    if (!reader.string(originals, i, &original) || !reader.string(translated, i, &translation)) {
      // Strings gathered before the bad entry are dropped, so a failure leaves an empty list.
      translations->clear();
      *error = "message " + std::to_string(i) + " lies outside the catalogue";
      return false;
    }
    if (original.empty()) continue;  // the catalogue's header
    // Cuts the text at each NUL: "a", NUL, "b" gives "a" and then "b".
    while (!translation.empty()) {
      const size_t end = translation.find('\0');
      const std::string_view form = translation.substr(0, end);
      if (!form.empty()) translations->emplace_back(form);
      if (end == std::string_view::npos) break;
      translation.remove_prefix(end + 1);
    }
  }
  return true;
}

}  // namespace jacorpus
