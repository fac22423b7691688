// The request dispatcher and its handlers, driven with real packets against a recording IME
// layer: what reaches the layer, which replies go out (bytes and order) and what is logged.
#include "FromHMI.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "HmiProtocol.h"
#include "LogText.h"
#include "ReplyChannel.h"
#include "support/Bytes.h"
#include "support/FakeImeLayer.h"
#include "support/LogCapture.h"

namespace {

using test::bytes;
using test::Reply;

// A log line reduced to what the dispatcher tests compare: the function that logged it and its
// text. Level, mask and flags are checked in a test of their own.
struct Line {
  std::string function;
  std::string text;
  // Comparing whole vectors of lines needs this operator.
  bool operator==(const Line&) const = default;
};

// gtest uses this to print a line when a comparison fails. It sits in the same namespace as Line
// so that the lookup by argument type finds it.
std::ostream& operator<<(std::ostream& out, const Line& line) {
  return out << line.function << ": " << line.text;
}

// The line that opens the handling of a request id with a handler. Texts are compared exactly, so
// the two blanks before "request" matter.
Line dispatched(int requestId) {
  return {"DSIAsiaInputHandler",
          "[IME-ASIA]DSIAsiaInputHandler  request id " + std::to_string(requestId)};
}

// For an id without a handler this line takes the place of the dispatched() line; it does not
// follow it.
Line unhandled(int requestId) {
  return {"DSIAsiaInputHandler", "[IME-ASIA]DSIAsiaInputHandler  request id " +
                                     std::to_string(requestId) + " has no handler: dropped"};
}

// Logged when an error notification goes out. It shows the service result, such as -17, while the
// notification itself carries the status mapped from it, 27.
Line errorStatus(int result) {
  return {"DSIAsiaInputIndicateErrorStatus",
          "[IME-ASIA]DSIAsiaInputIndicateErrorStatus errStatus " + std::to_string(result)};
}

// The line for a payload that protobuf cannot parse. `message` is the full name of the message
// type and `length` the size of the payload without its header.
Line refused(const std::string& message, int length) {
  return {"decode", "[IME-ASIA]" + message + " refused: its " + std::to_string(length) +
                        " bytes do not decode"};
}

// Sends request packets through the real dispatcher and handlers, with the IME layer replaced by a
// recording one. A test can look at three things afterwards: the calls the layer received, the
// replies on the channel and the lines logged under FromHMI.
class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fake layer is one shared object. Assigning a fresh one removes both the results an
    // earlier test scripted and the calls it recorded.
    fakeIme() = FakeImeLayer{};
    // The expected lines show typed text as "<len n>", so the global setting has to be off
    // whatever ran before.
    imelog::setFullTextEnabled(false);
    channel_ = &test::ReplyChannel::instance();
    // Cleared last, so lines logged while the channel is being obtained do not count.
    log_.clear();
  }

  // The dispatcher's and handlers' lines, in order.
  std::vector<Line> handlerLines() const {
    std::vector<Line> lines;
    for (const auto& line : log_.lines()) {
      // The reply senders log under another file name, and their lines are tested with them. Here
      // they would only hide the order of the handler's own lines.
      if (line.file == "FromHMI") lines.push_back({line.function, line.text});
    }
    return lines;
  }

  // Borrowed from ReplyChannel::instance(), not owned by the fixture.
  test::ReplyChannel* channel_ = nullptr;
  test::LogCapture log_;
};

// One request and everything it may cause. Calls, replies and lines are each compared as a
// complete list, so a missing, extra or reordered entry fails the case.
struct DispatchCase {
  const char* what;
  int32_t requestId;
  // The serialised request without its header. Fields left out read as zero, so an empty
  // initialize asks for language 0. Larger numbers take several varint bytes: 0x85 0x62 is 5 + 98
  // * 128 = 12549, a code point of three UTF-8 bytes, which is why its log line says "<len 3>".
  std::string payload;
  // How the IME layer answers: `result` is what most calls return, and further members set such
  // things as the spelling, the candidates or a parameter's value. The recorded calls are part of
  // the same object and start out empty.
  FakeImeLayer ime;
  // The IME calls with their arguments as the handler decoded them. Empty for an id without a
  // handler, for a request that is only logged and for a payload that is refused.
  std::vector<std::string> calls;
  // Reply id and payload in sending order. A zero field is left out, so {2015, ""} is the success
  // reply with result 0, and {3000, ""} an error notification with status 0. Where a failed
  // request gets both, the notification precedes the result reply.
  std::vector<Reply> replies;
  // The log order differs between handlers: addSymbol reports its error status first and its own
  // line afterwards, while selectCandidate and the parameter requests log their own line first.
  std::vector<Line> lines;
};

