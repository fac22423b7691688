// cjk_table_tool: makes a Chinese converter's data set from a text.
//
//   cjk_table_tool build [--version N] [--dictionary FILE --id N --language CODE --name NAME]
//                        INPUT BASE
//       INPUT: one phrase a line, tab-separated: key (UTF-8; Pinyin letters), syllable lengths
//       (comma-separated, in key units), phrase, count; "#" starts a comment line. Writes
//       BASE1.dic .. BASEn.dic and BASE.iv (n = 4 for data version 1, else 5). With
//       --dictionary the same run writes the language dictionary whose words are the phrases'
//       characters; a phrase character's code is its entry index there. Without it the code is
//       the character's own UTF-16 value.
//
// Numbers are written as the running engine reads them (byte-order conversion on). Every file
// is written beside its final name and renamed into place. Exit status: 0 success,
// 1 a bad input line, 2 bad usage or a file that cannot be read or written.
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "EngineByteOrder.h"
#include "cjk/CharacterDictionary.h"
#include "cjk/ChineseTableWriter.h"

namespace {

struct Options {
  uint16_t version = 2;
  std::string dictionaryPath;
  uint32_t dictionaryId = 0;
  std::string language;
  std::string name;
  std::string input;
  std::string base;
};

int usage() {
  std::fprintf(stderr,
               "usage: cjk_table_tool build [--version N] [--dictionary FILE --id N --language "
               "CODE --name NAME] INPUT BASE\n");
  return 2;
}

bool parseRow(const std::string& line, cjktable::PhraseRow* row) {
  std::istringstream fields(line);
  std::string lengths;
  std::string phrase;
  std::string count;
  if (!std::getline(fields, row->key, '\t') || !std::getline(fields, lengths, '\t') ||
      !std::getline(fields, phrase, '\t') || !std::getline(fields, count, '\t')) {
    return false;
  }
  row->syllables.clear();
  std::istringstream parts(lengths);
  std::string part;
  while (std::getline(parts, part, ',')) {
    const unsigned long value = std::strtoul(part.c_str(), nullptr, 10);
    if (value == 0 || value > 255) return false;
    row->syllables.push_back(static_cast<uint8_t>(value));
  }
  const auto text = cjktable::decodeUtf8(phrase);
  if (!text) return false;
  row->phrase = *text;
  row->count = static_cast<uint32_t>(std::strtoul(count.c_str(), nullptr, 10));
  return true;
}

}  // namespace

int run(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]) != "build") return usage();
  Options options;
  int i = 2;
  for (; i + 1 < argc && argv[i][0] == '-' && argv[i][1] == '-'; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--version") {
      options.version = static_cast<uint16_t>(std::stoul(value));
    } else if (name == "--dictionary") {
      options.dictionaryPath = value;
    } else if (name == "--id") {
      options.dictionaryId = static_cast<uint32_t>(std::stoul(value));
    } else if (name == "--language") {
      options.language = value;
    } else if (name == "--name") {
      options.name = value;
    } else {
      return usage();
    }
  }
  if (argc - i != 2) return usage();
  options.input = argv[i];
  options.base = argv[i + 1];

  std::ifstream input(options.input);
  if (!input) {
    std::fprintf(stderr, "cjk_table_tool: cannot read %s\n", options.input.c_str());
    return 2;
  }
  cjktable::ChineseTableWriter writer(options.version);
  std::u16string characters;
  std::string line;
  for (uint64_t number = 1; std::getline(input, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    cjktable::PhraseRow row;
    if (!parseRow(line, &row) || !writer.add(row)) {
      std::fprintf(stderr, "cjk_table_tool: %s:%llu: bad line %s\n", options.input.c_str(),
                   static_cast<unsigned long long>(number), writer.error().c_str());
      return 1;
    }
    characters += row.phrase;
  }

  std::map<char16_t, uint16_t> codes;
  if (!options.dictionaryPath.empty()) {
    cjktable::CharacterDictionaryHeader header;
    header.dataVersion = options.version;
    header.dictionaryId = static_cast<uint8_t>(options.dictionaryId);
    header.displayName = *cjktable::decodeUtf8(options.name);
    header.languageCode = *cjktable::decodeUtf8(options.language);
    std::string error;
    if (!cjktable::writeCharacterDictionary(characters, header, options.dictionaryPath, &codes,
                                            &error)) {
      std::fprintf(stderr, "cjk_table_tool: dictionary: %s\n", error.c_str());
      return 2;
    }
  }
  const auto codeOf = [&](char16_t character) -> std::optional<uint16_t> {
    if (options.dictionaryPath.empty()) return character;
    const auto found = codes.find(character);
    if (found == codes.end()) return std::nullopt;
    return found->second;
  };
  if (!writer.finish(codeOf)) {
    std::fprintf(stderr, "cjk_table_tool: %s\n", writer.error().c_str());
    return 1;
  }
  if (!writer.write(options.base, options.base + ".iv")) {
    std::fprintf(stderr, "cjk_table_tool: cannot write %s\n", options.base.c_str());
    return 2;
  }
  return 0;
}

int main(int argc, char** argv) {
  return runWithEngineByteOrder("cjk_table_tool", run, argc, argv);
}
