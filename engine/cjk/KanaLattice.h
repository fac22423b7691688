// KanaLattice: the conversions of a kana reading as paths through a lattice of the dictionary's
// words, ranked by one cost.
//
// Every span of the reading of at most kKanaLatticeLongestWord kana is looked up; each word that
// reads it, in each of its classes, is a node (the open dictionary writes an inflected form as
// its stem and its endings, 着い and た, so a form is a path of several nodes). A kana that no
// word of one kana reads is a node of its own at KanaCostModel::unknownWordCost, so that a path
// always exists. A path costs the sum of its words' costs, of the joins between their classes
// (from the edge class before the first word, into the edge class after the last) and of what
// the caller's context counts add to each step (KanaLatticeWords).
//
// The search is a forward list Viterbi: each node keeps its kKanaLatticeKeptPaths cheapest paths
// from the start, so the N cheapest whole paths (N at most that many) are exact for costs that
// depend on a word and the word before it. The three-word counts make a step depend on the word
// two back as well; a path that only such a count lifts is found when it is among the kept paths
// of the word before. A backward Viterbi (the cheapest way from each node to the end) gives, for
// each word the reading may begin with, the cheapest path through it: the alternatives a user
// picks from when the first word of the best path is not the one meant. Its way on from a node
// depends on the word before the node where the three-word counts know the two (restAfter), so
// that an alternative costs what the same path costs among the best paths.
//
// A mark in the reading (any character that is not kana, ー, ・ or a digit: 、。？！「」, a space,
// an ASCII symbol, a Latin letter) is a fixed word: one node that stands for itself, which no
// looked-up word spans. The runs between marks are converted as readings of their own: a mark
// joins as the edge of a sentence on both sides and breaks the context counts, so whatever goes
// before it does not weigh on what follows. Every path passes through every mark at the same
// cost, so marks never rank one conversion above another; they only keep their place.
//
// Everything lives in the object's fixed arrays: a reading longer than kKanaLatticeLongestReading
// is refused, and spans whose words would overflow the node arena keep the cheapest that fit.
// The object is large; make it on the heap, and keep it from one keystroke to the next: what it
// caches of the table's joins serves the next build (see the caches below), and a build goes on
// from the last one where it can.
//
// The nodes are made end by end (those ending at the reading's first kana, then at its second),
// and the forward search of a node looks only at nodes that end before it, so the nodes and kept
// paths ending within the first n kana depend on those n kana alone. A build of a reading that
// shares its first n kana with the last build's, after the same words, over the same table and
// model and a source of the same revision (KanaLatticeWords::revision), keeps them and makes only
// the nodes that end after them: typing a kana costs the spans that end at it, not the whole
// reading again. Whatever the last build was, the lattice is the one a new object would build.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineResult.h"
#include "engine/cjk/JapaneseCostTable.h"

