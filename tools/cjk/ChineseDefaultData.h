// The Chinese data sets of the default data: the phrases of every input method of one Chinese
// language, made from Debian's word and character data.
//
// Sources, each read as it is installed:
// - words: jieba's dict.txt ("word count tag" per line; for Traditional Chinese converted by
//   OpenCC's s2twp first), words of 1 to 5 CJK characters of the Basic Multilingual Plane;
// - Unihan: kMandarin (Unihan_Readings.txt; the second, Taiwanese value when there are two and
//   the language is Traditional), kCangjie (Unihan_DictionaryLikeData.txt) and, for Traditional,
//   kTraditionalVariant (Unihan_Variants.txt), read from the ".bz2" files unicode-data ships, or
//   from plain text files;
// - Traditional only: rime's terra_pinyin.dict.yaml (word readings, and the readings of a
//   character with their share), and rime's stroke.dict.yaml (stroke orders);
// - Traditional only: Unihan's kBigFive (Unihan_OtherMappings.txt), Taiwan's character set, and
//   rime's essay.txt ("text\tweight" a line, Traditional words and characters weighted by use).
//
// Phrases: every character of a word and every CJK Unified Ideograph with a kMandarin reading
// under each of its readings, and every word of 2 to 5 characters under its reading (rime's word
// reading when it lists the word, else each character's most shared rime reading, or its
// kMandarin reading when rime has none, and the other combinations of the readings rime gives a
// character at least kAlternateSharePercent of the time). A word's count is jieba's; a
// character's is its count as a word of its own (1 when jieba does not list it alone), shared out
// by rime's reading shares. In Traditional Chinese, where words and characters of Big5 have an
// essay weight, that weight, scaled so that the essay weighs as much as the word list, is their
// count: the essay weighs Taiwan's general usage, where jieba's Simplified list weighs the
// mainland's and its conversion folds Taiwan's own forms into others (台 into 臺) and lists hardly
// any (妳). A character outside Big5 whose traditional forms are others as well is a simplified
// form (乐 beside 樂). A Zhuyin syllable rime shares to no character but its words read (the
// neutral ge5 of 這個) stands for the characters they read so, with those words' count. A word
// holding 一 or 不 is found with them in their citation tones and in the tones they are spoken in
// (yiBuReading), and the two characters alone under their spoken tones as well. A character outside
// common use (isCommon) counts least and stands alone only under syllables no common character has.
// Every word is kept but those of jieba's list the essay lacks that it counts
// kMostUnweighedWordCount or less: where a length has more phrases than its usage-count table
// holds, the rarest share no count (cjk/PhraseTableWriter.h).
//
// Running text (optional): sentences already cut into words, tab-separated, one a line (the
// Traditional Chinese LibreOffice help pages the build cuts with jieba). Each word's count there,
// scaled so that the running text weighs kRunningTextWeight of the whole word list, is added to
// its count; a word the list lacks is added when it occurs kLeastNewWordCount times, and so are
// two or three words that follow one another kLeastWordPairCount times (two single characters
// kLeastCharacterPairCount times). The characters that follow one another in it, across words,
// give pair and triple counts on the same scale.
//
// Phrase counts (optional, Traditional): rime's essay in Taiwan's characters, the words of
// running text rime weighs its phrases by. Their weights are the counts of the words the list
// holds, and those it lacks that weigh kLeastPhraseWeight or more join it (就像, 我的, 休息站), so
// that the everyday words jieba's list cuts in two or lacks are phrases.
//
// Spoken counts (optional, Traditional, read last): the most frequent words of Taiwan's film and
// television subtitles with their counts. Where two or more kept words of 2 to kMaxWordLength
// characters share a reading and the spoken list counts each of them, they take the counts the
// group holds in the order of their counts and spoken counts together (kSpokenOrderShare: 再見
// before 在建), so that spoken usage has its say between the homophones it knows where the help
// text and the general lists say otherwise (with the homophones it lacks, where it counts one of
// them often: kOftenSpokenCount); the pair cache orders the pairs of such two-character words the
// same way (spokenHomophones). The characters it counts alone (spokenAloneCount) are ranked so
// among the characters of their common reading (見 before the help text's 鍵), and order the pairs
// of the third-person pronouns (chinese_data_tool).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "cjk/ChineseReadings.h"
#include "cjk/ChineseTableWriter.h"

