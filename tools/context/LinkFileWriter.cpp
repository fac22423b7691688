/*
 * Serialises link contents into one byte image: a 21-byte head ending in the pair count, then 8
 * bytes a pair, so two pairs make 37 bytes.
 */
#include "context/LinkFileWriter.h"

#include <algorithm>

#include "BigEndianWriter.h"

namespace linkfile {

std::vector<uint8_t> writeLinkImage(const LinkFileContents& contents) {
  // Only this copy is sorted; the caller's list keeps its order.
  std::vector<LinkPair> pairs = contents.pairs;
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const LinkPair& a, const LinkPair& b) { return a.key < b.key; });
  BigEndianWriter out;
  out.u32(contents.version);
  out.u8(contents.kind);
  for (uint32_t value : contents.header) out.u32(value);
  out.u32(static_cast<uint32_t>(pairs.size()));
  for (const LinkPair& pair : pairs) {
    out.u32(pair.key);
    out.u32(pair.value);
  }
  return out.take();
}

}  // namespace linkfile
