// The engine's entry points and dispatcher over a scripted session: the command table, creation
// and destruction with their options and failures, the engine lock and the call mode.
#include "engine/command/EngineEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/api/ZOMEngine.h"
#include "engine/base/EngineCallbacks.h"
#include "engine/base/EngineStatus.h"
#include "engine/command/CommandTable.h"
#include "engine/command/ConfigSettingsFile.h"
#include "engine/command/EngineLock.h"
#include "engine/command/EngineState.h"
#include "support/ScriptedSession.h"
#include "support/TempDir.h"
#include "zomsysmem/zomsystemcontext.h"

namespace fs = std::filesystem;

namespace {

// Opcode of a command that leaves the queue of status reports standing when it returns. The status
// report test sends it between two reads of the queue size for that reason.
constexpr uint32_t kGetStatusReport = 0x3D;

// Every file under root with the size and a hash of its bytes, directories as "<dir>".
// The key map folder is left out: the framework's key map component writes its default slot file
// there whenever it is initialised, whatever happens to the creation after it.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  // The walk has no fixed order, but the map sorts by name, so two snapshots of the same tree
  // compare equal however the entries came.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).string();
    // The match is on the whole relative path and minds case. It drops the key map folder together
    // with what lies below it, while "language.bin" stays in the snapshot.
    if (name.find("Lang") != std::string::npos) continue;
    if (entry.is_directory()) {
      files[name] = "<dir>";
      continue;
    }
    const std::string bytes = test::readFile(entry.path());
    // The hash need not be the same in another run of the program, so a snapshot may be compared
    // only with one taken in the same process.
    files[name] =
        std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(bytes));
  }
  return files;
}

// lockEngine(0) on a thread of its own, released again when it succeeded.
CommandStatus tryLockFromOtherThread() {
  CommandStatus status = 0;
  // The engine lock is recursive, so a try on the calling thread would succeed even while that
  // thread holds it. The hold must also be given back here, by the thread that took it. The join
  // makes the status complete before it is read.
  std::thread([&status] {
    status = lockEngine(0);
    if (status == kCommandSuccess) unlockEngine();
  }).join();
  return status;
}

// Reads the mode through the dispatcher: 1 for serialised, 2 for plain. Being an ordinary command,
// it also empties the queue of status reports, and some tests call it for that effect alone. It
// needs an engine, otherwise the expectation inside it fails.
uint32_t callMode() {
  uint32_t mode = 0;
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_GET_CALL_MODE, reinterpret_cast<uintptr_t>(&mode), 0),
            kCommandSuccess);
  return mode;
}

// Gives each test a temporary data folder of its own and a script that stands in for the session.
// The services hold the script's address, so script_ is declared before services_ and outlives it.
// No engine exists until the test calls create().
class EngineEntryTest : public ::testing::Test {
 protected:
  EngineEntryTest() : services_(&script_) { test::prepareEngineDataFolder(data()); }
  // The hook goes first because it may capture locals of the test body, which are gone by now, and
  // the destruction makes scripted calls. The engine is taken down here, while the script, the
  // services and the folder still exist. The status is ignored: a test that already destroyed its
  // engine gets kStatusNoEngine.
  ~EngineEntryTest() override {
    script_.onCall = nullptr;
    ZOMEngine_Destroy();
  }

  fs::path data() const { return dir_.path() / "data"; }
  // Builds the usual options for data(), with serialised mode unless told otherwise. The options
  // stay in options_ after the call, so a test can hand the same ones to ZOMEngine_Create again,
  // as the test of creation inside a command does.
  CommandStatus create(bool serialized = true) {
    options_ = test::engineOptionsFor(data(), serialized);
    return ZOMEngine_Create(options_.get());
  }
  // Takes options the test has put together and moves them into options_, so they live on after
  // the call and not just while it runs.
  CommandStatus create(test::EngineOptions options) {
    options_ = std::move(options);
    return ZOMEngine_Create(options_.get());
  }

  test::TempDir dir_;
  test::EngineScript script_;
  test::ScriptedSessionServices services_;
  test::EngineOptions options_;
};

// ---- The command table ---------------------------------------------------------------------

struct OpcodeRange {
  // Both ends belong to the range and share one mask: {0x29, 0x2F, 0x04} stands for seven table
  // rows, 0x29 to 0x2F, that each require state 0x04.
  uint32_t first;
  uint32_t last;
  uint32_t mask;
};

// Must stay in ascending order without overlaps, because the test below walks the real table row
// by row alongside it. A new command needs its opcode here as well, or the row count no longer
// agrees.
constexpr OpcodeRange kExpectedTable[] = {
    {0x15, 0x16, 0x01},
    {0x29, 0x2F, 0x04},
    {0x3D, 0x3E, 0x02},
    {0x42, 0x63, 0x04},
    {0x65, 0x71, 0x04},
    {0x79, 0x7F, 0x04},
    {0x8D, 0x8D, 0x04},
    {0x8F, 0x8F, 0x04},
    {0xB5, 0xB8, 0x03},
    {0xC9, 0xCC, 0x03},
    {0xDD, 0xE6, 0x01},
    {0xF1, 0xF4, 0x01},
    {0x105, 0x108, 0x04},
    {0x10A, 0x10A, 0x04},
    {0x10C, 0x10E, 0x04},
    {0x111, 0x116, 0x04},
    {0x12D, 0x12F, 0x04},
    {0x141, 0x150, 0x04},
    {0x15D, 0x15D, 0x01},
    {0x15F, 0x161, 0x01},
    {0x173, 0x177, 0x04},
    {0x17D, 0x184, 0x02},
    {0x191, 0x19A, 0x04},
    {0x1A5, 0x1A6, 0x04},
    {0x80000001, 0x80000001, 0x04},
    {0x80000002, 0x80000004, 0x01},
    {0x80000021, 0x80000023, 0x04},
    {0x80000031, 0x80000032, 0x04},
};

