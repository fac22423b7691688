/*
 * Builds candidate word forms with counts from dictionary entries: verbs and adjectives with
 * endings, nouns with particles. readFlagAliases has to run first, as formCandidates finds the
 * classes of an entry through its aliases and then calls conjugate or attachParticle. Spelling
 * alone does not show whether a stem is irregular, so conjugate gives the regular and the
 * irregular form together, and some results are not real words. addWrittenWords and addUsedWords
 * then add words at the plain count without touching a count already there. The syllable
 * arithmetic holds for precomposed Hangul only.
 */
#include "corpus/KoreanForms.h"

#include <algorithm>
#include <charconv>

#include "corpus/KoreanEveryday.h"
#include "corpus/KoreanText.h"

namespace kocorpus {

// Counts: the polite and formal endings of a statement, a question and a request first, then the
// plain ones and the connecting ones; every one above a plain entry's kPlainEntryCount.
const std::vector<Ending> kVerbEndings = {
    {EndingJoin::kAfterA, U"요", 23},       {EndingJoin::kAfterEu, U"세요", 25},
    {EndingJoin::kFormalEnd, U"니다", 24},  {EndingJoin::kAfterA, U"ㅆ어요", 22},
    {EndingJoin::kAfterA, U"ㅆ습니다", 18}, {EndingJoin::kAfterEu, U"ㄹ게요", 18},
    {EndingJoin::kAfterEu, U"ㄹ까요", 18},  {EndingJoin::kAfterEu, U"면", 18},
    {EndingJoin::kDirect, U"고", 18},       {EndingJoin::kDirect, U"는", 18},
    {EndingJoin::kAfterA, U"", 16},         {EndingJoin::kAfterA, U"서", 16},
    {EndingJoin::kAfterEu, U"ㄴ", 16},      {EndingJoin::kAfterEu, U"ㄹ", 16},
    {EndingJoin::kAfterEu, U"셨어요", 16},  {EndingJoin::kDirect, U"네요", 16},
    {EndingJoin::kDirect, U"죠", 16},       {EndingJoin::kAfterA, U"ㅆ어", 14},
    {EndingJoin::kFormalEnd, U"니까", 14},  {EndingJoin::kDirect, U"지", 14},
    {EndingJoin::kDirect, U"는데", 14},     {EndingJoin::kDirect, U"는데요", 14},
    {EndingJoin::kDirect, U"겠습니다", 14}, {EndingJoin::kAfterA, U"ㅆ다", 12},
    {EndingJoin::kAfterA, U"도", 12},       {EndingJoin::kAfterA, U"야", 12},
    {EndingJoin::kAfterEu, U"니까", 12},    {EndingJoin::kDirect, U"게", 12},
    {EndingJoin::kDirect, U"기", 12},       {EndingJoin::kDirect, U"지만", 12},
    {EndingJoin::kDirect, U"겠어요", 12},   {EndingJoin::kAfterA, U"ㅆ는데", 11},
    {EndingJoin::kAfterEu, U"려고", 11},    {EndingJoin::kAfterEu, U"십시오", 11},
};

// Each entry holds the form after a vowel, the form after a final consonant, and the count; a
// particle that does not change repeats its text. attachParticle knows 로 by its spelling here, so
// changing that text would lose its rule for ㄹ.
const std::vector<Particle> kParticles = {
    {U"가", U"이", 15},     {U"를", U"을", 15},     {U"는", U"은", 15},     {U"에", U"에", 14},
    {U"에서", U"에서", 14}, {U"도", U"도", 13},     {U"로", U"으로", 13},   {U"의", U"의", 12},
    {U"와", U"과", 12},     {U"하고", U"하고", 12}, {U"까지", U"까지", 12}, {U"부터", U"부터", 12},
    {U"만", U"만", 12},     {U"랑", U"이랑", 12},
};

namespace {

// Hangul syllables are laid out in Unicode by initial, then vowel, then final, so a syllable is
// this base plus (initial * 21 + vowel) * 28 + final. The index constants below follow that order.
constexpr char32_t kFirstSyllable = 0xAC00;
constexpr int kVowels = 21, kFinals = 28;
// Vowel indexes.
constexpr int kA = 0, kAe = 1, kYa = 2, kYae = 3, kEo = 4, kE = 5, kYeo = 6, kO = 8, kWa = 9,
              kWae = 10, kOe = 11, kU = 13, kWo = 14, kEu = 18, kI = 20;
// Final consonant indexes.
constexpr int kNone = 0, kFinalN = 4, kFinalD = 7, kFinalL = 8, kFinalB = 17, kFinalS = 19,
              kFinalSs = 20, kFinalH = 27;
// Initial consonant indexes.
constexpr int kInitialN = 2, kInitialL = 5, kInitialB = 7, kInitialS = 9, kInitialNg = 11;

struct Syllable {
  int initial, vowel, final;
};

// Undoes that formula: 한 U+D55C has index 10588, which gives initial 18, vowel 0 and final 4, the
// ㄴ. The argument must be a Hangul syllable; for anything else the parts mean nothing.
Syllable split(char32_t c) {
  const int index = static_cast<int>(c - kFirstSyllable);
  return {index / (kVowels * kFinals), index / kFinals % kVowels, index % kFinals};
}

char32_t join(Syllable s) {
  return kFirstSyllable +
         static_cast<char32_t>((s.initial * kVowels + s.vowel) * kFinals + s.final);
}

// Replaces whatever final the syllable had; kNone opens it.
char32_t withFinal(char32_t c, int final) {
  Syllable s = split(c);
  s.final = final;
  return join(s);
}

// The endings write a consonant that belongs under the stem as a letter of its own. A result of -1
// means that the character is no such letter and is appended as it stands.
int finalOfMarker(char32_t marker) {
  switch (marker) {
    case U'ㄴ':
      return kFinalN;
    case U'ㄹ':
      return kFinalL;
    case U'ㅆ':
      return kFinalSs;
    default:
      return -1;
  }
}

// Appends body to word: a leading ㄴ ㄹ ㅆ closes the word's last syllable (which has none).
std::u32string append(std::u32string word, std::u32string_view body) {
  // 가 with ㅆ어요 becomes 갔, then 갔어요. word must not be empty, and a final it already had would be
  // overwritten.
  if (!body.empty() && finalOfMarker(body.front()) >= 0) {
    word.back() = withFinal(word.back(), finalOfMarker(body.front()));
    body.remove_prefix(1);
  }
  word.append(body);
  return word;
}

bool bright(int vowel) { return vowel == kA || vowel == kO; }

// The vowel 아 or 어 that follows the stem's last syllable, by its vowel (or, for ㅡ, by the one
// before it: 아파, 써).
int harmonyVowel(std::u32string_view stem) {
  const Syllable last = split(stem.back());
  if (last.vowel == kEu && last.final == kNone) {
    return stem.size() > 1 && bright(split(stem[stem.size() - 2]).vowel) ? kA : kEo;
  }
  return bright(last.vowel) ? kA : kEo;
}

// A syllable needs an initial, so a vowel standing alone takes the silent ㅇ: 아, 어, 와, 워.
char32_t bareVowel(int vowel) { return join({kInitialNg, vowel, kNone}); }

// The 어-forms of the stem: the regular one and, where the last consonant or syllable may be
// irregular, that one too.
std::vector<std::u32string> aForms(std::u32string_view stem) {
  std::u32string base(stem);
  const Syllable last = split(base.back());
  const int harmony = harmonyVowel(stem);
  std::vector<std::u32string> out;
  // A stem that ends in 하 has this one form, 공부하 to 공부해, so the rules for open syllables below
  // must not see it.
  if (base.back() == U'하') {
    base.back() = U'해';
    return {base};
  }
  if (last.final == kNone) {
    Syllable merged = last;
    // An open syllable merges with the 아 or 어. These first vowels swallow it, 가 staying 가; the
    // others change: 오 to 와, 주 to 줘, 마시 to 마셔, 되 to 돼, 쓰 to 써.
    switch (last.vowel) {
      case kA:
      case kEo:
      case kAe:
      case kE:
      case kYeo:
        break;
      case kO:
        merged.vowel = kWa;
        break;
      case kU:
        merged.vowel = kWo;
        break;
      case kI:
        merged.vowel = kYeo;
        break;
      case kOe:
        merged.vowel = kWae;
        break;
      case kEu:
        merged.vowel = harmony;
        // 르: the ㄹ closes the syllable before (모르 → 몰라, 부르 → 불러).
        if (last.initial == kInitialL && base.size() > 1 &&
            split(base[base.size() - 2]).final == kNone) {
          // The regular form is still added after this one, because some stems in 르 take it: 따르
          // gives 딸라 here and 따라 below, and only the second is a word.
          std::u32string irregular = base;
          irregular[irregular.size() - 2] = withFinal(irregular[irregular.size() - 2], kFinalL);
          irregular.back() = join({kInitialL, harmony, kNone});
          out.push_back(irregular);
        }
        break;
      // The remaining vowels do not merge, so the 어 stays a syllable of its own: 쉬 to 쉬어.
      default:
        out.push_back(base + bareVowel(harmony));
        return out;
    }
    base.back() = join(merged);
    out.push_back(base);
    return out;
  }
  // After a final consonant the regular form comes first; the switch adds the irregular one that
  // the final allows, 듣어 and then 들어.
  out.push_back(base + bareVowel(harmony));
  std::u32string dropped = base;
  dropped.back() = withFinal(dropped.back(), kNone);
  switch (last.final) {
    case kFinalB:  // 추워, 도와
      // Only a stem with ㅗ takes 와. 가깝 has a bright vowel too but becomes 가까워, so the harmony
      // alone does not decide.
      out.push_back(dropped + bareVowel(harmony == kA && last.vowel == kO ? kWa : kWo));
      break;
    case kFinalD:  // 들어
      out.push_back(std::u32string(stem.substr(0, stem.size() - 1)) +
                    withFinal(stem.back(), kFinalL) + bareVowel(harmony));
      break;
    case kFinalS:  // 나아
      out.push_back(dropped + bareVowel(harmony));
      break;
    case kFinalH: {  // 그래, 하얘; 좋다 and 놓다 are regular
      Syllable s = split(dropped.back());
      // Other vowels leave the regular form alone, so 좋 gives just 좋아.
      if (s.vowel != kA && s.vowel != kEo && s.vowel != kYa) break;
      s.vowel = s.vowel == kYa ? kYae : kAe;
      dropped.back() = join(s);
      out.push_back(dropped);
      break;
    }
    default:
      break;
  }
  return out;
}

// The stems an ending with 으 joins: the ones it follows without 으 (after a vowel, after ㄹ, and
// the irregular ones) and the ones it follows with it.
std::vector<std::u32string> euForms(std::u32string_view stem, std::u32string_view body) {
  std::u32string base(stem);
  const Syllable last = split(base.back());
  // An open stem needs no 으, and a leading consonant of the ending closes it: 가 with ㄹ게요 is 갈게요.
  if (last.final == kNone) return {append(base, body)};
  std::u32string dropped = base;
  dropped.back() = withFinal(dropped.back(), kNone);
  // A stem in ㄹ never takes 으 and has one form. With ㄹ게요 its own ㄹ falls and the ending's takes
  // the place, so 살 gives 살게요 again; with 면 it simply stays, 살면.
  if (last.final == kFinalL) {
    // ㄹ falls before ㄴ, ㅅ and a closing ㄴ/ㄹ (산, 살게요, 사세요), stays before 면 and 려.
    const char32_t first = body.empty() ? 0 : body.front();
    const bool falls = finalOfMarker(first) >= 0 ||
                       (isHangulSyllable(first) &&
                        (split(first).initial == kInitialN || split(first).initial == kInitialS));
    return {falls ? append(dropped, body) : base + std::u32string(body)};
  }
  // The added 으 is what a leading consonant closes, as the stem's last syllable is full: 먹 with ㄹ
  // is 먹을.
  std::vector<std::u32string> out = {append(base + U'으', body)};
  // The irregular stems with 면: 춥 gives 추우면, 듣 들으면, 낫 나으면 and 그렇 그러면, the last without 으. Each
  // stands beside the regular form, which is right for stems such as 입, 받, 웃 and 좋.
  switch (last.final) {
    case kFinalB:
      out.push_back(append(dropped + U'우', body));
      break;
    case kFinalD:
      out.push_back(append(
          std::u32string(stem.substr(0, stem.size() - 1)) + withFinal(stem.back(), kFinalL) + U'으',
          body));
      break;
    case kFinalS:
      out.push_back(append(dropped + U'으', body));
      break;
    case kFinalH:
      out.push_back(append(dropped, body));
      break;
    default:
      break;
  }
  return out;
}

// Endings that join the stem as they are; ㄹ falls before ㄴ, ㅂ and ㅅ (사는, 사네요).
std::u32string directForm(std::u32string_view stem, std::u32string_view body) {
  std::u32string base(stem);
  // body must begin with a Hangul syllable, as every kDirect ending in kVerbEndings does. An empty
  // body or one led by a lone consonant has no initial to read.
  const int initial = split(body.front()).initial;
  if (split(base.back()).final == kFinalL &&
      (initial == kInitialN || initial == kInitialB || initial == kInitialS))
    base.back() = withFinal(base.back(), kNone);
  return base + std::u32string(body);
}

// The ㅂ of the formal ending is not part of body: it closes an open stem or replaces ㄹ, 가 to 갑니다
// and 살 to 삽니다, and after other finals comes as 습, 먹습니다.
std::u32string formalForm(std::u32string_view stem, std::u32string_view body) {
  std::u32string base(stem);
  const int final = split(base.back()).final;
  if (final == kNone || final == kFinalL) {
    base.back() = withFinal(base.back(), kFinalB);
    return base + std::u32string(body);
  }
  return base + U'습' + std::u32string(body);
}

bool allSyllables(std::u32string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), isHangulSyllable);
}

