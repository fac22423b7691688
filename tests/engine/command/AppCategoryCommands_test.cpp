// The application category commands through ZOMEngine_Call on the real engine over a copy of the
// default data set.
#include "engine/command/AppCategoryCommands.h"

#include <gtest/gtest.h>

#include "support/CommandArgumentCases.h"
#include "support/DefaultDataEngine.h"

namespace {

// Two valid categories that differ, so a test can tell a stored category from the default one.
constexpr uint32_t kEmail = 3;
constexpr uint32_t kSocial = 4;
constexpr uint32_t kFixedState = 2;
// Expected for categories outside the valid range, such as 0 and 9 below; kMapFixed is the answer
// to a change while the map is fixed.
constexpr CommandStatus kBadCategory = 0xC11A0005;
constexpr CommandStatus kMapFixed = 0xC11A0007;

using AppCategoryCommandsTest = test::DefaultDataEngineTest;

// callWith() passes plain numbers, so the application name goes in as an integer made from its
// pointer, while call() passes pointers. The order matters: the mapping must exist before the
// queries, and the default must be set before the new application is added.
TEST_F(AppCategoryCommandsTest, MappedApplicationsAnswerTheirCategory) {
  EXPECT_EQ(callWith(kOpSetAppMapping, reinterpret_cast<uintptr_t>("com.mail"), kEmail), 0u);
  uint32_t category = 0;
  EXPECT_EQ(call(kOpGetAppCategory, "com.mail", &category), 0u);
  EXPECT_EQ(category, kEmail);
  // Cleared so that the next answer has to come from the add command, which must report the stored
  // category and not assign a new one.
  category = 0;
  EXPECT_EQ(call(kOpAddAppMapping, "com.mail", &category), 0u);
  EXPECT_EQ(category, kEmail);
  uint32_t current = 0;
  EXPECT_EQ(call(kOpGetCurrentAppCategory, &current), 0u);
  EXPECT_EQ(current, kEmail);

  // An application not seen before takes the default category.
  EXPECT_EQ(callWith(kOpSetCurrentAppCategory, kSocial), 0u);
  // The category set as current is also the one reported as default, and "com.chat" then takes it.
  uint32_t fallback = 0;
  EXPECT_EQ(call(kOpGetDefaultAppCategory, &fallback), 0u);
  EXPECT_EQ(fallback, kSocial);
  EXPECT_EQ(call(kOpAddAppMapping, "com.chat", &category), 0u);
  EXPECT_EQ(category, kSocial);

  EXPECT_EQ(callWith(kOpSetAppMapping, reinterpret_cast<uintptr_t>("com.mail"), 9), kBadCategory);
  EXPECT_EQ(callWith(kOpSetCurrentAppCategory, 0), kBadCategory);
}

// A fixed map refuses changes, and a refused command writes nothing.
TEST_F(AppCategoryCommandsTest, AFixedMapRefusesChangesAndWritesNothing) {
  // The map has to be fixed before the changes below are tried, and reading the state back proves
  // that the refusals come from it.
  EXPECT_EQ(callWith(kOpSetAppMapState, kFixedState), 0u);
  uint32_t state = 0;
  EXPECT_EQ(call(kOpGetAppMapState, &state), 0u);
  EXPECT_EQ(state, kFixedState);
  // A value that is no category: if it is still there afterwards, the refused command has not
  // touched its out parameter.
  uint32_t category = 77;
  EXPECT_EQ(call(kOpAddAppMapping, "com.mail", &category), kMapFixed);
  EXPECT_EQ(category, 77u);
  EXPECT_EQ(callWith(kOpSetAppMapping, reinterpret_cast<uintptr_t>("com.mail"), kEmail), kMapFixed);
  EXPECT_EQ(callWith(kOpSetCurrentAppCategory, kEmail), kMapFixed);
}

TEST_F(AppCategoryCommandsTest, MissingPointersAreRefused) {
  uint32_t out = 0;
  // Each row leaves out one required pointer and, where the command takes a second one, supplies
  // the other, so the refusal can be traced to the missing one. Setting a mapping takes a number
  // second, which is 0 here; the null application must still be reported as kStatusNullArgument
  // and not as a bad category.
  test::expectEachRefused(
      {
          {"add without application", kOpAddAppMapping, nullptr, &out},
          {"add without out value", kOpAddAppMapping, "com.mail", nullptr},
          {"set without application", kOpSetAppMapping, nullptr, nullptr},
          {"get without application", kOpGetAppCategory, nullptr, &out},
          {"get without out value", kOpGetAppCategory, "com.mail", nullptr},
          {"default", kOpGetDefaultAppCategory, nullptr, nullptr},
          {"current", kOpGetCurrentAppCategory, nullptr, nullptr},
          {"state", kOpGetAppMapState, nullptr, nullptr},
      },
      kStatusNullArgument, [](uint32_t opcode, const void* first, const void* second) {
        // The lambda captures nothing, so call() must stay usable without the test object.
        return call(opcode, first, second);
      });
}

}  // namespace
