/*
 * Drives an engine session from construction to destruction against a scripted core and checks the
 * result codes, the order of the core calls and the state that is left. A test puts the results it
 * wants into the script, acts on the session, then compares what came back with the calls the
 * script recorded. The factories keep a pointer to the script, so a change to it takes effect on
 * sessions that already exist. Sessions under construction tests live in an inner block, so that
 * the count of live cores is read after their destructor has run. The remaining tests cover
 * options, flags, locking between threads and the typed input list.
 */
#include "input/session/EngineSession.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SessionFixture.h"
#include "support/AllocationCounter.h"

namespace {

using sessiontest::SessionFixture;
using EngineSessionTest = SessionFixture;

// Construction goes from the lock to the core's allocation to its initialisation, and the first
// failure becomes the status. Without a lock or a core no call is recorded; a failed
// initialisation returns the core's own code, 23.
TEST_F(EngineSessionTest, ConstructionStopsAtTheFirstFailingStep) {
  struct Case {
    const char* name;
    bool failLock;
    bool failCore;
    EngineResult initialize;
    EngineResult expected;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"the lock", true, false, 1, 83, {}},
      {"the core's allocation", false, true, 1, 16, {}},
      {"the core's initialisation", false, false, 23, 23, {"attachLocaleRegistry", "initialize"}},
      {"nothing", false, false, 1, 1, {"attachLocaleRegistry", "initialize"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::CoreScript script;
    script.failCreate = c.failCore;
    script.results["initialize"] = c.initialize;
    const SessionFactories factories = test::recordingFactories(&script, c.failLock);
    {
      // The null first argument means no data folder is given, so changeDataFolder is absent from
      // the expected calls.
      EngineSession session(nullptr, "/data", &settings_, factories);
      EXPECT_EQ(session.constructionStatus(), c.expected);
      EXPECT_EQ(script.calls, c.calls);
    }
    EXPECT_EQ(script.liveCores, 0);
  }
}

// Every allocation of construction refused in turn: a clean 16, and nothing leaks (ASan).
TEST_F(EngineSessionTest, EachRefusedAllocationGivesOutOfMemory) {
  // Has no end condition of its own: each round allows one more allocation than the last, until
  // construction succeeds and the loop breaks.
  for (uint64_t allowed = 0;; ++allowed) {
    SCOPED_TRACE(allowed);
    test::CoreScript script;
    const SessionFactories factories = test::recordingFactories(&script);
    EngineResult status = 0;
    {
      // Declared before the session, so it is still in force while the session is destroyed.
      alloccount::AllocationCounter counter;
      counter.failEngineAllocationsAfter(allowed);
      EngineSession session(nullptr, "/data", &settings_, factories);
      status = session.constructionStatus();
    }
    EXPECT_EQ(script.liveCores, 0);
    if (status == kResultSuccess) break;
    ASSERT_EQ(status, kResultOutOfMemory);
    // Keeps the loop from running for ever if construction never succeeds.
    ASSERT_LT(allowed, 1000u);
  }
}

TEST_F(EngineSessionTest, AGivenDataFolderDecidesTheStatus) {
  // The core's refusal of the folder must come back as the construction status, and the session
  // must then report that it has no folder.
  script_.results["changeDataFolder"] = 15;
  factories_ = test::recordingFactories(&script_);
  EngineSession refused("/data", "/data", &settings_, factories_);
  EXPECT_EQ(refused.constructionStatus(), 15);
  EXPECT_EQ(refused.hasDataFolder(), 0);

  // Puts the call back to its default result. The factories need no rebuilding, because they refer
  // to script_ itself.
  script_.results.erase("changeDataFolder");
  EngineSession accepted("/data", "/data", &settings_, factories_);
  EXPECT_EQ(accepted.constructionStatus(), kResultSuccess);
  EXPECT_EQ(accepted.hasDataFolder(), 1);
}

TEST_F(EngineSessionTest, DestructionClosesShutsDownThenDeletesTheCore) {
  auto session = makeSessionWithFolder();
  ASSERT_EQ(session->openDictionaries(), kResultSuccess);
  // Drops the calls of construction and opening, so the list compared below holds those of the
  // destruction alone.
  script_.calls.clear();
  session.reset();
  EXPECT_EQ(script_.calls, (std::vector<std::string>{"unloadLanguageData", "unloadLanguageData",
                                                     "close", "destroyed"}));
  EXPECT_EQ(script_.liveCores, 0);
}

TEST_F(EngineSessionTest, OptionsTheSessionHandlesItself) {
  auto session = makeSession();
  const KeyMapIndexEntry key{};
  // Both sequences get a unit with a key record, to show later which options drop the references.
  ASSERT_TRUE(session->composition().append(u'a', kInputAttrAmbiguous, &key));
  ASSERT_TRUE(session->savedSequence().append(u'a', kInputAttrAmbiguous, &key));

  const void* entry = nullptr;
  // Option 190 takes the address of an entry pointer, so its size must be 8. A wrong size and a
  // null address are bad arguments, while a valid address holding a null entry gives a different
  // code.
  EXPECT_EQ(session->setOption(190, 4, &entry), kResultBadArgument);
  EXPECT_EQ(session->setOption(190, 8, nullptr), kResultBadArgument);
  EXPECT_EQ(session->setOption(190, 8, &entry), kResultNotInitialised) << "no entry";
  SuggestionEntry chosen(1, u"b", 1, 0);
  chosen.wordId = 0x02000007;
  const SuggestionEntry* chosenPointer = &chosen;
  EXPECT_EQ(session->setOption(190, 8, &chosenPointer), kResultSuccess);
  EXPECT_EQ(session->currentWordId(), 0x02000007u) << "the applied entry's word is current";
  EXPECT_TRUE(script_.calls.empty()) << "option 190 never reaches the core";
  // Applying an entry leaves the key records in place, unlike option 117 below.
  EXPECT_EQ(session->composition().keyRecordAt(0), &key);

  uint32_t value = 0;
  // A failing code shows two things at once: the core's result is passed back, and the key
  // references are dropped even so.
  script_.results["setOption 117"] = 5;
  EXPECT_EQ(session->setOption(117, 4, &value), 5);
  EXPECT_EQ(session->composition().keyRecordAt(0), nullptr);
  EXPECT_EQ(session->savedSequence().keyRecordAt(0), nullptr);
  EXPECT_EQ(session->setOption(42, 4, &value), kResultSuccess);
  EXPECT_EQ(session->getOption(42, 4, &value), kResultSuccess);
  EXPECT_EQ(script_.calls,
            (std::vector<std::string>{"setOption 117", "setOption 42", "getOption 42"}));

  // The earlier unit is still at index 0 without its record, so this one is checked at index 1.
  ASSERT_TRUE(session->composition().append(u'b', 0, &key));
  session->destroyCore();
  EXPECT_EQ(session->setOption(114, 4, &value), kResultNoManager);
  EXPECT_EQ(session->composition().keyRecordAt(1), nullptr)
      << "the key references go even without a core";
  EXPECT_EQ(session->getOption(114, 4, &value), kResultNoManager);
}

TEST_F(EngineSessionTest, OptionFlagsVersionAndForwarders) {
  auto session = makeSession();
  EXPECT_EQ(session->getOptionFlags(), kSessionOptionLearning);
  // Setting 0x6 and then clearing 0x3 leaves 0x4. The other order would keep bit 0x2 and give 0x6.
  session->changeOptionFlags(0x6, 0x3);
  EXPECT_EQ(session->getOptionFlags(), 0x4u) << "set first, then clear";
  session->setFlags(0x1, 0x0);
  // The 0x4 left by changeOptionFlags is still there, so both pairs of methods work on the same
  // flags: 0x4 with 0x1 added is 0x5.
  EXPECT_EQ(session->getFlags(), 0x5u);

  SessionVersion version{};
  EXPECT_EQ(EngineSession::getVersion(&version), kResultSuccess);
  EXPECT_EQ(version.major, 2u);
  EXPECT_EQ(version.minor, 0u);
  EXPECT_EQ(version.build, 26u);
  EXPECT_EQ(version.revision, 78u);
  EXPECT_EQ(EngineSession::getVersion(nullptr), kResultBadArgument);

  script_.results["setEnglishMix"] = 7;
  EXPECT_EQ(session->setEnglishMix(1), 7);
  EXPECT_EQ(session->setVietnameseMode(4), kResultSuccess);
  // The mode is kept by the session's Vietnamese composer, where it can be read back.
  EXPECT_EQ(session->vietnameseComposer()->mode(), 4u);
}

// The other thread holds the session's lock until the test has tried to take it.
TEST_F(EngineSessionTest, LockFailsWhileAnotherThreadHoldsIt) {
  auto session = makeSession();
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false;
  bool done = false;
  std::thread holder([&] {
    std::unique_lock<std::mutex> guard(mutex);
    EXPECT_EQ(session->lock(1), kResultSuccess);
    held = true;
    changed.notify_all();
    // Waiting gives up the mutex but not the session's lock, so the main thread can go on and find
    // the session busy.
    changed.wait(guard, [&] { return done; });
    EXPECT_EQ(session->unlock(), kResultSuccess);
  });
  {
    std::unique_lock<std::mutex> guard(mutex);
    // The predicate also covers a holder that signalled before this wait began. The time limit
    // turns a holder that never gets the lock into a failure instead of a hang.
    ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(30), [&] { return held; }));
    EXPECT_EQ(session->lock(0), kResultSessionLockBusy) << "0 attempts fail at once";
    EXPECT_EQ(session->lock(3), kResultSessionLockBusy);
    EXPECT_EQ(session->unlock(), kResultSessionUnlockFailed) << "not held by this thread";
    // Changed under the mutex, so the holder cannot miss it between testing the predicate and
    // going to sleep.
    done = true;
    changed.notify_all();
  }
  // Must come after the block above: the holder needs the mutex to return from its wait, so
  // joining while holding it would deadlock.
  holder.join();
  EXPECT_EQ(session->lock(1), kResultSuccess);
  // The same thread may take the lock again, and each lock then needs its own unlock.
  EXPECT_EQ(session->lock(1), kResultSuccess) << "recursive";
  EXPECT_EQ(session->unlock(), kResultSuccess);
  EXPECT_EQ(session->unlock(), kResultSuccess);
}

TEST_F(EngineSessionTest, TheSessionAnswersItsTypedInputList) {
  auto session = makeSession();
  EXPECT_EQ(session->mainTextContext(), session->textContext());
  EXPECT_EQ(session->inputList()->lineBreakReplacement(), char16_t{0x2028});

  // Without the override only the languages 'A' and 'I' answer true; override 1 answers true even
  // for language 2.
  struct Case {
    uint32_t override;
    uint8_t language;
    bool expected;
  };
  for (const Case& c :
       {Case{0, 'A', true}, Case{0, 'I', true}, Case{0, 2, false}, Case{1, 2, true}}) {
    session->setWordLanguageOverride(c.override);
    // Set after the session was made and changed in each round, so the language has to be read
    // from the core at the time of the question.
    script_.languageId = c.language;
    EXPECT_EQ(session->isWordLanguageAOrI(nullptr), c.expected) << c.language;
  }
}

}  // namespace
