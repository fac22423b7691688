// The translations of a GNU gettext message catalogue (a .mo file), the text a program shows in
// a language: the corpus tools count the words of LibreOffice's own translated interface.
//
// The file (either byte order, told by its magic number 0x950412de) holds a header of seven
// 32-bit words: the magic number, the format revision, the number of strings N, the offset of
// the table of the original strings and that of the table of their translations. Each table
// holds N entries of two words, a string's length and its offset; each string is followed by a
// NUL. The entry whose original is empty is the catalogue's own header, not a message. A
// translation with plural forms holds them one after another, each ended by a NUL.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace jacorpus {

// The translations of the catalogue, each plural form apart, in the order of the file; false with
// a message when the bytes are no catalogue or a string lies outside them.
bool messageCatalogueTranslations(std::string_view bytes, std::vector<std::string>* translations,
                                  std::string* error);

}  // namespace jacorpus