// Expands the ranges into single opcodes and holds each against the next table row, with the row
// number running on across ranges. Opcode, order and mask are thus all checked, and a missing,
// extra or swapped row shows up.
TEST(CommandTableTest, HoldsEveryOpcodeWithItsMaskInOrder) {
  size_t row = 0;
  for (const OpcodeRange& range : kExpectedTable) {
    // The end is tested after the body, so a range with equal ends such as {0x8D, 0x8D} runs once,
    // and a range may even end at the largest 32-bit value without the counter wrapping into an
    // endless loop.
    for (uint32_t opcode = range.first;; ++opcode) {
      SCOPED_TRACE(opcode);
      // Stops the test before the next line could index past the end of the table.
      ASSERT_LT(row, kCommandCount);
      EXPECT_EQ(commandTable()[row].opcode, opcode);
      const CommandRow* found = findCommand(opcode);
      ASSERT_NE(found, nullptr);
      // Compares addresses: the lookup must hand out the table's own row, not merely an equal one.
      EXPECT_EQ(found, &commandTable()[row]);
      EXPECT_EQ(found->requiredState, range.mask);
      ++row;
      if (opcode == range.last) break;
    }
  }
  // Without this, surplus rows at the end of the table would go unnoticed.
  EXPECT_EQ(row, kCommandCount);
}

// The opcodes are picked at the edges and in the gaps of the expected table: 0x14 lies just before
// its first row, 0x64 between 0x63 and 0x65, 0x15E between 0x15D and 0x15F. With no engine here,
// the answer shows that the table is searched before the engine's state is looked at.
TEST(CommandTableTest, AbsentOpcodesAreUnknownEvenWithoutEngine) {
  for (const uint32_t opcode :
       {0x0u, 0x14u, 0x64u, 0x100u, 0x15Eu, 0x185u, 0x80000000u, 0x80000005u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(opcode);
    EXPECT_EQ(findCommand(opcode), nullptr);
    EXPECT_EQ(ZOMEngine_Call(opcode, 0, 0), kStatusUnknownCommand);
  }
  // Found although it sorts after every other row but the last few.
  EXPECT_NE(findCommand(0x80000004), nullptr);
}

// Uses no fixture, so there is no engine at all. Commands and the lock then answer that the state
// is missing, while destruction has a status of its own.
TEST(EngineEntryWithoutEngineTest, CommandsFindNoStateAndDestroyFindsNoEngine) {
  uint32_t mode = 0;
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_GET_CALL_MODE, reinterpret_cast<uintptr_t>(&mode), 0),
            kStatusEngineStateMissing);
  EXPECT_EQ(ZOMEngine_Destroy(), kStatusNoEngine);
  EXPECT_EQ(lockEngine(-1), kStatusEngineStateMissing);
  EXPECT_EQ(unlockEngine(), kStatusEngineStateMissing);

  // Filled with nines so that the zeros expected below can only have been written by the call.
  // Reading the version needs no engine, but one null pointer among the four is enough to have it
  // refused.
  uint16_t version[4] = {9, 9, 9, 9};
  EXPECT_EQ(ZOMEngine_GetVersion(&version[0], &version[1], &version[2], &version[3]),
            kCommandSuccess);
  EXPECT_EQ((std::vector<uint16_t>(version, version + 4)), (std::vector<uint16_t>{0, 62, 0, 0}));
  EXPECT_EQ(ZOMEngine_GetVersion(&version[0], nullptr, &version[2], &version[3]),
            kStatusNullArgument);
}

// Sends each row of the table twice, first with null arguments and then with zeroed buffers. The
// second round checks no status: what counts is that the handlers come back.
TEST_F(EngineEntryTest, EveryCommandAnswersNullAndZeroFilledArguments) {
  ASSERT_EQ(create(), kCommandSuccess);
  // Each buffer has 512 * 8 = 4096 bytes, aligned for 64-bit values, so a handler that takes its
  // argument for a record finds room to read and write.
  std::vector<uint64_t> first(512);
  std::vector<uint64_t> second(512);
  const auto zeroFilled = [&] {
    std::fill(first.begin(), first.end(), 0);
    std::fill(second.begin(), second.end(), 0);
  };
  const std::vector<uint32_t> built = {0x15,  0x16,  0x79,  0x7A,  0x141, 0x143,     0x144,
                                       0x14D, 0x14E, 0x14F, 0x15D, 0x15F, 0x80000001};
  for (size_t i = 0; i < kCommandCount; ++i) {
    const CommandRow& row = commandTable()[i];
    SCOPED_TRACE(row.opcode);
    const CommandStatus nullStatus = ZOMEngine_Call(row.opcode, 0, 0);
    const bool isBuilt =
        std::find(built.begin(), built.end(), row.opcode) != built.end() ||
        (row.opcode >= 0xDD && row.opcode <= 0xE6) || (row.opcode >= 0x65 && row.opcode <= 0x71) ||
        (row.opcode >= 0x29 && row.opcode <= 0x2F) || (row.opcode >= 0xB5 && row.opcode <= 0xB8) ||
        (row.opcode >= 0xF1 && row.opcode <= 0xF4) ||
        (row.opcode >= ZOM_CMD_GET_INTENTS && row.opcode <= ZOM_CMD_QUERY_INTENTS) ||
        (row.opcode >= 0x80000002 && row.opcode <= 0x80000004) ||
        (row.opcode >= 0x42 && row.opcode <= 0x63) || (row.opcode >= 0xC9 && row.opcode <= 0xCC) ||
        (row.opcode >= 0x160 && row.opcode <= 0x161) ||
        (row.opcode >= 0x1A5 && row.opcode <= 0x1A6) ||
        (row.opcode >= 0x3D && row.opcode <= 0x3E) ||
        (row.opcode >= 0x105 && row.opcode <= 0x116) ||
        (row.opcode >= 0x173 && row.opcode <= 0x184) ||
        (row.opcode >= 0x191 && row.opcode <= 0x19A) ||
        (row.opcode >= 0x7B && row.opcode <= 0x7F) || row.opcode == 0x8D || row.opcode == 0x8F ||
        (row.opcode >= 0x80000021 && row.opcode <= 0x80000032) ||
        (row.opcode >= 0x12D && row.opcode <= 0x12F) ||
        (row.opcode >= 0x141 && row.opcode <= 0x150);
    if (!isBuilt) {
      EXPECT_EQ(nullStatus, commandError(row.module, 0x06));
    }
    // The sleep command takes plain values: addresses would make it sleep for ages. The
    // dictionary states and the two dictionary filters take a count as their second argument.
    if (row.opcode == ZOM_CMD_SLEEP || row.opcode == ZOM_CMD_SET_DICTIONARY_STATES ||
        row.opcode == ZOM_CMD_SET_LANGUAGE_FILTER || row.opcode == ZOM_CMD_SET_RECORD_FILTER)
      continue;
    // Commands write into these buffers, so they are cleared for each row. Otherwise a handler
    // would read what an earlier one left there, perhaps as a pointer or a count.
    zeroFilled();
    ZOMEngine_Call(row.opcode, reinterpret_cast<uintptr_t>(first.data()),
                   reinterpret_cast<uintptr_t>(second.data()));
    // The key map listings fill a result handle: the caller's to release.
    if ((row.opcode >= ZOM_CMD_GET_LOADED_KEYMAPS && row.opcode <= ZOM_CMD_GET_ACTIVE_KEYMAPS) ||
        row.opcode == 0xF2 || row.opcode == 0xF3 || row.opcode == ZOM_CMD_GET_DICTIONARY_LIST ||
        row.opcode == ZOM_CMD_GET_LANGUAGE_LIST || row.opcode == ZOM_CMD_GET_DATA_RECORDS ||
        row.opcode == ZOM_CMD_GET_AVAILABLE_DATA_RECORDS || row.opcode == ZOM_CMD_GET_LINK_PAIRS)
      ZOMEngine_FreeResult(first.data());
    // These commands put their result handle into the second argument, so it is that buffer which
    // must be released.
    if (row.opcode == ZOM_CMD_EXPORT_KEYMAP || row.opcode == ZOM_CMD_GET_KEYMAP_KEYS ||
        row.opcode == ZOM_CMD_LINK_INPUT_WORDS || row.opcode == ZOM_CMD_LINK_TEXT)
      ZOMEngine_FreeResult(second.data());
  }
}

