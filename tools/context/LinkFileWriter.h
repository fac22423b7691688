// The ".vql" link file writer: the engine only reads link files (engine/context/LinkDataReader.h
// gives the layout); link_tool, tests and fuzz seeds make them here. The pairs are written in
// ascending key order, stably, whatever order they were added in.
#pragma once

#include <cstdint>
#include <vector>

#include "WordId.h"

namespace linkfile {

struct LinkPair {
  WordId key;    // a word of the SMS dictionary (id 3)
  WordId value;  // a word or phrase of a general English dictionary (ids 2, 4, 9, 11)
};

struct LinkFileContents {
  uint32_t version = 1;
  uint8_t kind = 0;
  uint32_t header[3] = {};
  std::vector<LinkPair> pairs;
};

// The file image, numbers big-endian.
std::vector<uint8_t> writeLinkImage(const LinkFileContents& contents);

}  // namespace linkfile