namespace cjkdata {

inline constexpr size_t kMaxWordLength = 5;
inline constexpr uint64_t kLeastNewWordCount = 2;
// Two words that follow one another this often in the running text, of at most kMaxWordLength
// characters together, are a phrase of their own. Two single characters must follow one another
// more often: most such pairs are a word and a particle, whose count the pair cache holds already,
// but the frequent ones are mostly a word jieba's list lacks and cuts in two (置 + 中, centred).
inline constexpr uint64_t kLeastWordPairCount = 5;
inline constexpr uint64_t kLeastCharacterPairCount = 10;
// Three words make a phrase of at most this many characters, set on the development set of the
// evaluation.
inline constexpr size_t kMaxWordTripleLength = 4;
// The least weight of essay's phrases the word list lacks that join it, set on the everyday
// development set of the evaluation (Zhuyin greedy exact): at 1000, 91.7 %; at 500, 93.0 % (93.2
// % with the pronouns' pairs of chinese_data_tool); at 400, 93.7 %, for the everyday words just
// below 500 (交流道, 休息站), 3 % more phrases and the help pages' set unchanged; at 300 and 200
// no more, and the help pages' sentences 0.3 point lower.
inline constexpr uint64_t kLeastPhraseWeight = 400;
// A word of jieba's list that the essay lacks and jieba counts this little is left out: mostly
// names and fragments of its corpus (賈德曾, 一些紙, 二萬五千元; 陳淑芳, 世實, 外代). jieba gives
// 84,756 such words its least count of 3 and 30,775 more 4 to 10. Zhuyin greedy exact, everyday /
// help pages' / Debian Reference development sets: at 2, 94.6 / 94.0 / 85.8 %; at 3 to 5, 94.6 /
// 94.0 / 86.1 %; at 6 to 10, 94.8 / 94.0 / 86.1 % (外帶 no longer 外代 before 謝謝), the test sets
// 89.5 / 93.8 / 86.8 % against 89.5 / 93.9 / 86.8 %; at 20 and 50, 94.3 / 93.9 / 86.0 %. At 10
// the Zhuyin phrases are 399,294 → 261,106 and zh-TW holds 27.4 MB after typing rather than 29.2.
inline constexpr uint32_t kMostUnweighedWordCount = 10;
// The spoken counts' share of the order of the homophones they know: each is ranked by
// count^(1 - share) x spoken count^share. Measured on the everyday development set (Zhuyin greedy
// exact, all / sentences) and the help pages' development set (phrases / sentences), against
// 92.8 / 89.2 % and 95.1 / 92.9 % without the spoken counts: at 0.2, 93.0 / 89.2 % and 95.1 /
// 92.9 %; at 0.5, the same and 95.0 / 92.6 %, and 按鍵 gives way to 案件; at 0.6 and 0.7, the same
// and 94.9 / 92.3, 94.8 / 92.3 %; at 1 (the spoken order alone), the same and 94.6 / 92.3 %, for
// the subtitles rank their genres' words first (案件 before 按鍵, 上尉 before 尚未, 比利 before
// 比例) and the splitter that counted them cut some words apart (公室 of 辦公室 before 公式). The
// homophones the spoken list lacks keep their counts unless kOftenSpokenCount says otherwise: all
// counted as if just below the list's least count (31), they lose 新文 to 新聞 but cost 0.2 point
// of the development set and 0.7 point of the help pages' sentences (好麼 before 好嗎, 醫藥 before
// 一要; at a share of 0.5).
inline constexpr double kSpokenOrderShare = 0.2;
// Where the spoken list counts a word this often, its homophones the list lacks (of characters of
// common use, which the list would hold) are ranked with it as if counted kUnspokenCount times,
// one below the list's least count: a word said that often beside one never said at all (新聞
// beside 新文). Set on the everyday development set (Zhuyin greedy exact): 93.7 → 93.9 %, the
// help pages' set unchanged, at any count from 100 to 1000; at 3000 the same as without; for
// every homophone (at 1) the help pages' phrases lose 0.1 point. Such a homophone is ranked by its
// count before the running text's were added: the help text's 巨集, 置於 and 字型 give way to
// 聚集, 至於 and 自行 (help pages' development set 94.8 → 94.5 %, the everyday sets unchanged).
inline constexpr uint64_t kOftenSpokenCount = 500;
inline constexpr uint64_t kUnspokenCount = 21;
// The running text's share of the counts, against the word list's whole: the help pages' idiom
// (常式, 新文件) must not outweigh general usage. Set on the everyday development set of the
// evaluation (93.0 % of Zhuyin conversions exact against 91.7 % at full weight), where the help
// pages' own set keeps its figure.
inline constexpr double kRunningTextWeight = 0.5;
// A word rime does not list is also offered under the readings of its characters that rime gives
// at least this share, in at most kMaxWordReadings combinations.
inline constexpr uint32_t kAlternateSharePercent = 30;
inline constexpr size_t kMaxWordReadings = 4;
// Big5 codes its frequently used characters (5,401, Taiwan's characters of common use) in this
// range, stroke count by stroke count, before the less frequently used ones.
inline constexpr uint32_t kCommonBigFiveFirst = 0xA440;
inline constexpr uint32_t kCommonBigFiveLast = 0xC67E;
// A character of common use counts at least this, one outside them 1.
inline constexpr uint32_t kLeastCommonCount = 2;

enum class Script { kTraditional, kSimplified };

struct SourcePaths {
  std::string words;
  // A second word list in the same form (jieba's words in their characters' Traditional forms,
  // where the Taiwan-vocabulary conversion replaced a word); empty: none.
  std::string moreWords;
  std::string unihanFolder;
  std::string terraPinyin;      // Traditional only; empty: none
  std::string strokes;          // Traditional only; empty: none
  std::string runningText;      // empty: none
  std::string characterCounts;  // Traditional only: rime's essay.txt; empty: none
  std::string phraseCounts;     // Traditional only: essay.txt in Taiwan's forms; empty: none
  std::string spokenCounts;     // Traditional only: spoken word counts; empty: none
};

// One input method's data set: its file suffix and its phrases.
struct MethodRows {
  std::string suffix;
  std::vector<cjktable::PhraseRow> rows;
};

// The contents of a file, decompressed when its name ends in ".bz2"; nullopt with a message when
// it cannot be read.
std::optional<std::string> readSourceFile(const std::string& path, std::string* error);

class ChineseSources {
 public:
  explicit ChineseSources(Script script) : script_(script) {}