// Every weight of Japanese kana conversion. First candidate exact is measured with
// tools/kanji_eval on the everyday, help-page and Debian Reference development sets
// (docs/data-tuning.md holds the full log).
struct KanaCostModel {
  // What a count of the context caches takes off a word's cost: countCost x ln(1 + n) for a word
  // counted n times (kJapaneseCountCost explains the value; the cost file bakes the same in for
  // the shipped counts, so only what the user adds moves a word).
  double countCost = kJapaneseCountCost;
  // A pair of words the caches count p times costs pairCountCost x ln(1 + p) less. Everyday
  // development set: 78.9 % without, 78.5 % at 60, 79.6 % at 100, 78.9 % at 150, 77.4 % at 300.
  double pairCountCost = 100.0;
  // A word the three-word caches count after the two words before it (a noun and its particle:
  // 写真 を 撮っ, 雨 が 降り, ホテル に 着い; an adverb or time word and a verb: 今 着い た) costs
  // this much less, however often counted; a cost of k x ln(1 + n) gained less at every k tried.
  // First candidate exact, everyday / help-page / Debian Reference development sets, over the
  // lattice and the everyday pairs as the data set now counts them: at 1000 86.4 / 93.1 / 84.8 %
  // (ホテルに着いたよ lost), at 1200 87.2 / 93.2 / 84.7 %, at 1300 and 1400 87.2 / 93.1-93.2
  // / 84.6-84.7 %, at 1500 87.2 / 93.4 / 84.7 %, at 1600 87.2 / 93.4 / 84.6 %, at 1700 and
  // 1800 87.2 / 93.2-93.3 / 84.6 %, at 2000 86.4 / 93.2 / 84.6 % (空港に着きました as well).
  double tripleCountCost = 1500.0;
  // The counted chance of a step (the pair's share after the word before, the word's own share of
  // the counts) as a cost of its own, countChanceCost x -ln(chance): the word costs know classes
  // and general usage, the counts the help text's words. Everyday / help-page / Debian Reference
  // development sets: 80.0 / 91.3 / 84.7 % without, 81.1 / 92.1 / 84.9 % at 35, 81.5 / 95.1 / 85.6
  // % at 300, where the help text's spellings win rows of the quality table back from the costs
  // (あとで, 切り, 風邪 read where 後で, 霧, 風 are meant).
  double countChanceCost = 35.0;
  // The least counted chance a step is given: a word never counted passes where nothing counted
  // reads its kana (half a count over the normaliser instead: everyday 80.8 % against 81.5 %).
  double leastCountChance = 1e-9;
  // The cost of a kana no word reads: a path can always pass, but through any word sooner.
  int32_t unknownWordCost = 10000;
  // The cost of a number the user typed in digits (one word in the numerals' classes, its text the
  // digits as typed: KanaLatticeCandidates.cpp). No reading competes for the digits, so it only
  // weighs a number and the word after it against the open dictionary's few words that begin with
  // digits (3時頃, 2回め, 1時間後), which otherwise lead their shorter readings (3じ, 2かい), and
  // against a kana no word reads. First candidate exact on the numbers development set
  // (data/eval/japanese_numbers_dev.tsv): 87.5 % at 0 and at 1000, 85.0 % at 2000, 75.0 % at 3000,
  // 70.0 % at 4000 and at the kanji numeral's own cost (4709 for 三), 67.5 % with each digit a kana
  // no word reads.
  int32_t typedNumberCost = 0;
  // A completion (a word the reading begins, offered before its last kana are typed) costs what
  // the path of its words read by its whole reading costs, and completionCost for the kana not yet
  // typed: what keeps a word the reading spells whole first (でんわ 電話, not 電話番号; まど 窓, not
  // 間取り) while a completion the reading nearly spells (かくに 確認) goes before a conversion that
  // leaves a kana dangling (書くに). An inflected word the reading spells whole goes before every
  // completion whatever they cost (endingJoinCost). Keystrokes saved on the everyday prediction
  // development set (tools/predict_eval --japanese, five shown), and first candidate exact on the
  // words alone and the Debian Reference development sets: at 0 32.0 % (words 84.8 %), 250 32.0 %
  // (86.4 %), 500 31.8 % (90.9 %, Debian Reference 84.6 %), 600 31.6 % (90.9 %, 84.7 %), 650
  // 31.4 %, 750 31.1 %, 1000 31.1 %, 1500 30.3 %, 1700 29.4 %, 2000 27.1 %, 2500 25.6 %. A further
  // cost for each kana not yet typed lost at every weight tried (750 and 100 a kana 30.5 %, 500
  // and 250 29.7 %, 0 and 1000 24.4 %).
  double completionCost = 600.0;
  // A completion that is the user's own word of a longer reading (a conversion picked before)
  // costs this much less than the same path the user never picked: at completionCost, the kana
  // not yet typed cost nothing. Keystrokes saved on the everyday prediction development set after
  // each of its words was picked once (tools/predict_eval --picked --japanese, five shown; 34.3 %
  // with the user's words where their counted score placed them, after the page's first five):
  // 34.5 % at 0, 34.7 % at 300, 35.2 % at 600, 35.4 % at 900 to 3000. The learning measures
  // (kanji_eval --learn) are the same at every value; above 600 a picked phrase could cost less
  // than the conversion of the reading typed out that it begins with (電話ね before 電話).
  double pickedCompletionCost = 600.0;
  // A path of a word and words that each join the one before at most this cost is an inflected
  // word (a stem and its endings: 付い た 671, 着き ます 1097, 行っ た 582); a particle after a word
  // joins dearer (角 に 1294, 核 に 1362, 書く に 2382). Such a reading keeps its conversions before
  // every completion (ついた: 付いた, 着いた before 1日 and 一日, which cost less below completionCost
  // 1700). Everyday prediction development set at completionCost 750: 31.1 % saved, 41.0 % and
  // 79.0 % among the first five after two and three kana at 800, 1200 and 1500, as without the
  // rule; at 2500 29.9 %, 40.0 %, 77.1 %. Protecting a word read whole as well (電話, or 銃 重 住
  // for じゅう) lost: 27.3 %, 28.6 %, 74.3 % for words the caches count 10 times or more.
  double endingJoinCost = 1200.0;
  // The lattice's conversions and completions a page begins with, cheapest first: the best path
  // and what a user who finds it wrong looks at next (the other words of its first span, the next
  // cheapest paths, the words the reading begins). The converter's words of the whole reading and
  // of the longer readings follow on the same cost (KanaLatticeCandidates.cpp), so this decides
  // how many of the lattice's own paths of several words lead the page. Everyday prediction
  // development set (saved, first five after two and three kana): 3 30.9 / 36.2 / 78.1 %, 4 32.8 /
  // 44.8 / 80.0 %, 5, 6 and 8 32.6 / 45.7 / 80.0 %. With the lists on the same cost after them
  // (saved with ten shown, first ten after two kana; the page of ten of the everyday / help-page /
  // Debian Reference development sets): 5 35.8 / 49.5 %, 98.5 / 98.9 / 96.6 %; 8 35.8 / 49.5 %,
  // 98.9 / 99.2 / 96.9 %; 10 35.6 / 50.5 %, 98.9 / 99.3 / 97.0 %; 4 loses first five (help pages
  // 98.7 against 98.9 %). At 10 the paths of several words (寒い音, 寒い根 for さむいね) push the
  // conversions of the reading's start (寒い, from the shorter readings at the page's end) off the
  // page of ten, where a user picks the start and types on; 6 and 8 gain only part of that and
  // give the lattice's paths the same places of the page, so it keeps five.
  size_t pageConversions = 5;
  // A word or phrase of the converter's lists the lattice cannot read (a word the cost table
  // lacks: the open dictionary's names, 東京都立砂川高等学校 for とうきょう) costs
  // what the reading's cheapest path costs, this much more, and less what the caches' count of its
  // first word takes off (countCost), so that every entry of both lists is placed on the one scale
  // (JapaneseWordCosts.cpp) and a counted name goes before a name counted once. The costed entries
  // of the words development set stand 3110 / 4851 / 6192 above the cheapest path at the tenth /
  // median / ninetieth share. Everyday prediction development set, ten shown (saved, first ten
  // after two and three kana), against 35.8 / 49.5 / 82.9 % with each entry at the place its
  // counted score gave it. Without the count: at 0 35.6 / 48.6 / 81.9 % (words development set
  // first five 98.5 against 100 %), 600 35.4 / 48.6 / 81.9 %, 1500 35.6 / 48.6 / 82.9 %, 2000 35.6
  // / 49.5 / 81.9 %, 2500 35.8 / 50.5 / 81.9 %, 3000 to 4000 36.0 / 50.5 / 82.9 %, 5000 to 8000
  // and after every costed entry 35.8 / 50.5 / 82.9 %; but from 0 to 4000 the names once counted
  // fill the page from its sixth place (東京都立... for とうきょう, 日本高速通信 before 日本史).
  // With the count: 4000 and 5000 36.0 / 50.5 / 82.9 %, 6000 and 7000 35.8 / 50.5 / 82.9 %. Every
  // other development set (first one, five and ten) as before at every weight from 1500 up.
  double uncostedEntryCost = 5000.0;
  // A word the user picked for a reading (LearnedKanaWords.h) that another word wins alone (as a
  // whole reading) costs, wherever the reading is a span of a later reading, enough less to win it
  // alone by this much; one that wins it already keeps its cost. Learning the first 60 everyday
  // development items, then measuring the everyday / help-page development sets: 89.4 / 93.4 % at
  // 300 and at 1000 (87.2 / 93.4 % learning nothing). At 1000 a learned 箸 (picked in 箸を、)
  // also takes はしをわたる from 橋を渡る with the learned pair 箸 を; 300 leaves the bridge.
  double learnedWordCost = 300.0;
  // The step from a word to the word the user picked right after it costs this much less (at 0
  // the same sets give 89.1 / 93.3 %, where every pick's words were learned).
  double learnedPairCost = 500.0;
  // The step to a word the user picked right after the two words before it costs this much less,
  // besides what a counted triple takes off: what makes a pick of several words win its own
  // reading again, where its words and pairs alone lose to the words the lattice read there
  // (後でかけ直します, where あとで reads as one word). First candidate exact, picking the first 60
  // everyday development items and measuring the everyday / help-page development sets; picking
  // every everyday and every marks development item and measuring the same set; picking the first
  // 300 help-page development items and measuring that set: at 0 89.1 / 93.4 %, 95.8 / 93.5 %,
  // 93.7 %; at 1000 89.4 / 93.4 %, 97.4 / 95.2 %, 93.7 %; at 1500 89.4 / 93.4 %, 97.4 / 95.2 %,
  // 93.8 % (docs/data-tuning.md).
  double learnedTripleCost = 1500.0;