// ---- Creation options ------------------------------------------------------------------------

TEST_F(EngineEntryTest, OptionRules) {
  const std::string folder = data().string();
  // The mode is looked at only when the creation succeeds, hence the 0 in the failing cases.
  struct Case {
    const char* name;
    test::EngineOptions options;
    CommandStatus status;
    uint32_t mode;  // of the created engine
  };
  std::vector<Case> cases;
  // The folder itself is good. Since the item is passed over, the engine sees no data folder at
  // all, which is why the status is the one for a null argument.
  cases.push_back({"a tag other than 257 is skipped",
                   test::EngineOptions().add(kEngineOptionDataFolder, folder, 256),
                   kStatusNullArgument, 0});
  cases.push_back({"keys 0 and 5 are skipped", test::EngineOptions().add(0, folder).add(5, folder),
                   kStatusNullArgument, 0});
  // Creation could not succeed with the first folder, so success proves that the second one was
  // used. No item asks for serialised mode here, and the engine comes up in mode 2.
  cases.push_back({"a later item overrides an earlier one",
                   test::EngineOptions()
                       .add(kEngineOptionDataFolder, "/nonexistent")
                       .add(kEngineOptionDataFolder, folder),
                   kCommandSuccess, 2});
  // 0x100000000 has a low half of 0 and so means plain mode, 2. A test of all 64 bits would find
  // it non-zero and give mode 1.
  cases.push_back({"serialised mode reads the low 32 bits",
                   test::EngineOptions()
                       .add(kEngineOptionSerialized, 0x100000000u)
                       .add(kEngineOptionDataFolder, folder),
                   kCommandSuccess, 2});
  // The counterpart: the low half of 0x100000001 is 1, so the engine is serialised whatever the
  // upper half holds.
  cases.push_back({"serialised mode on",
                   test::EngineOptions()
                       .add(kEngineOptionSerialized, 0x100000001u)
                       .add(kEngineOptionDataFolder, folder),
                   kCommandSuccess, 1});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ZOMEngine_Create(c.options.get()), c.status);
    if (c.status == kCommandSuccess) {
      EXPECT_EQ(callMode(), c.mode);
      EXPECT_EQ(ZOMEngine_Destroy(), kCommandSuccess);
    }
    // Holds after a refused creation as well as after a destroyed engine: neither leaves the
    // system layer behind for the next case.
    EXPECT_EQ(ZOMSystem_GetContext(), nullptr);
  }
  EXPECT_EQ(ZOMEngine_Create(nullptr), kStatusNullArgument);
  EXPECT_EQ(script_.liveSessions, 0);
}

// The second attempt asks for plain mode. The engine stays at mode 1, so the refused options did
// not get through, and the services were asked for a session just once, so the refusal comes
// before one is made.
TEST_F(EngineEntryTest, SecondCreationLeavesTheFirstEngineAlone) {
  ASSERT_EQ(create(), kCommandSuccess);
  EXPECT_EQ(create(false), kStatusEngineExists);
  EXPECT_EQ(script_.liveSessions, 1);
  EXPECT_EQ(std::count(script_.calls.begin(), script_.calls.end(), "services.create"), 1);
  EXPECT_EQ(callMode(), 1u);
}

// A caller that hands a notice callback with the options hears of what the creation itself found
// in the data folder (a damaged file it set aside, say), and of nothing else the engine reports.
TEST_F(EngineEntryTest, TheCreationsNoticesReachTheCallerGivenWithTheOptions) {
  // The callback is a plain function pointer, and a lambda can become one only if it captures
  // nothing. The list is therefore static, and cleared because it would outlast a repeated run of
  // the test.
  static std::vector<std::string> heard;
  heard.clear();
  const ZOMLogCallback callback = {
      [](const ZOMLogCallbackRecord* record, void*) -> ZOMCommandStatus {
        heard.emplace_back(record->message);
        return 0;
      },
      nullptr};
  // Raises one report of each kind in the middle of the creation. The ordinary status report must
  // not reach the callback, the data folder notice must.
  script_.onCall = [](const std::string& operation) {
    if (operation != "session.openDictionaries") return;
    reportEngineStatusWithText(12, 1300, __LINE__, "an optional file that is not there");
    reportDataFolderNotice(11, 1300, __LINE__, "context file /data/x_1.vqc is damaged");
  };
  test::EngineOptions options = test::engineOptionsFor(data());
  options.add(kEngineOptionNoticeCallback, reinterpret_cast<uintptr_t>(&callback));
  ASSERT_EQ(create(std::move(options)), kCommandSuccess);
  EXPECT_EQ(heard, std::vector<std::string>{"context file /data/x_1.vqc is damaged"});
  ASSERT_EQ(ZOMEngine_Destroy(), kCommandSuccess);
  // The same kind of notice that was heard during creation, now sent with no engine. The count
  // below must stay at 1.
  reportDataFolderNotice(11, 1300, __LINE__, "after the engine");
  EXPECT_EQ(heard.size(), 1u) << "the callback goes with the engine";
}

