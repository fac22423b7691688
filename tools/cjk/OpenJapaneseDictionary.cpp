/*
 * Decodes the dictionary data set embedded in a larger file into an OpenDictionary. The image is
 * located by magic, size and checksum, then split into named chunks, from which the tokens, the
 * connection matrix and the phrase edge costs are read. Two tries give the readings and spellings
 * in id order; the token array has one element for each reading, and its tokens name spellings by
 * id. The byte spans are views of the caller's buffer, which must live until decoding ends, while
 * the result owns its data. A separate last step can add phrase start costs to the finished
 * matrix.
 */
#include "OpenJapaneseDictionary.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

#include "Sha1.h"
#include "Utf16Text.h"

namespace cjktable {

namespace {

using Bytes = std::span<const uint8_t>;

constexpr uint8_t kMagic[] = {0xEF, 'M', 'O', 'Z', 'C', '\r', '\n'};
// From the front: the metadata's size (8 bytes), the SHA-1 (20) and the size of the whole image
// (8).
constexpr size_t kFooterSize = 8 + 20 + 8;
constexpr uint32_t kDictionaryMagic = 20110701;
constexpr uint16_t kConnectionMagic = 0xCDAB;
constexpr uint16_t kMaxClasses = 4096;
constexpr std::string_view kEngineVersion = "24";

// The dictionary's sections, named by a fingerprint of their one-letter names.
constexpr uint8_t kValueTrieName[] = {0xa0, 0x5a, 0x6c, 0x21, 0x0d, 0x39, 0x34, 0xbb};
constexpr uint8_t kTokenArrayName[] = {0x2c, 0xcc, 0x02, 0x1c, 0x3a, 0x90, 0xf4, 0x93};
constexpr uint8_t kKeyTrieName[] = {0x95, 0x89, 0x3b, 0xd7, 0xd3, 0xd1, 0x5b, 0xa2};
constexpr uint8_t kPosTableName[] = {0x3a, 0x11, 0x35, 0xaf, 0xd0, 0x5b, 0xe8, 0x74};

// Returns false so that a check can set its message and leave in one statement.
bool fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

// Assembled from single bytes, so neither the alignment of `p` nor the host's byte order matters.
// The caller must have checked the length.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
// The two sizes in the footer are big-endian, unlike the little-endian numbers of the chunks.
uint64_t be64(const uint8_t* p) {
  uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value = value << 8 | p[i];
  return value;
}
// Rounds up to a multiple of four: 5 gives 8, and 8 stays 8.
uint64_t align4(uint64_t value) { return (value + 3) & ~uint64_t{3}; }
// Counts from the lowest bit of the first byte, so bit 10 is bit 2 of byte 1. There is no bounds
// check here.
bool bitAt(const uint8_t* bits, uint64_t i) { return (bits[i / 8] >> (i % 8)) & 1; }

// `size` bytes at `offset` of `bytes`, or nothing when they are not all there.
std::optional<Bytes> slice(Bytes bytes, uint64_t offset, uint64_t size) {
  // The offset is tested first so that the subtraction cannot wrap; adding offset and size instead
  // could overflow.
  if (offset > bytes.size() || size > bytes.size() - offset) return std::nullopt;
  return bytes.subspan(offset, size);
}

bool isScalarValue(char32_t code) { return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF); }

// The reading codec's swap, its own inverse, which gives kana one byte in UTF-8.
char32_t swapKana(char32_t code) {
  // The ranges pair up one to one: あ (U+3042) is stored as 0x02, and 0x02 decodes to U+3042. ASCII
  // letters up to 0x75 trade places with kana too, while 0x20 to 0x3F, which hold the digits, stay
  // as they are.
  if (code >= 0x3041 && code <= 0x305F) return code - 0x3040;
  if (code >= 0x0001 && code <= 0x001F) return code + 0x3040;
  if (code >= 0x3060 && code <= 0x3095) return code - 0x3020;
  if (code >= 0x0040 && code <= 0x0075) return code + 0x3020;
  if (code >= 0x30FB && code <= 0x30FC) return code - 0x3085;
  if (code >= 0x0076 && code <= 0x0077) return code + 0x3085;
  return code;
}

// Gives nothing when the stored bytes do not decode to valid code points. katakanaOf relies on
// this check when it reads the result without testing.
std::optional<std::string> decodeReading(std::string_view stored) {
  std::string out;
  for (size_t at = 0; at < stored.size();) {
    const auto code = nextCodePoint(stored, at);
    if (!code || !isScalarValue(*code)) return std::nullopt;
    appendUtf8(out, swapKana(*code));
  }
  return out;
}

// The first byte of a character selects its form and so its length. A character cut off by the end
// of the string, or a code that is no scalar value, rejects the whole spelling.
std::optional<std::string> decodeSurface(std::string_view stored) {
  std::string out;
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(stored[i]); };
  for (size_t at = 0; at < stored.size();) {
    const uint8_t lead = byte(at);
    const size_t left = stored.size() - at - 1;
    char32_t code = 0;
    size_t length = 1;
    if (lead >= 0x01 && lead <= 0x4A) {
      if (left < 1) return std::nullopt;
      // Two bytes cover U+4E00 to U+97FF: 18 E5 gives 0x4E00 + 0x17 * 256 + 0xE5 = U+65E5 (日).
      code = 0x4E00 + (lead - 1) * 256 + byte(at + 1);
      length = 2;
    } else if (lead >= 0x4B && lead <= 0x9E) {
      code = 0x3041 + (lead - 0x4B);
    } else if (lead >= 0x9F && lead <= 0xFB) {
      code = 0x30A1 + (lead - 0x9F);
    } else if (lead == 0xFC || lead == 0xFD) {
      if (left < 1) return std::nullopt;
      // The form for codes with one zero byte: FC 41 is U+0041, and FD 30 is U+3000.
      code = lead == 0xFC ? byte(at + 1) : char32_t{byte(at + 1)} << 8;
      length = 2;
    } else if (lead == 0xFE) {
      if (left < 2) return std::nullopt;
      code = char32_t{byte(at + 1)} << 8 | byte(at + 2);
      length = 3;
    } else if (lead == 0xFF) {
      if (left < 1) return std::nullopt;
      const uint8_t form = byte(at + 1);
      // Bit 0x80 of the form byte says the middle byte is zero and left out; 0x40 says the same of
      // the low byte. FF 02 0B 9F is U+20B9F in four bytes, while FF C2 is U+20000 in two.
      const size_t more = ((form & 0x80) ? 0 : 1) + ((form & 0x40) ? 0 : 1);
      if (left < 1 + more) return std::nullopt;
      size_t next = at + 2;
      // The middle byte must be taken before the low one, as both advance `next`.
      const char32_t middle = (form & 0x80) ? 0 : byte(next++);
      const char32_t low = (form & 0x40) ? 0 : byte(next++);
      code = char32_t{form & 0x1Fu} << 16 | middle << 8 | low;
      length = next - at;
    } else {
      // Only a lead byte of 0 gets here.
      return std::nullopt;
    }
    // The three-byte form can spell a surrogate and the 0xFF form a code above U+10FFFF.
    if (!isScalarValue(code)) return std::nullopt;
    appendUtf8(out, code);
    at += length;
  }
  return out;
}