// Every request id of the protocol, with success and failure of the IME call where they differ.
std::vector<DispatchCase> dispatchCases() {
  // The layer for the cases in which no call fails. Failing cases fall into three groups.
  // removeSymbol, removeAllSymbols, clear and setPredictionContext report a failure in the log
  // alone. initialize, setAdditionalWordDatabases and resetToFactorySettings answer with result 1
  // and send no notification. addSymbol, selectCandidate and the parameter and user database
  // requests send a 3000 notification, and those with a reply of their own send that as well.
  // buildCandidates belongs to none of these: its reply has no result field and goes out with the
  // count even when the call returned -14.
  const FakeImeLayer ok;
  return {
      {"initialize succeeds: an empty initialized",
       1000,
       bytes({0x08, 0x03}),
       ok,
       {"IME_Init(3)"},
       {{2000, ""}},
       {dispatched(1000),
        {"DSIAsiaInputInitialize", "[IME-ASIA]DSIAsiaInputInitialize language 3 ret 0"}}},
      {"initialize fails: result 1, no error notification",
       1000,
       "",
       {.initResult = 1},
       {"IME_Init(0)"},
       {{2000, bytes({0x08, 0x01})}},
       {dispatched(1000),
        {"DSIAsiaInputInitialize", "[IME-ASIA]DSIAsiaInputInitialize language 0 ret 1"}}},
      {"addSymbol succeeds: no reply",
       1001,
       bytes({0x08, 0x61}),
       ok,
       {"IME_AddSymbol(97)"},
       {},
       {dispatched(1001),
        {"DSIAsiaInputAddSymbol", "[IME-ASIA]DSIAsiaInputAddSymbol symbol ret 0 unicode:<len 1>"}}},
      {"addSymbol fails: the error notification comes before the log line",
       1001,
       bytes({0x08, 0x85, 0x62}),
       {.result = -17},
       {"IME_AddSymbol(12549)"},
       {{3000, bytes({0x08, 27})}},
       {dispatched(1001),
        errorStatus(-17),
        {"DSIAsiaInputAddSymbol",
         "[IME-ASIA]DSIAsiaInputAddSymbol symbol ret -17 unicode:<len 3>"}}},
      {"1002 is dropped with a warning", 1002, bytes({0x08, 0x01}), ok, {}, {}, {unhandled(1002)}},
      {"removeSymbol fails: no reply at all",
       1003,
       "",
       {.result = -14},
       {"IME_RemoveSymbol()"},
       {},
       {dispatched(1003),
        {"DSIAsiaInputRemoveSymbol", "[IME-ASIA]DSIAsiaInputRemoveSymbol ret -14"}}},
      {"removeAllSymbols fails: no reply at all",
       1004,
       "",
       {.result = -1},
       {"IME_RemoveAllSymbols()"},
       {},
       {dispatched(1004),
        {"DSIAsiaInputRemoveAllSymbols", "[IME-ASIA]DSIAsiaInputRemoveAllSymbol ret -1"}}},
      {"clear fails: no reply at all",
       1005,
       "",
       {.result = -19},
       {"IME_Clear()"},
       {},
       {dispatched(1005), {"DSIAsiaInputClear", "[IME-ASIA]DSIAsiaInputClear ret -19"}}},
      {"buildCandidates: the count starts at 0 and goes out in builtCandidates",
       1006,
       "",
       {.result = -14, .builtCount = 5},
       {"IME_BuildCandidates(0)"},
       {{2002, bytes({0x08, 0x05})}},
       {dispatched(1006),
        {"DSIAsiaInputBuildCandidates",
         "[IME-ASIA]DSIAsiaInputBuildCandidates  ret=-14, count 5"}}},
      {"getSpelling",
       1007,
       "",
       {.spelling = "ni"},
       {"IME_GetSpelling()"},
       {{2003, bytes({0x0A, 0x02, 'n', 'i'})}},
       {dispatched(1007),
        {"DSIAsiaInputGetspelling", "[IME-ASIA]DSIAsiaInputGetspelling  ret:string <len 2>"}}},
      {"getCandidates with count 3 of five",
       1008,
       bytes({0x08, 0x03}),
       {.candidates = {"a", "b", "c", "d", "e"}},
       {"IME_GetCandidates()"},
       {{2004, bytes({0x0A, 0x01, 'a', 0x0A, 0x01, 'b', 0x0A, 0x01, 'c'})}},
       {dispatched(1008), {"DSIAsiaInputGetCandidates", "[IME-ASIA]DSIAsiaInputGetCandidates"}}},
      {"selectCandidate succeeds",
       1009,
       bytes({0x08, 0x02}),
       ok,
       {"IME_SelectCandidate(2)"},
       {{2014, bytes({0x08, 0x02})}},
       {dispatched(1009),
        {"DSIAsiaInputSelectCandidate", "[IME-ASIA]DSIAsiaInputSelectCandidate index 2 ret 0"}}},
      {"selectCandidate fails with -1: status 0, then result 1",
       1009,
       bytes({0x08, 0x02}),
       {.result = -1},
       {"IME_SelectCandidate(2)"},
       {{3000, ""}, {2014, bytes({0x08, 0x02, 0x10, 0x01})}},
       {dispatched(1009),
        {"DSIAsiaInputSelectCandidate", "[IME-ASIA]DSIAsiaInputSelectCandidate index 2 ret -1"},
        errorStatus(-1)}},
      {"1010 is dropped with a warning", 1010, "", ok, {}, {}, {unhandled(1010)}},
      {"1011 is dropped with a warning", 1011, "", ok, {}, {}, {unhandled(1011)}},
      {"1012 is dropped with a warning", 1012, "", ok, {}, {}, {unhandled(1012)}},
      {"1013 is dropped with a warning", 1013, "", ok, {}, {}, {unhandled(1013)}},
      {"1014 is dropped with a warning", 1014, "", ok, {}, {}, {unhandled(1014)}},
      {"setBooleanParameter succeeds",
       1015,
       bytes({0x08, 0x02, 0x10, 0x01}),
       ok,
       {"IME_SetBooleanParameter(2,1)"},
       {{2009, bytes({0x08, 0x02, 0x10, 0x01})}},
       {dispatched(1015),
        {"DSIAsiaInputSetBooleanParameter",
         "[IME-ASIA]DSIAsiaInputSetBooleanParameter parameter 2 value 1 ret 0"}}},
      {"setBooleanParameter fails with -16: status 27, then result 1",
       1015,
       bytes({0x08, 0x02, 0x10, 0x01}),
       {.result = -16},
       {"IME_SetBooleanParameter(2,1)"},
       {{3000, bytes({0x08, 27})}, {2009, bytes({0x08, 0x02, 0x10, 0x01, 0x18, 0x01})}},
       {dispatched(1015),
        {"DSIAsiaInputSetBooleanParameter",
         "[IME-ASIA]DSIAsiaInputSetBooleanParameter parameter 2 value 1 ret -16"},
        errorStatus(-16)}},
      {"setIntParameter with an input mode the engine refuses (-17): status 27, then result 1",
       1016,
       bytes({0x08, 0x01, 0x10, 0x07}),
       {.result = -17},
       {"IME_SetIntParameter(1,7)"},
       {{3000, bytes({0x08, 27})}, {2010, bytes({0x08, 0x01, 0x10, 0x07, 0x18, 0x01})}},
       {dispatched(1016),
        {"DSIAsiaInputSetIntParameter",
         "[IME-ASIA]DSIAsiaInputSetIntParameter parameter 1 value 7 ret -17"},
        errorStatus(-17)}},
      {"setIntParameter with an input mode the language does not allow (-18): status 0",
       1016,
       bytes({0x08, 0x01, 0x10, 0x08}),
       {.result = -18},
       {"IME_SetIntParameter(1,8)"},
       {{3000, ""}, {2010, bytes({0x08, 0x01, 0x10, 0x08, 0x18, 0x01})}},
       {dispatched(1016),
        {"DSIAsiaInputSetIntParameter",
         "[IME-ASIA]DSIAsiaInputSetIntParameter parameter 1 value 8 ret -18"},
        errorStatus(-18)}},
      {"getBooleanParameter fails: the value is carried all the same",
       1017,
       bytes({0x08, 0x02}),
       {.result = -1, .boolValue = true},
       {"IME_GetBooleanParameter(2)"},
       {{3000, ""}, {2008, bytes({0x08, 0x02, 0x10, 0x01})}},
       {dispatched(1017),
        {"DSIAsiaInputGetBooleanParameter",
         "[IME-ASIA]DSIAsiaInputGetBooleanParameter parameter 2 ret -1"},
        errorStatus(-1)}},
      {"getIntParameter fails: the value is carried all the same",
       1018,
       bytes({0x08, 0x01}),
       {.result = -1, .intValue = 9},
       {"IME_GetIntParameter(1)"},
       {{3000, ""}, {2007, bytes({0x08, 0x01, 0x10, 0x09})}},
       {dispatched(1018),
        {"DSIAsiaInputGetIntParameter", "[IME-ASIA]DSIAsiaInputGetIntParameter parameter 1 ret -1"},
        errorStatus(-1)}},
      {"getIntParameter succeeds",
       1018,
       bytes({0x08, 0x04}),
       {.intValue = 2},
       {"IME_GetIntParameter(4)"},
       {{2007, bytes({0x08, 0x04, 0x10, 0x02})}},
       {dispatched(1018),
        {"DSIAsiaInputGetIntParameter",
         "[IME-ASIA]DSIAsiaInputGetIntParameter parameter 4 ret 0"}}},
      {"getVersionInfo: version text and an empty database version",
       1019,
       "",
       {.version = "1.2.3.4"},
       {"IME_GetVersionInfo()"},
       {{2001, bytes({0x0A, 0x07, '1', '.', '2', '.', '3', '.', '4'})}},
       {dispatched(1019),
        {"DSIAsiaInputGetVersionInfo", "[IME-ASIA]DSIAsiaInputGetVersionInfo  ret 0"}}},
      {"1020 is only logged",
       1020,
       bytes({0x08, 0x01}),
       ok,
       {},
       {},
       {dispatched(1020),
        {"DSIAsiaInputSetStringParameter",
         "[IME-ASIA]DSIAsiaInputSetStringParameter CALLED @@@@@@@@@@@@"}}},
      {"1021 is only logged",
       1021,
       "",
       ok,
       {},
       {},
       {dispatched(1021),
        {"DSIAsiaInputGetStringParameter",
         "[IME-ASIA]DSIAsiaInputGetStringParameter CALLED @@@@@@@@@@@@"}}},
      {"setPredictionContext fails: text and byte length passed on, no reply",
       1022,
       bytes({0x0A, 0x02, 'a', 'b'}),
       {.result = -1},
       {"IME_SetPredictionContext(ab,2)"},
       {},
       {dispatched(1022),
        {"DSIAsiaInputSetPredictionContext", "[IME-ASIA][IME-CALL]strLen=<len 2>, 2"},
        {"DSIAsiaInputSetPredictionContext",
         "[IME-ASIA]DSIAsiaInputSetPredictionContext predictionContext <len 2> ret -1"}}},
      {"clearPredictionContext: no reply",
       1023,
       "",
       ok,
       {"IME_ClearPredictionContext()"},
       {},
       {dispatched(1023),
        {"DSIAsiaInputClearPredictionContext",
         "[IME-ASIA]DSIAsiaInputClearPredictionContext  ret 0"}}},
      {"setAdditionalWordDatabases passes the first database only",
       1024,
       bytes({0x0A, 0x07, 0x0A, 0x03, 'n', 'a', 'v', 0x10, 0x02, 0x0A, 0x03, 0x0A, 0x01, 'x'}),
       ok,
       {"IME_SetAdditionalWordDatabases(nav,3,2)"},
       {{2015, ""}},
       {dispatched(1024),
        {"DSIAsiaInputSetAdditionalWordDatabases",
         "[IME-ASIA]DSIAsiaInputSetAdditionalWordDatabases CALLED @@@@@@@@@@@@"},
        {"DSIAsiaInputSetAdditionalWordDatabases", "[IME-ASIA][IME-CALL]databases_size = 2,"},
        {"DSIAsiaInputSetAdditionalWordDatabases",
         "[IME-ASIA][IME-CALL]databasesName = <len 3>,  priority = 2"},
        {"DSIAsiaInputSetAdditionalWordDatabases",
         "[IME-ASIA]DSIAsiaInputSetAdditionalWordDatabases ret 0"}}},
      {"setAdditionalWordDatabases fails: result 1, no error notification",
       1024,
       bytes({0x0A, 0x05, 0x0A, 0x03, 'n', 'a', 'v'}),
       {.result = -28},
       {"IME_SetAdditionalWordDatabases(nav,3,0)"},
       {{2015, bytes({0x08, 0x01})}},
       {dispatched(1024),
        {"DSIAsiaInputSetAdditionalWordDatabases",
         "[IME-ASIA]DSIAsiaInputSetAdditionalWordDatabases CALLED @@@@@@@@@@@@"},
        {"DSIAsiaInputSetAdditionalWordDatabases", "[IME-ASIA][IME-CALL]databases_size = 1,"},
        {"DSIAsiaInputSetAdditionalWordDatabases",
         "[IME-ASIA][IME-CALL]databasesName = <len 3>,  priority = 0"},
        {"DSIAsiaInputSetAdditionalWordDatabases",
         "[IME-ASIA]DSIAsiaInputSetAdditionalWordDatabases ret -28"}}},
      {"setAdditionalWordDatabases without a database: result 1 and no IME call",
       1024,
       "",
       ok,
       {},
       {{2015, bytes({0x08, 0x01})}},
       {dispatched(1024),
        {"DSIAsiaInputSetAdditionalWordDatabases",
         "[IME-ASIA]DSIAsiaInputSetAdditionalWordDatabases CALLED @@@@@@@@@@@@"},
        {"DSIAsiaInputSetAdditionalWordDatabases", "[IME-ASIA][IME-CALL]databases_size = 0,"}}},
      {"1025 is only logged",
       1025,
       "",
       ok,
       {},
       {},
       {dispatched(1025),
        {"DSIAsiaInputAddUserDefinedEntry",
         "[IME-ASIA]DSIAsiaInputAddUserDefinedEntry CALLED @@@@@@@@@@@@"}}},
      {"setUserDatabaseState fails with -19: status 49, then result 1",
       1026,
       bytes({0x08, 0x01, 0x10, 0x02}),
       {.result = -19},
       {"IME_SetUserDatabaseState(1,2)"},
       {{3000, bytes({0x08, 49})}, {2016, bytes({0x08, 0x01, 0x10, 0x02, 0x18, 0x01})}},
       {dispatched(1026),
        {"DSIAsiaInputSetUserDatabaseState",
         "[IME-ASIA]DSIAsiaInputSetUserDatabaseState databaseId 1 databaseState 2 ret -19"},
        errorStatus(-19)}},
      {"resetToFactorySettings succeeds: result 0",
       1027,
       "",
       ok,
       {"IME_ResetToFactorySettings()"},
       {{2017, ""}},
       {dispatched(1027),
        {"DSIAsiaInputResetToFactorySettings",
         "[IME-ASIA]DSIAsiaInputResetToFactorySettings ret 0"}}},
      {"resetToFactorySettings fails: result 1, no error notification",
       1027,
       "",
       {.result = -99},
       {"IME_ResetToFactorySettings()"},
       {{2017, bytes({0x08, 0x01})}},
       {dispatched(1027),
        {"DSIAsiaInputResetToFactorySettings",
         "[IME-ASIA]DSIAsiaInputResetToFactorySettings ret -99"}}},
      {"1028 is only logged",
       1028,
       bytes({0x0A, 0x01, 'x'}),
       ok,
       {},
       {},
       {dispatched(1028),
        {"DSIAsiaInputGetSegmentation",
         "[IME-ASIA]DSIAsiaInputGetSegmentation CALLED @@@@@@@@@@@@"}}},
      {"9998 is only logged",
       9998,
       bytes({0x0A, 0x01, 0x03}),
       ok,
       {},
       {},
       {dispatched(9998),
        {"DSIAsiaInputClearNotification",
         "[IME-ASIA]DSIKeyPanelClearNotification CALLED @@@@@@@@@@@@"}}},
      {"9999 is only logged",
       9999,
       bytes({0x0A, 0x01, 0x03}),
       ok,
       {},
       {},
       {dispatched(9999),
        {"DSIAsiaInputSetNotification",
         "[IME-ASIA]DSIAsiaInputSetNotification CALLED @@@@@@@@@@@@"}}},
      {"a payload cut inside a field is refused: no call, the error notification alone",
       1016,
       bytes({0x08, 0x01, 0x10}),
       ok,
       {},
       {{3000, ""}},
       {dispatched(1016), refused("proto.setIntParameter", 3), errorStatus(-1)}},
      {"a cut initialize is refused and leaves the language alone",
       1000,
       bytes({0x08}),
       ok,
       {},
       {{3000, ""}},
       {dispatched(1000), refused("proto.initialize", 1), errorStatus(-1)}},
      {"a garbled initialize is refused",
       1000,
       bytes({0xFF, 0xFF, 0xFF}),
       ok,
       {},
       {{3000, ""}},
       {dispatched(1000), refused("proto.initialize", 3), errorStatus(-1)}},
      {"a text field cut short is refused, whatever came before it",
       1016,
       bytes({0x08, 0x04, 0x10, 0x05, 0x1A, 0x09, 'a'}),
       ok,
       {},
       {{3000, ""}},
       {dispatched(1016), refused("proto.setIntParameter", 7), errorStatus(-1)}},
      {"a request without fields is refused on bytes that do not decode",
       1005,
       bytes({0x0A, 0x05}),
       ok,
       {},
       {{3000, ""}},
       {dispatched(1005), refused("proto.clear", 2), errorStatus(-1)}},
      {"a context that is not UTF-8 does not decode as a text field: refused",
       1022,
       bytes({0x0A, 0x02, 0xC3, 0x28}),
       ok,
       {},
       {{3000, ""}},
       {dispatched(1022), refused("proto.setPredictionContext", 4), errorStatus(-1)}},
      {"a request the IME layer cannot finish for lack of memory is dropped",
       1000,
       "",
       {.throwBadAlloc = true},
       {"IME_Init(0)"},
       {},
       {dispatched(1000),
        {"DSIAsiaInputHandler",
         "[IME-ASIA]DSIAsiaInputHandler  request id 1000 dropped: std::bad_alloc"}}},
      {"an unknown id is dropped with a warning", 1029, "", ok, {}, {}, {unhandled(1029)}},
      {"a negative id is dropped with a warning", -1, "", ok, {}, {}, {unhandled(-1)}},
      {"id 0 is dropped with a warning", 0, "", ok, {}, {}, {unhandled(0)}},
  };
}