// An item that is not wholly a number is dropped and the rest is kept: "12,x,7" gives 12 and 7.
std::vector<uint32_t> numbers(std::string_view text) {
  std::vector<uint32_t> out;
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
    if (error == std::errc() && end == item.data() + item.size()) out.push_back(value);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

// The endings with the honorific -으시- (하세요, 하셨어요, 하십시오).
bool honorific(const Ending& ending) {
  if (ending.body.empty()) return false;
  const char32_t first = ending.body.front();
  return first == U'세' || first == U'셨' || first == U'십';
}

}  // namespace

// The stem comes without its 다. The result is empty for a stem with anything but Hangul syllables,
// a check the helpers rely on, since they read the last syllable unasked. 듣 with 요 after the
// 어-form gives 듣어요 and 들어요.
std::vector<std::u32string> conjugate(std::u32string_view stem, const Ending& ending) {
  if (!allSyllables(stem)) return {};
  switch (ending.join) {
    case EndingJoin::kAfterA: {
      std::vector<std::u32string> out;
      for (const std::u32string& form : aForms(stem)) out.push_back(append(form, ending.body));
      return out;
    }
    case EndingJoin::kAfterEu:
      return euForms(stem, ending.body);
    case EndingJoin::kDirect:
      return {directForm(stem, ending.body)};
    case EndingJoin::kFormalEnd:
      return {formalForm(stem, ending.body)};
  }
  return {};
}

