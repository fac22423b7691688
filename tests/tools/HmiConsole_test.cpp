/*
 * Drives the console with command lines and checks both what it prints and what reaches the
 * service. Tests use a temporary IPC directory and a console of their own, and most add a
 * RecordingEndpoint in the role of the service. Commands go through execute() or run() to that
 * endpoint, and packets it sends come back as text in out_. Delivery is asynchronous, so a test
 * waits for a packet count, or lets run() do the waiting, before it looks at the result.
 */
#include "HmiConsole.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "HmiPackets.h"
#include "support/RecordingEndpoint.h"
#include "support/TempDir.h"

namespace {

// The members depend on their order: ipcDir_ is computed from tmp_, and console_ is given out_, so
// each must follow what it uses. Destruction runs in reverse, which ends the console before its
// stream, the environment setting and the directory go away.
class HmiConsoleTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test works with a console that
  // did not open.
  void SetUp() override { ASSERT_TRUE(console_.open()); }

  test::TempDir tmp_;
  test::ScopedEnv ipcDir_{"IME_IPC_DIR", (tmp_.path() / "ipc").string()};
  std::ostringstream out_;
  console::HmiConsole console_{out_};
};

TEST_F(HmiConsoleTest, AScriptSendsItsPacketsInOrderAsTheHmi) {
  test::RecordingEndpoint service(console::kServiceAppId);
  ASSERT_EQ(service.run(), 0);
  // The script mixes the two commands that send with a whole-line comment, an empty line and a
  // trailing comment, none of which may produce a packet or an error. The "send ff" after quit is
  // there to show that reading stops at quit.
  std::istringstream script(
      "req 1019\n# a comment\n\nsend 01 02 03  # trailing comment\nquit\n"
      "send ff\n");
  EXPECT_EQ(console_.run(script, false), 0);
  ASSERT_TRUE(service.waitForPackets(2));
  const auto packets = service.packets();
  ASSERT_EQ(packets.size(), 2u) << "nothing after quit";
  EXPECT_EQ(packets[0].src, console::kConsoleAppId);
  EXPECT_EQ(packets[0].bytes, console::requestPacket(1019, ""));
  EXPECT_EQ(packets[1].bytes, "\x01\x02\x03");
  EXPECT_NE(out_.str().find("-> 1010: 3 bytes\n   01 02 03\n"), std::string::npos) << out_.str();
}

// A script that ends with quit still shows the replies to its last requests, as one that just
// ends does.
TEST_F(HmiConsoleTest, QuitWaitsForTheRepliesToTheLastRequests) {
  // Both endings must behave alike, so the same exchange runs once with quit and once with plain
  // end of input.
  for (const char* ending : {"quit\n", ""}) {
    SCOPED_TRACE(*ending != '\0' ? "quit" : "end of input");
    test::RecordingEndpoint service(console::kServiceAppId);
    ASSERT_EQ(service.run(), 0);
    // The reply has to come from a second thread because run() occupies this one. It is sent only
    // after the request arrives, so it falls in the time when the script has nothing left to do
    // but wait.
    std::thread replier([&service] {
      ASSERT_TRUE(service.waitForPackets(1));
      // The explicit length 15 keeps the zero bytes, at which a plain C string would end. The
      // bytes are a 12-byte header, with the reply id at offset 8 (0xd4 0x07 is 2004), and the
      // payload 0a 01 61: field 1, length 1, "a".
      std::string reply("\xb9\x0b\0\0\0\0\0\0\xd4\x07\0\0\x0a\x01\x61", 15);
      service.send(console::kConsoleAppId, reply.size(), reply.data());
    });
    // Without this the second pass could find the text printed by the first.
    out_.str("");
    std::istringstream script(std::string("getCandidates 10\n") + ending);
    // Must stay EXPECT: an ASSERT would return before join(), and destroying a thread that is
    // still joinable terminates the whole test program.
    EXPECT_EQ(console_.run(script, false), 0);
    replier.join();
    EXPECT_NE(out_.str().find("getCandidates (2004): candidates=1 [\"a\"]"), std::string::npos)
        << out_.str();
  }
}