// No scripted services are set up here, so the engine falls back on its default session. The
// status is the same as for a scripted session that reports itself unusable.
TEST(EngineEntryDefaultSessionTest, EngineWithoutSessionCannotBeCreated) {
  test::TempDir dir;
  test::prepareEngineDataFolder(dir.path());
  test::EngineOptions options = test::engineOptionsFor(dir.path());
  EXPECT_EQ(ZOMEngine_Create(options.get()), 0xC1020006u);
  EXPECT_EQ(ZOMSystem_GetContext(), nullptr);
  EXPECT_EQ(engineState(), 0u);
}

// ---- Failed creation -------------------------------------------------------------------------

// A failure at any step leaves no engine, no system layer and every file as it was: the failed
// engine saves nothing on its way out.
TEST_F(EngineEntryTest, FailedCreationLeavesNoEngineAndTheFolderAsItWas) {
  // The arrange step breaks one thing in a folder and a script that are otherwise in order, so the
  // status can be put down to that one thing.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    CommandStatus status;  // 0: any system-layer failure
  };
  // Roughly in the order in which a creation would meet them. The scripted number is not what the
  // caller gets: a session status of 19 becomes 0xC1020006, and 12 from the key map and 88 from
  // the dictionaries both become 0xC1020001.
  const Case cases[] = {
      {"no Unicode data file", [&] { fs::remove(data() / "ZOMUnicodeData.bin"); }, 0},
      {"the session cannot be allocated", [&] { script_.failCreate = true; }, 0xC102000A},
      {"the session is unusable", [&] { script_.results["session.status"] = 19; }, 0xC1020006},
      {"no language list", [&] { fs::remove(data() / "language.bin"); }, 0xC1020002},
      {"the data folder is refused", [&] { script_.results["session.setDataFolder"] = 15; },
       0xC1020007},
      {"the key map fails", [&] { script_.results["core.loadKeyMap"] = 12; }, 0xC1020001},
      {"the user data fail", [&] { script_.results["core.openUserData"] = 18; }, 0xC102000F},
      {"the dictionaries fail", [&] { script_.results["session.openDictionaries"] = 88; },
       0xC1020001},
  };
  // Gives the failed engine something to overwrite: if it saved its settings or user data on the
  // way out, the files written here could change and the snapshots differ.
  ConfigurationRecord stored = ConfigurationRecord::defaults();
  stored.LearnConfig_options = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigned in place, because the services keep the address of script_. Old results, counters
    // and recorded calls go, and the folder is rebuilt to undo what the previous case removed.
    script_ = test::EngineScript{};
    fs::remove_all(data());
    test::prepareEngineDataFolder(data());
    ASSERT_EQ(writeConfigSettings((data() / "ConfigSettings.dat").c_str(), &stored),
              kCommandSuccess);
    std::ofstream(data() / "ScriptedUser.txt") << "saved before";
    c.arrange();
    // Taken after the arrange step, so that a file removed on purpose counts as the state to be
    // kept. It covers the whole temporary folder, so stray files beside the data folder are
    // noticed too.
    const auto before = snapshot(dir_.path());

    const CommandStatus status = create();
    if (c.status != 0) {
      EXPECT_EQ(status, c.status);
    } else {
      // A system-layer failure has its two top bits set like the engine's own, but not the
      // engine's top byte: 0xC1020002 would pass the first check and fail the second.
      EXPECT_EQ(status & 0xC0000000u, 0xC0000000u);
      EXPECT_NE(status & 0xFF000000u, 0xC1000000u);
    }
    EXPECT_EQ(snapshot(dir_.path()), before);
    EXPECT_EQ(ZOMSystem_GetContext(), nullptr);
    EXPECT_EQ(engineState(), 0u);
    // With an engine, a null argument to this command gives kStatusNullArgument. Here the missing
    // state is found first.
    EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_GET_CALL_MODE, 0, 0), kStatusEngineStateMissing);
    EXPECT_EQ(script_.liveSessions, 0);
    EXPECT_FALSE(script_.called("session.saveUserData"));
    EXPECT_FALSE(script_.called("core.saveProfile"));
  }
  // After all these failures an ordinary creation must still work in the same process, so nothing
  // from a failed one may linger.
  script_ = test::EngineScript{};
  test::prepareEngineDataFolder(data());
  EXPECT_EQ(create(), kCommandSuccess);
}

// Creation must refuse the path before it asks the services for a session, and must take down what
// it had set up by then.
TEST_F(EngineEntryTest, FolderTooLongForThePackageFolderFailsCreation) {
  fs::path deep = dir_.path();
  while (deep.string().size() < 200) deep /= std::string(40, 'd');
  // Fills the path up to 248 characters, one of them the separator that /= adds. With 210
  // characters so far it appends 248 - 210 - 1 = 37 letters. The temporary path must be well below
  // 248 to begin with, since the subtraction is unsigned.
  deep /= std::string(248 - deep.string().size() - 1, 'e');  // 249 characters with the "/"
  test::prepareEngineDataFolder(deep);
  EXPECT_EQ(create(test::engineOptionsFor(deep.string() + "/")), kStatusNullArgument);
  EXPECT_FALSE(script_.called("services.create"));
  EXPECT_EQ(ZOMSystem_GetContext(), nullptr);
  EXPECT_EQ(engineState(), 0u);
}

