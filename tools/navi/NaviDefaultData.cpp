/*
 * Turns the source texts into the destination names that writeKorean and writeJapanese take.
 * readCldrPlaces and readZoneCountries fill two maps, and placeNames joins them into one list
 * without duplicates. koreanPlaceNames or japanesePlaceNames then splits each name into words and
 * drops those the writer would refuse or that cannot be read. For Korean, koreanNouns gathers
 * dictionary nouns, and koreanPlaceNouns picks out those that are places themselves, going by the
 * words of the names already made.
 */
#include "navi/NaviDefaultData.h"

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>

#include "corpus/KoreanForms.h"
#include "dictionary/ConjoiningJamo.h"

namespace navifile {
namespace {

// The writers return false for a longer name, which would cost the whole file, so such names are
// dropped here one by one.
constexpr size_t kMaxNameWords = 20;

// "&amp;" must come last: "&amp;lt;" then ends as the text "&lt;", where decoding the ampersand
// first would go on to make it "<". Searching on from at + 1 keeps a decoded character from being
// read again.
std::string unescape(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
      text.replace(at, std::char_traits<char>::length(from), to);
  }
  return text;
}

// The long mark ー belongs to both kana sets, so it never decides between them.
bool isKatakana(char16_t c) { return (c >= u'ァ' && c <= u'ヶ') || c == u'ー'; }
bool isHiragana(char16_t c) { return (c >= u'ぁ' && c <= u'ゖ') || c == u'ー'; }

// Kana read as themselves (katakana as hiragana); empty for any other text.
std::u16string kanaReading(const std::u16string& word) {
  std::u16string reading;
  for (char16_t c : word) {
    if (isHiragana(c)) {
      reading.push_back(c);
    } else if (isKatakana(c)) {
      // The two kana blocks run parallel, 0x60 apart: カ (U+30AB) becomes か (U+304B).
      reading.push_back(c == u'ー' ? c : static_cast<char16_t>(c - 0x60));
    } else {
      // One foreign character voids the whole word, since a partial reading would be wrong: 東京タワー
      // gives nothing here and is looked up whole in the readings.
      return {};
    }
  }
  return reading;
}

bool isHangulSyllable(char16_t c) { return c >= 0xAC00 && c <= 0xD7A3; }

}  // namespace

// Scans line by line rather than parsing XML, so an element must stand on one line and currentZone
// carries the enclosing zone to the city line below it. The patterns want ">" straight after the
// type, which skips elements with an alt attribute, and two capital letters, which skips numeric
// regions such as 001.
bool readCldrPlaces(const std::string& xml, CldrPlaces* places, std::string* error) {
  static const std::regex territory("<territory type=\"([A-Z]{2})\">([^<]+)</territory>");
  static const std::regex zone("<zone type=\"([^\"]+)\">");
  static const std::regex city("<exemplarCity>([^<]+)</exemplarCity>");
  std::istringstream in(xml);
  std::string line;
  std::string currentZone;
  std::smatch match;
  while (std::getline(in, line)) {
    if (std::regex_search(line, match, territory)) {
      std::u16string name;
      // emplace keeps the first name when a code comes again.
      if (toUtf16(unescape(match[2]), &name)) places->territories.emplace(match[1], name);
    } else if (std::regex_search(line, match, zone)) {
      // Etc/ zones name no place ("unknown city").
      currentZone = match[1].str().rfind("Etc/", 0) == 0 ? "" : match[1].str();
    } else if (line.find("</zone>") != std::string::npos) {
      // Without this a city line outside any zone would be credited to the zone before it.
      currentZone.clear();
    } else if (!currentZone.empty() && std::regex_search(line, match, city)) {
      std::u16string name;
      if (toUtf16(unescape(match[1]), &name)) places->cities.emplace(currentZone, name);
    }
  }
  // Only the territories are required; with no cities the list is merely shorter.
  if (places->territories.empty()) {
    *error = "no territory names";
    return false;
  }
  return true;
}

// Takes the first three columns, as in "KR +3733+12658 Asia/Seoul", and ignores whatever follows.
// Lines with fewer columns are skipped, and false means that the map is still empty.
bool readZoneCountries(const std::string& text, std::map<std::string, std::string>* zones) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string country, coordinates, zone;
    if (fields >> country >> coordinates >> zone) (*zones)[zone] = country;
  }
  return !zones->empty();
}

// The maps are walked in key order, so the same sources give the same list. KR 대한민국 and Asia/Seoul
// 서울 give 대한민국, 서울 and "대한민국 서울", in that order of groups.
std::vector<std::u16string> placeNames(const CldrPlaces& places,
                                       const std::map<std::string, std::string>& zones) {
  std::set<std::u16string> seen;
  std::vector<std::u16string> names;
  auto add = [&](const std::u16string& name) {
    if (seen.insert(name).second) names.push_back(name);
  };
  for (const auto& [code, name] : places.territories) add(name);
  for (const auto& [zone, name] : places.cities) add(name);
  for (const auto& [zone, city] : places.cities) {
    const auto country = zones.find(zone);
    // A zone without a known country still has its bare city name from the loop above.
    if (country == zones.end()) continue;
    const auto territory = places.territories.find(country->second);
    if (territory != places.territories.end()) add(territory->second + u" " + city);
  }
  return names;
}

