// The 164 slots of the engine interface: their positions, and what each answers on a core without
// managers and on a core initialised with the engine's default factory set and no language data.
#include "engine/core/EngineInterface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CoreFakes.h"
#include "EngineStatus.h"
#include "NarrowString.h"
#include "WideString.h"
#include "engine/core/EngineCore.h"
#include "support/ZOMTempDir.h"

namespace {

// The position of a virtual operation in the vtable: in the Itanium C++ ABI a pointer to a virtual
// member holds one more than the byte offset of its vtable entry, and the destructor pair takes
// the first two entries.
template <typename Member>
size_t positionOf(Member member) {
  // A pointer to a virtual member takes two words, the first with the vtable offset and the second
  // with the adjustment of the object pointer. The assertion stops the build where the layout is a
  // different size.
  static_assert(sizeof(Member) == 2 * sizeof(uintptr_t));
  uintptr_t words[2];
  // Copied byte by byte because the language has no cast from a member pointer to an integer.
  std::memcpy(words, &member, sizeof words);
  // For the operation at position 2 with 8-byte entries the first word is 17: 17 - 1 = 16, and 16
  // / 8 = 2.
  return (words[0] - 1) / sizeof(void*);
}

// Everything a slot may be handed.
struct Arguments {
  // Each row gets a freshly made set, so what one operation writes here is not seen by the next.
  // The values are placeholders that let a call be made; the tests compare the returned number and
  // do not look at these fields afterwards.
  uint8_t byte = 0;
  WordId word = 0;
  uint32_t value = 0;
  uint16_t shortValue = 0;
  int32_t signedValue = 0;
  double score = 0;
  CoreOptionRecord record{};
  NarrowString narrow;
  // Not empty, so the operations that look a text up have one character to work on.
  WideString wide{u"x"};
  // Zeroed, so it also serves as an empty, terminated string for matchCase, which takes it as its
  // input. The rows that want room for a text write into the same array.
  char16_t buffer[64] = {};
  const char16_t* first = nullptr;
  const char16_t* second = nullptr;
  // From here on the fields are pointers that start null and are passed by address, for operations
  // that hand something back through them.
  SuggestionEntry* linked = nullptr;
  DictionaryInterface* source = nullptr;
  DictionaryListEntry* list = nullptr;
  PackageHeaderInfo* packages = nullptr;
  AutoTextResult* autoText = nullptr;
  char* header = nullptr;
  void* data = nullptr;
};

using Call = std::function<int64_t(EngineInterface&, Arguments&)>;

// Turns a returned pointer into 1 or 0, since the address itself differs from run to run and the
// table can hold fixed numbers only.
int64_t present(const void* pointer) { return pointer != nullptr ? 1 : 0; }

// One row for each operation. It joins the position it should have, the position it has, a call
// with harmless arguments and the results expected in two states of the core. The first test reads
// the positions, the other two run the calls.
struct Slot {
  size_t position;
  const char* name;
  // Measured from the member pointer while the table is built, to be compared with the
  // hand-written position above.
  size_t vtablePosition;
  // Takes the interface and not the core, so the call goes through the vtable. The result is
  // widened to 64 bits so that result codes, bytes and flags fit one signature.
  Call call;
  // Mostly a result code written as a number: 18 is kResultMissingObject, 1 kResultSuccess and 0
  // kResultFalse. In rows for plain getters, such as isOpen or currentLanguageId, it is the value
  // returned, and in rows using present it says whether a pointer came back.
  int64_t missing;      // on a core without managers
  // Applies to the run without managers alone; reports made on the initialised core are not
  // checked.
  bool reported;        // that result is reported with module 900
  // Depends on the rows before it, because the whole table runs on one initialised core.
  int64_t initialised;  // on a core initialised without language data
};

// Forms of the rows: a slot that forwards to a manager and reports 18 when it is missing, and one
// whose missing manager gives a result that is not reported.
constexpr bool kReported = true;
constexpr bool kQuiet = false;
constexpr uint8_t kKeyLengths[] = {1, 0};

// Fills the first three members of a row, so that number, name and measured position cannot name
// different operations. SLOT(2, loadKeyMap) becomes 2, "loadKeyMap" and
// positionOf(&EngineInterface::loadKeyMap). The operation must not be overloaded, or taking its
// address here would be ambiguous.
#define SLOT(position, op) position, #op, positionOf(&EngineInterface::op)

// The order of the rows is part of the test, since both runs go through them from top to bottom on
// a single core and keep what earlier rows changed. appMapState in row 143, for example, answers
// 2, the value that row 141 sets, and currentAppCategory in row 139 is read before row 140 changes
// it. A new row should go in at its position, with thought for the rows after it.
const std::vector<Slot>& slots() {
  // Built at the first call and shared by the tests. File arguments are chosen to fail or to do no
  // harm: "/proc/none/f", used for copying the user files, lies in a folder that does not exist
  // and cannot be created there, so the two copy rows end in their error codes without leaving a
  // file behind.
  static const std::vector<Slot> table = {
      // The test settings name a key map folder that does not exist: nothing found.
      {SLOT(2, loadKeyMap), [](EngineInterface& e, Arguments&) { return e.loadKeyMap(); }, 18,
       kReported, 8},
      {SLOT(3, openUserData), [](EngineInterface& e, Arguments&) { return e.openUserData(); }, 18,
       kReported, 18},
      {SLOT(4, initializeDefault),
       [](EngineInterface& e, Arguments&) { return e.initializeDefault(nullptr); }, 18, kReported,
       18},
      {SLOT(5, initialize),
       [](EngineInterface& e, Arguments&) { return e.initialize(nullptr, nullptr, nullptr); }, 18,
       kReported, 18},
      {SLOT(6, loadLanguageList), [](EngineInterface& e, Arguments&) { return e.loadLanguageList(); },
       18, kReported, 37},
      {SLOT(7, countAssociationUse),
       [](EngineInterface& e, Arguments& a) { return e.countAssociationUse(a.word, 1, 1); }, 18,
       kReported, 18},
      {SLOT(8, countAssociationUseByText),
       [](EngineInterface& e, Arguments& a) { return e.countAssociationUseByText(a.word, u"x", 1); },
       18, kReported, 3},
      {SLOT(9, saveUserData), [](EngineInterface& e, Arguments&) { return e.saveUserData(1); }, 1,
       kQuiet, 1},
      {SLOT(10, saveUserDictionary),
       [](EngineInterface& e, Arguments&) { return e.saveUserDictionary(); }, 18, kReported, 18},
      {SLOT(11, openLanguageData),
       [](EngineInterface& e, Arguments& a) { return e.openLanguageData(&a.byte, 0); }, 0,
       kQuiet, 0},
      {SLOT(12, unloadLanguageData),
       [](EngineInterface& e, Arguments&) { return e.unloadLanguageData(); }, 0, kQuiet, 0},
      {SLOT(13, close), [](EngineInterface& e, Arguments&) { return e.close(); }, 15, kReported,
       1},
      {SLOT(14, isOpen), [](EngineInterface& e, Arguments&) { return e.isOpen(); }, 0, kQuiet, 0},
      {SLOT(15, learnCommittedTokens),
       [](EngineInterface& e, Arguments&) {
         // Gives 18 in both columns: initialising the core is not enough for a call that brings no
         // tokens. The difference between the two runs is that the report is checked in the first.
         return e.learnCommittedTokens(nullptr, nullptr, 1, 0, 0);
       },
       18, kReported, 18},
      {SLOT(16, learnCommittedWord),
       [](EngineInterface& e, Arguments&) { return e.learnCommittedWord(nullptr); }, 18, kReported,
       18},
      {SLOT(17, buildCandidates),
       [](EngineInterface& e, Arguments&) {
         // Neither a node list nor a request is passed, and 18 comes back even when the core is
         // initialised. The call must get as far as that answer without reading through the null
         // pointers.
         return e.buildCandidates(nullptr, nullptr, 0, nullptr);
       },
       18, kReported, 18},
      {SLOT(18, collectContextWords),
       [](EngineInterface& e, Arguments&) { return e.collectContextWords(nullptr, nullptr, 0); },
       18, kReported, 18},
      {SLOT(19, addNameEntries),
       [](EngineInterface& e, Arguments&) { return e.addNameEntries(nullptr, 0, nullptr); }, 18,
       kReported, 18},
      {SLOT(20, fillWordList),
       [](EngineInterface& e, Arguments&) { return e.fillWordList(nullptr); }, 18, kReported, 18},
      {SLOT(21, setReplacementText),
       [](EngineInterface& e, Arguments&) { return e.setReplacementText(u"k", u"t"); }, 18,
       kReported, 1},
      {SLOT(22, addNaviSelection),
       [](EngineInterface& e, Arguments&) { return e.addNaviSelection(1, u"t"); }, 18, kReported,
       1},
      {SLOT(23, removeLastNaviCharacter),
       [](EngineInterface& e, Arguments&) { return e.removeLastNaviCharacter(); }, 18, kReported,
       1},
      {SLOT(24, clearNaviEntries),
       [](EngineInterface& e, Arguments&) { return e.clearNaviEntries(); }, 18, kReported, 1},
      {SLOT(25, learnKeySubstitution),
       [](EngineInterface& e, Arguments&) { return e.learnKeySubstitution(u"ab", 2, u"ba", 2); },
       18, kReported, 1},
      {SLOT(26, findContextLanguage),
       [](EngineInterface& e, Arguments& a) { return e.findContextLanguage(nullptr, &a.byte); }, 0,
       kQuiet, 3},  // the core's own builder set knows no context language
      {SLOT(27, buildSuggestions),
       [](EngineInterface& e, Arguments&) { return e.buildSuggestions(nullptr, nullptr); }, 18,
       kReported, 18},
      {SLOT(28, buildWordSuggestions),
       [](EngineInterface& e, Arguments&) { return e.buildWordSuggestions(nullptr, 0, nullptr); },
       18, kReported, 18},
      {SLOT(29, listUserWords),
       [](EngineInterface& e, Arguments&) { return e.listUserWords(nullptr); }, 18, kReported, 18},
      {SLOT(30, deleteUserWordById),
       [](EngineInterface& e, Arguments& a) { return e.deleteUserWordById(a.word); }, 18,
       kReported, 18},
      {SLOT(31, deleteUserWord),
       [](EngineInterface& e, Arguments& a) { return e.deleteUserWord(u"w", &a.word); }, 18,
       kReported, 18},
      {SLOT(32, addUserWord),
       [](EngineInterface& e, Arguments& a) { return e.addUserWord(u"w", &a.word); }, 18,
       kReported, 18},
      {SLOT(33, addUserWordChecked),
       [](EngineInterface& e, Arguments& a) { return e.addUserWordChecked(u"w", &a.word, 0); }, 18,
       kReported, 18},
      {SLOT(34, removeUserWords),
       [](EngineInterface& e, Arguments&) { return e.removeUserWords(0); }, 18, kReported, 18},
      {SLOT(35, unsupportedOperation),
       [](EngineInterface& e, Arguments&) { return e.unsupportedOperation(); }, 18, kReported, 19},
      {SLOT(36, exportUserWords),
       [](EngineInterface& e, Arguments&) { return e.exportUserWords("x.txt"); }, 18, kReported,
       18},
      {SLOT(37, importUserWords),
       [](EngineInterface& e, Arguments&) { return e.importUserWords("x.txt"); }, 18, kReported,
       18},
      {SLOT(38, selectUserWordRange),
       [](EngineInterface& e, Arguments&) { return e.selectUserWordRange(nullptr); }, 18,
       kReported, 13},
      {SLOT(39, hasUserWords),
       [](EngineInterface& e, Arguments& a) { return e.hasUserWords(nullptr, &a.byte); }, 18,
       kReported, 13},
      {SLOT(40, findUserWordsByText),
       [](EngineInterface& e, Arguments&) { return e.findUserWordsByText(nullptr); }, 18,
       kReported, 13},
      {SLOT(41, findUserWordsById),
       [](EngineInterface& e, Arguments&) { return e.findUserWordsById(nullptr); }, 18, kReported,
       13},
      {SLOT(42, buildLinkFiles),
       [](EngineInterface& e, Arguments& a) {
         // The two lists are null with a count of 0, and linked is there to take a result. Both
         // columns expect 18.
         return e.buildLinkFiles(nullptr, 0, nullptr, 0, 1, 1204, &a.linked);
       },
       18, kReported, 18},
      {SLOT(43, getDictionaryList),
       [](EngineInterface& e, Arguments& a) { return e.getDictionaryList(&a.list, &a.value); }, 18, kReported, 1},
      {SLOT(44, setDictionaryStates),
       [](EngineInterface& e, Arguments&) { return e.setDictionaryStates(nullptr, 0); }, 18, kReported, 18},
      {SLOT(45, installData),
       [](EngineInterface& e, Arguments& a) { return e.installData("p", 0, &a.byte, &a.byte); }, 18, kReported, 58},
      {SLOT(46, installDataWithOptions),
       [](EngineInterface& e, Arguments& a) {
         // Expects the same 58 as installData in the row above; the additional null argument must
         // not change the answer. The same byte is passed twice, which does no harm here because
         // the row looks at the returned number alone.
         return e.installDataWithOptions("p", 0, &a.byte, nullptr, &a.byte);
       },
       18, kReported, 58},
      {SLOT(47, upgradeData),
       [](EngineInterface& e, Arguments& a) { return e.upgradeData("p", 0, &a.byte, &a.byte); }, 18, kReported, 58},
      {SLOT(48, upgradeDataWithOptions),
       [](EngineInterface& e, Arguments& a) {
         // Follows the same pattern as the install pair: the long and the short form have to agree
         // in both columns.
         return e.upgradeDataWithOptions("p", 0, &a.byte, nullptr, &a.byte);
       },
       18, kReported, 58},
      {SLOT(49, restoreData),
       [](EngineInterface& e, Arguments& a) { return e.restoreData("p", 0, &a.byte, &a.byte); }, 18, kReported, 58},
      {SLOT(50, restoreDataWithOptions),
       [](EngineInterface& e, Arguments& a) {
         // At this point no restore source folder has been set, since setRestoreSourceFolder comes
         // as row 157. Moving that row up would change the state in which the two restore rows
         // run.
         return e.restoreDataWithOptions("p", 0, &a.byte, nullptr, &a.byte);
       },
       18, kReported, 58},
      {SLOT(51, readPackageInfo),
       [](EngineInterface& e, Arguments& a) {
         // Both number outputs go to the same field, as their contents are not examined. The
         // initialised core answers 12 for the package "p", and getPackageDetails further down
         // gives the same number for it.
         return e.readPackageInfo("p", &a.value, &a.value, &a.data);
       },
       18, kReported, 12},
      {SLOT(52, installPackageFile),
       [](EngineInterface& e, Arguments& a) {
         // Expects 37 for a file that is not there. Nothing in this table frees what packages
         // might point to, so a row using it should stay one that is expected to fail.
         return e.installPackageFile("f", &a.packages, &a.value);
       },
       18, kReported, 37},
      {SLOT(53, getPackageDetails),
       [](EngineInterface& e, Arguments& a) {
         // Breaks the pattern of its neighbours: without managers it gives 79 instead of 18, and
         // no report may be left in the queue. It has to be kQuiet for that reason.
         return e.getPackageDetails("p", &a.packages, &a.byte);
       },
       79, kQuiet, 12},
      {SLOT(54, removePackage),
       [](EngineInterface& e, Arguments& a) { return e.removePackage(66, 0, &a.byte); }, 40, kQuiet, 40},
      {SLOT(55, removePackageWithFolder),
       [](EngineInterface& e, Arguments& a) {
         // Gives 40 in both columns and reports nothing, just like removePackage above, so for
         // these arguments the answer does not depend on the managers.
         return e.removePackageWithFolder(66, 0, &a.byte, nullptr);
       },
       40, kQuiet, 40},
      {SLOT(56, learnWordPair),
       [](EngineInterface& e, Arguments&) { return e.learnWordPair(u"a", u"b"); }, 18, kReported,
       18},
      {SLOT(57, addAutoText),
       [](EngineInterface& e, Arguments&) { return e.addAutoText(u"omw", u"on my way"); }, 18,
       kReported, 1},
      {SLOT(58, removeAutoText),
       [](EngineInterface& e, Arguments&) { return e.removeAutoText(u"omw"); }, 18, kReported, 1},
      {SLOT(59, getAutoText),
       [](EngineInterface& e, Arguments& a) { return e.getAutoText(u"omw", &a.autoText, &a.value); },
       18, kReported, 13},
      {SLOT(60, clearAutoTexts), [](EngineInterface& e, Arguments&) { return e.clearAutoTexts(); },
       18, kReported, 1},
      {SLOT(61, listAutoTexts),
       [](EngineInterface& e, Arguments&) { return e.listAutoTexts(nullptr); }, 18, kReported, 1},
      {SLOT(62, countAutoTextUse),
       [](EngineInterface& e, Arguments&) { return e.countAutoTextUse(u"omw", 1); }, 18, kReported,
       3},
      {SLOT(63, learnWordTriple),
       [](EngineInterface& e, Arguments&) { return e.learnWordTriple(1, 2, 3); }, 18, kReported,
       0},
      {SLOT(64, installDataRequest),
       [](EngineInterface& e, Arguments& a) { return e.installDataRequest(nullptr, 0, 0, &a.byte); },
       18, kReported, 18},
      // Initialised, the dictionary manager has no user dictionary: 0.
      {SLOT(65, listUserWordCounts),
       [](EngineInterface& e, Arguments&) { return e.listUserWordCounts(nullptr, 10); }, 18,
       kReported, 0},
      {SLOT(66, listUserWordsByCount),
       [](EngineInterface& e, Arguments&) { return e.listUserWordsByCount(nullptr, 0); }, 18,
       kReported, 0},
      {SLOT(67, getUserDictionarySize),
       [](EngineInterface& e, Arguments& a) { return e.getUserDictionarySize(&a.value, &a.value); },
       18, kReported, 18},
      {SLOT(68, setUserDictionaryCapacity),
       [](EngineInterface& e, Arguments&) { return e.setUserDictionaryCapacity(100, 1); }, 18,
       kReported, 18},
      {SLOT(69, setUserDictionaryEnabled),
       [](EngineInterface& e, Arguments&) { return e.setUserDictionaryEnabled(1); }, 18, kReported,
       18},
      {SLOT(70, getUserDictionaryEnabled),
       [](EngineInterface& e, Arguments& a) { return e.getUserDictionaryEnabled(&a.value); }, 18,
       kReported, 18},
      {SLOT(71, isUserDictionaryFull),
       [](EngineInterface& e, Arguments& a) { return e.isUserDictionaryFull(&a.byte); }, 18,
       kReported, 18},
      {SLOT(72, getWordSource),
       [](EngineInterface& e, Arguments& a) { return e.getWordSource(a.word, &a.source); }, 18,
       kQuiet, 3},
      {SLOT(73, isInitialised), [](EngineInterface& e, Arguments&) { return e.isInitialised(); },
       0, kQuiet, 1},
      {SLOT(74, attachLocaleRegistry),
       [](EngineInterface& e, Arguments&) { return e.attachLocaleRegistry(nullptr); }, 1, kQuiet,
       1},
      {SLOT(75, localeRegistry),
       [](EngineInterface& e, Arguments&) { return present(e.localeRegistry()); }, 0, kQuiet, 0},
      {SLOT(76, saveProfile), [](EngineInterface& e, Arguments&) { return e.saveProfile(); }, 18,
       kReported, 1},
      {SLOT(77, saveCaches), [](EngineInterface& e, Arguments&) { return e.saveCaches(); }, 18,
       kReported, 1},
      {SLOT(78, saveDictionaryFiles),
       [](EngineInterface& e, Arguments&) { return e.saveDictionaryFiles(); }, 79, kQuiet, 1},
      {SLOT(79, getOptions),
       [](EngineInterface& e, Arguments& a) { return e.getOptions(&a.record); }, 1, kQuiet, 1},
      {SLOT(80, setOptions),
       [](EngineInterface& e, Arguments& a) { return e.setOptions(&a.record); }, 1, kQuiet, 1},
      {SLOT(81, getModeByte),
       [](EngineInterface& e, Arguments& a) { return e.getModeByte(&a.byte); }, 1, kQuiet, 1},
      {SLOT(82, setModeByte), [](EngineInterface& e, Arguments&) { return e.setModeByte(0); }, 1,
       kQuiet, 1},
      {SLOT(83, getDataFolder),
       [](EngineInterface& e, Arguments& a) { return e.getDataFolder(&a.narrow); }, 1, kQuiet, 1},
      {SLOT(84, buildProfilePath),
       [](EngineInterface& e, Arguments& a) { return e.buildProfilePath("f", &a.narrow); }, 1,
       kQuiet, 1},
      {SLOT(85, copyUserFilesTo),
       [](EngineInterface& e, Arguments&) { return e.copyUserFilesTo("/proc/none/f"); }, 18, kReported,
       31},
      {SLOT(86, copyUserFilesFrom),
       [](EngineInterface& e, Arguments&) { return e.copyUserFilesFrom("/proc/none/f"); }, 18,
       kReported, 30},
      {SLOT(87, copyUserFiles),
       [](EngineInterface& e, Arguments&) { return e.copyUserFiles("f", "t"); }, 1, kQuiet, 1},
      {SLOT(88, changeDataFolder),
       [](EngineInterface& e, Arguments&) { return e.changeDataFolder(nullptr); }, 15, kReported,
       1},
      {SLOT(89, getWordDetails),
       [](EngineInterface& e, Arguments& a) { return e.getWordDetails(a.word, nullptr); }, 79,
       kQuiet, 18},
      {SLOT(90, findWordInActiveDictionaries),
       [](EngineInterface& e, Arguments& a) {
         // The buffer receives the text and the byte a flag. With no dictionary loaded the
         // initialised core still answers 1, so success here does not mean that the word was
         // found.
         return e.findWordInActiveDictionaries(u"w", a.buffer, &a.byte);
       },
       79, kQuiet, 1},
      {SLOT(91, lookupWordIdFromText),
       [](EngineInterface& e, Arguments& a) { return e.lookupWordIdFromText(&a.word, &a.wide, 0); },
       79, kQuiet, 3},
      {SLOT(92, getWordText),
       [](EngineInterface& e, Arguments& a) { return e.getWordText(&a.wide, a.word); }, 79, kQuiet,
       18},
      // Initialised, the dictionary manager holds no dictionary of any language.
      {SLOT(93, lookupWordForLanguage),
       [](EngineInterface& e, Arguments& a) { return e.lookupWordForLanguage(&a.word, &a.wide, 1); },
       79, kQuiet, 37},
      {SLOT(94, getKeyAlternatives),
       [](EngineInterface& e, Arguments&) { return present(e.getKeyAlternatives(u'a', 0)); }, 0,
       kQuiet, 0},
      {SLOT(95, getActiveLanguageIds),
       [](EngineInterface& e, Arguments&) { return e.getActiveLanguageIds(nullptr); }, 18, kQuiet,
       18},
      {SLOT(96, enableAllDictionaries),
       [](EngineInterface& e, Arguments&) { return e.enableAllDictionaries(); }, 18, kReported, 1},
      {SLOT(97, restrictDictionaries),
       [](EngineInterface& e, Arguments&) { return e.restrictDictionaries(nullptr); }, 18,
       kReported, 0},
      {SLOT(98, clearWordLists), [](EngineInterface& e, Arguments&) { return e.clearWordLists(); },
       18, kQuiet, 1},
      {SLOT(99, getDictionaryFileList),
       [](EngineInterface& e, Arguments&) { return e.getDictionaryFileList(nullptr); }, 13,
       kReported, 13},
      {SLOT(100, freeDictionaryFileList),
       [](EngineInterface& e, Arguments&) { return e.freeDictionaryFileList(nullptr); }, 13,
       kReported, 13},
      {SLOT(101, setOption),
       [](EngineInterface& e, Arguments& a) { return e.setOption(4, 4, &a.value); }, 19, kQuiet,
       19},
      {SLOT(102, getOption),
       [](EngineInterface& e, Arguments& a) { return e.getOption(4, 4, &a.value); }, 19, kQuiet,
       19},
      {SLOT(103, selectCasingForWord),
       [](EngineInterface& e, Arguments& a) { return e.selectCasingForWord(0, a.word); }, 18,
       kReported, 1},
      {SLOT(104, resetCaseFolding),
       [](EngineInterface& e, Arguments&) { return e.resetCaseFolding(); }, 1, kQuiet, 1},
      {SLOT(105, dictionaryStateTable),
       [](EngineInterface& e, Arguments&) { return present(e.dictionaryStateTable()); }, 0, kQuiet,
       1},
      {SLOT(106, dictionaryStateTable2),
       [](EngineInterface& e, Arguments&) { return present(e.dictionaryStateTable2()); }, 0,
       kQuiet, 1},
      {SLOT(107, applyDictionaryStates),
       [](EngineInterface& e, Arguments&) { return e.applyDictionaryStates(); }, 18, kQuiet, 1},
      {SLOT(108, keyMapIndex),
       [](EngineInterface& e, Arguments&) { return present(e.keyMapIndex()); }, 0, kQuiet, 1},
      {SLOT(109, applyAutoCorrection),
       [](EngineInterface& e, Arguments& a) {
         // The lengths are passed beside the texts and must be changed with them: "teh" and "the"
         // both have 3 characters. Without language data the initialised core answers 13 and not
         // success.
         return e.applyAutoCorrection(u"teh", 3, u"the", 3, &a.signedValue, &a.score);
       },
       18, kReported, 13},
      {SLOT(110, findAutoCorrection),
       [](EngineInterface& e, Arguments& a) { return e.findAutoCorrection(&a.wide, &a.wide, 0); },
       18, kReported, 14},
      {SLOT(111, getAutoCorrectionText),
       [](EngineInterface& e, Arguments& a) {
         // The two text pointers are passed by address and start null. The expected 13 is the same
         // as for applyAutoCorrection, while findAutoCorrection between them answers 14.
         return e.getAutoCorrectionText(u"w", 1, &a.first, &a.second);
       },
       18, kReported, 13},
      {SLOT(112, matchCase), [](EngineInterface& e, Arguments& a) { return e.matchCase(a.buffer); },
       18, kReported, 1},
      {SLOT(113, forgetWordInContext),
       [](EngineInterface& e, Arguments&) {
         // All pointers are null, and the initialised core answers 110 where the core without
         // managers answers 18. The two numbers show that the call got past the check for a
         // missing manager.
         return e.forgetWordInContext(nullptr, nullptr, nullptr, 0);
       },
       18, kReported, 110},
      {SLOT(114, forgetFollowingContext),
       [](EngineInterface& e, Arguments&) {
         // Has the same two results as forgetWordInContext for the same empty arguments, so a
         // change to one of them should be checked against the other.
         return e.forgetFollowingContext(nullptr, nullptr, nullptr, 0);
       },
       18, kReported, 110},
      {SLOT(115, setProtectedWord),
       [](EngineInterface& e, Arguments&) { return e.setProtectedWord(7); }, 18, kReported, 1},
      {SLOT(116, traceDecoderSettings),
       [](EngineInterface& e, Arguments&) { return present(e.traceDecoderSettings()); }, 1, kQuiet,
       1},
      {SLOT(117, currentLanguageId),
       [](EngineInterface& e, Arguments&) { return e.currentLanguageId(); }, 0, kQuiet, 0},
      {SLOT(118, loadIntents), [](EngineInterface& e, Arguments&) { return e.loadIntents(); }, 18,
       kReported, 18},
      {SLOT(119, clearIntents), [](EngineInterface& e, Arguments&) { return e.clearIntents(); }, 1,
       kQuiet, 1},
      {SLOT(120, setLanguageOption),
       [](EngineInterface& e, Arguments&) { return e.setLanguageOption(1); }, 18, kQuiet, 110},
      {SLOT(121, convertReadingToSentence),
       [](EngineInterface& e, Arguments& a) {
         // The 2 is the length of "ni", and 64 is the number of elements in the buffer of
         // Arguments; if that array is resized, this number has to follow.
         return e.convertReadingToSentence(u"ni", 2, a.buffer, 64);
       },
       18, kReported, 18},
      {SLOT(122, resetSentenceLattice),
       [](EngineInterface& e, Arguments&) {
         // This operation returns nothing, so the row supplies the 0 itself. What it does check is
         // that the call goes through on both cores and, on the one without managers, leaves no
         // report.
         e.resetSentenceLattice();
         return 0;
       },
       0, kQuiet, 0},
      {SLOT(123, cjkBridgeQuery),
       [](EngineInterface& e, Arguments&) { return present(e.cjkBridgeQuery(0, 0, 0)); }, 0,
       kReported, 0},
      {SLOT(124, setInputMode), [](EngineInterface& e, Arguments&) { return e.setInputMode(2); },
       18, kReported, 8},
      {SLOT(125, setCjkInputOption),
       [](EngineInterface& e, Arguments&) { return e.setCjkInputOption(1); }, 1, kQuiet, 1},
      {SLOT(126, setEnglishMix), [](EngineInterface& e, Arguments&) { return e.setEnglishMix(1); },
       1, kQuiet, 1},
      {SLOT(127, isEnglishMixActive),
       [](EngineInterface& e, Arguments& a) { return e.isEnglishMixActive(&a.byte); }, 1, kQuiet,
       1},
      {SLOT(128, addCjkUserWord),
       [](EngineInterface& e, Arguments&) { return e.addCjkUserWord(u"w", u"r", kKeyLengths); }, 18,
       kQuiet, 18},
      {SLOT(129, learnCjkWord),
       [](EngineInterface& e, Arguments& a) {
         // The 1 after the word is its length. The key lengths come from an array at namespace
         // scope, which a lambda can use without capturing it.
         return e.learnCjkWord(u"w", 1, kKeyLengths, u"r", &a.signedValue);
       },
       18, kReported, 18},
      // The bridge has no converter until an input mode selects one.
      {SLOT(130, phraseUse), [](EngineInterface& e, Arguments&) { return e.phraseUse(3, 0, 1); },
       18, kReported, 117},
      {SLOT(131, cjkBridgeLookup),
       [](EngineInterface& e, Arguments& a) {
         // Still 18 on the initialised core, although the bridge exists by then. The earlier row
         // for setInputMode gets 8 and not success, so it must not be read as having prepared the
         // bridge for the rows here.
         return e.cjkBridgeLookup(nullptr, 0, 0, &a.shortValue);
       },
       18, kReported, 18},
      {SLOT(132, cjkBridgeConvert),
       [](EngineInterface& e, Arguments& a) {
         // Same two results as the lookup above. The buffer and the value are passed so that the
         // call has somewhere to write, and neither is read afterwards.
         return e.cjkBridgeConvert(0, 0, a.buffer, 61, &a.value, 1, 256);
       },
       18, kReported, 18},
      // Initialised, the core has no user dictionary until the user data is opened.
      {SLOT(133, findUserReading),
       [](EngineInterface& e, Arguments&) { return e.findUserReading(nullptr); }, 18, kQuiet, 18},
      {SLOT(134, resetRequestState),
       [](EngineInterface& e, Arguments&) { return e.resetRequestState(); }, 18, kReported, 1},
      {SLOT(135, addAppMapping),
       [](EngineInterface& e, Arguments& a) { return e.addAppMapping("mail", &a.value); }, 18,
       kReported, 1},
      {SLOT(136, setAppMapping),
       [](EngineInterface& e, Arguments&) { return e.setAppMapping("mail", 3); }, 18, kReported,
       1},
      {SLOT(137, getAppCategoryFor),
       [](EngineInterface& e, Arguments& a) { return e.getAppCategoryFor("mail", &a.value); }, 1,
       kQuiet, 1},
      {SLOT(138, defaultAppCategory),
       [](EngineInterface& e, Arguments&) { return e.defaultAppCategory(); }, 1, kQuiet, 5},
      {SLOT(139, currentAppCategory),
       [](EngineInterface& e, Arguments&) { return e.currentAppCategory(); }, 1, kQuiet, 3},
      {SLOT(140, setCurrentAppCategory),
       [](EngineInterface& e, Arguments&) { return e.setCurrentAppCategory(2); }, 15, kQuiet, 1},
      {SLOT(141, setAppMapState),
       [](EngineInterface& e, Arguments&) { return e.setAppMapState(2); }, 18, kReported, 1},
      {SLOT(142, setAppCategoryOption),
       [](EngineInterface& e, Arguments&) { return e.setAppCategoryOption(1); }, 18, kReported, 1},
      {SLOT(143, appMapState), [](EngineInterface& e, Arguments&) { return e.appMapState(); }, 1,
       kQuiet, 2},
      {SLOT(144, setLearningSuspended),
       [](EngineInterface& e, Arguments&) { return e.setLearningSuspended(1); }, 0, kQuiet, 1},
      {SLOT(145, setSearchMode), [](EngineInterface& e, Arguments&) { return e.setSearchMode(1); },
       18, kQuiet, 1},
      {SLOT(146, resetIntents), [](EngineInterface& e, Arguments&) { return e.resetIntents(); },
       18, kReported, 1},
      {SLOT(147, getIntents),
       [](EngineInterface& e, Arguments&) { return e.getIntents(nullptr, 10, 1, 0, 0, 0); }, 18,
       kReported, 18},
      {SLOT(148, queryIntents),
       [](EngineInterface& e, Arguments&) { return e.queryIntents(nullptr); }, 18, kReported, 18},
      {SLOT(149, learnForIntentsA),
       [](EngineInterface& e, Arguments&) { return e.learnForIntentsA(nullptr); }, 18, kReported,
       1},
      {SLOT(150, learnForIntentsB),
       [](EngineInterface& e, Arguments&) { return e.learnForIntentsB(nullptr, 1); }, 18,
       kReported, 1},
      {SLOT(151, learnForIntentsC),
       [](EngineInterface& e, Arguments&) { return e.learnForIntentsC(nullptr, nullptr); }, 18,
       kReported, 110},
      {SLOT(152, loadIntentsWithOptions),
       [](EngineInterface& e, Arguments&) {
         // Answers 18 in both columns, as loadIntents does without options. The learning rows just
         // above behave differently: the first two accept null and answer 1 once the core is
         // initialised.
         return e.loadIntentsWithOptions("f", "1", "1", 0);
       },
       18, kReported, 18},
      {SLOT(153, buildKanaReading),
       [](EngineInterface& e, Arguments&) { return e.buildKanaReading(nullptr); }, 18, kQuiet, 18},
      {SLOT(154, setIntentsValue),
       [](EngineInterface& e, Arguments&) { return e.setIntentsValue(1); }, 18, kReported, 1},
      {SLOT(155, setInputTypeOption),
       [](EngineInterface& e, Arguments&) { return e.setInputTypeOption(1); }, 18, kReported, 1},
      {SLOT(156, setAutoTextEnabled),
       [](EngineInterface& e, Arguments&) { return e.setAutoTextEnabled(1); }, 1, kQuiet, 1},
      {SLOT(157, setRestoreSourceFolder),
       [](EngineInterface& e, Arguments&) { return e.setRestoreSourceFolder("/r"); }, 1, kQuiet,
       1},
      {SLOT(158, completeInSecondaryLanguage),
       [](EngineInterface& e, Arguments&) {
         // With a key count of 0 there is nothing to complete, so the initialised core answers
         // success even though keys and request are null. The core without managers does not get
         // that far: there the missing manager is reported first.
         return e.completeInSecondaryLanguage(nullptr, 0, nullptr, nullptr);
       },
       18, kReported, 1},
      {SLOT(159, isAllDigits), [](EngineInterface& e, Arguments&) { return e.isAllDigits(u"12"); },
       1, kQuiet, 1},
      {SLOT(160, loadNaviDatabase),
       [](EngineInterface& e, Arguments& a) {
         // setNaviState(1) follows in the next row, so this one has to stay ahead of it to run
         // with the state untouched. The header pointer and the short number are outputs that no
         // check reads.
         return e.loadNaviDatabase("n.bin", &a.header, &a.shortValue);
       },
       1, kQuiet, 1},  // navigation mode is off: nothing to load
      {SLOT(161, setNaviState), [](EngineInterface& e, Arguments&) { return e.setNaviState(1); },
       18, kReported, 1},
      {SLOT(162, deleteNaviFrequencyFiles),
       [](EngineInterface& e, Arguments&) { return e.deleteNaviFrequencyFiles("/d"); }, 18,
       kReported, 1},
      {SLOT(163, naviValue), [](EngineInterface& e, Arguments&) { return e.naviValue(); }, 0,
       kQuiet, 0},
  };
  return table;
}

#undef SLOT

TEST(EngineInterfaceTest, EveryOperationHasItsPosition) {
  // A set, so that a position given twice in the table shows up as a missing member in the count
  // below.
  std::set<size_t> positions;
  for (const Slot& slot : slots()) {
    // Fails for every operation behind a point where a virtual function was inserted or removed,
    // since all later entries of the vtable shift. Callers compiled against the old order would
    // then reach the wrong operation.
    EXPECT_EQ(slot.vtablePosition, slot.position) << slot.name;
    positions.insert(slot.position);
  }
  // Together the three checks leave no gap: 162 different numbers with 2 as the smallest and 163
  // as the largest must be all the numbers from 2 to 163, because 163 - 2 + 1 = 162.
  EXPECT_EQ(positions.size(), 162u);
  EXPECT_EQ(*positions.begin(), 2u);
  EXPECT_EQ(*positions.rbegin(), 163u) << "162 operations after the destructor pair";
}

TEST(EngineInterfaceTest, TheDeletingDestructorFreesACoreThroughTheInterface) {
  // Held by the interface type on purpose: the delete then finds the core's destructor through the
  // vtable, using the pair that takes up the first two entries.
  EngineInterface* core = new EngineCore();
  delete core;  // the leak checker and the sanitizer see whether the whole object went
}

// Each operation on a core that has no managers: its "missing" result, reported only where that
// is the rule.
TEST(EngineInterfaceTest, WithoutManagersEachOperationGivesItsMissingResult) {
  // Never successfully initialised during the whole loop. The rows for initialize and
  // initializeDefault do call the start functions, but with null settings, which fails and leaves
  // the core without managers for the rows that follow.
  EngineCore core;
  for (const Slot& slot : slots()) {
    Arguments arguments;
    // Cleared for each row, so that a report found afterwards comes from this operation and not
    // from an earlier one.
    clearStatusQueue();
    EXPECT_EQ(slot.call(core, arguments), slot.missing) << slot.position << " " << slot.name;
    // Zeroed for each row, so the module number cannot be a leftover from the previous report.
    EngineStatusRecord report{};
    peekStatusReport(&report);
    // For a reported row the module is checked and not the number of reports. For a quiet row the
    // queue has to be empty, so a report that is added by mistake fails the test too.
    if (slot.reported) {
      EXPECT_EQ(report.moduleId, kStatusModuleEngineCore) << slot.position << " " << slot.name;
    } else {
      EXPECT_EQ(statusQueueSize(), 0u) << slot.position << " " << slot.name;
    }
  }
  // The queue outlives this core, so the last row's report is removed before another test runs.
  clearStatusQueue();
}

TEST(EngineInterfaceTest, InitialisedWithoutLanguageDataEachOperationAnswers) {
  zomtest::TempDir dir;
  // The start needs a mapping file. Its default category also decides what the rows for the
  // current category see.
  zomtest::writeFile(dir / "appmapping.txt", "default:sms\n");
  const EngineCreateSettings settings = coretest::creationSettings();
  EngineCore core;
  ASSERT_EQ(core.initialize(nullptr, (dir.path() + "/").c_str(), &settings), kResultSuccess);
  // The same core serves all rows. The row for close comes early, and isInitialised in row 73 must
  // still answer 1 after it: closing the user data does not undo the start.
  for (const Slot& slot : slots()) {
    Arguments arguments;
    EXPECT_EQ(slot.call(core, arguments), slot.initialised) << slot.position << " " << slot.name;
  }
  // Both accessors have to return one and the same table. Two null pointers would be equal as
  // well, but rows 105 and 106 have already required a table to be present.
  EXPECT_EQ(core.dictionaryStateTable(), core.dictionaryStateTable2());
  // Many rows end in an error on the initialised core too, so reports may be waiting in the queue
  // by now.
  clearStatusQueue();
}

TEST(EngineInterfaceTest, AnEmptyAssociationTextNeedsNoPredictionCore) {
  EngineCore core;
  clearStatusQueue();
  // An empty text is answered with success before the prediction core is looked for. Row 8 of the
  // table makes the same call with "x" on such a core and gets 18 with a report, so the text has
  // to be tested first.
  EXPECT_EQ(core.countAssociationUseByText(1, u"", 1), kResultSuccess);
  EXPECT_EQ(statusQueueSize(), 0u);
}

}  // namespace
