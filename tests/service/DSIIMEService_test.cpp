// The reply senders: header, payload bytes and log lines of every reply, and the bounds of the
// candidate reply.
#include "DSIIMEService.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DSIAsiaInputListener.pb.h"
#include "HmiProtocol.h"
#include "LogText.h"
#include "ReplyChannel.h"
#include "support/Bytes.h"
#include "support/LogCapture.h"

namespace {

using test::bytes;

using hmi::replyHeader;

// Collects what a sender puts on the shared reply channel and what it logs, so that a test can
// compare both with exact expectations.
class ReplySenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    imelog::setFullTextEnabled(false);
    channel_ = &test::ReplyChannel::instance();
    // Comes last so that lines logged while the channel instance is being obtained do not end up
    // in a test's comparison.
    log_.clear();
  }

  // The senders' own lines (send_to_dsiService's excluded), in order.
  std::vector<std::string> senderLines() const {
    std::vector<std::string> texts;
    for (const auto& line : log_.lines()) {
      // Replies are framed by send_to_dsiService, which logs lines of its own; without this filter
      // they would be mixed into the expected lists. FramingLogsIdAndSize checks them separately.
      if (line.file == "DSIIMEService" && line.function != "send_to_dsiService") {
        texts.push_back(line.text);
      }
    }
    return texts;
  }

  // Gives the packets sent while `sender` runs, one string per packet, so an empty result means
  // that nothing went out.
  std::vector<std::string> send(const std::function<void()>& sender) {
    return channel_->collect(sender);
  }

  // Borrowed from ReplyChannel::instance(); the fixture does not delete it.
  test::ReplyChannel* channel_ = nullptr;
  test::LogCapture log_;
};

TEST_F(ReplySenderTest, InitializedWithResultZeroIsTheBareHeader) {
  const auto sent = send([] { send_initialized(0); });
  ASSERT_EQ(sent.size(), 1u);
  // The header is twelve bytes in little-endian order: 0xB9 0x0B is 3001, four zero bytes follow,
  // and 0xD0 0x07 is the reply id 2000. Result 0 adds no payload, because a field holding its
  // default value is left out of the message.
  EXPECT_EQ(sent[0], bytes({0xB9, 0x0B, 0, 0, 0, 0, 0, 0, 0xD0, 0x07, 0, 0}));
}

// One call of a sender with the single packet and the log lines it must produce.
struct SenderCase {
  const char* what;
  std::function<void()> sender;
  uint32_t replyId;
  // The serialised message without the header. Fields equal to zero, false or the empty text do
  // not appear in it, which is why resetToFactorySettingsResult with 0 expects an empty string.
  std::string payload;
  std::vector<std::string> lines;
};

TEST_F(ReplySenderTest, EverySenderFramesItsMessageUnderItsReplyId) {
  // Each payload is tag byte, then value: builtCandidates 60 is 0x08 (field 1, varint) and 60. A
  // negative int32 is sign-extended to 64 bits before encoding, so -1 takes ten varint bytes, nine
  // 0xFF and a 0x01. The spelling holds two characters of three UTF-8 bytes each, hence the length
  // byte 0x06 and "<len 6>" in the log.
  const std::vector<SenderCase> cases = {
      {"initialized",
       [] { send_initialized(1); },
       2000,
       bytes({0x08, 0x01}),
       {"[IME-ASIA]send_initialized :1", "[IME-ASIA]send_initialized :1"}},
      {"getVersionInfo",
       [] { send_getVersionInfo("1.2.3.4", ""); },
       2001,
       bytes({0x0A, 0x07, '1', '.', '2', '.', '3', '.', '4'}),
       {"[IME-ASIA]send_getVersionInfo :1.2.3.4", "[IME-ASIA]send_getVersionInfo :1.2.3.4"}},
      {"getVersionInfo with a database version",
       [] { send_getVersionInfo("1", "2"); },
       2001,
       bytes({0x0A, 0x01, '1', 0x12, 0x01, '2'}),
       {"[IME-ASIA]send_getVersionInfo :1", "[IME-ASIA]send_getVersionInfo :1"}},
      {"builtCandidates",
       [] { send_builtCandidates(60); },
       2002,
       bytes({0x08, 60}),
       {"[IME-ASIA]send_builtCandidates :60"}},
      {"getSpelling",
       [] { send_getSpelling("ㄋㄧ"); },
       2003,
       "\x0A\x06ㄋㄧ",
       {"[IME-ASIA]send_getSpelling :<len 6>", "[IME-ASIA]send_getSpelling :<len 6>"}},
      {"getIntParameter",
       [] { send_getIntParameter(1, 9); },
       2007,
       bytes({0x08, 0x01, 0x10, 0x09}),
       {"[IME-ASIA]send_getIntParameter :1,9"}},
      {"getBooleanParameter",
       [] { send_getBooleanParameter(0, true); },
       2008,
       bytes({0x10, 0x01}),
       {"[IME-ASIA]send_getBooleanParameter :0,1"}},
      {"setBooleanParameterResult",
       [] { send_setBooleanParameterResult(2, false, 1); },
       2009,
       bytes({0x08, 0x02, 0x18, 0x01}),
       {"[IME-ASIA]send_setBooleanParameterResult :2,0,1",
        "[IME-ASIA]send_setBooleanParameterResult :1"}},
      {"setIntParameterResult",
       [] { send_setIntParameterResult(1, -1, 1); },
       2010,
       bytes({0x08, 0x01, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x18,
              0x01}),
       {"[IME-ASIA]send_setIntParameterResult :1"}},
      {"selectedCandidate",
       [] { send_selectedCandidate(4, 0); },
       2014,
       bytes({0x08, 0x04}),
       {"[IME-ASIA]send_selectedCandidate :0"}},
      {"setAdditionalWordDatabasesResult",
       [] { send_setAdditionalWordDatabasesResult(1); },
       2015,
       bytes({0x08, 0x01}),
       {"[IME-ASIA]setAdditionalWordDatabasesResult :1",
        "[IME-ASIA]send_setAdditionalWordDatabasesResult :1"}},
      {"setUserDatabaseStateResult",
       [] { send_setUserDatabaseStateResult(3, 1, 0); },
       2016,
       bytes({0x08, 0x03, 0x10, 0x01}),
       {"[IME-ASIA]setUserDatabaseStateResult :0"}},
      {"resetToFactorySettingsResult",
       [] { send_resetToFactorySettingsResult(0); },
       2017,
       "",
       {"[IME-ASIA]send_resetToFactorySettingsResult :0",
        "[IME-ASIA]send_resetToFactorySettingsResult :0"}},
      {"indicateErrorStatus",
       [] { send_updateIndicateErrorStatus(-1); },
       3000,
       bytes({0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}),
       {"[IME-ASIA]send_updateIndicateErrorStatus :-1",
        "[IME-ASIA]send_updateIndicateErrorStatus :-1"}},
  };
  for (const SenderCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The capture lasts for the whole test, so each case has to start from an empty log for the
    // exact comparison below.
    log_.clear();
    const auto sent = send(c.sender);
    // Must be an ASSERT: the next check reads sent[0], which does not exist if nothing was sent.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], replyHeader(c.replyId) + c.payload);
    EXPECT_EQ(senderLines(), c.lines);
  }
}

