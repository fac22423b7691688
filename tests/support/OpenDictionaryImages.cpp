/*
 * Builds binary images of a conversion data set from specs written by hand. The dictionary chunk
 * holds a trie of readings, a trie of surfaces and a token array, joined by the ids the tries hand
 * out, so both tries are built before any token. The connection chunk stores, for each row of
 * costs, a default and the departures from it. layOutChunks places chunks behind the magic and
 * notes their offsets; openDataSet then appends the metadata, its size, a digest and the total
 * size.
 */
#include "support/OpenDictionaryImages.h"

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>

#include "cjk/Sha1.h"
#include "cjk/Utf16Text.h"

namespace test {

namespace {

const std::string kMagic = "\xEFMOZC\r\n";

void le16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8 & 0xFF);
}
void le32(std::string& out, uint32_t value) {
  le16(out, value & 0xFFFF);
  le16(out, value >> 16);
}
void be64(std::string& out, uint64_t value) {
  for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xFF);
}
// Seven bits per byte, the lowest group first, with the top bit set while more follow: 300 becomes
// AC 02.
void varint(std::string& out, uint64_t value) {
  for (; value >= 0x80; value >>= 7) out += static_cast<char>((value & 0x7F) | 0x80);
  out += static_cast<char>(value);
}
void padTo4(std::string& out) {
  while (out.size() % 4 != 0) out += '\0';
}

// Bits, the first at bit 0 of byte 0, padded with 0s to whole 32-bit words.
std::string bitBytes(const std::vector<bool>& bits) {
  // Rounds up to whole words: 33 bits take 8 bytes.
  std::string out((bits.size() + 31) / 32 * 4, '\0');
  for (size_t i = 0; i < bits.size(); ++i) {
    if (bits[i]) out[i / 8] = static_cast<char>(out[i / 8] | 1 << (i % 8));
  }
  return out;
}

std::u32string codePoints(const std::string& utf8) {
  std::u32string out;
  // nextCodePoint moves `at` forward, so the loop has no step of its own.
  for (size_t at = 0; at < utf8.size();) out += cjktable::nextCodePoint(utf8, at).value();
  return out;
}

// Kana to one byte of UTF-8, and those bytes' own characters to kana.
std::string storedReading(const std::string& reading) {
  // The ranges trade places, so no two readings collide: U+3042 becomes 0x02 and 0x02 becomes
  // U+3042, while U+3060 becomes 0x40 and U+30FC becomes 0x77.
  std::string out;
  for (char32_t code : codePoints(reading)) {
    if (code >= 0x3041 && code <= 0x305F) {
      code -= 0x3040;
    } else if (code >= 0x3060 && code <= 0x3095) {
      code -= 0x3020;
    } else if (code == 0x30FB || code == 0x30FC) {
      code -= 0x3085;
    } else if (code >= 0x01 && code <= 0x1F) {
      code += 0x3040;
    } else if (code >= 0x40 && code <= 0x75) {
      code += 0x3020;
    } else if (code == 0x76 || code == 0x77) {
      code += 0x3085;
    }
    cjktable::appendUtf8(out, code);
  }
  return out;
}

std::string storedSurface(const std::string& surface) {
  std::string out;
  const auto put = [&](uint32_t byte) { out += static_cast<char>(byte); };
  for (char32_t code : codePoints(surface)) {
    // The first byte alone tells the forms apart. These kanji use 0x01 to 0x4A (U+4E9C is 01 9C),
    // hiragana 0x4B to 0x9E, katakana 0x9F to 0xFB, and 0xFC to 0xFF introduce the rest.
    if (code >= 0x4E00 && code <= 0x97FF) {
      put((code - 0x4E00) / 256 + 1);
      put((code - 0x4E00) % 256);
    } else if (code >= 0x3041 && code <= 0x3094) {
      put(0x4B + code - 0x3041);
    } else if (code >= 0x30A1 && code <= 0x30FD) {
      put(0x9F + code - 0x30A1);
    } else if (code <= 0xFF) {
      put(0xFC);
      put(code);
    } else if (code <= 0xFFFF && (code & 0xFF) == 0) {
      put(0xFD);
      put(code >> 8);
    } else if (code <= 0xFFFF) {
      put(0xFE);
      put(code >> 8);
      put(code & 0xFF);
    } else {
      const uint32_t middle = code >> 8 & 0xFF;
      const uint32_t low = code & 0xFF;
      put(0xFF);
      // Bits 0x80 and 0x40 stand for a middle or low byte that is zero and therefore not written:
      // U+1F600 gives FF 41 F6, and U+20000 gives FF C2.
      put((code >> 16) | (middle == 0 ? 0x80 : 0) | (low == 0 ? 0x40 : 0));
      if (middle != 0) put(middle);
      if (low != 0) put(low);
    }
  }
  return out;
}