// The reading in katakana: the hiragana that have a katakana beside them move over (ゔ too; ゕ, ゖ
// and the iteration marks stay).
std::string katakanaOf(std::string_view reading) {
  std::string out;
  for (size_t at = 0; at < reading.size();) {
    char32_t code = *nextCodePoint(reading, at);  // readings are checked when decoded
    // The two kana blocks lie 0x60 apart: あ (U+3042) becomes ア (U+30A2).
    if (code >= 0x3041 && code <= 0x3094) code += 0x60;
    appendUtf8(out, code);
  }
  return out;
}

// The image: where its footer says it is, and its chunks by name.
struct Chunk {
  std::string name;
  // A view into the image, not a copy.
  Bytes bytes;
};

// A base-128 number of the metadata, moving `at` past it.
bool readVarint(Bytes bytes, size_t& at, uint64_t* out) {
  uint64_t value = 0;
  // Seven bits a byte, lowest first, with the top bit set on all but the last byte: AC 02 is 44 +
  // 2 * 128 = 300. It gives up after ten bytes or at the end of the data, and `at` has moved even
  // then.
  for (int shift = 0; shift < 64 && at < bytes.size(); shift += 7) {
    const uint8_t b = bytes[at++];
    value |= uint64_t{b & 0x7Fu} << shift;
    if ((b & 0x80) == 0) {
      *out = value;
      return true;
    }
  }
  return false;
}