  // The most the words two back take off a step (KanaLatticeWords::contextCost).
  double mostContextCost() const { return tripleCountCost + learnedTripleCost; }
  bool operator==(const KanaCostModel&) const = default;
};

inline constexpr KanaCostModel kKanaCostModel{};

// The longest reading the lattice takes, in UTF-16 units.
inline constexpr size_t kKanaLatticeLongestReading = 40;
// The longest word looked up, in kana.
inline constexpr size_t kKanaLatticeLongestWord = 12;
// The most words (in their classes) one span gives the lattice, the cheapest kept.
inline constexpr size_t kKanaLatticeSpanWords = 24;
// The nodes of one lattice.
inline constexpr size_t kKanaLatticeNodes = 2048;
// The cheapest paths each node keeps, and so the most whole paths the lattice ranks exactly.
inline constexpr size_t kKanaLatticeKeptPaths = 8;
// A word's text, its terminating zero included.
inline constexpr size_t kKanaLatticeWordUnits = 16;

// Whether a character of a reading is a mark: kept as it stands, between the runs the lattice
// converts.
bool isKanaLatticeMark(char16_t c);

// One reading of a word in one class.
struct KanaLatticeWord {
  uint32_t id = 0;  // the caller's id of the word; 0 for a kana no word reads
  uint16_t left = kJapaneseEdgeClass;
  uint16_t right = kJapaneseEdgeClass;
  int32_t cost = 0;
  char16_t text[kKanaLatticeWordUnits] = {};
};

