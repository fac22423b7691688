// The text description link_tool makes a ".vql" link file from. One directive a line; blank
// lines and lines starting with '#' are skipped:
//   kind K                   the kind byte (0 to 255), default 0
//   header A B C             the three header values, default 0 0 0
//   pair KEY VALUE           a pair of WordIds (decimal or 0x-hexadecimal)
//   link SMS<TAB>GENERAL     a pair by text: the SMS word is looked up in the key dictionary,
//                            the general word or phrase in the value dictionaries in turn
// The pairs are written in key order whatever order they come in.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "context/LinkFileWriter.h"

class DictionaryBase;

namespace linkfile {

struct LinkDescription {
  LinkFileContents contents;  // kind, header and the "pair" lines
  std::vector<std::pair<std::u16string, std::u16string>> textLinks;
};

// False with "line N: ..." in error at the first bad line.
bool parseLinkDescription(const std::string& text, LinkDescription* out, std::string& error);

// Appends the pair of every text link to contents: the key from the key dictionary, the value
// from the first value dictionary that holds the text. False naming the first text that none
// holds, or text links without dictionaries.
bool resolveTextLinks(const LinkDescription& description, DictionaryBase* keys,
                      const std::vector<DictionaryBase*>& values, LinkFileContents* contents,
                      std::string& error);

}  // namespace linkfile