  // Each reader takes the text of its source; false with a message at the first bad line.
  // readWords may read several lists: where two list a word, the larger count stands.
  bool readWords(const std::string& text, std::string* error);
  void readUnihanReadings(const std::string& text);
  void readUnihanCangjie(const std::string& text);
  // kTraditionalVariant (Unihan_Variants.txt): a character whose traditional forms leave it out
  // is a simplified form, not offered on its own in Traditional Chinese.
  void readUnihanVariants(const std::string& text);
  // kBigFive (Unihan_OtherMappings.txt): the characters of Big5. A character outside it whose
  // traditional forms include others is a simplified form; those of its frequently used part
  // (kCommonBigFiveFirst to kCommonBigFiveLast) are the characters of common use.
  void readUnihanBigFive(const std::string& text);
  // Single characters of Big5 with their weights ("text\tweight" lines; the weights of every line
  // make the whole), after readWords and readUnihanBigFive: a character's count becomes its weight
  // scaled to the word list's whole.
  void readCharacterCounts(const std::string& text);
  // Words of 2 to kMaxWordLength characters of Big5 with their weights, in the same form, after
  // readCharacterCounts: a listed word's count becomes its weight scaled as the characters', a
  // word the list lacks that weighs kLeastPhraseWeight or more joins it so (the weights of lines
  // that read alike add up), and a word of 2 or more characters the essay lacks that the list
  // counts kMostUnweighedWordCount or less is left out.
  void readPhraseCounts(const std::string& text);
  // Taiwan writes 台 in its everyday words where the conversions to its characters write 臺
  // (台北, 電台, 月台: the spoken list writes 台 in every word it counts): every word of two or
  // more characters with 臺 gets a 台 spelling that adds its count to its own, before the running
  // text's and spoken counts are read; the 臺 spelling stays as the formal choice, counted 1.
  // Everyday development set (Zhuyin greedy exact) 93.9 → 94.1 %, test 88.1 → 89.5 %, the help
  // pages' sets unchanged; with the 臺 spellings left out, the same.
  void preferEverydayTai();
  void readTerraPinyin(const std::string& text);
  // Words of spoken usage with their counts ("word count" lines, in Taiwan's forms), after every
  // other source of counts and readings: the kept words that spokenHomophones groups take their
  // group's counts in their group's order. Words with a character outside Big5's characters of
  // common use are left out (the list holds words of other scripts and mis-decoded text).
  void readSpokenCounts(const std::string& text);
  void readStrokes(const std::string& text);
  // Adds the counts of the running text's words to the word list's (after readWords).
  void readRunningText(const std::string& text);
  // Reads every source that `paths` names.
  bool load(const SourcePaths& paths, std::string* error);