bool readMetadataEntry(Bytes image, Bytes entry, uint64_t chunksEnd, Chunk* out,
                       std::string& error) {
  uint64_t offset = 0;
  uint64_t size = 0;
  bool named = false;
  // A field is a tag byte and a number. After 0x0A the number is the length of the name that
  // follows; after 0x10 and 0x18 it is the chunk's offset and size. A repeated field overrides the
  // earlier one.
  for (size_t at = 0; at < entry.size();) {
    const uint8_t tag = entry[at++];
    uint64_t value = 0;
    if (!readVarint(entry, at, &value)) return fail(error, "metadata entry cut short");
    if (tag == 0x0A) {
      if (value > entry.size() - at) return fail(error, "metadata entry name runs past the entry");
      out->name.assign(reinterpret_cast<const char*>(entry.data() + at), value);
      at += value;
      named = true;
    } else if (tag == 0x10) {
      offset = value;
    } else if (tag == 0x18) {
      size = value;
    } else {
      return fail(error, "metadata entry field " + std::to_string(tag) + " not understood");
    }
  }
  if (!named) return fail(error, "metadata entry without a name");
  // A chunk must lie between the magic and the metadata. An entry without an offset keeps 0 and
  // fails here; one without a size gives an empty chunk.
  if (offset < sizeof kMagic || offset > chunksEnd || size > chunksEnd - offset) {
    return fail(error, "chunk \"" + out->name + "\" at " + std::to_string(offset) + " (" +
                           std::to_string(size) + " bytes) lies outside the image's chunks");
  }
  out->bytes = image.subspan(offset, size);
  return true;
}

// The image must hold at least the magic and the footer, 43 bytes, or the subtractions below would
// wrap. findImage accepts nothing shorter.
bool readChunks(Bytes image, std::vector<Chunk>* out, std::string& error) {
  const uint64_t metadataSize = be64(image.data() + image.size() - kFooterSize);
  if (metadataSize > image.size() - kFooterSize - sizeof kMagic) {
    return fail(error, "metadata size " + std::to_string(metadataSize) + " exceeds the image");
  }
  // The metadata sits right before the footer. In an image of 1000 bytes with 100 of metadata, it
  // starts at 1000 - 36 - 100 = 864, which is also the limit for the chunks.
  const uint64_t chunksEnd = image.size() - kFooterSize - metadataSize;
  const Bytes metadata = image.subspan(chunksEnd, metadataSize);
  for (size_t at = 0; at < metadata.size();) {
    uint64_t length = 0;
    if (metadata[at++] != 0x0A || !readVarint(metadata, at, &length) ||
        length > metadata.size() - at) {
      return fail(error, "metadata is not a list of chunk entries");
    }
    Chunk chunk;
    if (!readMetadataEntry(image, metadata.subspan(at, length), chunksEnd, &chunk, error)) {
      return false;
    }
    out->push_back(std::move(chunk));
    at += length;
  }
  return true;
}

// The first chunk of a name wins. The pointer goes into the vector, which must not grow while it
// is in use.
const Chunk* findChunk(const std::vector<Chunk>& chunks, std::string_view name) {
  for (const Chunk& chunk : chunks) {
    if (chunk.name == name) return &chunk;
  }
  return nullptr;
}

// The image inside `file`: a magic from which the size in a footer reaches exactly to that
// footer's end, with a matching SHA-1.
bool findImage(Bytes file, Bytes* out, std::string& error) {
  // The magic's bytes may also occur by chance, so its occurrences are gathered as candidates and
  // tested in turn.
  std::vector<size_t> magics;
  for (auto at = file.begin();
       (at = std::search(at, file.end(), std::begin(kMagic), std::end(kMagic))) != file.end();
       ++at) {
    magics.push_back(static_cast<size_t>(at - file.begin()));
  }
  if (magics.empty()) return fail(error, "no data set in the file (its magic is missing)");
  std::optional<size_t> badChecksum;
  for (size_t start : magics) {
    // Nothing at the front of the image gives its length, so each possible end is tried. An image
    // of 5000 bytes at offset 1000 is met at end 6000, where the last eight bytes read 5000.
    for (size_t end = start + sizeof kMagic + kFooterSize; end <= file.size(); ++end) {
      if (be64(file.data() + end - 8) != end - start) continue;
      const Bytes image = file.subspan(start, end - start);
      // The last 28 bytes, the digest and the image size, are not hashed; the metadata size before
      // them is.
      const Sha1Digest digest = sha1(image.first(image.size() - 28));
      if (!std::equal(digest.begin(), digest.end(), image.end() - 28)) {
        // A size can match by chance, so the search goes on; the offset is kept only for the
        // message below.
        badChecksum = start;
        continue;
      }
      *out = image;
      return true;
    }
  }
  if (badChecksum) {
    return fail(error, "the data set at offset " + std::to_string(*badChecksum) +
                           " does not match its SHA-1 (damaged)");
  }
  return fail(error, "no footer gives the size of a data set at a magic (truncated or damaged)");
}

bool checkVersion(const std::vector<Chunk>& chunks, std::string& error) {
  const Chunk* version = findChunk(chunks, "version");
  if (version == nullptr) return fail(error, "the data set names no version");
  const std::string text(version->bytes.begin(), version->bytes.end());
  // Only the part before the first dot counts: "24.1" passes. A text without a dot is compared
  // whole.
  if (text.substr(0, text.find('.')) != kEngineVersion) {
    return fail(error, "data set version \"" + text + "\" is not engine version " +
                           std::string(kEngineVersion) + ", whose layout this reader knows");
  }
  return true;
}