TEST_F(HmiConsoleTest, BadCommandsAreReportedAndFailTheScript) {
  // The cases end at different stages: an unknown name, arguments that do not parse, and a
  // well-formed "send 01" that fails only because this test starts no service.
  const std::pair<const char*, const char*> cases[] = {
      {"bogus", "error: unknown command 'bogus'"},
      {"send zz", "error: expected hex bytes"},
      {"req", "error: expected a request id"},
      {"req 10x2", "error: expected a request id"},
      {"wait -1", "error: expected seconds"},
      {"wait", "error: expected seconds"},
      {"send 01", "error: the service (application 1010) is not listening"},
  };
  for (const auto& [line, message] : cases) {
    out_.str("");
    EXPECT_EQ(console_.execute(line), console::CommandResult::kFailed) << line;
    EXPECT_NE(out_.str().find(message), std::string::npos) << line << ": " << out_.str();
  }
  // The failure has to survive into the result of run(): a script that ends in an orderly quit
  // still returns 1 when one of its commands failed.
  std::istringstream script("bogus\nquit\n");
  EXPECT_EQ(console_.run(script, false), 1);
}

// A packet the IPC cannot carry is refused for its size, also while the service listens.
TEST_F(HmiConsoleTest, APacketOverTheLimitIsRefusedForItsSize) {
  test::RecordingEndpoint service(console::kServiceAppId);
  ASSERT_EQ(service.run(), 0);
  std::string fits;
  std::string over;
  // Each round adds one byte as a separate hex word, so fits describes exactly kMaxPacket bytes
  // (131072) and over one more. The leading space of " 00" also separates the first byte from
  // "send".
  for (unsigned int i = 0; i < frame::kMaxPacket; ++i) fits += " 00";
  over = fits + " 00";
  EXPECT_EQ(console_.execute("send" + over), console::CommandResult::kFailed);
  EXPECT_NE(out_.str().find("error: a packet of 131073 bytes is longer than the 131072 bytes one "
                            "packet can carry; not sent"),
            std::string::npos)
      << out_.str().substr(0, 200);
  // The service is listening, so this message would point the user to the wrong cause.
  EXPECT_EQ(out_.str().find("not listening"), std::string::npos);
  // The limit itself is still allowed: exactly 131072 bytes go out and arrive whole.
  EXPECT_EQ(console_.execute("send" + fits), console::CommandResult::kDone);
  ASSERT_TRUE(service.waitForPackets(1));
  EXPECT_EQ(service.packets()[0].bytes.size(), frame::kMaxPacket);
}

TEST_F(HmiConsoleTest, ReceivedPacketsArePrintedAndTheGreetingDecoded) {
  test::RecordingEndpoint service(console::kServiceAppId);
  // Twenty bytes: 0x28 0x23 is 9000 in little-endian order, eight zero bytes follow, then WELCOME
  // with its terminating zero, which counts as part of the packet.
  std::string welcome("\x28\x23\0\0\0\0\0\0\0\0\0\0WELCOME\0", 20);
  ASSERT_EQ(service.send(console::kConsoleAppId, welcome.size(), welcome.data()), 20);
  ASSERT_TRUE(console_.waitForPackets(1, std::chrono::seconds(10)));
  // Comparing the whole output at once relies on the packet being printed before waitForPackets
  // counts it. The dump breaks after 16 bytes, which leaves four for the second line.
  EXPECT_EQ(out_.str(),
            "<- 1010: 20 bytes\n"
            "   28 23 00 00 00 00 00 00 00 00 00 00 57 45 4c 43\n"
            "   4f 4d 45 00\n"
            "   startup 9000 \"WELCOME\"\n");
}

TEST_F(HmiConsoleTest, HelpListsEveryCommand) {
  EXPECT_EQ(console_.execute("help"), console::CommandResult::kDone);
  for (const auto& command : console::consoleCommands()) {
    // The newline and two spaces make a name count only at the start of a help line, not where
    // some other text mentions it.
    EXPECT_NE(out_.str().find(std::string("\n  ") + command.name), std::string::npos)
        << command.name;
  }
}