// Runs the table above. A payload that does not decode never reaches the IME layer: the handler
// logs the refusal, reports -1 and sends no reply of its own. This also holds for requests without
// fields, such as clear with the bytes 0x0A 0x05, which announce five bytes that are not there.
// Running out of memory differs: the IME call has already been made, the request is dropped with
// one line, and the HMI gets no answer.
TEST_F(DispatcherTest, EveryRequestIdRunsItsHandlerAndSendsItsReplies) {
  for (const DispatchCase& c : dispatchCases()) {
    SCOPED_TRACE(c.what);
    // Also empties the recorded calls, because c.ime carries none; otherwise calls would add up
    // from case to case.
    fakeIme() = c.ime;
    log_.clear();
    // Sends the packet through the dispatcher and returns the replies already split into id and
    // payload.
    const auto replies = channel_->replies(hmi::requestPacket(c.requestId, c.payload));
    EXPECT_EQ(fakeIme().calls, c.calls);
    // The payloads are binary, so a failure prints them in readable form.
    EXPECT_EQ(replies, c.replies) << test::printable(replies);
    EXPECT_EQ(handlerLines(), c.lines);
  }
}

// A reader of the log finds what went wrong by level: a refused request is a warning, a request
// the service could not finish an error, a language switch or an ignored request information, and
// the steps of an ordinary request are debug lines.
TEST_F(DispatcherTest, EachHandlerLineCarriesTheLevelOfWhatItReports) {
  using Levels = std::vector<std::pair<std::string, int>>;
  // A request with an empty payload, so language, index and symbol are all 0, and the FromHMI
  // lines it must log, each paired with its level. Where a call fails, the handler's own line is
  // the warning and the error-status line stays at debug level, so one failure yields one warning.
  const struct {
    const char* what;
    int32_t requestId;
    // Left as {} where the calls succeed.
    FakeImeLayer ime;
    Levels levels;
  } cases[] = {
      {"a language switch",
       hmi::kInitialize,
       {},
       {{"[IME-ASIA]DSIAsiaInputHandler  request id 1000", QO_LOG_DEBUG},
        {"[IME-ASIA]DSIAsiaInputInitialize language 0 ret 0", QO_LOG_INFO}}},
      {"a refused language",
       hmi::kInitialize,
       {.initResult = 1},
       {{"[IME-ASIA]DSIAsiaInputHandler  request id 1000", QO_LOG_DEBUG},
        {"[IME-ASIA]DSIAsiaInputInitialize language 0 ret 1", QO_LOG_WARNING}}},
      {"a selection",
       hmi::kSelectCandidate,
       {},
       {{"[IME-ASIA]DSIAsiaInputHandler  request id 1009", QO_LOG_DEBUG},
        {"[IME-ASIA]DSIAsiaInputSelectCandidate index 0 ret 0", QO_LOG_DEBUG}}},
      {"a refused selection",
       hmi::kSelectCandidate,
       {.result = -19},
       {{"[IME-ASIA]DSIAsiaInputHandler  request id 1009", QO_LOG_DEBUG},
        {"[IME-ASIA]DSIAsiaInputSelectCandidate index 0 ret -19", QO_LOG_WARNING},
        {"[IME-ASIA]DSIAsiaInputIndicateErrorStatus errStatus -19", QO_LOG_DEBUG}}},
      {"a refused key: one warning, the handler's",
       hmi::kAddSymbol,
       {.result = -19},
       {{"[IME-ASIA]DSIAsiaInputHandler  request id 1001", QO_LOG_DEBUG},
        {"[IME-ASIA]DSIAsiaInputIndicateErrorStatus errStatus -19", QO_LOG_DEBUG},
        {"[IME-ASIA]DSIAsiaInputAddSymbol symbol ret -19 unicode:<len 1>", QO_LOG_WARNING}}},
      {"a request id without a handler",
       1029,
       {},
       {{"[IME-ASIA]DSIAsiaInputHandler  request id 1029 has no handler: dropped",
         QO_LOG_WARNING}}},
      {"a request the service only logs",
       hmi::kGetSegmentation,
       {},
       {{"[IME-ASIA]DSIAsiaInputHandler  request id 1028", QO_LOG_DEBUG},
        {"[IME-ASIA]DSIAsiaInputGetSegmentation CALLED @@@@@@@@@@@@", QO_LOG_INFO}}},
      {"a request dropped for want of memory",
       hmi::kClear,
       {.throwBadAlloc = true},
       {{"[IME-ASIA]DSIAsiaInputHandler  request id 1005", QO_LOG_DEBUG},
        {"[IME-ASIA]DSIAsiaInputHandler  request id 1005 dropped: std::bad_alloc", QO_LOG_ERROR}}},
  };
  for (const auto& c : cases) {
    fakeIme() = c.ime;
    log_.clear();
    // The replies are not looked at here; the call only makes the request run so that its lines
    // can be read.
    channel_->replies(hmi::requestPacket(c.requestId, ""));
    Levels levels;
    for (const auto& line : log_.lines()) {
      // Other files log during the same request, and their levels are no concern of this test.
      if (line.file != "FromHMI") continue;
      levels.emplace_back(line.text, line.level);
      // Mask and flags are the same for the handler lines of each case, whatever their level.
      EXPECT_EQ(line.mask, 1536) << line.text;
      EXPECT_EQ(line.flags, 0) << line.text;
    }
    // Compares text and level together, in order, so a line that is missing or logged twice fails
    // as well.
    EXPECT_EQ(levels, c.levels) << c.what;
  }
}