// ---- Staging folder --------------------------------------------------------------------------

TEST_F(EngineEntryTest, StagingTreeMovesIntoTheDataFolder) {
  const fs::path staging = dir_.path() / "staging";
  // Dictionaries exists on both sides with different files. The trees must be merged: old.vqd
  // survives next to new.vqd instead of its folder being replaced.
  dir_.write("staging/Dictionaries/new.vqd", "new");
  dir_.write("staging/top.txt", "top");
  dir_.write("data/Dictionaries/old.vqd", "old");
  ASSERT_EQ(
      create(test::engineOptionsFor(data()).add(kEngineOptionStagingFolder, staging.string())),
      kCommandSuccess);
  EXPECT_EQ(test::readFile(data() / "Dictionaries/new.vqd"), "new");
  EXPECT_EQ(test::readFile(data() / "Dictionaries/old.vqd"), "old");
  EXPECT_EQ(test::readFile(data() / "top.txt"), "top");
  // The staging tree goes once its content has arrived. When the copy fails it stays, as the test
  // further down shows.
  EXPECT_FALSE(fs::exists(staging));
}

TEST_F(EngineEntryTest, MissingStagingFolderIsNoError) {
  EXPECT_EQ(create(test::engineOptionsFor(data()).add(kEngineOptionStagingFolder,
                                                      (dir_.path() / "none").string())),
            kCommandSuccess);
}

// The staging tree may be the only copy of its files, so a failed copy must leave it complete,
// including files that could have been copied. The services are not called, which places the
// staging step before the session is made.
TEST_F(EngineEntryTest, StagingTreeStaysWhenItsCopyFails) {
  const fs::path staging = dir_.path() / "staging";
  dir_.write("staging/a.txt", "a");
  // A file of the staging tree meets a directory of the same name in the data folder.
  dir_.write("staging/Context", "a file");
  dir_.write("data/Context/User_0.vqc", "context");
  const CommandStatus status =
      create(test::engineOptionsFor(data()).add(kEngineOptionStagingFolder, staging.string()));
  EXPECT_EQ(status & 0xC0000000u, 0xC0000000u);
  EXPECT_EQ(test::readFile(staging / "Context"), "a file");
  EXPECT_EQ(test::readFile(staging / "a.txt"), "a");
  EXPECT_EQ(ZOMSystem_GetContext(), nullptr);
  EXPECT_FALSE(script_.called("services.create"));
}

// ---- Destruction -----------------------------------------------------------------------------

// What changed since the last ZOM_CMD_SAVE_STATE survives the engine's destruction.
TEST_F(EngineEntryTest, DestroyedEngineSavesWhatTheNextOneReadsBack) {
  ASSERT_EQ(create(), kCommandSuccess);
  // Changes the user text and the learning setting without any save command, so only the
  // destruction can carry them to the next engine.
  script_.userText = "words learned since the last save";
  ASSERT_EQ(ZOMEngine_Call(ZOM_CMD_SET_LEARNING, 0, 0), kCommandSuccess);
  EXPECT_EQ(ZOMEngine_Destroy(), kCommandSuccess);
  EXPECT_EQ(ZOMEngine_Destroy(), kStatusNoEngine);

  // Removes what the first engine left in the script and turns learning on in the session. The
  // text and the 0 read below must then come from the files.
  script_.loadedUserText.clear();
  script_.sessionFlags = kSessionFlagLearning;
  ASSERT_EQ(create(), kCommandSuccess);
  EXPECT_EQ(script_.loadedUserText, "words learned since the last save");
  uint32_t learning = 1;
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_GET_LEARNING, reinterpret_cast<uintptr_t>(&learning), 0),
            kCommandSuccess);
  EXPECT_EQ(learning, 0u);
}

// Pins the order of a normal shutdown: user data, then the profile, then the core. Both saves come
// while the core is still up.
TEST_F(EngineEntryTest, DestroySavesUserDataBeforeTheProfileAndShutsDown) {
  ASSERT_EQ(create(), kCommandSuccess);
  // Drops the calls made by the creation, so that the positions below belong to the destruction
  // alone.
  script_.calls.clear();
  EXPECT_EQ(ZOMEngine_Destroy(), kCommandSuccess);
  const int saved = script_.indexOf("session.saveUserData");
  const int profile = script_.indexOf("core.saveProfile");
  const int shutdown = script_.indexOf("session.shutdownCore");
  // One check of presence is enough: the two comparisons after it can hold only if the profile
  // save and the shutdown were recorded too.
  ASSERT_GE(saved, 0);
  EXPECT_LT(saved, profile);
  EXPECT_LT(profile, shutdown);
  EXPECT_TRUE(fs::exists(data() / "ConfigSettings.dat"));
  EXPECT_EQ(script_.liveSessions, 0);
  EXPECT_EQ(engineState(), 0u);
  EXPECT_EQ(ZOMSystem_GetContext(), nullptr);
  // No client callback slot keeps the framework that is gone.
  EXPECT_EQ(hasStatusListener(), 0);
  EXPECT_EQ(hasEngineEventHandler(), 0);
  EXPECT_EQ(hasDataEventHandler(), 0);
  EXPECT_EQ(hasTextRequestHandler(), 0);
}

// With a reset pending, the user data must not be written again, and the folders are restored and
// deleted only after the core has shut down. The profile is still saved on this path.
TEST_F(EngineEntryTest, ResetOfTheUserDataRestoresAfterShutdownAndSavesNoUserData) {
  const std::string restore = (dir_.path() / "backup").string();
  ASSERT_EQ(create(test::engineOptionsFor(data()).add(kEngineOptionRestoreFolder, restore)),
            kCommandSuccess);
  EXPECT_EQ(script_.restoreFolder, restore);
  script_.resetUserData = true;
  script_.calls.clear();
  EXPECT_EQ(ZOMEngine_Destroy(), kCommandSuccess);

  const std::vector<std::string> order = {"session.resetUserDataOnShutdown",
                                          "session.getDataFolder",
                                          "session.getRestoreSourceFolder",
                                          "session.deleteNaviFrequencyFiles",
                                          "core.saveProfile",
                                          "session.shutdownCore",
                                          "services.restoreUserDataFolders",
                                          "services.deleteUserDataFiles"};
  // Each call must be present and come after the one before it. Other calls may lie in between.
  for (size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(order[i]);
    ASSERT_GE(script_.indexOf(order[i]), 0);
    if (i > 0) {
      EXPECT_LT(script_.indexOf(order[i - 1]), script_.indexOf(order[i]));
    }
  }
  EXPECT_FALSE(script_.called("session.saveUserData"));
  // An ordinary destruction leaves this file behind. After a reset there must be none, or the next
  // engine would read the old settings again.
  EXPECT_FALSE(fs::exists(data() / "ConfigSettings.dat"));
}