// A LOUDS trie section of `keys` (stored bytes) and the id each key gets.
std::string trieSection(const std::vector<std::string>& keys,
                        std::map<std::string, uint32_t>* ids) {
  struct Node {
    std::map<uint8_t, size_t> children;
    uint8_t label = 0;
    const std::string* key = nullptr;
  };
  // Nodes refer to one another by index, because push_back may move the whole vector; nodes[at] is
  // looked up afresh after it for the same reason.
  std::vector<Node> nodes(1);
  for (const std::string& key : keys) {
    size_t at = 0;
    for (char c : key) {
      const auto label = static_cast<uint8_t>(c);
      auto found = nodes[at].children.find(label);
      if (found == nodes[at].children.end()) {
        nodes.push_back({{}, label, nullptr});
        found = nodes[at].children.emplace(label, nodes.size() - 1).first;
      }
      at = found->second;
    }
    nodes[at].key = &key;
  }
  // The list grows while it is walked, which gives breadth-first order, with siblings in unsigned
  // byte order from the map.
  std::vector<size_t> order = {0};
  for (size_t i = 0; i < order.size(); ++i) {
    for (const auto& [label, child] : nodes[order[i]].children) order.push_back(child);
  }
  // The leading 1 0 stands above the root; each node then adds a 1 per child and a closing 0. Keys
  // "a" and "b" give 10 110 0 0, with terminal bits 0 1 1.
  std::vector<bool> louds = {true, false};
  std::vector<bool> terminal;
  std::string labels;
  uint32_t nextId = 0;
  for (size_t index : order) {
    const Node& node = nodes[index];
    for (size_t i = 0; i < node.children.size(); ++i) louds.push_back(true);
    louds.push_back(false);
    terminal.push_back(node.key != nullptr);
    // The root adds a label of 0 too, so labels and terminal bits share one numbering.
    labels += static_cast<char>(node.label);
    // Ids count the terminal nodes in breadth-first order, not in the order of the keys: for "ab"
    // and "c", "c" gets 0 and "ab" gets 1. A repeated key shares one node and one id.
    if (node.key != nullptr) (*ids)[*node.key] = nextId++;
  }
  const std::string loudsBytes = bitBytes(louds);
  const std::string terminalBytes = bitBytes(terminal);
  std::string out;
  le32(out, static_cast<uint32_t>(loudsBytes.size()));
  le32(out, static_cast<uint32_t>(terminalBytes.size()));
  le32(out, 8);
  le32(out, static_cast<uint32_t>(labels.size()));
  return out + loudsBytes + terminalBytes + labels;
}

std::string tokenBytes(const OpenTokenSpec& token, bool last, const OpenDictionarySpec& spec,
                       const std::map<std::string, uint32_t>& surfaceIds) {
  std::string out;
  uint32_t surfaceId = 0;
  if (token.spelling == SpellingForm::kStored)
    surfaceId = surfaceIds.at(storedSurface(token.surface));
  uint8_t flags = last ? 0x80 : 0;
  if (token.crammed) {
    // The crammed form puts the id's top six bits where the other flags would be. Id 0x12345 then
    // leaves 01 in the flags and 45 23 at the end, against 45 23 01 in the plain form.
    flags |= 0x40 | (surfaceId >> 16 & 0x3F);
  } else {
    flags |= (token.correction ? 0x10 : 0) | static_cast<uint8_t>(token.classes) << 2 |
             static_cast<uint8_t>(token.spelling);
  }
  out += static_cast<char>(flags);
  switch (token.classes) {
    case ClassForm::kFrequent: {
      const auto pair = std::make_pair(token.leftId, token.rightId);
      const auto found = std::find(spec.frequentClasses.begin(), spec.frequentClasses.end(), pair);
      if (found == spec.frequentClasses.end()) throw std::logic_error("frequent class not listed");
      // The position in the list is the stored byte, and openDictionaryChunk writes its table in
      // the same order.
      out += static_cast<char>(found - spec.frequentClasses.begin());
      break;
    }
    case ClassForm::kFull:
      // Two 12-bit ids share three bytes: left 0x123 and right 0x456 give 23 61 45.
      out += static_cast<char>(token.leftId & 0xFF);
      out += static_cast<char>((token.leftId >> 8 & 0x0F) | (token.rightId & 0x0F) << 4);
      out += static_cast<char>(token.rightId >> 4);
      break;
    case ClassForm::kSameIds:
      le16(out, token.leftId);
      break;
    case ClassForm::kAsPrevious:
      break;
  }
  if (token.oneByteCost) {
    // Keeps only the high byte of the cost, marked by the top bit: 5000 (0x1388) becomes 0x93. The
    // two-byte form needs a cost below 0x8000 to keep that bit clear.
    out += static_cast<char>(0x80 | token.cost >> 8);
  } else {
    out += static_cast<char>(token.cost >> 8);
    out += static_cast<char>(token.cost & 0xFF);
  }
  if (token.spelling == SpellingForm::kStored) {
    le16(out, surfaceId & 0xFFFF);
    if (!token.crammed) out += static_cast<char>(surfaceId >> 16);
  }
  return out;
}

