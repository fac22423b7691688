// Every request of the protocol, sent by name from the HMI console to the real service binary,
// while the engine does not exist yet: each one gets the reply (or the silence) it should, the
// failure result standing in for the engine's answer.
#include <gtest/gtest.h>

#include "ConsoleServiceTest.h"

namespace {

using Lines = std::vector<std::string>;

class HmiProtocolTest : public test::ConsoleServiceTest {};

// getVersionInfo (1019) answers after every step: it is the end marker of repliesTo.
TEST_F(HmiProtocolTest, EveryRequestGetsItsReplyWhileTheEngineIsMissing) {
  const Lines none;
  const std::string failed = "indicateErrorStatus (3000): errorStatus=0";
  const std::pair<const char*, Lines> steps[] = {
      {"initialize 3", {"initialized (2000): result=1"}},
      {"addSymbol a", {failed}},
      {"req 1002", none},
      {"removeSymbol", none},
      {"removeAllSymbols", none},
      {"clear", none},
      {"buildCandidates", {"builtCandidates (2002): count=0"}},
      {"getSpelling", {"getSpelling (2003): spelling=\"\""}},
      {"getCandidates 10", {"getCandidates (2004): candidates=0 []"}},
      {"selectCandidate 0",  // nothing built: no such candidate
       {"indicateErrorStatus (3000): errorStatus=49",
        "selectedCandidate (2014): index=0 result=1"}},
      {"req 1010", none},
      {"req 1011", none},
      {"req 1012", none},
      {"req 1013", none},
      {"req 1014", none},
      {"setBooleanParameter 0 1",
       {failed, "setBooleanParameterResult (2009): parameter=0 value=true result=1"}},
      {"setIntParameter 1 0",
       {failed, "setIntParameterResult (2010): parameter=1 value=0 result=1"}},
      {"getBooleanParameter 2", {failed, "getBooleanParameter (2008): parameter=2 value=false"}},
      {"getIntParameter 1", {failed, "getIntParameter (2007): parameter=1 value=0"}},
      {"setStringParameter 1 x", none},
      {"getStringParameter 1", none},
      {"setPredictionContext hello", none},
      {"clearPredictionContext", none},
      {"setAdditionalWordDatabases /navi 1", {"setAdditionalWordDatabasesResult (2015): result=1"}},
      {"setAdditionalWordDatabases", {"setAdditionalWordDatabasesResult (2015): result=1"}},
      {"addUserDefinedEntry a b", none},
      {"setUserDatabaseState 1 1",
       {failed, "setUserDatabaseStateResult (2016): databaseId=1 databaseState=1 result=1"}},
      {"resetToFactorySettings", {"resetToFactorySettingsResult (2017): result=1"}},
      {"getSegmentation x", none},
      {"clearNotification 3", none},
      {"setNotification 3", none},
      {"req 42", none},
  };
  for (const auto& [line, expected] : steps) {
    EXPECT_EQ(repliesTo(line), expected) << line;
  }
  EXPECT_TRUE(service_->running());
}

TEST_F(HmiProtocolTest, TypedTextIsLoggedAsItsLength) {
  repliesTo("setPredictionContext hello");
  repliesTo("addSymbol ㄅ");
  ASSERT_TRUE(service_->waitForLine("DSIAsiaInputAddSymbol symbol ret -14 unicode:<len 3>"));
  EXPECT_TRUE(
      service_->waitForLine("predictionContext <len 5> ret -14", std::chrono::milliseconds(0)));
  for (const auto& line : service_->lines()) {
    EXPECT_EQ(line.text.find("hello"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("12549"), std::string::npos) << line.text;
  }
}

}  // namespace