TEST_F(ReplySenderTest, FramingLogsIdAndSize) {
  send([] { send_builtCandidates(5); });
  std::vector<std::string> framing;
  for (const auto& line : log_.lines()) {
    if (line.function == "send_to_dsiService") framing.push_back(line.text);
  }
  // The size counts the payload alone: builtCandidates 5 is the two bytes 0x08 0x05, without the
  // twelve of the header.
  EXPECT_EQ(framing, (std::vector<std::string>{"[IME-ASIA]send_to_dsiService :2002, a_size :2 ",
                                               "[IME-ASIA]send_to_dsiService :2002"}));
}

TEST_F(ReplySenderTest, APayloadPastTheLimitIsNotSent) {
  // The limit itself is still allowed: 26,612 payload bytes plus the 12-byte header make the
  // 26,624 checked below.
  const std::string largest(hmi::kMaxReplyPayload, 'x');
  auto sent = send([&] { send_to_dsiService(largest.data(), hmi::kMaxReplyPayload, 2003); });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].size(), 26624u);

  // One byte more and the packet is dropped as a whole; it is neither cut nor split.
  const std::string tooLarge(hmi::kMaxReplyPayload + 1, 'x');
  EXPECT_TRUE(
      send([&] { send_to_dsiService(tooLarge.data(), hmi::kMaxReplyPayload + 1, 2003); }).empty());
  // A negative length with a null pointer sends nothing either, not even a bare header.
  EXPECT_TRUE(send([] { send_to_dsiService(nullptr, -1, 2003); }).empty());
}

// The candidates a getCandidates reply carries, parsed back the way the HMI does.
std::vector<std::string> candidatesOf(const std::string& packet) {
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and do not
  // compile in a function that returns one.
  EXPECT_EQ(packet.substr(0, hmi::kHeaderSize), replyHeader(hmi::kCandidates));
  proto1::getCandidates reply;
  EXPECT_TRUE(reply.ParseFromString(packet.substr(hmi::kHeaderSize)));
  // Copies the texts out, since `reply` and the strings it owns end with this function.
  return {reply.candidates().begin(), reply.candidates().end()};
}

// A list and a requested count, with the candidates that must arrive and the one line that logs
// them.
struct CountCase {
  const char* what;
  std::vector<std::string> list;
  int count;
  std::vector<std::string> carried;
  std::string listLine;
};