TEST_F(DispatcherTest, PacketsWithoutAWholeHeaderAreDropped) {
  // Far shorter than a header. With length -8 the handler has to give up before it looks for a
  // request id, which would lie beyond these four bytes.
  char packet[4] = {};
  // A length of 0 alone would be fine, as requests without a payload have it; here the null
  // pointer is the reason for the drop.
  DSIAsiaInputHandler(nullptr, 0);
  // -8 is what remains of a four-byte packet once the 12-byte header is taken off.
  DSIAsiaInputHandler(packet, -8);
  // Neither packet may reach the IME layer, not even as a request with default values.
  EXPECT_TRUE(fakeIme().calls.empty());
  const std::vector<Line> dropped = {
      {"DSIAsiaInputHandler",
       "[IME-ASIA]DSIAsiaInputHandler dropped a packet without a whole header, length 0"},
      {"DSIAsiaInputHandler",
       "[IME-ASIA]DSIAsiaInputHandler dropped a packet without a whole header, length -8"}};
  EXPECT_EQ(handlerLines(), dropped);
  // The sender passed here does nothing, so a packet found now would have to come from the two
  // calls above: a dropped packet is logged but not answered.
  EXPECT_TRUE(channel_->collect([] {}).empty());
}

// A request whose handler logs text the user typed or that came from the HMI, with the line
// expected once such text may be shown.
struct TextLineCase {
  int32_t requestId;
  std::string payload;
  std::string line;  // the handler's line that carries the text, full text on
};