// noun must end in a Hangul syllable; unlike conjugate this does not check, and formCandidates
// does so before calling. 서울 ends in ㄹ and gives 서울로, yet 서울은.
std::u32string attachParticle(std::u32string_view noun, const Particle& particle) {
  const int final = split(noun.back()).final;
  // 로 follows a vowel and ㄹ alike.
  const bool vowelForm =
      final == kNone || (final == kFinalL && particle.afterVowel == std::u32string_view(U"로"));
  return std::u32string(noun) +
         std::u32string(vowelForm ? particle.afterVowel : particle.afterConsonant);
}

std::vector<std::vector<uint32_t>> readFlagAliases(std::string_view aff) {
  std::vector<std::vector<uint32_t>> aliases;
  bool counted = false;
  while (!aff.empty()) {
    const size_t end = aff.find('\n');
    std::string_view line = aff.substr(0, end);
    aff.remove_prefix(end == std::string_view::npos ? aff.size() : end + 1);
    if (!line.starts_with("AF ")) continue;
    line.remove_prefix(3);
    // The first AF line gives the number of aliases; alias n is the n-th line after it.
    if (!counted) {
      counted = true;
      // The empty list at 0 lets an alias number serve as the index: after "AF 2", "AF 10,20" and
      // "AF 30", aliases[2] is {30}.
      aliases.emplace_back();
      continue;
    }
    // A line without a readable number still adds an empty list, so the aliases after it keep
    // their numbers.
    aliases.push_back(numbers(line.substr(0, line.find_first_of(" \t\r#"))));
  }
  return aliases;
}

