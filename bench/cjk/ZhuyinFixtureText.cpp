// Writes the input text of cjk_table_tool for the converter benchmarks' Zhuyin fixture: every
// syllable that the Zhuyin initials, finals and tone marks combine to (not all are real Mandarin,
// which does not matter to lookups), three characters per syllable, and phrases of two to five
// syllables strung from them, about 30,000 rows. Characters run from U+4E00 upwards; a phrase of
// n syllables takes the first candidate of each of its syllables. Counts fall with the row number
// so that candidates have a definite order.
//
//   cjk_bench_fixture_text OUTPUT
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

struct Syllable {
  std::string key;
  size_t units;  // UTF-16 units of the key
};

std::vector<Syllable> syllables() {
  const char32_t initials[] = U"ㄅㄆㄇㄈㄉㄊㄋㄌㄍㄎㄏㄐㄑㄒㄓㄔㄕㄖㄗㄘㄙ";
  const char32_t finals[] = U"ㄚㄛㄜㄝㄞㄟㄠㄡㄢㄣㄤㄥㄦㄧㄨㄩ";
  const char32_t tones[] = {0, 0x02CA, 0x02C7, 0x02CB, 0x02D9};
  std::vector<Syllable> out;
  for (const char32_t* i = initials; *i != 0; ++i) {
    for (const char32_t* f = finals; *f != 0; ++f) {
      for (const char32_t tone : tones) {
        Syllable s{utf8(*i) + utf8(*f), 2};
        if (tone != 0) {
          s.key += utf8(tone);
          ++s.units;
        }
        out.push_back(s);
      }
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cjk_bench_fixture_text OUTPUT\n");
    return 2;
  }
  FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) return 2;
  const std::vector<Syllable> all = syllables();
  const auto character = [](size_t syllable, size_t candidate) {
    return utf8(static_cast<char32_t>(0x4E00 + syllable * 3 + candidate));
  };
  unsigned count = 60000;
  for (size_t s = 0; s < all.size(); ++s) {
    for (size_t c = 0; c < 3; ++c) {
      std::fprintf(out, "%s\t%zu\t%s\t%u\n", all[s].key.c_str(), all[s].units,
                   character(s, c).c_str(), count--);
    }
  }
  // Phrases: syllable s followed by the syllables s + step, s + 2 * step, ... for a few steps.
  for (size_t length = 2; length <= 5; ++length) {
    for (size_t s = 0; s < all.size(); ++s) {
      for (size_t step : {1, 7, 31, 101, 331, 997}) {
        if (length > 3 && step > 31) break;
        std::string key;
        std::string lengths;
        std::string phrase;
        for (size_t k = 0; k < length; ++k) {
          const size_t index = (s + k * step) % all.size();
          key += all[index].key;
          lengths += (k == 0 ? "" : ",") + std::to_string(all[index].units);
          phrase += character(index, 0);
        }
        std::fprintf(out, "%s\t%s\t%s\t%u\n", key.c_str(), lengths.c_str(), phrase.c_str(),
                     count > 1 ? count-- : 1);
      }
    }
  }
  return std::fclose(out) == 0 ? 0 : 2;
}