TEST_F(DispatcherTest, FullTextSettingShowsTypedTextInsteadOfItsLength) {
  // Set once for all cases, since the loop does not reset the layer; only the getSpelling request
  // reads it.
  fakeIme().spelling = "ni";
  // A symbol is shown as its code point, not as a character: 0x61 appears as "unicode:97". Compare
  // the same requests in dispatchCases(), where the setting is off and only lengths appear.
  const std::vector<TextLineCase> cases = {
      {1001, bytes({0x08, 0x61}), "[IME-ASIA]DSIAsiaInputAddSymbol symbol ret 0 unicode:97"},
      {1007, "", "[IME-ASIA]DSIAsiaInputGetspelling  ret:string ni"},
      {1022, bytes({0x0A, 0x02, 'a', 'b'}),
       "[IME-ASIA]DSIAsiaInputSetPredictionContext predictionContext ab ret 0"},
      {1024, bytes({0x0A, 0x05, 0x0A, 0x03, 'n', 'a', 'v'}),
       "[IME-ASIA][IME-CALL]databasesName = nav,  priority = 0"},
  };
  // A global switch, not part of the request, so it has to be on before the first packet is sent.
  imelog::setFullTextEnabled(true);
  for (const TextLineCase& c : cases) {
    log_.clear();
    channel_->exchange(hmi::requestPacket(c.requestId, c.payload));
    // Looks for this one line exactly once and ignores the others, because a handler may log more
    // than one.
    EXPECT_EQ(log_.count(c.line), 1u) << c.line;
  }
  // Put back so that tests outside this fixture do not inherit it.
  imelog::setFullTextEnabled(false);
}