// ---- Call mode and the engine lock -----------------------------------------------------------

TEST_F(EngineEntryTest, CallModeCommands) {
  ASSERT_EQ(create(), kCommandSuccess);
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_GET_CALL_MODE, 0, 0), kStatusNullArgument);
  uint32_t previous = 0;
  // Mode 3 is refused, yet the current mode is still handed back: a filled-in previous value does
  // not mean that the switch took place.
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_SET_CALL_MODE, 3, reinterpret_cast<uintptr_t>(&previous)),
            0xC1030005u);
  EXPECT_EQ(previous, 1u);
  EXPECT_EQ(callMode(), 1u);
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_SET_CALL_MODE, 2, reinterpret_cast<uintptr_t>(&previous)),
            kCommandSuccess);
  EXPECT_EQ(previous, 1u);
  EXPECT_EQ(callMode(), 2u);
  // The second argument is optional when setting the mode, whereas reading the mode with a null
  // pointer is refused.
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_SET_CALL_MODE, 1, 0), kCommandSuccess);
  EXPECT_EQ(callMode(), 1u);
}

// A timeout of -1 waits and 0 only tries. A real waiting time such as 5 is turned down with its
// own status instead of being rounded to one of the two.
TEST_F(EngineEntryTest, LockTimeoutsAndTryLockFromAnotherThread) {
  ASSERT_EQ(create(), kCommandSuccess);
  EXPECT_EQ(lockEngine(5), kStatusTimedLockUnsupported);
  ASSERT_EQ(lockEngine(-1), kCommandSuccess);
  EXPECT_EQ(tryLockFromOtherThread(), kStatusLockFailed);
  // The lock is recursive: this thread may take it again, and must release it as often.
  EXPECT_EQ(lockEngine(0), kCommandSuccess);
  EXPECT_EQ(unlockEngine(), kCommandSuccess);
  // Two holds and one release leave one hold, so the other thread is still kept out. It gets in
  // only after the second release.
  EXPECT_EQ(tryLockFromOtherThread(), kStatusLockFailed);
  EXPECT_EQ(unlockEngine(), kCommandSuccess);
  EXPECT_EQ(tryLockFromOtherThread(), kCommandSuccess);
}

// (Kept out of the ThreadSanitizer run, which reports any release of a mutex not held.)
TEST_F(EngineEntryTest, ReleaseWithoutHoldIsRefused) {
  ASSERT_EQ(create(), kCommandSuccess);
  EXPECT_EQ(unlockEngine(), kStatusLockFailed);
}

// In serialised mode each command takes the lock once more on top of this thread's hold and gives
// back just that. The last two lines prove the balance: the own hold is still there to release,
// and nothing remains after it.
TEST_F(EngineEntryTest, NestedCommandsRunUnderTheLockTheThreadHolds) {
  ASSERT_EQ(create(), kCommandSuccess);
  ASSERT_EQ(lockEngine(-1), kCommandSuccess);
  // Without word lists the clear has nothing to do.
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_CLEAR_WORD_LISTS, 0, 0), kCommandSuccess);
  EXPECT_EQ(callMode(), 1u);
  EXPECT_EQ(unlockEngine(), kCommandSuccess);
  EXPECT_EQ(tryLockFromOtherThread(), kCommandSuccess);
}

// A command that could not get the lock must not release it either. The lock is recursive, so a
// stray release would silently give up the hold this thread took earlier.
TEST_F(EngineEntryTest, FailedLockRunsNoHandlerAndReleasesNothing) {
  ASSERT_EQ(create(), kCommandSuccess);
  ASSERT_EQ(lockEngine(-1), kCommandSuccess);  // this thread's own hold
  // The hook's result stands in for the lock's error code. Only blocking attempts fail, and these
  // are what the dispatcher makes in serialised mode.
  setEngineLockFaultHook([](bool blocking) { return blocking ? EAGAIN : 0; });
  // A value that is no call mode: if it is still 77 afterwards, the handler did not run.
  uint32_t mode = 77;
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_GET_CALL_MODE, reinterpret_cast<uintptr_t>(&mode), 0),
            kStatusLockFailed);
  EXPECT_EQ(lockEngine(-1), kStatusLockFailed);
  // Taken out before the remaining checks, since it would make later blocking attempts fail as
  // well.
  setEngineLockFaultHook(nullptr);
  EXPECT_EQ(mode, 77u);
  // The try must fail because this thread's first hold is intact. Had the failed command released
  // it, the other thread would get the lock here.
  EXPECT_EQ(tryLockFromOtherThread(), kStatusLockFailed);
  EXPECT_EQ(unlockEngine(), kCommandSuccess);
  EXPECT_EQ(tryLockFromOtherThread(), kCommandSuccess);
}

// The dispatcher has to remember whether it took the lock and may not ask the mode afterwards.
// Going by the new mode, it would keep the lock in the first case and give away the caller's hold
// in the second.
TEST_F(EngineEntryTest, DispatcherReleasesExactlyWhatItTookAcrossAModeSwitch) {
  ASSERT_EQ(create(true), kCommandSuccess);
  // Serialised to plain inside the command: the lock taken for it is released.
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_SET_CALL_MODE, 2, 0), kCommandSuccess);
  EXPECT_EQ(tryLockFromOtherThread(), kCommandSuccess);
  // Plain to serialised: the dispatcher took nothing, so this thread's own hold stays.
  ASSERT_EQ(lockEngine(-1), kCommandSuccess);
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_SET_CALL_MODE, 1, 0), kCommandSuccess);
  EXPECT_EQ(tryLockFromOtherThread(), kStatusLockFailed);
  EXPECT_EQ(unlockEngine(), kCommandSuccess);
  EXPECT_EQ(tryLockFromOtherThread(), kCommandSuccess);
}