// The lattice's word for a kana no word reads alone (a digit, a rare kana): the kana itself, of no
// id, in the edge classes, at the model's unknownWordCost.
KanaLatticeWord unknownKanaWord(char16_t kana, const KanaCostModel& model = kKanaCostModel);

// The dictionary and the context counts, as the caller has them.
class KanaLatticeWords {
 public:
  // The words read exactly by reading[0, length), at most capacity of them into out; how many.
  virtual size_t wordsOf(const char16_t* reading, size_t length, KanaLatticeWord* out,
                         size_t capacity) = 0;
  // What the context counts add to the step to `word` after `previous` (0: nothing before): lower
  // where the counts favour the step.
  virtual double stepCost(uint32_t previous, uint32_t word) = 0;
  // What they take off that step besides where `earlier` stands before `previous` (0: none): from
  // 0 down to -KanaCostModel::mostContextCost().
  virtual double contextCost(uint32_t earlier, uint32_t previous, uint32_t word) = 0;
  // False when contextCost is 0 for every word after `earlier` and `previous`: the search then
  // asks no word after them. A source that cannot tell says true.
  virtual bool hasContexts(uint32_t /*earlier*/, uint32_t /*previous*/) { return true; }
  // A number that stays the same as long as every answer above does: a build over a source of the
  // revision the last build had goes on from that build. 0, a source that cannot tell: each build
  // asks everything afresh.
  virtual uint64_t revision() { return 0; }

