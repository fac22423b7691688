// Writes "language.bin" from a text list of languages.
//
//   language_bin_writer <languages.txt> <language.bin>
//
// One language a line, fields separated by tabs: the language id (0-255), the language code (at
// most 5 ASCII characters), the tag and, optionally, the second text. Empty lines and lines
// starting with "#" are skipped. The records are written in ascending id order; an id given twice
// is refused.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/command/LanguageFileWriter.h"
#include "zomsystem/zomfilereplace.h"

namespace {

struct Language {
  int id;
  std::u16string code;
  std::string tag;
  std::string secondText;
};

// Cuts the line at each tab. An empty field in the middle is kept, but one after the last tab is
// lost because getline finds nothing more to read: "7", "en", "x" and a closing tab give three
// fields, so the optional second text counts as absent.
std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  std::string field;
  while (std::getline(stream, field, '\t')) fields.push_back(field);
  return fields;
}

bool parseLanguage(const std::string& line, Language* language, std::string* problem) {
  const std::vector<std::string> fields = splitTabs(line);
  if (fields.size() < 3 || fields.size() > 4) {
    *problem = "expected id, code, tag and an optional second text";
    return false;
  }
  size_t used = 0;
  try {
    language->id = std::stoi(fields[0], &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // stoi stops at the first character that isn't a digit, so the count of characters used has to
  // match the field: "12x" uses 2 of 3 and is refused.
  if (used != fields[0].size() || language->id < 0 || language->id > 255) {
    *problem = "the id must be a number from 0 to 255";
    return false;
  }
  // This counts bytes. For a code that gets through the ASCII check below, bytes and characters
  // are the same number.
  if (fields[1].size() > 5) {
    *problem = "the code has more than 5 characters";
    return false;
  }
  language->code.clear();
  // The unsigned type matters: where char is signed, bytes from 0x80 up would be negative and pass
  // the test.
  for (unsigned char c : fields[1]) {
    if (c >= 0x80) {
      *problem = "the code must be ASCII";
      return false;
    }
    language->code += static_cast<char16_t>(c);
  }
  language->tag = fields[2];
  language->secondText = fields.size() == 4 ? fields[3] : "";
  return true;
}

bool readLanguages(const char* path, std::vector<Language>* languages) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path);
    return false;
  }
  std::string line;
  // Skipped lines are counted too, so the number in an error message is the line's place in the
  // text file.
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    Language language;
    std::string problem;
    if (!parseLanguage(line, &language, &problem)) {
      std::fprintf(stderr, "%s:%d: %s\n", path, number, problem.c_str());
      return false;
    }
    languages->push_back(language);
  }
  std::stable_sort(languages->begin(), languages->end(),
                   [](const Language& a, const Language& b) { return a.id < b.id; });
  // Sorting has put equal ids side by side, so comparing neighbours finds each repeat: 3, 1, 3
  // becomes 1, 3, 3.
  for (size_t i = 1; i < languages->size(); ++i) {
    if ((*languages)[i].id == (*languages)[i - 1].id) {
      std::fprintf(stderr, "%s: the id %d is given twice\n", path, (*languages)[i].id);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <languages.txt> <language.bin>\n", argv[0]);
    return 2;
  }
  std::vector<Language> languages;
  if (!readLanguages(argv[1], &languages)) return 1;
  std::vector<LanguageFileRecord> records;
  // The loop variable must stay a reference. The c_str() pointers then point into the strings of
  // languages, which outlive the writing; a copy would be destroyed after each round.
  for (const Language& language : languages) {
    records.push_back({static_cast<uint8_t>(language.id), language.code.c_str(),
                       language.tag.c_str(), language.secondText.c_str()});
  }
  std::vector<uint8_t> image(languageFileSize(records.data(), records.size()));
  if (image.empty() ||
      !writeLanguageFile(records.data(), records.size(), image.data(), image.size())) {
    std::fprintf(stderr, "the languages do not fit the file format\n");
    return 1;
  }
  // The output path is first touched here, once the whole image is built, so a bad input line
  // leaves an existing file as it was.
  if (!ZOMReplaceFileBytes(argv[2], image.data(), image.size()).ok()) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("wrote %zu languages to %s\n", languages.size(), argv[2]);
  return 0;
}
