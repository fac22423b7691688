// SHA-1 on the standard's test messages: empty, one block, the padding spilling into a second
// block, and many blocks.
#include "cjk/Sha1.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace sha1test {
namespace {

// Turns a digest into the lowercase hex form in which the expected values are written.
std::string hex(const cjktable::Sha1Digest& digest) {
  std::string out;
  // Room for two hex digits and the null that snprintf writes after them.
  char two[3];
  for (uint8_t byte : digest) {
    // The zero padding keeps each byte two digits wide: the empty message's digest ends in bytes 7
    // and 9, which must read 0709, not 79.
    std::snprintf(two, sizeof two, "%02x", byte);
    out += two;
  }
  return out;
}

TEST(Sha1Test, StandardMessages) {
  struct Case {
    std::string message;
    const char* digest;
  };
  // The third message is 56 bytes long: with the 0x80 byte and the 8-byte length it needs 65, one
  // more than a block holds.
  const Case cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"The quick brown fox jumps over the lazy dog", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const Case& c : cases) {
    // Cut so that a failure does not print a million characters; the other messages fit whole.
    SCOPED_TRACE(c.message.substr(0, 60));
    EXPECT_EQ(
        hex(cjktable::sha1({reinterpret_cast<const uint8_t*>(c.message.data()), c.message.size()})),
        c.digest);
  }
}

}  // namespace
}  // namespace sha1test