// The dictionary's sections by name.
struct DictionarySections {
  // Views into the dictionary chunk: the reading trie, the spelling trie, the token array and the
  // table of frequent class pairs.
  Bytes keys, values, tokens, pos;
};

bool readDictionarySections(Bytes dict, DictionarySections* out, std::string& error) {
  // The length test comes first, since le32 does not check. The message tests again because a
  // chunk of 4 to 7 bytes still has a magic to show.
  if (dict.size() < 8 || le32(dict.data()) != kDictionaryMagic) {
    return fail(error,
                "the dictionary chunk is not a dictionary of this layout (magic " +
                    (dict.size() < 4 ? std::string("missing") : std::to_string(le32(dict.data()))) +
                    ", expected " + std::to_string(kDictionaryMagic) + ")");
  }
  std::optional<Bytes> keys, values, tokens, pos;
  // The list starts at byte 8; bytes 4 to 7 are not looked at.
  for (uint64_t at = 8;;) {
    if (at + 4 > dict.size()) return fail(error, "the dictionary's section list has no end");
    const uint32_t length = le32(dict.data() + at);
    // A length of 0 ends the list, so a section cannot be empty.
    if (length == 0) break;
    const auto name = slice(dict, at + 4, 8);
    const auto body = slice(dict, at + 12, length);
    if (!name || !body) return fail(error, "a dictionary section runs past the chunk");
    const auto named = [&](const uint8_t* expected) {
      return std::equal(name->begin(), name->end(), expected);
    };
    // Sections of other names are passed over, and of two with the same name the later one counts.
    if (named(kKeyTrieName)) keys = body;
    if (named(kValueTrieName)) values = body;
    if (named(kTokenArrayName)) tokens = body;
    if (named(kPosTableName)) pos = body;
    // Sections start on multiples of four. One at 8 with a length of 10 has its body at 20 to 29,
    // so the next starts at 32.
    at = align4(at + 12 + length);
  }
  if (!keys || !values || !tokens || !pos) {
    return fail(error, "the dictionary lacks its reading, spelling, token or class section");
  }
  *out = {*keys, *values, *tokens, *pos};
  return true;
}

// Every key of a trie in id order, as stored, from one pass over the LOUDS bits: the k-th 1 bit
// is node k, and the 0s before it count its parent.
bool readTrieKeys(Bytes trie, const char* what, std::vector<std::string>* out, std::string& error) {
  const auto bad = [&](const std::string& why) {
    return fail(error, std::string("the ") + what + " trie " + why);
  };
  if (trie.size() < 16) return bad("is cut short");
  const uint32_t loudsBytes = le32(trie.data());
  const uint32_t terminalBytes = le32(trie.data() + 4);
  const uint32_t labelBits = le32(trie.data() + 8);
  const uint32_t nodes = le32(trie.data() + 12);
  if (labelBits != 8) return bad("has labels of " + std::to_string(labelBits) + " bits, not 8");
  // The LOUDS bits, terminal bits and labels follow the 16-byte header in that order, the first
  // two padded to four bytes.
  const uint64_t terminalAt = 16 + align4(loudsBytes);
  const uint64_t labelsAt = terminalAt + align4(terminalBytes);
  const auto louds = slice(trie, 16, loudsBytes);
  const auto terminal = slice(trie, terminalAt, terminalBytes);
  const auto labels = slice(trie, labelsAt, nodes);
  if (!louds || !terminal || !labels) return bad("runs past its section");
  // Node n has its terminal bit at n - 1, so this keeps the loops below within the terminal bytes.
  if (uint64_t{terminalBytes} * 8 < nodes) return bad("has fewer terminal bits than nodes");
  // Indexed by node number from 1; the sum is taken in 64 bits so that the largest node count
  // cannot wrap.
  std::vector<uint32_t> parents(uint64_t{nodes} + 1, 0);
  uint32_t ones = 0;
  uint32_t zeros = 0;
  // With the bits 1 0 1 1 0 1 0 0, node 1 is the root, nodes 2 and 3 have one 0 before them and so
  // parent 1, and node 4 has two and so parent 2. Padding must be 0 bits, as a 1 would count as a
  // node.
  for (uint64_t i = 0; i < uint64_t{loudsBytes} * 8; ++i) {
    if (!bitAt(louds->data(), i)) {
      ++zeros;
      continue;
    }
    // Tested before `parents` is written, which has no slot beyond `nodes`.
    if (++ones > nodes) return bad("has more nodes than labels");
    // The root comes first, below the super-root 0; every other node's parent came before it.
    if (ones == 1 ? zeros != 0 : zeros == 0 || zeros >= ones) return bad("is not a tree");
    parents[ones] = zeros;
  }
  if (ones != nodes) return bad("has fewer nodes than labels");
  uint64_t keys = 0;
  for (uint32_t node = 1; node <= nodes; ++node) keys += bitAt(terminal->data(), node - 1);
  out->reserve(keys);
  std::string key;
  for (uint32_t node = 1; node <= nodes; ++node) {
    if (!bitAt(terminal->data(), node - 1)) continue;
    key.clear();
    // Climbs to the root, which adds no label, and so gathers the key backwards. The climb ends
    // because a parent's number is lower than its child's. A terminal root gives an empty key.
    for (uint32_t at = node; at != 1; at = parents[at]) key += static_cast<char>((*labels)[at - 1]);
    std::reverse(key.begin(), key.end());
    // The position in `out` is the key's id, so nothing may be skipped or reordered here.
    out->push_back(key);
  }
  return true;
}