std::string tokenArraySection(const std::vector<std::string>& elements) {
  std::vector<bool> index;
  std::string blobs;
  for (std::string element : elements) {
    // An element takes at least four bytes. Its index bits are a 0 and then a 1 for each byte
    // beyond four, so six bytes give 0 1 1.
    element.resize(std::max<size_t>(element.size(), 4), '\0');
    index.push_back(false);
    for (size_t k = 4; k < element.size(); ++k) index.push_back(true);
    blobs += element;
  }
  const std::string indexBytes = bitBytes(index);
  std::string out;
  le32(out, static_cast<uint32_t>(indexBytes.size()));
  le32(out, 4);
  le32(out, 1);
  le32(out, 0);
  return out + indexBytes + blobs;
}

void addSection(std::string& chunk, const std::vector<uint8_t>& name, const std::string& data) {
  // The size is that of the data without the padding, which only brings the next section to a
  // multiple of four.
  le32(chunk, static_cast<uint32_t>(data.size()));
  chunk.append(name.begin(), name.end());
  chunk += data;
  padTo4(chunk);
}

}  // namespace

std::string openDictionaryChunk(const OpenDictionarySpec& spec) {
  std::vector<std::string> readings;
  std::vector<std::string> surfaces;
  for (const OpenReadingSpec& reading : spec.readings) {
    readings.push_back(storedReading(reading.reading));
    for (const OpenTokenSpec& token : reading.tokens) {
      if (token.spelling == SpellingForm::kStored) surfaces.push_back(storedSurface(token.surface));
    }
  }
  for (const std::string& surface : spec.moreSurfaces) surfaces.push_back(storedSurface(surface));
  surfaces.insert(surfaces.end(), spec.rawSurfaces.begin(), spec.rawSurfaces.end());
  std::map<std::string, uint32_t> readingIds;
  std::map<std::string, uint32_t> surfaceIds;
  const std::string readingTrie = trieSection(readings, &readingIds);
  const std::string surfaceTrie = trieSection(surfaces, &surfaceIds);
  // Tokens are placed by the id of their reading, since the trie's numbering differs from the
  // order of the spec.
  std::vector<std::string> elements(readingIds.size());
  for (const OpenReadingSpec& reading : spec.readings) {
    std::string& element = elements[readingIds.at(storedReading(reading.reading))];
    // Raw bytes, when given, replace the encoded tokens altogether.
    element = reading.raw;
    for (size_t i = 0; i < reading.tokens.size() && reading.raw.empty(); ++i) {
      element += tokenBytes(reading.tokens[i], i + 1 == reading.tokens.size(), spec, surfaceIds);
    }
  }
  // One more element closes the array after the last reading; tokenArraySection fills it up to
  // four bytes.
  elements.push_back("\xFF");
  std::string posTable;
  for (const auto& [left, right] : spec.frequentClasses)
    le32(posTable, uint32_t{left} << 16 | right);
  // Fills the table with zeros up to the asked number of entries, or cuts it when more classes are
  // listed.
  posTable.resize(spec.posTableEntries * 4, '\0');

  std::string chunk;
  le32(chunk, 20110701);
  le32(chunk, 2135654146);
  addSection(chunk, {0x95, 0x89, 0x3b, 0xd7, 0xd3, 0xd1, 0x5b, 0xa2}, readingTrie);
  addSection(chunk, {0xa0, 0x5a, 0x6c, 0x21, 0x0d, 0x39, 0x34, 0xbb}, surfaceTrie);
  addSection(chunk, {0x2c, 0xcc, 0x02, 0x1c, 0x3a, 0x90, 0xf4, 0x93}, tokenArraySection(elements));
  if (spec.withPosTable) {
    addSection(chunk, {0x3a, 0x11, 0x35, 0xaf, 0xd0, 0x5b, 0xe8, 0x74}, posTable);
  }
  // A size of zero ends the list of sections.
  le32(chunk, 0);
  return chunk;
}

