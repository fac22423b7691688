// What the default navigation data set is made of: the territory names and exemplar cities of a
// CLDR main file (one name each, alternatives skipped), tzdata's zone.tab (which country a time
// zone's city lies in), and for Japanese the readings of mecab-ipadic.
//
// Names: every territory (two-letter code), every exemplar city (Etc/ zones skipped), and
// "territory city" for every city whose country zone.tab gives and CLDR names; split into words at
// spaces (and at "・" in Japanese). A Japanese word is read as itself when it is kana (katakana
// turned into hiragana), else by the cheapest ipadic entry of that surface; a name with a word that
// has no reading is left out. Names of more than 20 words are left out.
//
// Beside the Korean names, the nouns of hunspell-ko (the ".dic" entries whose flags allow the
// particle classes, as its ".aff" marks them, written in Hangul alone) join the Korean words as
// words of no destination name: a search offers them after every word of a place name, and never
// a verb or adjective.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "navi/NaviDataWriter.h"

namespace navifile {

struct CldrPlaces {
  std::map<std::string, std::u16string> territories;  // by two-letter code
  std::map<std::string, std::u16string> cities;       // by time zone id
};

bool readCldrPlaces(const std::string& xml, CldrPlaces* places, std::string* error);
// zone.tab's zone id -> country code.
bool readZoneCountries(const std::string& text, std::map<std::string, std::string>* zones);

std::vector<std::u16string> placeNames(const CldrPlaces& places,
                                       const std::map<std::string, std::string>& zones);
std::vector<std::u16string> splitName(const std::u16string& name, bool japanese);

// The version text of the default lists: the releases of the sources they are made from, read
// from CLDR's ldml.dtd (its cldrVersion) and tzdata's tzdata.zi (its "# version" line), such as
// "CLDR 41, tzdata 2025b". A source whose text names no release is left out.
std::string sourceVersionText(const std::string& ldmlDtd, const std::string& tzdataZi);

std::vector<KoreanName> koreanPlaceNames(const std::vector<std::u16string>& names);
// The nouns of a hunspell-ko ".dic" text (its first line the entry count, syllables as
// conjoining jamo) with the ".aff" text beside it, composed, in the order of the file.
std::vector<std::u16string> koreanNouns(const std::string& dic, const std::string& aff);
// The nouns that name a place built on a place name's word, a syllable or more of its own, and
// a place's ending (서울역, 부산광역시, 부산대학교), each as a destination name of its own word:
// a search offers them among the places, and a noun that only begins with a place's name
// (부산물, 서울말) after every place.
std::vector<KoreanName> koreanPlaceNouns(const std::vector<KoreanName>& names,
                                         const std::vector<std::u16string>& nouns);
// readings: surface -> hiragana reading.
std::vector<JapaneseName> japanesePlaceNames(
    const std::vector<std::u16string>& names,
    const std::map<std::u16string, std::u16string>& readings);

}  // namespace navifile