// Commands from other threads wait for the creation to end. The creating thread cannot wait for
// itself, so its commands go through at once and are answered from what exists so far.
TEST_F(EngineEntryTest, CreatingThreadsOwnCommandsPass) {
  CommandStatus callModeStatus = 0;
  CommandStatus learningStatus = 0;
  uint32_t mode = 0;
  // Runs on the creating thread, inside create(). The statuses are kept and checked later, when
  // the creation has ended.
  script_.onCall = [&](const std::string& operation) {
    if (operation != "session.openDictionaries") return;
    uint32_t learning = 0;
    callModeStatus = ZOMEngine_Call(ZOM_CMD_GET_CALL_MODE, reinterpret_cast<uintptr_t>(&mode), 0);
    learningStatus =
        ZOMEngine_Call(ZOM_CMD_GET_LEARNING, reinterpret_cast<uintptr_t>(&learning), 0);
  };
  ASSERT_EQ(create(), kCommandSuccess);
  EXPECT_EQ(callModeStatus, kCommandSuccess);
  EXPECT_EQ(mode, 1u);
  // The language data are not loaded yet at that point.
  EXPECT_EQ(learningStatus, kStatusEngineStateMissing);
}

// Either call would pull the framework from under the handler that is still running, so both are
// refused. The command around them succeeds all the same, and the engine stays usable.
TEST_F(EngineEntryTest, CreateAndDestroyFromInsideACommandAreRefused) {
  ASSERT_EQ(create(), kCommandSuccess);
  CommandStatus destroyed = 0;
  CommandStatus created = 0;
  script_.onCall = [&](const std::string& operation) {
    // The learning command asks the session for its flags, which puts the two calls below inside a
    // running command.
    if (operation != "session.getFlags") return;
    destroyed = ZOMEngine_Destroy();
    created = ZOMEngine_Create(options_.get());
  };
  uint32_t learning = 0;
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_GET_LEARNING, reinterpret_cast<uintptr_t>(&learning), 0),
            kCommandSuccess);
  script_.onCall = nullptr;
  EXPECT_EQ(destroyed, kStatusEngineStateMissing);
  EXPECT_EQ(created, kStatusEngineStateMissing);
  EXPECT_EQ(callMode(), 1u);

  // So is a thread that holds the engine lock.
  ASSERT_EQ(lockEngine(-1), kCommandSuccess);
  EXPECT_EQ(ZOMEngine_Destroy(), kStatusEngineStateMissing);
  EXPECT_EQ(unlockEngine(), kCommandSuccess);
  // The refusal lasts only as long as the hold: once the lock is released, the same call goes
  // through.
  EXPECT_EQ(ZOMEngine_Destroy(), kCommandSuccess);
}

// ---- Status reports --------------------------------------------------------------------------

TEST_F(EngineEntryTest, StatusReportsSurviveOnlyTheCommandsThatReadThem) {
  ASSERT_EQ(create(), kCommandSuccess);
  reportEngineStatus(kResultOutOfMemory, kStatusModuleEngineCore, __LINE__);
  uint64_t size = 0;
  // Reads the size through a command, which must not disturb what it measures. Two reads in a row
  // therefore give the same 1.
  const auto queued = [&size] {
    EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_GET_STATUS_QUEUE_SIZE, reinterpret_cast<uintptr_t>(&size), 0),
              kCommandSuccess);
    return size;
  };
  EXPECT_EQ(queued(), 1u);
  EXPECT_EQ(queued(), 1u);
  // Its status does not matter: even with null arguments this command belongs to those that keep
  // the queue.
  ZOMEngine_Call(kGetStatusReport, 0, 0);
  EXPECT_EQ(queued(), 1u);
  // Any ordinary command would do here. Running it drops the reports queued before it, and the
  // next size is 0.
  callMode();
  EXPECT_EQ(queued(), 0u);
}

// What the debug log's callback saw of each entry.
struct LoggedEntry {
  // The record is copied field by field, with the message as a string of its own, so entries can
  // be compared after the callback has returned.
  uint32_t firstCode;
  uint32_t secondCode;
  std::string message;
};

// The second parameter is the pointer registered along with the callback, here the test's list of
// entries.
ZOMCommandStatus keepLoggedEntry(const ZOMLogCallbackRecord* record, void* data) {
  static_cast<std::vector<LoggedEntry>*>(data)->push_back(
      {record->firstCode, record->secondCode, record->message});
  return 0;
}

// Every status report becomes a debug log entry of category 1 with the report's status code and
// its text, cut to 255 characters.
TEST_F(EngineEntryTest, StatusReportsReachTheDebugLog) {
  ASSERT_EQ(create(), kCommandSuccess);
  std::vector<LoggedEntry> logged;
  ZOMLogCallback callback = {keepLoggedEntry, &logged};
  ASSERT_EQ(ZOMEngine_Call(ZOM_CMD_SET_LOG_CALLBACK, reinterpret_cast<uintptr_t>(&callback), 0),
            kCommandSuccess);
  // The filter lets category 1 through, the category under which status reports are logged.
  ASSERT_EQ(ZOMEngine_Call(ZOM_CMD_SET_LOG_FILTER, 1, 0), kCommandSuccess);

  reportEngineStatusWithText(kResultOutOfMemory, kStatusModuleEngineCore, __LINE__, "no room");
  const std::string longText(300, 'x');
  reportEngineStatusWithText(kResultBadArgument, kStatusModuleDictionaryProfiles, __LINE__,
                             longText.c_str());
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0].firstCode, 1u);
  // The listener is always given the oldest report still queued.
  EXPECT_EQ(logged[0].secondCode, 0xC101000Au);
  EXPECT_EQ(logged[0].message, "no room");
  // No command has run since the first report, so that one is still the oldest. The second entry
  // carries its code, though it was raised by the dictionary report.
  EXPECT_EQ(logged[1].secondCode, 0xC101000Au);
  // Empties the queue, so the next report is itself the oldest and its own code, 0xC1040005, comes
  // through.
  callMode();
  reportEngineStatusWithText(kResultBadArgument, kStatusModuleDictionaryProfiles, __LINE__,
                             longText.c_str());
  ASSERT_EQ(logged.size(), 3u);
  EXPECT_EQ(logged[2].secondCode, 0xC1040005u);
  // The text had 300 characters, of which the log keeps the first 255.
  EXPECT_EQ(logged[2].message, std::string(255, 'x'));
}