// What a user cannot guess from the command list: the numbers of languages and input modes, the
// tone marks and how a key is written.
TEST_F(HmiConsoleTest, HelpExplainsLanguagesInputModesTonesAndSymbols) {
  EXPECT_EQ(console_.execute("help"), console::CommandResult::kDone);
  const char* explained[] = {"0 zh-TW",
                             "1 ja-JP",
                             "2 ko-KR",
                             "3 en-US",
                             "0 Zhuyin",
                             "8 romaji",
                             "9 kana",
                             "10 Hangul",
                             "ˊ (U+02CA)",
                             "ˇ (U+02C7)",
                             "ˋ (U+02CB)",
                             "˙ (U+02D9)",
                             "addSymbol 4 types the digit 4",
                             "addSymbol 0x20"};
  for (const char* text : explained) {
    EXPECT_NE(out_.str().find(text), std::string::npos) << text;
  }
}

// The console says why it refuses a key instead of repeating the usage line, and sends nothing.
TEST_F(HmiConsoleTest, ARefusedKeyIsExplained) {
  test::RecordingEndpoint service(console::kServiceAppId);
  ASSERT_EQ(service.run(), 0);
  const std::pair<const char*, const char*> cases[] = {
      {"addSymbol 97", "error: addSymbol: 97 could mean the keys 9 and 7 or a code point"},
      {"addSymbol ab", "error: addSymbol: ab is 2 characters, and addSymbol types one"},
      {"addSymbol U+110000", "error: addSymbol: U+110000 is beyond the last code point, U+10FFFF"},
      {"addSymbol", "error: usage: addSymbol <character>"},
      {"addSymbol a b", "error: usage: addSymbol <character>"},
  };
  for (const auto& [line, shown] : cases) {
    out_.str("");
    EXPECT_EQ(console_.execute(line), console::CommandResult::kFailed) << line;
    EXPECT_NE(out_.str().find(shown), std::string::npos) << out_.str();
  }
  // A valid key follows the refused ones as a marker: once it has arrived, a count of one shows
  // that none of the earlier commands sent anything.
  EXPECT_EQ(console_.execute("addSymbol U+0061"), console::CommandResult::kDone);
  ASSERT_TRUE(service.waitForPackets(1));
  EXPECT_EQ(service.packets().size(), 1u) << "a refused key is not sent";
  EXPECT_EQ(service.packets()[0].bytes, console::requestPacket(1001, "\x08\x61"));
}

TEST_F(HmiConsoleTest, NamedRequestsGoOutAndRepliesArePrintedDecoded) {
  test::RecordingEndpoint service(console::kServiceAppId);
  ASSERT_EQ(service.run(), 0);
  EXPECT_EQ(console_.execute("getCandidates 10"), console::CommandResult::kDone);
  ASSERT_TRUE(service.waitForPackets(1));
  // The payload 08 0a is field 1 as a varint with the value 10.
  EXPECT_EQ(service.packets()[0].bytes, console::requestPacket(1008, "\x08\x0a"));

  EXPECT_EQ(console_.execute("getCandidates ten"), console::CommandResult::kFailed);
  EXPECT_NE(out_.str().find("error: usage: getCandidates <count>"), std::string::npos);

  // Drops the request's dump and the usage error, so the search below sees only what the reply
  // printed.
  out_.str("");
  std::string reply("\xb9\x0b\0\0\0\0\0\0\xd4\x07\0\0\x0a\x01\x61", 15);
  ASSERT_EQ(service.send(console::kConsoleAppId, reply.size(), reply.data()), 15);
  ASSERT_TRUE(console_.waitForPackets(1, std::chrono::seconds(10)));
  EXPECT_NE(out_.str().find("\n   getCandidates (2004): candidates=1 [\"a\"]\n"), std::string::npos)
      << out_.str();
}

}  // namespace
