// Character properties from the Unicode Character Database (Debian's unicode-data package), for
// locale descriptions that derive their character bits from them.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace localefile {

class UnicodeProperties {
 public:
  // folder holds UnicodeData.txt and PropList.txt; they are read when first asked for.
  explicit UnicodeProperties(std::string folder) : folder_(std::move(folder)) {}

  // The characters of the Basic Multilingual Plane that have the property, ascending:
  // "gc=Lu" a General Category, "gc=P" every category of that major class, any other name a
  // binary property of PropList.txt (Sentence_Terminal, Dash, Quotation_Mark, ...). False with a
  // message when a file cannot be read or the property is unknown.
  bool characters(const std::string& property, std::vector<char16_t>& out, std::string& error);

  // For each character of the Basic Multilingual Plane with a canonical decomposition, the first
  // character of its full decomposition (U+00E9 and U+1EC7 give U+0065). False with a message
  // when UnicodeData.txt cannot be read.
  bool canonicalBases(std::map<char16_t, char16_t>& out, std::string& error);

 private:
  bool readLines(const std::string& name, std::vector<std::string>& lines, std::string& error);
  bool categoryCharacters(const std::string& category, std::vector<char16_t>& out,
                          std::string& error);
  bool binaryPropertyCharacters(const std::string& name, std::vector<char16_t>& out,
                                std::string& error);

  std::string folder_;
  std::vector<std::string> unicodeData_;
  std::vector<std::string> propList_;
};

}  // namespace localefile
