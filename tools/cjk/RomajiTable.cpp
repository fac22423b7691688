/*
 * Builds the table that pairs romaji spellings with their kana, in hiragana and katakana, and
 * converts text between the two kana scripts. Three constant arrays hold the spellings and their
 * hiragana; the katakana is derived by toKatakana, so a new row needs only two columns. The table
 * is put together on the first call of romajiTable: first the rows as written, then the forms with
 * a doubled consonant made from them. Later calls return the same vector.
 */
#include "RomajiTable.h"

#include <initializer_list>
#include <span>
#include <string_view>

namespace cjktable {

namespace {

// One spelling as written in the arrays below. Both members point to string literals, which last
// as long as the program, so the arrays can be constexpr.
struct Row {
  const char* romaji;
  const char16_t* hiragana;
};

// Gojūon rows, voiced rows, contractions (Hepburn and wapuro), then small kana.
constexpr Row kRows[] = {
    {"a", u"あ"},     {"i", u"い"},     {"u", u"う"},     {"e", u"え"},     {"o", u"お"},
    {"ka", u"か"},    {"ki", u"き"},    {"ku", u"く"},    {"ke", u"け"},    {"ko", u"こ"},
    {"sa", u"さ"},    {"shi", u"し"},   {"si", u"し"},    {"su", u"す"},    {"se", u"せ"},
    {"so", u"そ"},    {"ta", u"た"},    {"chi", u"ち"},   {"ti", u"ち"},    {"tsu", u"つ"},
    {"tu", u"つ"},    {"te", u"て"},    {"to", u"と"},    {"na", u"な"},    {"ni", u"に"},
    {"nu", u"ぬ"},    {"ne", u"ね"},    {"no", u"の"},    {"ha", u"は"},    {"hi", u"ひ"},
    {"fu", u"ふ"},    {"hu", u"ふ"},    {"he", u"へ"},    {"ho", u"ほ"},    {"ma", u"ま"},
    {"mi", u"み"},    {"mu", u"む"},    {"me", u"め"},    {"mo", u"も"},    {"ya", u"や"},
    {"yu", u"ゆ"},    {"yo", u"よ"},    {"ra", u"ら"},    {"ri", u"り"},    {"ru", u"る"},
    {"re", u"れ"},    {"ro", u"ろ"},    {"wa", u"わ"},    {"wi", u"うぃ"},  {"we", u"うぇ"},
    {"wo", u"を"},    {"nn", u"ん"},    {"n'", u"ん"},    {"ga", u"が"},    {"gi", u"ぎ"},
    {"gu", u"ぐ"},    {"ge", u"げ"},    {"go", u"ご"},    {"za", u"ざ"},    {"ji", u"じ"},
    {"zi", u"じ"},    {"zu", u"ず"},    {"ze", u"ぜ"},    {"zo", u"ぞ"},    {"da", u"だ"},
    {"di", u"ぢ"},    {"du", u"づ"},    {"de", u"で"},    {"do", u"ど"},    {"ba", u"ば"},
    {"bi", u"び"},    {"bu", u"ぶ"},    {"be", u"べ"},    {"bo", u"ぼ"},    {"pa", u"ぱ"},
    {"pi", u"ぴ"},    {"pu", u"ぷ"},    {"pe", u"ぺ"},    {"po", u"ぽ"},    {"vu", u"ゔ"},
    {"kya", u"きゃ"}, {"kyu", u"きゅ"}, {"kyo", u"きょ"}, {"sha", u"しゃ"}, {"shu", u"しゅ"},
    {"sho", u"しょ"}, {"sya", u"しゃ"}, {"syu", u"しゅ"}, {"syo", u"しょ"}, {"she", u"しぇ"},
    {"cha", u"ちゃ"}, {"chu", u"ちゅ"}, {"cho", u"ちょ"}, {"tya", u"ちゃ"}, {"tyu", u"ちゅ"},
    {"tyo", u"ちょ"}, {"cya", u"ちゃ"}, {"cyu", u"ちゅ"}, {"cyo", u"ちょ"}, {"che", u"ちぇ"},
    {"nya", u"にゃ"}, {"nyu", u"にゅ"}, {"nyo", u"にょ"}, {"hya", u"ひゃ"}, {"hyu", u"ひゅ"},
    {"hyo", u"ひょ"}, {"mya", u"みゃ"}, {"myu", u"みゅ"}, {"myo", u"みょ"}, {"rya", u"りゃ"},
    {"ryu", u"りゅ"}, {"ryo", u"りょ"}, {"gya", u"ぎゃ"}, {"gyu", u"ぎゅ"}, {"gyo", u"ぎょ"},
    {"ja", u"じゃ"},  {"ju", u"じゅ"},  {"jo", u"じょ"},  {"je", u"じぇ"},  {"zya", u"じゃ"},
    {"zyu", u"じゅ"}, {"zyo", u"じょ"}, {"jya", u"じゃ"}, {"jyu", u"じゅ"}, {"jyo", u"じょ"},
    {"bya", u"びゃ"}, {"byu", u"びゅ"}, {"byo", u"びょ"}, {"pya", u"ぴゃ"}, {"pyu", u"ぴゅ"},
    {"pyo", u"ぴょ"}, {"dya", u"ぢゃ"}, {"dyu", u"ぢゅ"}, {"dyo", u"ぢょ"}, {"fa", u"ふぁ"},
    {"fi", u"ふぃ"},  {"fe", u"ふぇ"},  {"fo", u"ふぉ"},  {"thi", u"てぃ"}, {"dhi", u"でぃ"},
    {"xa", u"ぁ"},    {"xi", u"ぃ"},    {"xu", u"ぅ"},    {"xe", u"ぇ"},    {"xo", u"ぉ"},
    {"la", u"ぁ"},    {"li", u"ぃ"},    {"lu", u"ぅ"},    {"le", u"ぇ"},    {"lo", u"ぉ"},
    {"xya", u"ゃ"},   {"xyu", u"ゅ"},   {"xyo", u"ょ"},   {"lya", u"ゃ"},   {"lyu", u"ゅ"},
    {"lyo", u"ょ"},   {"xtu", u"っ"},   {"ltu", u"っ"},   {"xtsu", u"っ"},  {"ltsu", u"っ"},
    {"xwa", u"ゎ"},   {"lwa", u"ゎ"},   {"xka", u"ゕ"},   {"xke", u"ゖ"},
};

// The old wi and we, and the sounds of loanwords (ヴァイオリン, ウィンドウ, ツアー).
constexpr Row kLoanwordRows[] = {
    {"wyi", u"ゐ"},   {"wye", u"ゑ"},   {"va", u"ゔぁ"},  {"vi", u"ゔぃ"},  {"ve", u"ゔぇ"},
    {"vo", u"ゔぉ"},  {"vya", u"ゔゃ"}, {"vyu", u"ゔゅ"}, {"vyo", u"ゔょ"}, {"ye", u"いぇ"},
    {"wha", u"うぁ"}, {"whi", u"うぃ"}, {"whe", u"うぇ"}, {"who", u"うぉ"}, {"tsa", u"つぁ"},
    {"tsi", u"つぃ"}, {"tse", u"つぇ"}, {"tso", u"つぉ"}, {"dhu", u"でゅ"}, {"thu", u"てゅ"},
    {"twu", u"とぅ"}, {"dwu", u"どぅ"}, {"kwa", u"くぁ"}, {"gwa", u"ぐぁ"},
};

// Marks and symbols as a kana reading writes them: the Japanese mark where Japanese text has its
// own (、。ー「」・〜), the full-width form of every other ASCII symbol. The space and the
// apostrophe (n' is ん) have none and stay as typed.
constexpr Row kMarkRows[] = {
    {"-", u"ー"},  {",", u"、"}, {".", u"。"}, {"[", u"「"},  {"]", u"」"}, {"/", u"・"},
    {"~", u"〜"},  {"!", u"！"}, {"?", u"？"}, {"\"", u"＂"}, {"#", u"＃"}, {"$", u"＄"},
    {"%", u"％"},  {"&", u"＆"}, {"(", u"（"}, {")", u"）"},  {"*", u"＊"}, {"+", u"＋"},
    {":", u"："},  {";", u"；"}, {"<", u"＜"}, {"=", u"＝"},  {">", u"＞"}, {"@", u"＠"},
    {"\\", u"＼"}, {"^", u"＾"}, {"_", u"＿"}, {"`", u"｀"},  {"{", u"｛"}, {"|", u"｜"},
    {"}", u"｝"},
};

// A doubled leading consonant stands for a small tsu before the segment ("kka" is っか, "tchi"
// is っち). "n" is left out: "nn" is ん.
bool takesSmallTsu(char first) {
  // "l" and "x" are left out too, so the small kana rows ("xya", "ltu") get no doubled form.
  // Vowels and marks drop out the same way, by not being in the list.
  return std::string_view("bcdfghjkmprstvwyz").find(first) != std::string_view::npos;
}

}  // namespace

std::u16string toKatakana(const std::u16string& hiragana) {
  std::u16string out = hiragana;
  for (char16_t& c : out) {
    // The two scripts lie 0x60 apart in the same order: か U+304B becomes カ U+30AB. Anything
    // outside the range, such as ー, 、 or a full-width symbol, stays as it is, which lets the mark
    // rows pass through here too.
    if (c >= 0x3041 && c <= 0x3096) c = static_cast<char16_t>(c + 0x60);
  }
  return out;
}

std::u16string toHiragana(const std::u16string& katakana) {
  std::u16string out = katakana;
  for (char16_t& c : out) {
    // The same range moved up by 0x60, so this undoes toKatakana: ヴ U+30F4 becomes ゔ U+3094. It
    // stops at U+30F6 because ヷ and the three letters after it have no single hiragana, and ー
    // stays as it is.
    if (c >= 0x30A1 && c <= 0x30F6) c = static_cast<char16_t>(c - 0x60);
  }
  return out;
}

const std::vector<RomajiSegment>& romajiTable() {
  // A function-local static is initialized once, even when several threads make the first call
  // together, and the reference returned stays valid until the program ends.
  static const std::vector<RomajiSegment> table = [] {
    std::vector<RomajiSegment> rows;
    // Spans let arrays of different lengths share one list, which both passes below walk.
    const std::initializer_list<std::span<const Row>> tables = {kRows, kLoanwordRows, kMarkRows};
    for (const auto& table : tables) {
      for (const Row& row : table) {
        rows.push_back({row.romaji, row.hiragana, toKatakana(row.hiragana)});
      }
    }
    // This pass reads the constant arrays, not the rows collected so far, so a doubled form is
    // never doubled again.
    for (const auto& table : tables) {
      for (const Row& row : table) {
        const std::string romaji = row.romaji;
        if (!takesSmallTsu(romaji[0])) continue;
        const std::u16string hiragana = u"っ" + std::u16string(row.hiragana);
        // Only "ch" takes a "t": "cha" gives "tcha" (っちゃ), while "cya" repeats its own letter as
        // "ccya" and "tsu" gives "ttsu".
        const char doubled = romaji.compare(0, 2, "ch") == 0 ? 't' : romaji[0];
        rows.push_back({doubled + romaji, hiragana, toKatakana(hiragana)});
      }
    }
    return rows;
  }();
  return table;
}

}  // namespace cjktable
