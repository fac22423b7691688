// navi_tool: writes the navigation data and frequency files from texts (formats in
// tools/navi/NaviDataWriter.h).
//
//   navi_tool korean TEXT OUTPUT [VERSION]
//   navi_tool japanese TEXT OUTPUT [VERSION]
//   navi_tool frequency TEXT OUTPUT
//   navi_tool default korean CLDR_MAIN_XML ZONE_TAB OUTPUT [HUNSPELL_KO_DIC]
//   navi_tool default japanese CLDR_MAIN_XML ZONE_TAB OUTPUT IPADIC_FOLDER
//
// The default names are made as tools/navi/NaviDefaultData.h says; their version text names the
// CLDR and tzdata releases, read from ../dtd/ldml.dtd beside the CLDR file and tzdata.zi beside
// zone.tab.
//
// The file is written beside its final name and renamed into place. Exit status: 0 success,
// 1 a bad text, 2 bad usage or a file that cannot be read or written.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "FileOutput.h"
#include "cjk/JapaneseDefaultData.h"
#include "navi/NaviDataWriter.h"
#include "navi/NaviDefaultData.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: navi_tool korean|japanese TEXT OUTPUT [VERSION]\n"
               "       navi_tool frequency TEXT OUTPUT\n"
               "       navi_tool default korean CLDR_MAIN_XML ZONE_TAB OUTPUT [HUNSPELL_KO_DIC]\n"
               "       navi_tool default japanese CLDR_MAIN_XML ZONE_TAB OUTPUT IPADIC_FOLDER\n");
  return 2;
}

bool readText(const char* path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  *text = content.str();
  return true;
}

// The cheapest ipadic reading of every surface.
bool ipadicReadings(const char* folder, std::map<std::u16string, std::u16string>* readings,
                    std::string* error) {
  std::vector<cjktable::IpadicEntry> entries;
  std::vector<std::string> files;
  if (!cjktable::readIpadic(folder, &entries, &files, *error)) return false;
  std::map<std::u16string, int32_t> costs;
  for (const cjktable::IpadicEntry& entry : entries) {
    const auto [cost, added] = costs.emplace(entry.surface, entry.cost);
    if (added || entry.cost < cost->second) {
      cost->second = entry.cost;
      (*readings)[entry.surface] = entry.reading;
    }
  }
  return true;
}

int writeDefault(int argc, char** argv) {
  const std::string language = argc > 2 ? argv[2] : "";
  const bool japanese = language == "japanese";
  if (japanese ? argc != 7 : (language != "korean" || argc < 6 || argc > 7)) return usage();
  std::string xml, zoneTab, error;
  if (!readText(argv[3], &xml) || !readText(argv[4], &zoneTab)) {
    std::fprintf(stderr, "navi_tool: cannot read %s or %s\n", argv[3], argv[4]);
    return 2;
  }
  navifile::CldrPlaces places;
  std::map<std::string, std::string> zones;
  if (!navifile::readCldrPlaces(xml, &places, &error) ||
      !navifile::readZoneCountries(zoneTab, &zones)) {
    std::fprintf(stderr, "navi_tool: %s: %s\n", argv[3], error.c_str());
    return 1;
  }
  const std::vector<std::u16string> names = navifile::placeNames(places, zones);
  // The releases of the sources, from the files beside the two read: the lists report them.
  std::string dtd, zi;
  readText((std::filesystem::path(argv[3]).parent_path() / "../dtd/ldml.dtd").c_str(), &dtd);
  readText((std::filesystem::path(argv[4]).parent_path() / "tzdata.zi").c_str(), &zi);
  navifile::Head head;
  head.version = navifile::sourceVersionText(dtd, zi);
  std::vector<uint8_t> image;
  bool written = false;
  if (japanese) {
    std::map<std::u16string, std::u16string> readings;
    if (!ipadicReadings(argv[6], &readings, &error)) {
      std::fprintf(stderr, "navi_tool: %s: %s\n", argv[6], error.c_str());
      return 2;
    }
    written = navifile::writeJapanese(head, navifile::japanesePlaceNames(names, readings), &image,
                                      &error);
  } else {
    // The nouns of hunspell-ko's ko.dic, with the ko.aff beside it that says which they are.
    std::vector<std::u16string> nouns;
    if (argc == 7) {
      std::string dic, aff;
      const std::string affPath = std::filesystem::path(argv[6]).replace_extension(".aff");
      if (!readText(argv[6], &dic) || !readText(affPath.c_str(), &aff)) {
        std::fprintf(stderr, "navi_tool: cannot read %s or %s\n", argv[6], affPath.c_str());
        return 2;
      }
      nouns = navifile::koreanNouns(dic, aff);
    }
    std::vector<navifile::KoreanName> korean = navifile::koreanPlaceNames(names);
    const std::vector<navifile::KoreanName> placeNouns = navifile::koreanPlaceNouns(korean, nouns);
    korean.insert(korean.end(), placeNouns.begin(), placeNouns.end());
    written = navifile::writeKorean(head, korean, &image, &error, nouns);
  }
  if (!written) {
    std::fprintf(stderr, "navi_tool: %s\n", error.c_str());
    return 1;
  }
  if (!writeFileAside(argv[5], image)) {
    std::fprintf(stderr, "navi_tool: cannot write %s\n", argv[5]);
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "default") == 0) return writeDefault(argc, argv);
  if (argc < 4 || argc > 5) return usage();
  const std::string kind = argv[1];
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "navi_tool: cannot read %s\n", argv[2]);
    return 2;
  }
  std::ostringstream text;
  text << in.rdbuf();
  navifile::Head head;
  if (argc == 5) head.version = argv[4];
  std::vector<uint8_t> image;
  std::string error;
  bool written = false;
  if (kind == "korean") {
    std::vector<navifile::KoreanName> names;
    written = navifile::parseKoreanText(text.str(), &names, &error) &&
              navifile::writeKorean(head, names, &image, &error);
  } else if (kind == "japanese") {
    std::vector<navifile::JapaneseName> names;
    written = navifile::parseJapaneseText(text.str(), &names, &error) &&
              navifile::writeJapanese(head, names, &image, &error);
  } else if (kind == "frequency" && argc == 4) {
    std::vector<std::pair<uint32_t, uint16_t>> records;
    written = navifile::parseFrequencyText(text.str(), &records, &error);
    if (written) navifile::writeFrequencies(records, &image);
  } else {
    return usage();
  }
  if (!written) {
    std::fprintf(stderr, "navi_tool: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  if (!writeFileAside(argv[3], image)) {
    std::fprintf(stderr, "navi_tool: cannot write %s\n", argv[3]);
    return 2;
  }
  return 0;
}
