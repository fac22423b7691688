// The request schema on the wire: what the HMI sends and how the service reads it back,
// including the odd inputs the handlers must live with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DSIAsiaInput.pb.h"
#include "EncodingCase.h"
#include "support/Bytes.h"

namespace {

using test::bytes;
using test::EncodingCase;

// The rows work as in the reply table, from scalars through nested and packed fields to the
// wrapper. An expected value that changes here means the two ends no longer agree on the format.
TEST(RequestSchema, FieldsEncodeAsTheHmiSendsThem) {
  const std::vector<EncodingCase> cases = {
      {"initialize with language 3",
       [] {
         proto::initialize m;
         m.set_language(3);
         return m.SerializeAsString();
       },
       bytes({0x08, 0x03})},
      {"addSymbol with code point 97",
       [] {
         proto::addSymbol m;
         m.set_symbol(97);
         return m.SerializeAsString();
       },
       bytes({0x08, 0x61})},
      {"addSymbol with a code point of two varint bytes",
       [] {
         proto::addSymbol m;
         // 0x3105 is 98 * 128 + 5. The low group 5 goes first with the continuation bit, as 0x85,
         // then 98 as 0x62.
         m.set_symbol(0x3105);
         return m.SerializeAsString();
       },
       bytes({0x08, 0x85, 0x62})},
      {"addSymbols as text",
       [] {
         proto::addSymbols m;
         m.set_symbols("ab");
         return m.SerializeAsString();
       },
       bytes({0x0A, 0x02, 0x61, 0x62})},
      {"getCandidates with count 10",
       [] {
         proto::getCandidates m;
         m.set_count(10);
         return m.SerializeAsString();
       },
       bytes({0x08, 0x0A})},
      {"setIntParameter with value -1 takes a ten-byte varint",
       [] {
         proto::setIntParameter m;
         m.set_parameter(1);
         m.set_value(-1);
         return m.SerializeAsString();
       },
       bytes({0x08, 0x01, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})},
      {"setBooleanParameter true",
       [] {
         proto::setBooleanParameter m;
         m.set_parameter(2);
         m.set_value(true);
         return m.SerializeAsString();
       },
       bytes({0x08, 0x02, 0x10, 0x01})},
      {"setBooleanParameter false and parameter 0 write nothing",
       [] { return proto::setBooleanParameter().SerializeAsString(); }, ""},
      {"setPredictionContext text",
       [] {
         proto::setPredictionContext m;
         m.set_predictioncontext("hi");
         return m.SerializeAsString();
       },
       bytes({0x0A, 0x02, 'h', 'i'})},
      {"setAdditionalWordDatabases with one database",
       [] {
         proto::setAdditionalWordDatabases m;
         // The message owns the added element, so the pointer is only borrowed. The outer length
         // 0x07 covers the whole element: five bytes for the name and two for the priority.
         auto* db = m.add_databases();
         db->set_name("nav");
         db->set_priority(2);
         return m.SerializeAsString();
       },
       bytes({0x0A, 0x07, 0x0A, 0x03, 'n', 'a', 'v', 0x10, 0x02})},
      {"setUserDatabaseState",
       [] {
         proto::setUserDatabaseState m;
         m.set_databaseid(1);
         m.set_databasestate(2);
         return m.SerializeAsString();
       },
       bytes({0x08, 0x01, 0x10, 0x02})},
      {"addUserDefinedEntry with one entry",
       [] {
         proto::addUserDefinedEntry m;
         auto* entry = m.add_entries();
         entry->set_phrase("a");
         entry->set_spelling("b");
         return m.SerializeAsString();
       },
       bytes({0x0A, 0x06, 0x0A, 0x01, 'a', 0x12, 0x01, 'b'})},
      {"setNotiAsiaInput ids go out as one packed run",
       [] {
         proto::setNotiAsiaInput m;
         // Packed ids share one tag, and the length after it counts bytes, not ids. The two agree
         // here only because ids below 128 take one byte each.
         m.add_notificationids(3);
         m.add_notificationids(4);
         return m.SerializeAsString();
       },
       bytes({0x0A, 0x02, 0x03, 0x04})},
      {"clearNotiAsiaInput without ids writes nothing",
       [] { return proto::clearNotiAsiaInput().SerializeAsString(); }, ""},
      {"wrapper writes messageId, then only the held member",
       [] {
         proto::DSIAsiaInputSendMessage m;
         m.set_messageid(1);
         m.mutable_initialize()->set_language(3);
         return m.SerializeAsString();
       },
       bytes({0x08, 0x01, 0x12, 0x02, 0x08, 0x03})},
      {"wrapper member 25 takes a two-byte tag",
       [] {
         proto::DSIAsiaInputSendMessage m;
         // Calling the mutable accessor is enough to select the member, even with nothing set in
         // it. The wrapper then writes tag 25 * 8 + 2 = 202 as 0xCA 0x01, followed by length 0.
         m.mutable_clearnotiasiainput();
         return m.SerializeAsString();
       },
       bytes({0xCA, 0x01, 0x00})},
  };
  test::expectEncodings(cases);
}

// These requests are zero bytes long, so the payload alone cannot tell one from another.
TEST(RequestSchema, MessagesWithoutFieldsSerialiseToNothing) {
  EXPECT_EQ(proto::removeSymbol().ByteSizeLong(), 0u);
  EXPECT_EQ(proto::removeAllSymbols().ByteSizeLong(), 0u);
  EXPECT_EQ(proto::clear().ByteSizeLong(), 0u);
  EXPECT_EQ(proto::buildCandidates().ByteSizeLong(), 0u);
  EXPECT_EQ(proto::getSpelling().ByteSizeLong(), 0u);
  EXPECT_EQ(proto::getVersionInfo().ByteSizeLong(), 0u);
  EXPECT_EQ(proto::clearPredictionContext().ByteSizeLong(), 0u);
  EXPECT_EQ(proto::resetToFactorySettings().ByteSizeLong(), 0u);
}

TEST(RequestSchema, TypeNamesCarryThePackage) {
  EXPECT_EQ(proto::initialize().GetTypeName(), "proto.initialize");
  // The generated C++ class joins outer and nested name with an underscore, while the type name
  // uses a dot.
  EXPECT_EQ(proto::addUserDefinedEntry_UserDefinedEntry().GetTypeName(),
            "proto.addUserDefinedEntry.UserDefinedEntry");
  EXPECT_EQ(proto::setAdditionalWordDatabases_WordDatabase().GetTypeName(),
            "proto.setAdditionalWordDatabases.WordDatabase");
  EXPECT_EQ(proto::DSIAsiaInputSendMessage().GetTypeName(), "proto.DSIAsiaInputSendMessage");
}

// ParseFromArray clears the message before reading, so a test may parse into the same object
// twice. It takes the size as an int, hence the cast.
template <class Message>
bool parse(Message& message, const std::string& wire) {
  return message.ParseFromArray(wire.data(), static_cast<int>(wire.size()));
}

// A null pointer is fine here because the length is 0 and no byte is read. A handler cannot tell
// an omitted field from one sent with its default value.
TEST(RequestParse, EmptyPayloadReadsEveryFieldAtItsDefault) {
  proto::initialize init;
  EXPECT_TRUE(init.ParseFromArray(nullptr, 0));
  EXPECT_EQ(init.language(), 0);
  proto::getCandidates get;
  EXPECT_TRUE(get.ParseFromArray(nullptr, 0));
  EXPECT_EQ(get.count(), 0);
  proto::setPredictionContext context;
  EXPECT_TRUE(context.ParseFromArray(nullptr, 0));
  EXPECT_EQ(context.predictioncontext(), "");
  proto::setAdditionalWordDatabases databases;
  EXPECT_TRUE(databases.ParseFromArray(nullptr, 0));
  EXPECT_EQ(databases.databases_size(), 0);
  proto::setBooleanParameter flag;
  EXPECT_TRUE(flag.ParseFromArray(nullptr, 0));
  EXPECT_FALSE(flag.value());
}

TEST(RequestParse, IntegersReadTheirLow32Bits) {
  proto::setIntParameter m;
  ASSERT_TRUE(parse(m, bytes({0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})));
  EXPECT_EQ(m.value(), -1);
  // 0x1_0000_0005: five varint bytes, 33 significant bits.
  ASSERT_TRUE(parse(m, bytes({0x10, 0x85, 0x80, 0x80, 0x80, 0x10})));
  // The groups give 5 + 16 * 2^28, which is 5 + 2^32. Dropping the bits above the low 32 leaves 5,
  // with no parse error to show for it.
  EXPECT_EQ(m.value(), 5);
}

TEST(RequestParse, BoolReadsTrueForAnyNonZeroVarint) {
  proto::setBooleanParameter m;
  ASSERT_TRUE(parse(m, bytes({0x10, 0x02})));
  EXPECT_TRUE(m.value());
}

// For a singular field the second value, 4, overwrites the first, 1; only repeated fields collect
// their occurrences.
TEST(RequestParse, RepeatedSingularFieldKeepsTheLastOccurrence) {
  proto::selectCandidate m;
  ASSERT_TRUE(parse(m, bytes({0x08, 0x01, 0x08, 0x04})));
  EXPECT_EQ(m.index(), 4);
}

TEST(RequestParse, FieldsArriveInAnyOrder) {
  proto::setIntParameter m;
  ASSERT_TRUE(parse(m, bytes({0x10, 0x09, 0x08, 0x01})));
  EXPECT_EQ(m.parameter(), 1);
  EXPECT_EQ(m.value(), 9);
}

// 0x0A is field 1 with a length, but language is a varint. The parser files the bytes under
// unknown fields and still succeeds, so a true result does not prove that language was sent.
TEST(RequestParse, DeclaredFieldWithAnotherWireTypeTravelsOnAsUnknownBytes) {
  const std::string wire = bytes({0x0A, 0x01, 0x33});
  proto::initialize m;
  ASSERT_TRUE(parse(m, wire));
  EXPECT_EQ(m.language(), 0);
  EXPECT_EQ(m.SerializeAsString(), wire);
}

TEST(RequestParse, UndeclaredFieldsAreWrittenBackAfterTheDeclaredOnes) {
  proto::getCandidates m;
  // Field 3 is not declared in this message and comes first on the wire. Serialising puts count
  // before it, so a round trip need not reproduce the input order.
  ASSERT_TRUE(parse(m, bytes({0x18, 0x07, 0x08, 0x05})));
  EXPECT_EQ(m.count(), 5);
  EXPECT_EQ(m.SerializeAsString(), bytes({0x08, 0x05, 0x18, 0x07}));
  // Clear drops the unknown bytes as well as the declared fields.
  m.Clear();
  EXPECT_EQ(m.ByteSizeLong(), 0u);
}

// 0xC3 needs a continuation byte and 0x28 is not one. The text is stored before it is checked, so
// the field holds the bad bytes although the parse returned false.
TEST(RequestParse, InvalidUtf8FailsTheParseAndKeepsTheBytes) {
  proto::setPredictionContext m;
  EXPECT_FALSE(parse(m, bytes({0x0A, 0x02, 0xC3, 0x28})));
  EXPECT_EQ(m.predictioncontext(), bytes({0xC3, 0x28}));
}

TEST(RequestParse, InvalidUtf8IsSerialisedUnchanged) {
  proto::addSymbols m;
  m.set_symbols(bytes({0xFF}));
  EXPECT_EQ(m.SerializeAsString(), bytes({0x0A, 0x01, 0xFF}));
}

// Ids are appended in arrival order whichever form carries them: 3 and 4 from the packed run, 5
// from its own tag. Writing them back yields one packed run of three bytes.
TEST(RequestParse, NotificationIdsAcceptPackedAndSingleVarints) {
  proto::setNotiAsiaInput m;
  ASSERT_TRUE(parse(m, bytes({0x0A, 0x02, 0x03, 0x04, 0x08, 0x05})));
  ASSERT_EQ(m.notificationids_size(), 3);
  EXPECT_EQ(m.notificationids(0), 3);
  EXPECT_EQ(m.notificationids(1), 4);
  EXPECT_EQ(m.notificationids(2), 5);
  EXPECT_EQ(m.SerializeAsString(), bytes({0x0A, 0x03, 0x03, 0x04, 0x05}));
}

// Each occurrence starts a new element, so the priority in the second one does not land in the
// element named "a".
TEST(RequestParse, RepeatedMessageGainsOneElementPerOccurrence) {
  proto::setAdditionalWordDatabases m;
  ASSERT_TRUE(parse(m, bytes({0x0A, 0x03, 0x0A, 0x01, 'a', 0x0A, 0x02, 0x10, 0x07})));
  ASSERT_EQ(m.databases_size(), 2);
  EXPECT_EQ(m.databases(0).name(), "a");
  EXPECT_EQ(m.databases(1).priority(), 7);
}

// 0x12 is member 2, initialize, and 0x62 is member 12, setIntParameter. Reading the second
// discards the first, since the wrapper holds one member at a time.
TEST(RequestParse, WrapperKeepsOnlyTheLastMember) {
  proto::DSIAsiaInputSendMessage m;
  ASSERT_TRUE(parse(m, bytes({0x12, 0x02, 0x08, 0x03, 0x62, 0x02, 0x08, 0x01})));
  EXPECT_EQ(m.payload_case(), proto::DSIAsiaInputSendMessage::kSetIntParameter);
  EXPECT_FALSE(m.has_initialize());
  EXPECT_EQ(m.setintparameter().parameter(), 1);
}

// When the same member comes twice, its fields are merged: parameter comes from the first
// occurrence and value from the second.
TEST(RequestParse, WrapperMergesARepeatedMember) {
  proto::DSIAsiaInputSendMessage m;
  ASSERT_TRUE(parse(m, bytes({0x62, 0x02, 0x08, 0x01, 0x62, 0x02, 0x10, 0x05})));
  EXPECT_EQ(m.setintparameter().parameter(), 1);
  EXPECT_EQ(m.setintparameter().value(), 5);
}

struct MalformedCase {
  const char* what;
  std::string wire;
};

// Every payload opens with 0x10 0x07, a valid value of 7, before the broken part. A failed parse
// does not undo that, so callers must check the result before they use any field.
TEST(RequestParse, MalformedPayloadsFailAndKeepWhatWasReadBefore) {
  const std::vector<MalformedCase> cases = {
      {"truncated varint", bytes({0x10, 0x07, 0x08, 0x80})},
      {"length past the end", bytes({0x10, 0x07, 0x1A, 0x05, 0x01})},
      {"tag 0", bytes({0x10, 0x07, 0x00})},
      {"end-group tag", bytes({0x10, 0x07, 0x0C})},
      {"varint of eleven bytes",
       bytes({0x10, 0x07, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})},
  };
  for (const auto& c : cases) {
    proto::setIntParameter m;
    EXPECT_FALSE(parse(m, c.wire)) << c.what;
    EXPECT_EQ(m.value(), 7) << c.what;
    EXPECT_EQ(m.parameter(), 0) << c.what;
  }
}

}  // namespace