 protected:
  ~KanaLatticeWords() = default;
};

// A whole path: its nodes in reading order and its cost.
struct KanaLatticePath {
  double cost = 0.0;
  uint8_t nodeCount = 0;
  uint16_t nodes[kKanaLatticeLongestReading] = {};
};

class KanaLattice {
 public:
  // Builds the lattice of reading[0, length) after the words `earlier` and `previous` (0 when
  // none), going on from the last build where that gives the same lattice (above). Each mark of
  // the reading becomes a node of its own with the mark as its text. 1; 13 an empty reading or one
  // longer than kKanaLatticeLongestReading (the lattice is then empty); 3 no path (a table that
  // joins nothing).
  EngineResult build(const char16_t* reading, size_t length, uint32_t earlier, uint32_t previous,
                     const JapaneseCostTable& joins, KanaLatticeWords& words,
                     const KanaCostModel& model = kKanaCostModel);

  // The cheapest whole paths, cheapest first, at most min(capacity, kKanaLatticeKeptPaths); how
  // many.
  size_t bestPaths(KanaLatticePath* out, size_t capacity) const;
  // For each word the reading may begin with, the cheapest path through it, cheapest first, at
  // most capacity of them; how many.
  // The source is the one the lattice was built with.
  // Each costs what the same path costs among the best paths, the three-word counts included.
  size_t firstWordPaths(KanaLatticeWords& words, KanaLatticePath* out, size_t capacity);
  // What the path of the one word `id` read by the whole reading costs, in the cheapest of the
  // word's classes the lattice holds: the same cost as every other path, the words before the
  // reading included. False when the lattice holds no such word (a reading longer than
  // kKanaLatticeLongestWord, or a word its span had no room for).
  bool wholeReadingCost(uint32_t id, double* cost) const;
  // What a path of `count` words (in their classes, at their costs) costs after the words before
  // the reading, on the scale of the lattice's paths: the words of a completion, read by a longer
  // reading than the lattice's. 0 words cost nothing. The source is the one the lattice was built
  // with.
  double wordsPathCost(const KanaLatticeWord* words, size_t count, KanaLatticeWords& source);

  // The text of a path into out (capacity units with the terminating zero); false when it does not
  // fit.
  bool pathText(const KanaLatticePath& path, char16_t* out, size_t capacity) const;
  const KanaLatticeWord& word(uint16_t node) const { return nodes_[node].word; }
  // Where in the reading the node's word ends.
  size_t wordEnd(uint16_t node) const { return nodes_[node].end; }
  // Whether the node is a mark of the reading rather than a word.
  bool isMark(uint16_t node) const { return nodes_[node].mark; }
  size_t nodeCount() const { return nodeCount_; }