WordClasses wordClasses(std::string_view flags, const std::vector<std::vector<uint32_t>>& aliases) {
  WordClasses classes;
  for (const uint32_t alias : numbers(flags)) {
    // Aliases count from 1, and a number past the table is passed over rather than read out of
    // bounds.
    if (alias == 0 || alias >= aliases.size()) continue;
    for (const uint32_t c : aliases[alias]) {
      if (std::find(std::begin(kHonorificClasses), std::end(kHonorificClasses), c) !=
          std::end(kHonorificClasses))
        classes.conjugates = true;
      if (c == kParticleClass) classes.takesParticles = true;
    }
  }
  return classes;
}

std::map<std::u32string, uint32_t> formCandidates(
    const std::vector<std::pair<std::u32string, std::string>>& entries,
    const std::vector<std::vector<uint32_t>>& aliases, const std::set<std::u32string>& written) {
  std::map<std::u32string, uint32_t> out;
  // syllables is the length of the stem or noun, not of the form, and must be at least 1: the
  // first costs nothing, each further one kCountPerSyllable, so three syllables lose it twice.
  const auto add = [&out](const std::u32string& form, uint32_t count, size_t syllables) {
    const uint32_t penalty = static_cast<uint32_t>(syllables - 1) * kCountPerSyllable;
    // Drops a form that would not end above a plain entry. It also comes before the subtraction
    // below, which could otherwise wrap.
    if (count <= kPlainEntryCount + penalty) return;
    // Two entries can give the same form; the higher count wins whatever their order. A new form
    // starts at 0.
    uint32_t& kept = out[form];
    kept = std::max(kept, count - penalty);
  };
  for (const auto& [word, flags] : entries) {
    if (!allSyllables(word)) continue;
    const WordClasses classes = wordClasses(flags, aliases);
    // The length test keeps the stem from being empty when the entry is 다 alone.
    if (classes.conjugates && word.size() >= 2 && word.back() == U'다') {
      const std::u32string_view stem(word.data(), word.size() - 1);
      // The passives in 되다 are hardly said with -으시- (확인되세요, but 되세요 itself is):
      // those forms would only push aside the ones people type after the same noun.
      const bool passive = stem.size() >= 2 && stem.back() == U'되';
      for (const Ending& ending : kVerbEndings) {
        if (passive && honorific(ending)) continue;
        for (const std::u32string& form : conjugate(stem, ending))
          add(form, ending.count, stem.size());
      }
    }
    // Not an else: an entry of both classes gets both kinds of forms.
    if (classes.takesParticles) {
      // A long enough noun that occurs in the written text is charged one syllable less, so more
      // of its particle forms stay above the plain count.
      const size_t syllables = word.size() >= kWrittenNounSyllables && written.contains(word)
                                   ? word.size() - 1
                                   : word.size();
      for (const Particle& particle : kParticles)
        add(attachParticle(word, particle), particle.count, syllables);
    }
  }
  return out;
}

