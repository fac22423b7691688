/*
 * Expands a compact key table into layout records on the first call and hands out the same array
 * from then on. The key records point into the code arrays of the same object, so that object must
 * not be copied or moved; as a function-local static it stays in place until the program ends.
 */
#include "DefaultKeyLayout.h"

#include <array>

namespace {

// {key code, row, column, characters}; ids follow the order.
struct DefaultKey {
  char keyCode;
  uint32_t row;
  uint32_t column;
  const char16_t* characters;
};

constexpr DefaultKey kDefaultKeys[kDefaultLayoutKeyCount] = {
    {'Q', 0, 0, u"q"},
    {'W', 0, 1, u"w"},
    {'E', 0, 2, u"e\u00E9\u00E8\u00EA\u00EB"},
    {'R', 0, 3, u"r"},
    {'T', 0, 4, u"t"},
    {'Y', 0, 5, u"y\u00FF"},
    {'U', 0, 6, u"u\u00FA\u00F9\u00FB\u00FC"},
    {'I', 0, 7, u"i\u00ED\u00EC\u00EE\u00EF"},
    {'O', 0, 8, u"o\u00F3\u00F2\u00F4\u00F6\u0153"},
    {'P', 0, 9, u"p"},
    {'A', 1, 0, u"a\u00E1\u00E0\u00E2\u00E6\u00E4"},
    {'S', 1, 1, u"s\u00DF"},
    {'D', 1, 2, u"d"},
    {'F', 1, 3, u"f"},
    {'G', 1, 4, u"g"},
    {'H', 1, 5, u"h"},
    {'J', 1, 6, u"j"},
    {'K', 1, 7, u"k"},
    {'L', 1, 8, u"l"},
    {'Z', 2, 0, u"z"},
    {'X', 2, 1, u"x"},
    {'C', 2, 2, u"c\u00E7"},
    {'V', 2, 3, u"v"},
    {'B', 2, 4, u"b"},
    {'N', 2, 5, u"n"},
    {'M', 2, 6, u"m"},
};

// The longest strings, those of A and O, have exactly six characters; the copy loop would cut off
// a seventh.
constexpr size_t kMaxCharacters = 6;

struct DefaultTables {
  std::array<LayoutKey, kDefaultLayoutKeyCount> keys{};
  std::array<std::array<LayoutCode, kMaxCharacters>, kDefaultLayoutKeyCount> codes{};

  DefaultTables() {
    for (size_t k = 0; k < kDefaultLayoutKeyCount; ++k) {
      const DefaultKey& source = kDefaultKeys[k];
      size_t count = 0;
      for (const char16_t* c = source.characters; *c != 0 && count < kMaxCharacters; ++c) {
        codes[k][count++] = {*c, 0};
      }
      // Ids start at 1, so Q at index 0 gets id 1 and M gets 26. The count covers only the codes
      // filled: five for E.
      keys[k] = {static_cast<uint32_t>(k + 1),
                 static_cast<uint32_t>(source.keyCode),
                 count,
                 codes[k].data(),
                 0,
                 {source.row, source.column, 1, 1}};
    }
  }
};

}  // namespace

const LayoutKey* defaultLayoutKeys() {
  static DefaultTables tables;
  return tables.keys.data();
}