  // The phrases of each input method: Zhuyin, Pinyin, Cangjie, quick Cangjie and stroke for
  // Traditional Chinese, Pinyin for Simplified.
  std::vector<MethodRows> makeRows() const;
  // A character's count: its count as a word of its own; 1 when not listed alone, or when no word
  // of two or more characters and no running text uses it (jieba lists such rare characters, and
  // mis-decoded ones, with counts of common words). Where the characters of common use are known,
  // one outside them counts 1 and one of them at least kLeastCommonCount, so that it never comes
  // before a common character.
  uint32_t characterCount(char16_t character) const;
  // Its count in its common reading: the count times rime's largest share of it, so that a
  // character mostly read otherwise ranks below those that are always read so.
  uint32_t commonReadingCount(char16_t character) const;
  // The words of 2 to 5 characters, each with its count.
  std::vector<std::pair<std::u16string, uint32_t>> keptWords() const;
  // The kept words of 2 to kMaxWordLength characters that share their first reading with another
  // kept word, where the spoken counts hold both (or one of them kOftenSpokenCount times or more,
  // the other then counted kUnspokenCount times), grouped by that reading: each group of two or
  // more, ranked by count^(1 - kSpokenOrderShare) x spoken count^kSpokenOrderShare (the counts
  // before readSpokenCounts handed them out again; for a word never said, before the running
  // text's were added), the largest first.
  const std::vector<std::vector<std::u16string>>& spokenHomophones() const {
    return spokenHomophones_;
  }
  // How often the spoken counts hold the character as a word of its own (0: never).
  uint64_t spokenAloneCount(char16_t character) const;
  // The running text's sequences of two and three characters, each with its scaled count.
  const std::map<std::u16string, uint64_t>& runningSequences() const { return runningSequences_; }

 private:
  struct Character {
    std::optional<Syllable> mandarin;
    std::vector<std::pair<Syllable, uint32_t>> shares;  // rime's readings, percent
    std::string cangjie;
    std::vector<std::string> strokes;
  };
  struct Reading {
    std::vector<Syllable> syllables;
    uint32_t count;
  };

