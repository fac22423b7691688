// The open Japanese dictionary that Debian's mozc-server compiles into its executable
// (/usr/lib/mozc/mozc_server): every word of its system dictionary with its reading, left and
// right class ids and cost, and the connection costs between the classes.
//
// The executable carries the data as one image, found by its own footer (all numbers
// little-endian unless marked BE):
//   "\xEFMOZC\r\n", zero padding, the chunks (each on a 4-byte boundary of the image),
//   metadata: protobuf { repeated entry = 1 { string name = 1; uint64 offset = 2;
//                                             uint64 size = 3; } }, offsets from the image's start,
//   uint64 BE metadata size, 20-byte SHA-1 of everything before it, uint64 BE image size.
// The image is trusted only when an image size in a footer reaches back exactly to a magic and
// the SHA-1 matches; the chunk "version" must name engine version 24 ("24.<data>.oss"), whose
// layouts these are.
//
// Chunk "dict": int32 20110701, int32 seed, then sections {int32 length (0 ends the list),
// 8-byte name fingerprint, the bytes, zero padding to 4}: "k" the reading trie, "v" the spelling
// trie, "t" the token array, "p" the frequent classes (uint32 lid << 16 | rid each).
//   A trie: int32 LOUDS bytes, terminal bytes, bits per label (8), label count; the LOUDS bits
//   (bit i in byte i / 8, at i % 8; "1 0", then for each node in breadth-first order a 1 per
//   child and a 0), the terminal bits (one per node), the labels (the byte into each node). The
//   k-th terminal node in breadth-first order holds the key with id k.
//   Readings are UTF-8 after swapping U+3041-U+305F with U+0001-U+001F, U+3060-U+3095 with
//   U+0040-U+0075 and U+30FB-U+30FC with U+0076-U+0077. Spellings are byte codes: 01-4A b a kanji
//   U+4E00 + (lead - 1) * 256 + b; 4B-9E hiragana from U+3041; 9F-FB katakana from U+30A1;
//   FC b U+00bb; FD b U+bb00; FE h l U+hhll; FF f [m] [r] plane f & 1F, m and r left out (zero)
//   when f has 80 and 40.
//   The token array: int32 index bytes, base length, step length, 0; the index bits (element i
//   is a 0 and k 1s, base + k * step bytes long), then the elements, one per reading id and a
//   last one starting with FF. An element is the reading's tokens: flags (80 last token, 40 the
//   spelling id's bits 16-21 in bits 0-5 with the other flag bits read as 0, 10 spelling
//   correction, bits 2-3 the classes, bits 0-1 the spelling), then
//     classes: 0 one byte into "p"; 1 three bytes, lid = b0 | (b1 & F) << 8, rid = b1 >> 4 | b2 <<
//     4;
//              2 uint16 lid = rid; 3 none, as the previous token,
//     cost:    b0 < 80: b0 << 8 | b1; else one byte, (b0 & 7F) << 8,
//     spelling: 0 the spelling trie's id (2 bytes under flag 40, else 3); 1 the reading itself;
//               2 the reading in katakana; 3 none, as the previous token.
//
// Chunk "conn": uint16 CDAB, resolution, rsize, lsize; uint16 default cost of each row (padded
// to an even count); then each row: uint16 compact bytes, uint16 value bytes, the chunk bits
// (ceil(ceil(lsize / 8) / 32) * 4 bytes; bit c: some lid in [8c, 8c + 8) differs from the
// default), for each set chunk bit a byte of bits (one per lid of the chunk), then one value per
// set bit: uint16 when the resolution is 1, else uint8 times the resolution with 255 for no
// connection.
//
// Chunk "bdry": for each class id, int16 the cost of a phrase (a word and the function words
// after it) that begins with a word of the class, then int16 the cost of one that ends with it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ConnectionMatrix.h"

namespace cjktable {

struct OpenDictionaryToken {
  std::string reading;  // UTF-8
  std::string surface;  // UTF-8
  uint16_t leftId = 0;
  uint16_t rightId = 0;
  // Half of the costs of long readings are stored to a multiple of 256.
  uint16_t cost = 0;
  // A spelling correction: the reading is a common misspelling of the surface's (ふいんき for
  // 雰囲気), offered as a hint, never as the conversion of what was typed.
  bool correction = false;
};

// What a class costs at the edges of a phrase: an auxiliary or a particle seldom begins one (せる,
// を), a verb's stem never ends one (混ん, 食べ).
struct PhraseEdgeCosts {
  int16_t start = 0;
  int16_t end = 0;
};

struct OpenDictionary {
  // Reading by reading in the order of the reading ids, each reading's tokens as stored.
  std::vector<OpenDictionaryToken> tokens;
  size_t readings = 0;
  // Square; id 0 is the start and the end of the sentence, costs 0 .. 30000 (no connection).
  ConnectionMatrix connections;
  // By class id, one for each class of the matrix.
  std::vector<PhraseEdgeCosts> phraseEdges;
};

// The connection cost that stands for "these classes never follow each other".
inline constexpr int16_t kNoConnection = 30000;

// Reads the dictionary out of `file`, an executable holding the image or the image alone. False
// with a message when no image is found or it is damaged, truncated or of another version; every
// offset and length is checked against the bytes there.
bool readOpenDictionary(std::span<const uint8_t> file, OpenDictionary* out, std::string& error);

// The same from the file at `path`.
bool readOpenDictionaryFile(const std::string& path, OpenDictionary* out, std::string& error);

// The share of a class's phrase start cost that the start of a conversion adds to its join from the
// start of the sentence: what is typed begins a phrase, so that an auxiliary, a particle or a bound
// verb that costs nothing of its own (せる, こん of 書き込ん) does not begin it where a word of its
// reading does (セル範囲, 混んでいる). Half, for a conversion also continues text committed before
// it, after which a particle may come first (が前に付いた). First candidate exact, everyday /
// help-page / Debian Reference development sets, with the words below 7000:
//   without it       85.3 / 92.9 / 84.9 %
//   a quarter        85.7 / 93.2 / 84.8 %
//   a half           85.7 / 93.3 / 84.8 %
//   three quarters   85.7 / 93.2 / 84.6 %
//   in full          85.7 / 93.1 / 84.4 % (ではじめて read 出始めて, とうちます 当地ます)
// The phrase end costs added to the joins into the end of the input gained nothing (85.7 / 93.3 /
// 84.8 % with a quarter of them; 85.3 / 92.7 / 84.8 % in full without the start costs).
inline constexpr double kPhraseStartShare = 0.5;

// Adds kPhraseStartShare of each class's phrase start cost to the join from class 0 to it (rounded,
// kept below kNoConnection; a join of kNoConnection stays so). `edges` holds a cost for each class
// of the matrix; false when it does not.
bool addPhraseStartCosts(ConnectionMatrix* joins, const std::vector<PhraseEdgeCosts>& edges);

}  // namespace cjktable
