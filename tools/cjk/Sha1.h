// SHA-1 of a byte range: the checksum that compiled data sets of other projects carry in their
// footers. Not for anything where collisions matter.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace cjktable {

using Sha1Digest = std::array<uint8_t, 20>;

Sha1Digest sha1(std::span<const uint8_t> bytes);

}  // namespace cjktable