// The token array's elements: where each starts and how long it is, within the blobs.
bool readTokenElements(Bytes array, size_t count, Bytes* blobs,
                       std::vector<std::pair<uint64_t, uint64_t>>* out, std::string& error) {
  // The header gives the index's length, the base length of an element and the step by which it
  // can grow; its last four bytes are not read.
  if (array.size() < 16) return fail(error, "the token array is cut short");
  const uint32_t indexBytes = le32(array.data());
  const uint64_t base = le32(array.data() + 4);
  const uint64_t step = le32(array.data() + 8);
  const auto index = slice(array, 16, indexBytes);
  if (!index) return fail(error, "the token array's index runs past its section");
  *blobs = array.subspan(16 + indexBytes);
  uint64_t ones = 0;
  // A 0 bit starts an element and each 1 after it lengthens that element by a step. With base 4
  // and step 2, the bits 0 1 1 0 give a first element of 8 bytes at 0 and a second at 4 * 1 + 2 *
  // 2 = 8. The loop stops at count + 1 elements, the extra one being the end marker.
  for (uint64_t i = 0; i < uint64_t{indexBytes} * 8 && out->size() <= count; ++i) {
    if (bitAt(index->data(), i)) {
      ++ones;
      if (!out->empty()) out->back().second += step;
    } else {
      out->emplace_back(base * out->size() + step * ones, base);
    }
  }
  if (out->size() <= count) {
    return fail(error, "the token array holds " + std::to_string(out->size()) + " elements for " +
                           std::to_string(count) + " readings and its end");
  }
  for (const auto& [start, length] : *out) {
    if (start > blobs->size() || length > blobs->size() - start) {
      return fail(error, "a token array element runs past its section");
    }
  }
  const auto& [endStart, endLength] = out->back();
  // The length is tested first: an empty element may start at the very end of the blobs, where
  // there is no byte to read.
  if (endLength == 0 || (*blobs)[endStart] != 0xFF) {
    return fail(error, "the token array does not end after the last reading");
  }
  // Without the marker, an element's index equals its reading's id.
  out->pop_back();
  return true;
}

// What the tokens of a reading are read against.
struct TokenSources {
  // In id order, as the tokens refer to spellings by index.
  const std::vector<std::string>& surfaces;
  // Four bytes an entry, the right id in the lower half and the left id in the upper.
  Bytes pos;
};