TEST_F(ReplySenderTest, CandidateReplyCarriesAtMostTheRequestedCount) {
  const std::vector<std::string> five = {"a", "b", "c", "d", "e"};
  // In the log line, i is the number of candidates carried and count the request as it came in, so
  // a negative request shows as "i:0, count:-3". An empty string still counts as a candidate, as
  // the "<len 0>" entries show.
  const std::vector<CountCase> cases = {
      {"count smaller than the list",
       five,
       3,
       {"a", "b", "c"},
       "[IME-ASIA][IME-CALL]print_cands_32 i:3, count:3, list:<len 1>,<len 1>,<len 1>,"},
      {"count larger than the list", five, 10, five,
       "[IME-ASIA][IME-CALL]print_cands_32 i:5, count:10, "
       "list:<len 1>,<len 1>,<len 1>,<len 1>,<len 1>,"},
      {"count 0", five, 0, {}, "[IME-ASIA][IME-CALL]print_cands_32 i:0, count:0, list:"},
      {"negative count", five, -3, {}, "[IME-ASIA][IME-CALL]print_cands_32 i:0, count:-3, list:"},
      {"empty list", {}, 5, {}, "[IME-ASIA][IME-CALL]print_cands_32 i:0, count:5, list:"},
      {"empty candidates count",
       {"", ""},
       5,
       {"", ""},
       "[IME-ASIA][IME-CALL]print_cands_32 i:2, count:5, list:<len 0>,<len 0>,"},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.what);
    log_.clear();
    const auto sent = send([&] { send_getCandidates(c.list, c.count); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(candidatesOf(sent[0]), c.carried);
    EXPECT_EQ(senderLines(), std::vector<std::string>{c.listLine});
  }
}

// `carried` is a number of candidates, `payload` the size in bytes of the message that holds them.
struct LimitCase {
  const char* what;
  std::vector<std::string> list;
  size_t carried;
  size_t payload;
  std::string stopLine;  // empty: the list ends before the limit
};

// Each candidate costs a tag byte, its length varint and its text.
TEST_F(ReplySenderTest, CandidateReplyNeverPassesThePayloadLimit) {
  // A length below 16,384 takes a two-byte varint, so 13,303 characters cost 13,306 bytes and two
  // such candidates make exactly 26,612. With 13,304 characters the pair would need 26,614, so
  // only the first goes out. The 26,596-character text needs a three-byte length and costs 26,600.
  // A one-letter candidate costs 3 bytes: 8,870 of them make 26,610, and the next would reach
  // 26,613. The reply ends at the first candidate that does not fit, so the "b" after the
  // 30,000-character text is left out too.
  const std::vector<LimitCase> cases = {
      {"two candidates that fill the limit exactly",
       {std::string(13303, 'a'), std::string(13303, 'b')},
       2,
       26612,
       ""},
      {"the second candidate would pass the limit by two bytes",
       {std::string(13304, 'a'), std::string(13304, 'b')},
       1,
       13307,
       "[IME-ASIA][IME-CALL] ########### data->ByteSize() :13307, count=1"},
      {"a small payload still under 26,608 bytes is not followed by a large candidate",
       {std::string(26596, 'a'), std::string(100, 'b')},
       1,
       26600,
       "[IME-ASIA][IME-CALL] ########### data->ByteSize() :26600, count=1"},
      {"a single candidate larger than the limit",
       {std::string(30000, 'a'), "b"},
       0,
       0,
       "[IME-ASIA][IME-CALL] ########### data->ByteSize() :0, count=0"},
      {"many short candidates", std::vector<std::string>(10000, "z"), 8870, 26610,
       "[IME-ASIA][IME-CALL] ########### data->ByteSize() :26610, count=8870"},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.what);
    log_.clear();
    // The count exceeds the length of each list here, so the payload limit alone decides where a
    // reply ends.
    const auto sent = send([&] { send_getCandidates(c.list, 100000); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size(), hmi::kHeaderSize + c.payload);
    EXPECT_LE(sent[0].size(), 26624u);
    const auto carried = candidatesOf(sent[0]);
    ASSERT_EQ(carried.size(), c.carried);
    // The reply must be a prefix of the list, in order. The size check before it keeps the
    // comparison within c.list.
    EXPECT_TRUE(std::equal(carried.begin(), carried.end(), c.list.begin()));
    const auto lines = senderLines();
    if (c.stopLine.empty()) {
      EXPECT_EQ(lines.size(), 1u);
    } else {
      // The stop line is logged before the usual list line, so a reply cut at the limit has two
      // lines and a complete one has just the list line.
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(lines[0], c.stopLine);
    }
  }
}

TEST_F(ReplySenderTest, FullTextSettingShowsTheTextInsteadOfItsLength) {
  imelog::setFullTextEnabled(true);
  send([] { send_getCandidates({"ab", "c"}, 5); });
  send([] { send_getSpelling("ni"); });
  // The setting is global, so it is put back before the test ends. The lines compared next were
  // logged while it was still on.
  imelog::setFullTextEnabled(false);
  EXPECT_EQ(senderLines(),
            (std::vector<std::string>{"[IME-ASIA][IME-CALL]print_cands_32 i:2, count:5, list:ab,c,",
                                      "[IME-ASIA]send_getSpelling :ni",
                                      "[IME-ASIA]send_getSpelling :ni"}));
}

}  // namespace