std::string openConnectionChunk(uint16_t size, const std::vector<int16_t>& costs,
                                uint16_t resolution) {
  std::string out;
  le16(out, 0xCDAB);
  le16(out, resolution);
  le16(out, size);
  le16(out, size);
  std::vector<int16_t> defaults;
  for (uint16_t rid = 0; rid < size; ++rid) {
    std::map<int16_t, int> seen;
    for (uint16_t lid = 0; lid < size; ++lid) ++seen[costs[size_t{rid} * size + lid]];
    // The default is the row's commonest cost. The map is in ascending order and max_element keeps
    // the first of equals, so a tie goes to the lower cost: 5 5 7 7 gives 5.
    defaults.push_back(std::max_element(seen.begin(), seen.end(), [](auto& a, auto& b) {
                         return a.second < b.second;
                       })->first);
    le16(out, static_cast<uint16_t>(defaults.back()));
  }
  // An odd number of 16-bit defaults would leave the rows off a four-byte boundary.
  if (size % 2 != 0) le16(out, 0);
  const size_t chunkCount = (size + 7) / 8;
  for (uint16_t rid = 0; rid < size; ++rid) {
    const int16_t* row = costs.data() + size_t{rid} * size;
    std::vector<bool> chunkBits((chunkCount + 31) / 32 * 32, false);
    std::string compact;
    std::string values;
    for (size_t c = 0; c < chunkCount; ++c) {
      uint8_t bits = 0;
      for (size_t lid = c * 8; lid < std::min<size_t>(c * 8 + 8, size); ++lid) {
        if (row[lid] == defaults[rid]) continue;
        // One bit per column within its group of eight: column 10 is bit 2 of group 1.
        bits |= 1 << (lid - c * 8);
        if (resolution == 1) {
          le16(values, static_cast<uint16_t>(row[lid]));
        } else {
          // One-byte costs are divided by the resolution and lose the remainder: 650 at 64 is
          // stored as 10. 30000 has the reserved value 255.
          values += static_cast<char>(row[lid] == 30000 ? 255 : row[lid] / resolution);
        }
      }
      // A group without departures adds no byte to compact; its clear bit in chunkBits is the only
      // trace of it.
      if (bits == 0) continue;
      chunkBits[c] = true;
      compact += static_cast<char>(bits);
    }
    le16(out, static_cast<uint16_t>(compact.size()));
    le16(out, static_cast<uint16_t>(values.size()));
    out += bitBytes(chunkBits) + compact + values;
  }
  padTo4(out);
  return out;
}

OpenLayout layOutChunks(const std::vector<std::pair<std::string, std::string>>& chunks) {
  OpenLayout layout;
  layout.body = kMagic;
  for (const auto& [name, bytes] : chunks) {
    // Padding comes before the offset is noted, so the first chunk, behind the seven-byte magic,
    // starts at 8.
    padTo4(layout.body);
    layout.entries.push_back({name, layout.body.size(), bytes.size()});
    layout.body += bytes;
  }
  return layout;
}

std::string openDataSet(const OpenLayout& layout) {
  std::string metadata;
  for (const OpenChunkEntry& entry : layout.entries) {
    // Protocol buffer fields: name is field 1, offset field 2 and size field 3, each entry being a
    // length-prefixed message. The entries are written as the layout gives them, without a check
    // against the body.
    std::string fields = "\x0A";
    varint(fields, entry.name.size());
    fields += entry.name;
    fields += '\x10';
    varint(fields, entry.offset);
    fields += '\x18';
    varint(fields, entry.size);
    metadata += '\x0A';
    varint(metadata, fields.size());
    metadata += fields;
  }
  std::string out = layout.body + metadata;
  be64(out, metadata.size());
  // Holds the digest's place until resignDataSet fills it in.
  out += std::string(20, '\0');
  // The total includes the eight bytes being written here.
  be64(out, out.size() + 8);
  resignDataSet(out);
  return out;
}

std::string openDataSet(const std::vector<std::pair<std::string, std::string>>& chunks) {
  return openDataSet(layOutChunks(chunks));
}

void resignDataSet(std::string& dataSet) {
  // The last 28 bytes are the 20-byte digest and the 8-byte total size, neither of which is
  // hashed. A shorter input would wrap around. After a change to the body or metadata, call this
  // again.
  const size_t signedSize = dataSet.size() - 28;
  const auto digest =
      cjktable::sha1({reinterpret_cast<const uint8_t*>(dataSet.data()), signedSize});
  std::copy(digest.begin(), digest.end(),
            dataSet.begin() + static_cast<std::ptrdiff_t>(signedSize));
}

std::string embedInExecutable(const std::string& dataSet) {
  // The literal is split because E is a hex digit and would be read as part of the escape.
  std::string out =
      "\x7F"
      "ELF";
  out += std::string(61, '\x01');
  // The magic occurs here and again after the data set with no data set behind it, so a search
  // meets false matches on both sides. The real one starts at offset 97 (4 + 61 + 7 + 25), which
  // is not aligned.
  out += kMagic + std::string(25, '\0');
  out += dataSet;
  out += "\x02\x03" + kMagic + "in a string";
  return out;
}

}  // namespace test