// The tokens of one reading from its element, appended to `out`.
bool readTokens(Bytes element, const std::string& reading, const TokenSources& sources,
                std::vector<OpenDictionaryToken>* out, std::string& error) {
  const auto bad = [&](const std::string& why) {
    return fail(error, "a token of the reading \"" + reading + "\" " + why);
  };
  size_t at = 0;
  // Returns null without moving when fewer than `n` bytes remain. A take of 0 bytes inside an
  // element still gives a pointer, so the cases that copy from the previous token pass the same
  // null check.
  const auto take = [&](size_t n) -> const uint8_t* {
    if (n > element.size() - at) return nullptr;
    at += n;
    return element.data() + at - n;
  };
  // Earlier readings' tokens are already in `out`; this mark keeps "previous" within the present
  // reading.
  const size_t first = out->size();
  for (bool last = false; !last;) {
    const uint8_t* flags = take(1);
    if (flags == nullptr) return bad("runs past its element");
    // The last token is marked by its own flag, so bytes left over in the element are not read.
    last = (*flags & 0x80) != 0;
    const bool crammed = (*flags & 0x40) != 0;
    // In the crammed form the low six flag bits belong to the spelling id. Zero kinds then mean a
    // class from the frequent table, a spelling by id and no correction.
    const uint8_t kinds = crammed ? 0 : *flags;
    OpenDictionaryToken token;
    token.reading = reading;
    token.correction = (kinds & 0x10) != 0;
    const bool hasPrevious = out->size() > first;
    const int posKind = (kinds >> 2) & 3;
    const int valueKind = kinds & 3;
    if ((posKind == 3 || valueKind == 3) && !hasPrevious) return bad("refers to no previous token");
    const uint8_t* p = take(posKind == 0 ? 1 : posKind == 1 ? 3 : posKind == 2 ? 2 : 0);
    if (p == nullptr) return bad("runs past its element");
    if (posKind == 0) {
      if (uint64_t{*p} * 4 + 4 > sources.pos.size()) return bad("names a missing frequent class");
      const uint32_t ids = le32(sources.pos.data() + *p * 4);
      token.leftId = static_cast<uint16_t>(ids >> 16);
      token.rightId = static_cast<uint16_t>(ids);
    } else if (posKind == 1) {
      // Two 12-bit ids in three bytes: 23 61 45 gives left 0x123 and right 0x456.
      token.leftId = static_cast<uint16_t>(p[0] | (p[1] & 0x0F) << 8);
      token.rightId = static_cast<uint16_t>(p[1] >> 4 | p[2] << 4);
    } else if (posKind == 2) {
      token.leftId = token.rightId = le16(p);
    } else {
      token.leftId = out->back().leftId;
      token.rightId = out->back().rightId;
    }
    const uint8_t* cost = take(1);
    if (cost == nullptr) return bad("runs past its element");
    // With the top bit set, one byte gives a cost in steps of 256: 8C is 12 * 256 = 3072.
    // Otherwise a second byte follows as the low half: 0C 34 is 3124.
    if (*cost & 0x80) {
      token.cost = static_cast<uint16_t>((*cost & 0x7F) << 8);
    } else {
      const uint8_t* low = take(1);
      if (low == nullptr) return bad("runs past its element");
      token.cost = static_cast<uint16_t>(*cost << 8 | *low);
    }
    if (valueKind == 0) {
      const uint8_t* id = take(crammed ? 2 : 3);
      if (id == nullptr) return bad("runs past its element");
      // The crammed id has 22 bits, the top six from the flags: flags 41 and bytes 34 12 give
      // 0x11234. The full form has 24 bits, low byte first.
      const uint32_t value = crammed
                                 ? uint32_t{le16(id)} | uint32_t{*flags & 0x3Fu} << 16
                                 : uint32_t{id[0]} | uint32_t{id[1]} << 8 | uint32_t{id[2]} << 16;
      if (value >= sources.surfaces.size()) return bad("names a missing spelling");
      token.surface = sources.surfaces[value];
    } else if (valueKind == 1) {
      token.surface = reading;
    } else if (valueKind == 2) {
      token.surface = katakanaOf(reading);
    } else {
      token.surface = out->back().surface;
    }
    // Corrections are kept as well, with their flag set, since the next token may take its class
    // or spelling from one.
    out->push_back(std::move(token));
  }
  return true;
}

bool readSystemDictionary(Bytes dict, OpenDictionary* out, std::string& error) {
  DictionarySections sections;
  if (!readDictionarySections(dict, &sections, error)) return false;
  std::vector<std::string> readings;
  std::vector<std::string> surfaces;
  // The trie order must survive decoding, because it is what ties readings to elements and tokens
  // to spellings. The loops below therefore decode in place.
  if (!readTrieKeys(sections.keys, "reading", &readings, error) ||
      !readTrieKeys(sections.values, "spelling", &surfaces, error)) {
    return false;
  }
  for (std::string& reading : readings) {
    auto text = decodeReading(reading);
    if (!text) return fail(error, "a reading is not in the reading code");
    reading = std::move(*text);
  }
  for (std::string& surface : surfaces) {
    auto text = decodeSurface(surface);
    if (!text) return fail(error, "a spelling is not in the spelling code");
    surface = std::move(*text);
  }
  Bytes blobs;
  std::vector<std::pair<uint64_t, uint64_t>> elements;
  if (!readTokenElements(sections.tokens, readings.size(), &blobs, &elements, error)) return false;
  const TokenSources sources{surfaces, sections.pos};
  // A reading has one or two tokens, seldom more.
  out->tokens.reserve(readings.size() * 3 / 2);
  for (size_t id = 0; id < readings.size(); ++id) {
    const Bytes element = blobs.subspan(elements[id].first, elements[id].second);
    if (!readTokens(element, readings[id], sources, &out->tokens, error)) return false;
  }
  out->readings = readings.size();
  return true;
}

