// Writes the seed corpora of the language_bin and config_settings fuzz targets: whole files as the
// writers make them, and the damaged forms the readers must refuse.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/command/ConfigSettingsFile.h"
#include "engine/command/LanguageFileWriter.h"

namespace {

// Opens, writes and closes the file within one statement, as the stream is a temporary. The folder
// must already exist, since a stream does not create directories. Binary mode keeps the bytes as
// given, which the "crlf" seed relies on.
void writeSeed(const std::string& folder, const std::string& name, const std::string& bytes) {
  std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
}

// Asks for the size first because the writer fills a buffer that the caller provides. An empty
// record list is also passed here, for the "empty_list" seed.
std::string languageImage(const std::vector<LanguageFileRecord>& records) {
  std::string bytes(languageFileSize(records.data(), records.size()), '\0');
  writeLanguageFile(records.data(), records.size(), reinterpret_cast<uint8_t*>(bytes.data()),
                    bytes.size());
  return bytes;
}

void writeLanguageSeeds(const std::string& folder) {
  const std::vector<LanguageFileRecord> defaults = {{65, u"en-US", "en-US-x-dict-general", "Latn"},
                                                    {66, u"ko-KR", "ko-KR-x-dict-general", "Kore"},
                                                    {67, u"ja-JP", "ja-JP-x-dict-general", "Jpan"},
                                                    {69, u"zh-TW", "zh-TW-x-dict-general", "Hant"}};
  const std::string image = languageImage(defaults);
  writeSeed(folder, "defaults", image);
  // Drops the last 7 bytes, so the image ends before the data it was written with does.
  writeSeed(folder, "cut", image.substr(0, image.size() - 7));
  writeSeed(folder, "empty_list", languageImage({}));
  // The ids come as 69, 68, 69: out of order and with one repeated. The script is given once as an
  // empty text and once as null. The fuzz target aborts if a loaded list has descending ids, but
  // it lets equal neighbours pass.
  writeSeed(folder, "unsorted_shared_tags",
            languageImage({{69, u"zh-TW", "zh-TW", ""},
                           {68, u"zh-CN", "zh-*-x", nullptr},
                           {69, u"zh-HK", "zh-TW-x-dict", "Hant"}}));
}

std::string settingsText(const ConfigurationRecord& record) {
  char text[kConfigSettingsTextCapacity];
  // The string takes the length the formatter returns, so it does not depend on a terminator in
  // the buffer.
  return std::string(text, formatConfigSettings(record, text, sizeof text));
}

void writeSettingsSeeds(const std::string& folder) {
  const std::string defaults = settingsText(ConfigurationRecord::defaults());
  writeSeed(folder, "defaults", defaults);
  ConfigurationRecord wide = ConfigurationRecord::defaults();
  // This value needs 37 bits, so a reader that kept only 32 would turn it into 0x3456789A.
  wide.suggestion.SuggConfig_maxPhraseWords = 0x123456789AULL;
  wide.suggestion.SuggConfig_pageSize = 0xFFFFFFFF;
  writeSeed(folder, "wide_values", settingsText(wide));
  std::string crlf;
  for (char c : defaults) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  writeSeed(folder, "crlf", crlf);
  // Mixes a lower-case and an upper-case key with a hexadecimal value (0x1e is 30) and a negative
  // one.
  writeSeed(folder, "lower_case_keys",
            "1\n[suggconfig_pagesize]\n0x1e\n[LEARNCONFIG_OPTIONS]\n-1\n");
  writeSeed(folder, "only_version", "1\n");
  writeSeed(folder, "unknown_key", "1\n[SuggConfig_pageSize]\n9\n[Unknown]\n1\n");
  // Cutting at half the length ignores line ends, so the text can stop inside a key or a value.
  writeSeed(folder, "cut", defaults.substr(0, defaults.size() / 2));
  writeSeed(folder, "version_2", "2\n[SuggConfig_pageSize]\n9\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <language_bin corpus> <config_settings corpus>\n", argv[0]);
    return 2;
  }
  writeLanguageSeeds(argv[1]);
  writeSettingsSeeds(argv[2]);
  return 0;
}