// The engine's destruction closes a log file left open, keeping what it holds; the next engine
// starts with the log cleared.
TEST_F(EngineEntryTest, DestroyedEngineClosesItsDebugLogFile) {
  ASSERT_EQ(create(), kCommandSuccess);
  const std::string path = (dir_.path() / "debug.log").string();
  ZOMLogTarget file = {kZOMLogTargetFile, 0, path.c_str()};
  // The entry written below is of category 1, which this filter lets through.
  ASSERT_EQ(ZOMEngine_Call(ZOM_CMD_SET_LOG_FILTER, 1, 0), kCommandSuccess);
  ASSERT_EQ(ZOMEngine_Call(ZOM_CMD_OPEN_LOG_TARGET, reinterpret_cast<uintptr_t>(&file), 0),
            kCommandSuccess);
  ZOMLogEntry entry = {1, 0, "kept", {}, 1, 0};
  ASSERT_EQ(ZOMEngine_Call(ZOM_CMD_WRITE_LOG, reinterpret_cast<uintptr_t>(&entry), 0),
            kCommandSuccess);
  ASSERT_EQ(ZOMEngine_Destroy(), kCommandSuccess);
  // Read only after the destruction, so the entry must have reached the disk by then. The log puts
  // a space between the text and the line end.
  EXPECT_NE(test::readFile(path).find("kept \n"), std::string::npos);

  ASSERT_EQ(create(), kCommandSuccess);
  // Starts at 9 so that the 0 is known to be written by the command. The first engine's filter was
  // 1, so 0 shows that it did not carry over.
  uint32_t filter = 9;
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_GET_LOG_FILTER, reinterpret_cast<uintptr_t>(&filter), 0),
            kCommandSuccess);
  EXPECT_EQ(filter, 0u);
  // A file target without a path is refused by the log's own status, not by a crash or an unnamed
  // file.
  file.path = nullptr;
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_OPEN_LOG_TARGET, reinterpret_cast<uintptr_t>(&file), 0),
            0xC10D0005u);
}

// ---- Commands of the framework ---------------------------------------------------------------

TEST_F(EngineEntryTest, SaveStateSetsTheCoresSaveBitsAroundTheSave) {
  ASSERT_EQ(create(), kCommandSuccess);
  uint32_t flagsDuringSave = 0;
  // Looks at the flags at the very moment the user data are saved, since by the end of a
  // successful command they are back at 0.
  script_.onCall = [&](const std::string& operation) {
    if (operation == "session.saveUserData") flagsDuringSave = script_.coreOptionFlags;
  };
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_SAVE_STATE, 0, 0), kCommandSuccess);
  EXPECT_EQ(flagsDuringSave, kCoreOptionSaveAll);
  EXPECT_EQ(script_.coreOptionFlags, 0u);
  ConfigurationRecord read{};
  EXPECT_EQ(readConfigSettings((data() / "ConfigSettings.dat").c_str(), &read), kCommandSuccess);

  // A failed save keeps the bits set and writes no settings file.
  fs::remove(data() / "ConfigSettings.dat");
  script_.results["session.saveUserData"] = 10;
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_SAVE_STATE, 0, 0), 0xC102001Au);
  EXPECT_EQ(script_.coreOptionFlags, kCoreOptionSaveAll);
  EXPECT_FALSE(fs::exists(data() / "ConfigSettings.dat"));
}

// Bit 0 of the mode byte is the request to save. 0x2 lacks it, so the command succeeds without
// saving; 0x3 has it, so the dictionary is saved and the byte drops to 0x2, with the other bit
// untouched.
TEST_F(EngineEntryTest, SaveUserDictionaryOnlyWhenTheModeByteAsks) {
  ASSERT_EQ(create(), kCommandSuccess);
  script_.modeByte = 0x2;
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_SAVE_USER_DICTIONARY, 0, 0), kCommandSuccess);
  EXPECT_FALSE(script_.called("core.saveUserDictionary"));

  script_.modeByte = 0x3;
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_SAVE_USER_DICTIONARY, 0, 0), kCommandSuccess);
  EXPECT_TRUE(script_.called("core.saveUserDictionary"));
  EXPECT_EQ(script_.modeByte, 0x2);

  // A failed save uses up the request as well: the byte goes from 0x1 to 0x0, so the next such
  // command will not try again by itself.
  script_.modeByte = 0x1;
  script_.results["core.saveUserDictionary"] = 13;
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_SAVE_USER_DICTIONARY, 0, 0), 0xC1020005u);
  EXPECT_EQ(script_.modeByte, 0x0);
}

// The four dumps run in the fixed order 64, 8, 16, 32. When one fails, the rest are left out, but
// the command still reports success, so a caller cannot tell from the status that the dump is
// incomplete.
TEST_F(EngineEntryTest, DebugStateDumpsStopAtTheFirstFailure) {
  ASSERT_EQ(create(), kCommandSuccess);
  script_.calls.clear();
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_DUMP_DEBUG_STATE, 0, 0), kCommandSuccess);
  EXPECT_EQ(script_.calls,
            (std::vector<std::string>{"session.dumpDebugState 64", "session.dumpDebugState 8",
                                      "session.dumpDebugState 16", "session.dumpDebugState 32"}));
  script_.calls.clear();
  // The script looks results up by the recorded call with its argument, so only the dump for 8
  // fails and the one for 64 before it still runs.
  script_.results["session.dumpDebugState 8"] = 19;
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_DUMP_DEBUG_STATE, 0, 0), kCommandSuccess);
  EXPECT_EQ(script_.calls,
            (std::vector<std::string>{"session.dumpDebugState 64", "session.dumpDebugState 8"}));
}

}  // namespace