// One row of the connection chunk from `at`, moving `at` past it.
bool readConnectionRow(Bytes conn, uint64_t& at, uint16_t rid, uint16_t resolution, int16_t* row,
                       uint16_t lefts, std::string& error) {
  const auto bad = [&](const std::string& why) {
    return fail(error, "connection row " + std::to_string(rid) + " " + why);
  };
  // One bit stands for eight columns, rounded up to whole 32-bit words: 300 columns need (300 +
  // 255) / 256 = 2 words, or 8 bytes.
  const uint64_t chunkBitBytes = (uint64_t{lefts} + 8 * 32 - 1) / (8 * 32) * 4;
  const auto header = slice(conn, at, 4);
  if (!header) return bad("runs past the chunk");
  const uint16_t compactBytes = le16(header->data());
  const uint16_t valueBytes = le16(header->data() + 2);
  const auto chunkBits = slice(conn, at + 4, chunkBitBytes);
  const auto compact = slice(conn, at + 4 + chunkBitBytes, compactBytes);
  const auto values = slice(conn, at + 4 + chunkBitBytes + compactBytes, valueBytes);
  if (!chunkBits || !compact || !values) return bad("runs past the chunk");
  at += 4 + chunkBitBytes + compactBytes + valueBytes;
  // At resolution 1 costs are stored exactly in two bytes; otherwise in one byte, to be multiplied
  // by the resolution.
  const size_t valueSize = resolution == 1 ? 2 : 1;
  size_t compactAt = 0;
  size_t valueAt = 0;
  // Two levels of bits find the stored costs. If chunk bit 3 is set and its compact byte has bit
  // 2, the next cost belongs to column 3 * 8 + 2 = 26. Columns without a bit keep the default the
  // caller filled in.
  for (uint64_t c = 0; c < chunkBitBytes * 8; ++c) {
    if (!bitAt(chunkBits->data(), c)) continue;
    if (compactAt >= compact->size()) return bad("has fewer cost bits than its chunks ask for");
    const uint8_t bits = (*compact)[compactAt++];
    for (int j = 0; j < 8; ++j) {
      if (!((bits >> j) & 1)) continue;
      const uint64_t lid = c * 8 + j;
      // Without this, a stray bit in the last group would write into the next row, or past the
      // matrix.
      if (lid >= lefts) return bad("has a cost beyond its last column");
      if (valueAt + valueSize > values->size()) return bad("has fewer costs than its bits");
      uint32_t value = 0;
      if (valueSize == 2) {
        value = le16(values->data() + valueAt);
      } else {
        const uint8_t stored = (*values)[valueAt];
        // 255 is reserved for a missing connection. Other bytes are scaled: 10 at resolution 64 is
        // 640.
        value = stored == 255 ? uint32_t{kNoConnection} : uint32_t{stored} * resolution;
      }
      valueAt += valueSize;
      if (value > INT16_MAX) return bad("has a cost beyond 32767");
      row[lid] = static_cast<int16_t>(value);
    }
  }
  return true;
}

bool readConnections(Bytes conn, ConnectionMatrix* out, std::string& error) {
  if (conn.size() < 8 || le16(conn.data()) != kConnectionMagic) {
    return fail(error, "the connection chunk is not a connection matrix of this layout");
  }
  const uint16_t resolution = le16(conn.data() + 2);
  const uint16_t rights = le16(conn.data() + 4);
  const uint16_t lefts = le16(conn.data() + 6);
  if (resolution == 0) return fail(error, "the connection matrix has a resolution of 0");
  // A token's classes in their full form are 12-bit ids.
  if (rights > kMaxClasses || lefts > kMaxClasses) {
    return fail(error, "the connection matrix of " + std::to_string(rights) + " x " +
                           std::to_string(lefts) + " classes is larger than 4096 x 4096");
  }
  // One default cost for each right id, used where its row stores nothing.
  const auto defaults = slice(conn, 8, uint64_t{rights} * 2);
  if (!defaults) return fail(error, "the connection matrix's default costs run past the chunk");
  ConnectionMatrix matrix;
  matrix.rights = rights;
  matrix.lefts = lefts;
  matrix.costs.resize(size_t{rights} * lefts);
  // The defaults are padded to an even number, so that the rows start on a multiple of four: 3
  // defaults take the room of 4, and the rows start at 16.
  uint64_t at = 8 + (uint64_t{rights} + (rights & 1)) * 2;
  for (uint16_t rid = 0; rid < rights; ++rid) {
    const uint16_t fallback = le16(defaults->data() + 2 * rid);
    if (fallback > INT16_MAX) return fail(error, "a default connection cost exceeds 32767");
    int16_t* row = matrix.costs.data() + size_t{rid} * lefts;
    // The row must be filled before it is read, since the stored costs overwrite the default.
    std::fill(row, row + lefts, static_cast<int16_t>(fallback));
    if (!readConnectionRow(conn, at, rid, resolution, row, lefts, error)) return false;
  }
  // The rows fill the chunk, up to its padding to four bytes.
  if (at != conn.size() && align4(at) != conn.size()) {
    return fail(error, "the connection matrix ends " + std::to_string(conn.size() - at) +
                           " bytes before its chunk");
  }
  *out = std::move(matrix);
  return true;
}

