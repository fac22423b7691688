// The parameter requests, sent by name from the HMI console to the real service binary while
// the engine cannot be created: the IME call layer's own checks answer where they come before
// the engine, and everything that needs the engine fails with the HMI's error notification.
#include <gtest/gtest.h>

#include "ConsoleServiceTest.h"

namespace {

using Lines = std::vector<std::string>;

class ImeParametersTest : public test::ConsoleServiceTest {
 protected:
  // The start-up creation forgets the language; it runs a second after start, so the steps
  // wait for it rather than race it.
  void SetUp() override {
    ConsoleServiceTest::SetUp();
    ASSERT_TRUE(service_->waitForLine("[IME-ASIA][IME-CALL] IMELib_CreateFramework"));
  }

  const std::string failed_ = "indicateErrorStatus (3000): errorStatus=0";
  test::TempDir organiser_;
  test::ScopedEnv organiserEnv_{"IME_ORGANISER_DIR", organiser_.path().string()};
};

TEST_F(ImeParametersTest, IntParametersWhileTheEngineIsMissing) {
  const std::pair<const char*, Lines> steps[] = {
      // The language is taken although the engine cannot initialise it.
      {"initialize 2", {"initialized (2000): result=1"}},
      {"getIntParameter 4", {"getIntParameter (2007): parameter=4 value=2"}},
      {"setIntParameter 1 7",
       {"indicateErrorStatus (3000): errorStatus=27",
        "setIntParameterResult (2010): parameter=1 value=7 result=1"}},
      {"setIntParameter 1 9",  // a Japanese mode while Korean is set
       {failed_, "setIntParameterResult (2010): parameter=1 value=9 result=1"}},
      {"setIntParameter 1 10",  // allowed, but the engine is missing
       {failed_, "setIntParameterResult (2010): parameter=1 value=10 result=1"}},
      {"setIntParameter 4 5", {"setIntParameterResult (2010): parameter=4 value=5 result=0"}},
      {"setIntParameter 2 5", {"setIntParameterResult (2010): parameter=2 value=5 result=0"}},
      {"getIntParameter 1", {failed_, "getIntParameter (2007): parameter=1 value=0"}},
      {"getIntParameter 7", {"getIntParameter (2007): parameter=7 value=0"}},
      // Languages 0 and 3 answer -1 on the get, their value filled in all the same.
      {"initialize 3", {"initialized (2000): result=1"}},
      {"getIntParameter 4", {failed_, "getIntParameter (2007): parameter=4 value=3"}},
      // A language the service does not know is refused and leaves the one in force.
      {"initialize 9", {"initialized (2000): result=1"}},
      {"getIntParameter 4", {failed_, "getIntParameter (2007): parameter=4 value=3"}},
  };
  for (const auto& [line, expected] : steps) {
    EXPECT_EQ(repliesTo(line), expected) << line;
  }
  EXPECT_TRUE(service_->running());
}

TEST_F(ImeParametersTest, BooleanParametersWhileTheEngineIsMissing) {
  organiser_.write("active_profile", "0");
  organiser_.write("profile0/phone.vcf",
                   "BEGIN:VCARD\nVERSION:3.0\nN:Kim;Min;;;\nEND:VCARD\n"
                   "BEGIN:VCARD\nVERSION:3.0\nFN:Front Desk\nEND:VCARD\n");
  const std::pair<const char*, Lines> steps[] = {
      {"setBooleanParameter 0 1",
       {failed_, "setBooleanParameterResult (2009): parameter=0 value=true result=1"}},
      {"setBooleanParameter 1 1",
       {failed_, "setBooleanParameterResult (2009): parameter=1 value=true result=1"}},
      {"setBooleanParameter 2 1",
       {failed_, "setBooleanParameterResult (2009): parameter=2 value=true result=1"}},
      {"getBooleanParameter 0", {failed_, "getBooleanParameter (2008): parameter=0 value=false"}},
      {"getBooleanParameter 5", {failed_, "getBooleanParameter (2008): parameter=5 value=false"}},
  };
  for (const auto& [line, expected] : steps) {
    EXPECT_EQ(repliesTo(line), expected) << line;
  }
  // Name input loads the phone book even though the search mode could not be set.
  EXPECT_TRUE(service_->waitForLine("[IME-ASIA][IME-CALL]IMELib_SetSearchMode CONTACT  iRst -14"));
  EXPECT_TRUE(service_->waitForLine("[IME-ASIA][IME-CALL]phoneEntryCnt=2"));
  EXPECT_TRUE(service_->waitForLine("[IME-ASIA][IME-CALL]phoneEntryCnt=1"));
  EXPECT_TRUE(service_->waitForLine("[IME-ASIA][IME-CALL] IMELib_SendPbData iRst"));
  EXPECT_TRUE(service_->running());
}

}  // namespace
