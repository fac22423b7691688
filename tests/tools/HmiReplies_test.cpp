// The console's reading of every reply: name, id and each field of the message.
#include "HmiReplies.h"

#include <gtest/gtest.h>

#include "HmiPackets.h"
#include "HmiProtocol.h"
#include "support/Bytes.h"

namespace {

using test::bytes;
using namespace std::string_literals;

// Takes the header from the protocol's own hmi::replyHeader, so the tests check the console
// against that definition and not against a copy of the bytes.
std::string reply(uint32_t replyId, const std::string& payload) {
  return hmi::replyHeader(replyId) + payload;
}

TEST(HmiReplies, EveryReplyIsDecodedFieldByField) {
  // A field absent from the payload is shown with its default, so an empty 2000 reads result=0.
  // The value -1 takes a ten-byte varint, since negative numbers are extended to 64 bits. The
  // candidates literal needs its s suffix to keep the zero length byte, and the version literal is
  // split because "\x07" directly followed by "1" would be read as one longer escape. The last two
  // cases are an unknown id and a field tag without its value.
  const std::pair<std::string, const char*> cases[] = {
      {reply(2000, ""), "initialized (2000): result=0"},
      {reply(2000, bytes({0x08, 0x01})), "initialized (2000): result=1"},
      {reply(2001,
             "\x0A\x07"
             "1.2.3.4"),
       "getVersionInfo (2001): version=\"1.2.3.4\" dBVersion=\"\""},
      {reply(2002, bytes({0x08, 0x3C})), "builtCandidates (2002): count=60"},
      {reply(2003, "\x0A\x06ㄋㄧ"), "getSpelling (2003): spelling=\"ㄋㄧ\""},
      {reply(2004, ""), "getCandidates (2004): candidates=0 []"},
      {reply(2004, "\x0A\x06你好\x0A\x00\x0A\x02\"\n"s),
       "getCandidates (2004): candidates=3 [\"你好\", \"\", \"\\\"\\x0a\"]"},
      {reply(2007, bytes({0x08, 0x01, 0x10, 0x09})), "getIntParameter (2007): parameter=1 value=9"},
      {reply(2008, bytes({0x10, 0x01})), "getBooleanParameter (2008): parameter=0 value=true"},
      {reply(2009, bytes({0x08, 0x02, 0x18, 0x01})),
       "setBooleanParameterResult (2009): parameter=2 value=false result=1"},
      {reply(2010, bytes({0x08, 0x01, 0x10, 0x07, 0x18, 0x01})),
       "setIntParameterResult (2010): parameter=1 value=7 result=1"},
      {reply(2014, bytes({0x08, 0x02, 0x10, 0x01})), "selectedCandidate (2014): index=2 result=1"},
      {reply(2015, ""), "setAdditionalWordDatabasesResult (2015): result=0"},
      {reply(2016, bytes({0x08, 0x01, 0x10, 0x02, 0x18, 0x01})),
       "setUserDatabaseStateResult (2016): databaseId=1 databaseState=2 result=1"},
      {reply(2017, bytes({0x08, 0x01})), "resetToFactorySettingsResult (2017): result=1"},
      {reply(3000, bytes({0x08, 0x1B})), "indicateErrorStatus (3000): errorStatus=27"},
      {reply(3000, bytes({0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})),
       "indicateErrorStatus (3000): errorStatus=-1"},
      {reply(2005, ""), "unknown reply 2005"},
      {reply(2002, bytes({0x08})), "builtCandidates (2002): payload does not decode"},
  };
  for (const auto& [packet, text] : cases) {
    ASSERT_TRUE(console::isReply(packet)) << text;
    EXPECT_EQ(console::describeReply(packet), text);
    // describePacket has to recognise a reply by itself and give the same text as describeReply.
    EXPECT_EQ(console::describePacket(packet), text);
  }
}

TEST(HmiReplies, OnlyPacketsWithTheReplyHeaderAreReplies) {
  EXPECT_FALSE(console::isReply(""));
  // Eleven bytes are one short of the 12-byte header.
  EXPECT_FALSE(console::isReply(reply(2000, "").substr(0, 11)));
  std::string wrongMagic = reply(2000, "");
  // Spoils the number the header starts with, while the length and the reply id stay right.
  wrongMagic[0] = 0;
  EXPECT_FALSE(console::isReply(wrongMagic));
  std::string nonZero = reply(2000, "");
  // Byte 5 lies between the leading number and the reply id at offset 8, where the header must
  // hold zeros.
  nonZero[5] = 1;
  EXPECT_FALSE(console::isReply(nonZero));
}

}  // namespace