void addWrittenWords(const std::set<std::u32string>& written,
                     const std::vector<std::pair<std::u32string, std::string>>& entries,
                     std::map<std::u32string, uint32_t>* candidates) {
  std::set<std::u32string> known;
  for (const auto& [word, flags] : entries) known.insert(word);
  for (const std::u32string& word : written) {
    // A word that is already a generated form keeps its higher count, and a dictionary entry needs
    // no candidate.
    if (!known.contains(word)) candidates->try_emplace(word, kPlainEntryCount);
  }
}

// A word used 40 times becomes a candidate only, one used 100 times goes into real too, and one
// used 4 times is passed over. Dictionary entries are skipped at any count.
void addUsedWords(const std::map<std::u32string, uint64_t>& used,
                  const std::vector<std::pair<std::u32string, std::string>>& entries,
                  std::map<std::u32string, uint32_t>* candidates, std::set<std::u32string>* real) {
  std::set<std::u32string> known;
  for (const auto& [word, flags] : entries) known.insert(word);
  for (const auto& [word, count] : used) {
    if (count < kMinCheckedWordCount || known.contains(word)) continue;
    candidates->try_emplace(word, kPlainEntryCount);
    // This does not depend on try_emplace having added the word, so a form generated earlier is
    // marked real as well.
    if (count >= kMinRealWordCount) real->insert(word);
  }
}

}  // namespace kocorpus