// Needs no fixture, as the mapping depends on its argument alone.
TEST(ErrorStatusMap, MapsServiceResultsToHmiStatusCodes) {
  // Eight results have a status of their own, with -17 and -16 sharing 27 and -13 and -12 sharing
  // 32. The others must give 0, including the neighbours and gaps between them (-25, -23, -20,
  // -18, -15, -14, -11), success, a positive value and both ends of the int range, so a mapping by
  // range instead of by exact value would fail.
  const struct {
    int result;
    int status;
  } cases[] = {{-24, 7},  {-22, 5},  {-21, 6},     {-19, 49},   {-17, 27}, {-16, 27},
               {-13, 32}, {-12, 32}, {-23, 0},     {-20, 0},    {-18, 0},  {-15, 0},
               {-14, 0},  {-1, 0},   {1, 0},       {0, 0},      {-25, 0},  {-11, 0},
               {-99, 0},  {-28, 0},  {INT_MIN, 0}, {INT_MAX, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(DSIAsiaInputMapErrorStatus(c.result), c.status) << "result " << c.result;
  }
}

TEST_F(DispatcherTest, ErrorNotificationCarriesTheMappedStatus) {
  // Goes through a whole stretch of negative results, those with a status and those without, so
  // the notification is checked for both shapes of payload.
  for (int result = -30; result <= -1; ++result) {
    SCOPED_TRACE(result);
    // Calls the notification directly, without a request packet, so the one packet collected is
    // the notification itself.
    const auto sent = channel_->collect([result] { DSIAsiaInputIndicateErrorStatus(result); });
    ASSERT_EQ(sent.size(), 1u);
    // Fits one varint byte, because the largest status in the mapping is 49 and a single byte
    // holds up to 127.
    const auto status = static_cast<unsigned char>(DSIAsiaInputMapErrorStatus(result));
    const std::string header = hmi::replyHeader(hmi::kErrorStatus);
    // Status 0 is the field's default and is not written, which leaves the bare header. For
    // example -19 maps to 49 and gives header, 0x08, 0x31, while -18 maps to 0 and gives the
    // header alone.
    EXPECT_EQ(sent[0], status == 0 ? header : header + bytes({0x08, status}));
  }
}

}  // namespace
