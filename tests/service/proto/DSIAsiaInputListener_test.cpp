// The reply schema on the wire: the bytes the HMI receives for each reply message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DSIAsiaInputListener.pb.h"
#include "EncodingCase.h"
#include "support/Bytes.h"

namespace {

using test::bytes;
using test::EncodingCase;

// Each row serialises one message, and the result must match byte for byte. A tag is the field
// number times eight plus the wire type, so 0x08, 0x10 and 0x18 are varint fields 1 to 3, and 0x0A
// is field 1 with a length. A scalar field at its default writes nothing, which is why some rows
// expect an empty string.
TEST(ReplySchema, FieldsEncodeAsTheHmiReadsThem) {
  const std::vector<EncodingCase> cases = {
      {"initialized with result 0 is empty",
       [] { return proto1::initialized().SerializeAsString(); }, ""},
      {"initialized with result 1",
       [] {
         proto1::initialized m;
         m.set_result(1);
         return m.SerializeAsString();
       },
       bytes({0x08, 0x01})},
      {"indicateErrorStatus -1 takes eleven bytes",
       [] {
         proto1::indicateErrorStatus m;
         // A negative int32 is sign-extended to 64 bits before encoding. Nine bytes carry seven
         // set bits each and the last carries the 64th, so ten bytes follow the tag.
         m.set_errorstatus(-1);
         return m.SerializeAsString();
       },
       bytes({0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})},
      {"getBooleanParameter leaves out parameter 0",
       [] {
         proto1::getBooleanParameter m;
         m.set_value(true);
         return m.SerializeAsString();
       },
       bytes({0x10, 0x01})},
      {"setBooleanParameterResult leaves out value false",
       [] {
         proto1::setBooleanParameterResult m;
         m.set_parameter(2);
         // Value stays false and leaves no bytes, so the tags step from 0x08 straight to 0x18.
         m.set_result(1);
         return m.SerializeAsString();
       },
       bytes({0x08, 0x02, 0x18, 0x01})},
      {"setIntParameterResult",
       [] {
         proto1::setIntParameterResult m;
         m.set_parameter(1);
         m.set_value(9);
         m.set_result(1);
         return m.SerializeAsString();
       },
       bytes({0x08, 0x01, 0x10, 0x09, 0x18, 0x01})},
      {"getCandidates without candidates is empty",
       [] { return proto1::getCandidates().SerializeAsString(); }, ""},
      {"getCandidates with two candidates, never packed",
       [] {
         proto1::getCandidates m;
         m.add_candidates("a");
         m.add_candidates("bc");
         return m.SerializeAsString();
       },
       bytes({0x0A, 0x01, 0x61, 0x0A, 0x02, 0x62, 0x63})},
      {"getCandidates writes an empty candidate",
       [] {
         proto1::getCandidates m;
         // An element of a repeated field is written even when empty, as a tag and length 0.
         // Otherwise later candidates would move to a lower index.
         m.add_candidates("");
         return m.SerializeAsString();
       },
       bytes({0x0A, 0x00})},
      {"getVersionInfo with an empty database version",
       [] {
         proto1::getVersionInfo m;
         m.set_version("1.2.3.4");
         return m.SerializeAsString();
       },
       bytes({0x0A, 0x07, '1', '.', '2', '.', '3', '.', '4'})},
      {"getSpelling",
       [] {
         proto1::getSpelling m;
         m.set_spelling("ni");
         return m.SerializeAsString();
       },
       bytes({0x0A, 0x02, 'n', 'i'})},
      {"selectedCandidate",
       [] {
         proto1::selectedCandidate m;
         m.set_index(3);
         m.set_result(1);
         return m.SerializeAsString();
       },
       bytes({0x08, 0x03, 0x10, 0x01})},
      {"getIntParameter with a negative value",
       [] {
         proto1::getIntParameter m;
         m.set_parameter(4);
         // The low seven bits of -2 are 1111110, which gives 0xFE with the continuation bit. The
         // sign extension fills the rest.
         m.set_value(-2);
         return m.SerializeAsString();
       },
       bytes({0x08, 0x04, 0x10, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})},
      {"setUserDatabaseStateResult",
       [] {
         proto1::setUserDatabaseStateResult m;
         m.set_databaseid(1);
         m.set_databasestate(2);
         m.set_result(1);
         return m.SerializeAsString();
       },
       bytes({0x08, 0x01, 0x10, 0x02, 0x18, 0x01})},
      {"wrapper member 16 starts with the tag bytes 82 01",
       [] {
         proto1::DSIAsiaInputListenerSendMessage m;
         // The tag is 16 * 8 + 2 = 130, too large for seven bits: the low bits 2 go out as 0x82,
         // then 0x01. The next 0x02 is the length of the nested message.
         m.mutable_setuserdatabasestateresult()->set_result(1);
         return m.SerializeAsString();
       },
       bytes({0x82, 0x01, 0x02, 0x18, 0x01})},
      {"wrapper writes messageId before the member",
       [] {
         proto1::DSIAsiaInputListenerSendMessage m;
         m.set_messageid(2);
         m.mutable_initialized()->set_result(1);
         return m.SerializeAsString();
       },
       bytes({0x08, 0x02, 0x12, 0x02, 0x08, 0x01})},
  };
  test::expectEncodings(cases);
}

// Requests and replies share short names such as getCandidates, so only the package tells the two
// types apart.
TEST(ReplySchema, TypeNamesCarryThePackage) {
  EXPECT_EQ(proto1::initialized().GetTypeName(), "proto1.initialized");
  EXPECT_EQ(proto1::getCandidates().GetTypeName(), "proto1.getCandidates");
  EXPECT_EQ(proto1::DSIAsiaInputListenerSendMessage().GetTypeName(),
            "proto1.DSIAsiaInputListenerSendMessage");
}

TEST(ReplySchema, InvalidUtf8IsSerialisedUnchangedAndRefusedByAParser) {
  proto1::getSpelling m;
  // 0xE3 opens a three-byte UTF-8 sequence and the third byte is missing. Serialising still
  // succeeds, so the sender sees no failure; the parser is the one that refuses.
  m.set_spelling(bytes({0xE3, 0x81}));
  const std::string wire = m.SerializeAsString();
  EXPECT_EQ(wire, bytes({0x0A, 0x02, 0xE3, 0x81}));
  proto1::getSpelling back;
  EXPECT_FALSE(back.ParseFromString(wire));
}

// phrases is a single string, so a second occurrence of field 1 replaces the first instead of
// adding to it.
TEST(ReplySchema, SegmentationKeepsTheLaterPhrase) {
  proto1::getSegmentation m;
  ASSERT_TRUE(m.ParseFromString(bytes({0x0A, 0x01, 'a', 0x0A, 0x01, 'b'})));
  EXPECT_EQ(m.phrases(), "b");
}

TEST(ReplySchema, CandidatesParseBackInOrder) {
  proto1::getCandidates m;
  ASSERT_TRUE(m.ParseFromString(bytes({0x0A, 0x01, 0x61, 0x0A, 0x00, 0x0A, 0x02, 0x62, 0x63})));
  // This must stop the test on a wrong size, because the indexed reads below need three elements.
  ASSERT_EQ(m.candidates_size(), 3);
  EXPECT_EQ(m.candidates(0), "a");
  EXPECT_EQ(m.candidates(1), "");
  EXPECT_EQ(m.candidates(2), "bc");
}

}  // namespace