std::vector<std::u16string> splitName(const std::u16string& name, bool japanese) {
  std::vector<std::u16string> words(1);
  for (char16_t c : name) {
    if (c == u' ' || (japanese && c == u'・')) {
      // A new word opens only after a non-empty one, so leading or repeated separators add no
      // empty words. One left open by a trailing separator is popped after the loop, and a name of
      // separators alone gives an empty list.
      if (!words.back().empty()) words.emplace_back();
    } else {
      words.back().push_back(c);
    }
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

std::vector<KoreanName> koreanPlaceNames(const std::vector<std::u16string>& names) {
  std::vector<KoreanName> out;
  for (const std::u16string& name : names) {
    KoreanName words = splitName(name, false);
    if (!words.empty() && words.size() <= kMaxNameWords) out.push_back(std::move(words));
  }
  return out;
}

namespace {

// What ends the name of a place built on another place's name: an administrative unit, a station
// or port, a school, a bridge (서울역, 부산광역시, 부산대학교), longest first. A noun that begins
// with a place's name and goes on otherwise (부산물, 서울말, 서울내기) is no place.
constexpr const char16_t* kPlaceSuffixes[] = {
    u"특별자치시", u"특별자치도", u"광역시", u"특별시", u"대학교", u"터미널", u"공항", u"대학",
    u"대교",       u"시청",       u"구청",   u"군청",   u"공원",   u"시장",   u"항구", u"병원",
    u"시",         u"도",         u"군",     u"구",     u"읍",     u"면",     u"동",   u"역",
    u"항",         u"대",         u"섬",     u"산",     u"강"};

bool endsAsPlace(const std::u16string& rest) {
  for (const char16_t* suffix : kPlaceSuffixes) {
    // The rest must equal an ending in full, so an ending with more text after it does not count.
    if (rest == suffix) return true;
  }
  return false;
}

}  // namespace

std::vector<KoreanName> koreanPlaceNouns(const std::vector<KoreanName>& names,
                                         const std::vector<std::u16string>& nouns) {
  std::set<std::u16string> placeWords;
  // Single words are collected, not whole names, so 서울 is known even from "대한민국 서울".
  for (const KoreanName& name : names) placeWords.insert(name.begin(), name.end());
  std::vector<KoreanName> out;
  for (const std::u16string& noun : nouns) {
    // Such a noun is already searchable as a word of a name.
    if (placeWords.count(noun) != 0) continue;
    // Tries the longest beginning first and stops at two syllables: 부산대학교 fails at 부산대학 and 부산대,
    // then passes as 부산 + 대학교. For an empty noun size() - 1 wraps to the largest value, and the
    // second condition ends the loop at once.
    for (size_t length = noun.size() - 1; length >= 2 && length < noun.size(); --length) {
      if (placeWords.count(noun.substr(0, length)) != 0 && endsAsPlace(noun.substr(length))) {
        out.push_back({noun});
        break;
      }
    }
  }
  return out;
}

std::vector<std::u16string> koreanNouns(const std::string& dic, const std::string& aff) {
  const std::vector<std::vector<uint32_t>> aliases = kocorpus::readFlagAliases(aff);
  std::set<std::u16string> seen;
  std::vector<std::u16string> nouns;
  std::istringstream lines(dic);
  std::string line;
  // The first line is the entry count, not a word.
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    // A carriage return left in place would end up among the flags.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const kocorpus::WordClasses classes =
        kocorpus::wordClasses(std::string_view(line).substr(slash + 1), aliases);
    // Both tests are needed, as a word may take particles and conjugate as well.
    if (!classes.takesParticles || classes.conjugates) continue;
    std::u16string word;
    if (!toUtf16(line.substr(0, slash), &word)) continue;
    // Composing comes before the Hangul test, because conjoining jamo lie outside the syllable
    // range and would fail it.
    word = dictionaryfile::composeConjoiningJamo(word);
    if (word.empty() || !std::all_of(word.begin(), word.end(), isHangulSyllable)) continue;
    if (seen.insert(word).second) nouns.push_back(std::move(word));
  }
  return nouns;
}

std::vector<JapaneseName> japanesePlaceNames(
    const std::vector<std::u16string>& names,
    const std::map<std::u16string, std::u16string>& readings) {
  std::vector<JapaneseName> out;
  for (const std::u16string& name : names) {
    const std::vector<std::u16string> words = splitName(name, true);
    if (words.empty() || words.size() > kMaxNameWords) continue;
    JapaneseName japanese;
    for (const std::u16string& word : words) {
      std::u16string reading = kanaReading(word);
      if (reading.empty()) {
        const auto found = readings.find(word);
        if (found != readings.end()) reading = found->second;
      }
      // Stopping early leaves fewer words than the name has, and the size comparison below then
      // drops the name whole. An empty reading in the map counts as none.
      if (reading.empty()) break;
      japanese.push_back({reading, word});
    }
    if (japanese.size() == words.size()) out.push_back(std::move(japanese));
  }
  return out;
}

namespace {

// The text after `key` up to the first of `ends`; empty when `key` is missing.
std::string textAfter(const std::string& text, const std::string& key, const char* ends) {
  const size_t at = text.find(key);
  if (at == std::string::npos) return "";
  const size_t start = at + key.size();
  // When no end character follows, the count becomes huge and substr stops at the end of the text.
  return text.substr(start, text.find_first_of(ends, start) - start);
}

}  // namespace

std::string sourceVersionText(const std::string& ldmlDtd, const std::string& tzdataZi) {
  std::string text;
  const std::string cldr = textAfter(ldmlDtd, "cldrVersion CDATA #FIXED \"", "\"\n");
  if (!cldr.empty()) text = "CLDR " + cldr;
  const std::string tzdata =
      tzdataZi.rfind("# version ", 0) == 0 ? textAfter(tzdataZi, "# version ", " \r\n") : "";
  // The comma is added only after a CLDR part, so tzdata alone reads "tzdata 2025b"; with neither
  // release the text is empty.
  if (!tzdata.empty()) text += (text.empty() ? "" : ", ") + std::string("tzdata ") + tzdata;
  return text;
}

}  // namespace navifile