 private:
  static constexpr uint16_t kNone = 0xFFFF;
  struct Node {
    KanaLatticeWord word;
    // The join into the edge class after the reading, where the node ends it.
    int32_t endCost = 0;
    uint8_t start = 0;
    uint8_t end = 0;
    bool mark = false;
  };
  // One kept path into a node: its cost (the node's endCost left out, which a later build may
  // find no end) and the kept path of the node before it.
  struct Back {
    double cost = 0.0;
    uint16_t node = kNone;
    uint8_t rank = 0;
  };

  // How many of the reading's first kana the last build made the nodes of as this one would, over
  // a source of `revision`.
  size_t keptKana(const char16_t* reading, size_t length, uint32_t earlier, uint32_t previous,
                  const JapaneseCostTable& joins, uint64_t revision,
                  const KanaCostModel& model) const;
  // The nodes that end at reading_[end - 1], with their kept paths.
  void addNodesEndingAt(size_t end, KanaLatticeWords& words);
  // Adds the words of reading_[start, start + length); false when it adds none.
  bool addSpanWords(size_t start, size_t length, KanaLatticeWords& words);
  void addUnknownKana(size_t start);
  void addMark(size_t start);
  void forward(uint16_t to, KanaLatticeWords& words);
  void indexByStart();
  void backward(KanaLatticeWords& words);
  void keep(uint16_t node, const Back& back);
  // The cheapest way on from node `to` to the end (its own cost and the step into it left out)
  // where the word `before` stands before it: rest_[to], or less where the three-word counts lift
  // a step after the two words; the node it goes to next (kNone: the end).
  struct Rest {
    double cost = 0.0;
    uint16_t next = 0;
  };
  Rest restAfter(uint32_t before, uint16_t to, KanaLatticeWords& words);
  // The cost of the path of `count` nodes from the start of the reading to its end, as the forward
  // search costs it.
  double nodesCost(const uint16_t* nodes, size_t count, KanaLatticeWords& words);
  // The step from the start of the reading to node `to`.
  double startCost(uint16_t to, KanaLatticeWords& words);
  // The step to node `to` after node `from`, less what the words before `from` take off it.
  double stepCost(uint16_t from, uint16_t to, KanaLatticeWords& words);
  // The table's join and the source's step cost, through the caches below.
  int32_t joinCost(uint16_t right, uint16_t left);
  double wordStepCost(uint32_t previous, uint32_t word, KanaLatticeWords& words);
  uint32_t wordBefore(uint16_t node, uint8_t rank) const;
  void tracePath(uint16_t node, uint8_t rank, KanaLatticePath* out) const;