bool readPhraseEdges(Bytes chunk, uint16_t classes, std::vector<PhraseEdgeCosts>* out,
                     std::string& error) {
  // Two signed 16-bit costs for each class, start before end, in class order.
  if (chunk.size() != uint64_t{classes} * 4) {
    return fail(error, "the phrase edge costs (\"bdry\") hold " + std::to_string(chunk.size()) +
                           " bytes, not 4 for each of the matrix's " + std::to_string(classes) +
                           " classes");
  }
  std::vector<PhraseEdgeCosts> edges(classes);
  for (uint16_t c = 0; c < classes; ++c) {
    edges[c].start = static_cast<int16_t>(le16(chunk.data() + 4 * c));
    edges[c].end = static_cast<int16_t>(le16(chunk.data() + 4 * c + 2));
  }
  *out = std::move(edges);
  return true;
}

// Every class a token names must be a row and a column of the matrix.
bool checkClasses(const OpenDictionary& dictionary, std::string& error) {
  const ConnectionMatrix& matrix = dictionary.connections;
  for (const OpenDictionaryToken& token : dictionary.tokens) {
    // Left ids are columns and right ids rows. Once this holds, the matrix can be indexed with the
    // right id of one token and the left id of another without a range check.
    if (token.leftId >= matrix.lefts || token.rightId >= matrix.rights) {
      return fail(error, "the token " + token.reading + " " + token.surface +
                             " names a class outside the connection matrix");
    }
  }
  return true;
}

}  // namespace

bool readOpenDictionary(std::span<const uint8_t> file, OpenDictionary* out, std::string& error) {
  Bytes image;
  std::vector<Chunk> chunks;
  // The order matters: readChunks needs the minimum size findImage ensures, and the version is
  // itself a chunk.
  if (!findImage(file, &image, error) || !readChunks(image, &chunks, error) ||
      !checkVersion(chunks, error)) {
    return false;
  }
  const Chunk* dict = findChunk(chunks, "dict");
  const Chunk* conn = findChunk(chunks, "conn");
  const Chunk* edges = findChunk(chunks, "bdry");
  if (dict == nullptr || conn == nullptr || edges == nullptr) {
    return fail(error,
                "the data set has no dictionary (\"dict\"), connections (\"conn\") or phrase "
                "edge costs (\"bdry\")");
  }
  OpenDictionary dictionary;
  // The connections must be read before the phrase edges, which are checked against the number of
  // lefts, and the class check needs both tokens and matrix. `out` is assigned only after the last
  // check.
  if (!readSystemDictionary(dict->bytes, &dictionary, error) ||
      !readConnections(conn->bytes, &dictionary.connections, error) ||
      !readPhraseEdges(edges->bytes, dictionary.connections.lefts, &dictionary.phraseEdges,
                       error) ||
      !checkClasses(dictionary, error)) {
    return false;
  }
  *out = std::move(dictionary);
  return true;
}

bool readOpenDictionaryFile(const std::string& path, OpenDictionary* out, std::string& error) {
  std::error_code code;
  const auto size = std::filesystem::file_size(path, code);
  if (code || !std::filesystem::is_regular_file(path, code)) {
    return fail(error, "cannot read " + path);
  }
  std::vector<uint8_t> bytes(size);
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A short read leaves the stream failed, and a byte still to come means the file grew after its
  // size was taken; both are refused.
  if (!in || in.peek() != std::ifstream::traits_type::eof()) {
    return fail(error, "cannot read " + path);
  }
  if (!readOpenDictionary(bytes, out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

// Changes only row 0, the joins that follow right id 0, and leaves column 0 of it alone. False,
// with nothing changed, when the edges do not match the matrix's columns or there is no row. A
// second call would add the costs again.
bool addPhraseStartCosts(ConnectionMatrix* joins, const std::vector<PhraseEdgeCosts>& edges) {
  if (edges.size() != joins->lefts || joins->rights == 0) return false;
  for (uint16_t c = 1; c < joins->lefts; ++c) {
    int16_t& join = joins->costs[c];
    // A missing connection stays missing, even where the start cost is negative.
    if (join >= kNoConnection) continue;
    const long added = std::lround(kPhraseStartShare * edges[c].start);
    // Capped one below kNoConnection, so that a high start cost cannot turn an existing join into
    // a missing one.
    join = static_cast<int16_t>(std::clamp<long>(join + added, INT16_MIN, kNoConnection - 1));
  }
  return true;
}

}  // namespace cjktable
