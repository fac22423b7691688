// The open Japanese dictionary (OpenJapaneseDictionary.h) as the build keeps it for the Japanese
// writers, read once from mozc-server:
//
//   open_dictionary_tokens.tsv: one token a line, "reading\tsurface\tleft id\tright id\tcost\n"
//     (UTF-8, decimal numbers), in the dictionary's order; spelling corrections are left out.
//   open_dictionary_connections.bin: uint16 rights, uint16 lefts, then int16 costs[rights][lefts]
//     (the cost of a word of right id r followed by one of left id l at r * lefts + l), all
//     little-endian.
//   open_dictionary_phrase_edges.tsv: one line for each class id from 0, "start\tend\n", the
//     costs of a phrase that begins or ends with a word of the class (decimal, may be negative).
#pragma once

#include <string>
#include <vector>

#include "ConnectionMatrix.h"
#include "OpenJapaneseDictionary.h"

namespace cjktable {

inline constexpr char kOpenDictionaryTokensFile[] = "open_dictionary_tokens.tsv";
inline constexpr char kOpenDictionaryConnectionsFile[] = "open_dictionary_connections.bin";
inline constexpr char kOpenDictionaryPhraseEdgesFile[] = "open_dictionary_phrase_edges.tsv";

// Writes the three files into `folder`, each aside and renamed into place. False with a message
// when a file cannot be written or a token holds a tab or a line break, which the table cannot.
bool writeOpenDictionaryFiles(const OpenDictionary& dictionary, const std::string& folder,
                              std::string& error);

// Reads the token table back; false with a message naming the line when a line is malformed.
bool readOpenDictionaryTokens(const std::string& path, std::vector<OpenDictionaryToken>* out,
                              std::string& error);

// Reads the connection file back; false with a message when its size is not the one its header
// gives.
bool readOpenDictionaryConnections(const std::string& path, ConnectionMatrix* out,
                                   std::string& error);

// Reads the phrase edge costs back; false with a message naming the line when a line is malformed.
bool readOpenDictionaryPhraseEdges(const std::string& path, std::vector<PhraseEdgeCosts>* out,
                                   std::string& error);

}  // namespace cjktable