  // The words of `shortest` to `longest` characters of Big5 in "text\tweight" lines, each with
  // its weights' sum, and the scale that makes the weights of every line weigh as much as the
  // word list.
  struct WeightedWords {
    std::map<std::u16string, uint64_t> weights;
    double scale = 0;

    uint32_t count(uint64_t weight) const;
  };
  WeightedWords weightedWords(const std::string& text, size_t shortest, size_t longest) const;
  // The characters offered on their own, each with its count.
  std::map<char16_t, uint32_t> offeredCharacters() const;
  std::vector<Reading> characterReadings(char16_t character) const;
  std::vector<std::vector<Syllable>> wordReadings(const std::u16string& word) const;
  // The reading with each light-tone syllable in the tone rime shares its character most with
  // those letters (謝謝 xie4 xie5 as xie4 xie4, the bu5 of 對不起 as bu4), as many type it;
  // nullopt when no syllable changes.
  std::optional<std::vector<Syllable>> fullToneReading(const std::u16string& word,
                                                       std::vector<Syllable> reading) const;
  // The tones 一 and 不 are spoken in within the kept words' common readings, each with the
  // count of the words that speak it so, and the count of all their uses in them.
  struct SpokenTones {
    std::map<uint8_t, uint64_t> counts;
    uint64_t uses = 0;
  };
  std::map<char16_t, SpokenTones> spokenYiBuTones() const;
  // Of Big5's frequently used characters; every character when they are not known.
  bool isCommon(char16_t c) const;
  // The count as a word of its own that characterCount starts from.
  uint32_t countAlone(char16_t character) const;
  // The least count of a character, in any of its readings: kLeastCommonCount for a character of
  // common use where those are known, else 1.
  uint32_t leastCount(char16_t character) const;
  // Not offered in Traditional Chinese: its traditional forms are other characters, or are others
  // as well while Big5 does not hold it.
  bool isSimplifiedForm(char16_t c) const;
  // The groups spokenHomophones gives, ranked by the words' counts as they stand.
  std::vector<std::vector<std::u16string>> rankSpokenHomophones() const;
  // The single characters of common use that share their most shared reading and that the
  // spoken counts hold alone, each group ranked as spokenHomophones ranks words (by their counts
  // and their spoken counts alone), take the group's counts in that order.
  void rankSpokenCharacters();
  // Hands the counts of `ranked` out again, the largest to its first word.
  void handOutCounts(const std::vector<std::u16string>& ranked);
  // The readings rime's words give each of their characters, each with the count of the words.
  std::map<char16_t, std::vector<std::pair<Syllable, uint32_t>>> wordGivenReadings() const;

  Script script_;
  std::map<char16_t, Character> characters_;
  std::map<std::u16string, uint32_t> words_;
  // The words' counts before the running text's were added (readRunningText).
  std::map<std::u16string, uint32_t> listCounts_;
  // The spoken counts of words of 2 to kMaxWordLength characters (readSpokenCounts).
  std::map<std::u16string, uint64_t> spoken_;
  // The spoken counts of single characters of common use, each a word of its own there.
  std::map<char16_t, uint64_t> spokenAlone_;
  std::vector<std::vector<std::u16string>> spokenHomophones_;
  // The characters of the words of two or more characters and of the running text.
  std::set<char16_t> usedCharacters_;
  std::set<char16_t> simplifiedForms_;
  // Characters that are their own traditional form and have others too (台: 臺, 檯, 颱; 乐: 樂).
  std::set<char16_t> sharedTraditionalForms_;
  std::set<char16_t> bigFive_;
  std::set<char16_t> commonCharacters_;
  // Pairs and triples of characters that follow one another in the running text, across word
  // boundaries, with their counts scaled as the words'.
  std::map<std::u16string, uint64_t> runningSequences_;
  std::unordered_map<std::u16string, std::vector<Syllable>> wordReadings_;
  // rime's further readings of its words (TerraPinyinReadings::laterWordReadings).
  std::unordered_map<std::u16string, std::vector<std::vector<Syllable>>> laterWordReadings_;
};

}  // namespace cjkdata