  const JapaneseCostTable* joins_ = nullptr;
  KanaCostModel model_;
  char16_t reading_[kKanaLatticeLongestReading] = {};
  size_t length_ = 0;
  uint32_t earlier_ = 0;
  uint32_t previous_ = 0;
  uint64_t revision_ = 0;
  // The nodes in the order of their ends: those ending at p are [endStart_[p], endStart_[p + 1]).
  Node nodes_[kKanaLatticeNodes];
  size_t nodeCount_ = 0;
  uint16_t endStart_[kKanaLatticeLongestReading + 2] = {};
  // Node indexes ordered by start, for the backward search: those starting at p are
  // byStart_[startAt_[p], startAt_[p + 1]).
  uint16_t byStart_[kKanaLatticeNodes] = {};
  uint16_t startAt_[kKanaLatticeLongestReading + 2] = {};
  Back kept_[kKanaLatticeNodes][kKanaLatticeKeptPaths];
  uint8_t keptCount_[kKanaLatticeNodes] = {};
  // The cheapest way on from each node to the end, excluding the node's own cost, and the node it
  // goes to next (kNone: the end).
  double rest_[kKanaLatticeNodes] = {};
  uint16_t next_[kKanaLatticeNodes] = {};
  bool backwardDone_ = false;
  // What the lattice asks its sources again and again. A dense matrix of the classes would not
  // fit the memory budget; a slot is found from the top bits of the key times a large odd number
  // (Fibonacci hashing).
  // - Joins: the same pair of classes joins every pair of words that carries it, and the table
  //   finds a join by a binary search. A join depends on the table alone, so the slots (direct-
  //   mapped: a newer pair takes the slot of an older one) stay from build to build, since the next
  //   keystroke asks the same joins again, and are emptied when a build is given another table
  //   mapping (JapaneseCostTable::mapping: a new data set).
  // - Steps and contexts: the same pair of words recurs in each of their classes and in both
  //   passes, the same three words behind each kept path of a node (and whether any three
  //   follow two), and the next keystroke's backward search asks most of them again. They depend on the caller's counts, which a
  //   learned word or pair changes between builds: the answers serve the builds over a source of
  //   one revision (a source of revision 0: only the build that asked them), so nothing learned
  //   is ever missed, and a build that finds a memo half full starts it afresh.
  static constexpr int kJoinHashShift = 32 - 12;
  static constexpr size_t kJoinSlots = size_t{1} << (32 - kJoinHashShift);
  struct JoinSlot {
    uint32_t classes = 0;
    int32_t cost = 0;
    bool filled = false;
  };
  // The answers of one build, or of builds that share a number, by key, open-addressed (a key
  // sits in the first slot from its own that is free or holds it). A slot stamped with another
  // number is free, so a new number starts empty without clearing anything. At three quarters
  // full it takes no more keys: lookups stay short, and what it cannot keep is asked of the
  // source again.
  template <typename Key, typename Value, int kBits>
  class BuildMemo {
   public:
    // The value of key in this build, asking `answer` the first time (which may ask the memo for
    // other keys).
    template <typename Answer>
    Value get(const Key& key, uint32_t stamp, Answer answer);
    // Whether the memo takes no more keys this build.
    bool full() const { return kept_ >= kSlots / 4 * 3; }
    bool halfFull() const { return kept_ >= kSlots / 2; }
    // Starts the builds of number `stamp`: 0 (its count wrapped) forgets every slot.
    void begin(uint32_t stamp);

   private:
    static constexpr size_t kSlots = size_t{1} << kBits;
    struct Slot {
      Key key{};
      uint32_t stamp = 0;
      Value value{};
    };
    Slot slots_[kSlots];
    size_t kept_ = 0;
  };
  // Three words in a row; 0 where there is none.
  struct Context {
    uint32_t earlier = 0;
    uint32_t previous = 0;
    uint32_t word = 0;
    bool operator==(const Context&) const = default;
  };
  static uint64_t slotHash(uint64_t key);
  static uint64_t slotHash(const Context& key);
  // Starts the caches for a build over `joins` and a source of `revision`.
  void beginCaches(const JapaneseCostTable& joins, uint64_t revision);
  double cachedContextCost(uint32_t earlier, uint32_t previous, uint32_t word,
                           KanaLatticeWords& words);
  bool cachedHasContexts(uint32_t earlier, uint32_t previous, KanaLatticeWords& words);

  uint64_t joinsMapping_ = 0;
  // The number of the current build, and of the builds whose source answers as the current one
  // does; a memo's slots stamped 0 were never filled.
  uint32_t stamp_ = 0;
  uint32_t answersStamp_ = 0;
  JoinSlot joinSlots_[kJoinSlots];
  BuildMemo<uint64_t, double, 13> steps_;
  BuildMemo<Context, double, 13> contexts_;
  // Whether any context follows two words (KanaLatticeWords::hasContexts), by the two words.
  BuildMemo<uint64_t, bool, 12> contextsAfter_;
  // restAfter by the word before and the node, where a three-word count follows the two: when
  // full, a way on ignores what the three-word counts would take off after the word before
  // (firstWordPaths still costs the path it gives exactly). The readings of the conversion
  // evaluations' development sets ask at most 180 in one build; 768 fit.
  BuildMemo<uint64_t, Rest, 10> rests_;
};
