// Inflected forms of the Korean dictionary's words: the common endings of its verbs and adjectives
// (하세요, 합니다, 해요, 했어요, 할게요 ...) and its nouns with the common particles (학교에서,
// 버스가), which a Korean user types as one eojeol and which hunspell-ko lists only as stems and
// affix rules.
//
// Which entries inflect: hunspell-ko's ".aff" file gives each flag alias ("AF" line n is alias
// n) the affix classes it allows. An entry ending in 다 whose flags allow the honorific -으시-
// classes (kHonorificClasses) conjugates; an entry that allows the particle classes
// (kParticleClass) takes particles.
//
// The forms are spelt by rule from the stem (the entry without 다): endings that begin with 아/어
// join the stem's 어-form (가 → 가, 보 → 봐, 주 → 줘, 마시 → 마셔, 하 → 해, 먹 → 먹어), endings
// that begin with 으 lose it after a vowel and an ㄹ (하세요, 할게요, 사세요), the others join as
// they are (하고, 사는, 합니다 / 먹습니다). A stem whose last consonant may be irregular (ㅂ ㄷ ㅅ
// ㅎ, and 르) gets the regular and the irregular spelling both (춥 → 춥어 and 추워): the candidates
// are checked against hunspell-ko itself, whose affix data knows each verb's class, and only the
// forms it accepts are kept. Particles take their form after a vowel or a consonant (버스가,
// 학교를; 집이, 밥을; 로 after a vowel or ㄹ).
//
// Counts: each form's count in the dictionary's count table is its ending's (kVerbEndings,
// kParticles), less kCountPerSyllable for each syllable of the stem after the first: above the
// plain entries' (10), so that 안녕하세요 and 학교에서 come before 안녕할 and 학교장, and ranked
// among themselves by how common the ending is in everyday speech and writing. The help text's
// uses are weighed in later as for every word.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kocorpus {

enum class EndingJoin {
  kAfterA,   // body after the 어-form: "요" → 해요, "ㅆ어요" → 했어요
  kAfterEu,  // body after 으 (dropped after a vowel or ㄹ): "세요", "ㄹ게요" → 할게요
  kDirect,   // body after the stem: "고", "는", "네요"
  kFormalEnd,  // ㅂ니다 after a vowel (or instead of ㄹ), 습니다 after a consonant: body "니다"
};

struct Ending {
  EndingJoin join;
  std::u32string_view body;  // a leading ㄴ ㄹ ㅆ (U+3134 U+3139 U+3146) closes the syllable before
  uint32_t count;
};

inline constexpr uint32_t kPlainEntryCount = 10;
// Affix classes of hunspell-ko's ".aff" (its comments name them): -으시- and the particles.
inline constexpr uint32_t kHonorificClasses[] = {30, 31, 32, 33, 34};
inline constexpr uint32_t kParticleClass = 530;
// A form's count falls by this for each syllable of its stem or noun after the first: the
// common verbs and nouns of everyday speech are short (가다, 먹다, 밥, 차), the long ones are
// mostly rare derivations (덕성스럽다). A form whose count would not be above a plain entry's is
// not made: it would be offered after the entries anyway, and every form is a word of the
// dictionary.
inline constexpr uint32_t kCountPerSyllable = 3;

extern const std::vector<Ending> kVerbEndings;

struct Particle {
  std::u32string_view afterVowel, afterConsonant;
  uint32_t count;
};
extern const std::vector<Particle> kParticles;

// The spellings of stem + ending, regular and irregular (unchecked candidates).
std::vector<std::u32string> conjugate(std::u32string_view stem, const Ending& ending);

// The noun with the particle.
std::u32string attachParticle(std::u32string_view noun, const Particle& particle);

struct WordClasses {
  bool conjugates = false;
  bool takesParticles = false;
};

// The affix classes of each flag alias of a ".aff" file ("AF" lines, the first one the count).
std::vector<std::vector<uint32_t>> readFlagAliases(std::string_view aff);

// What an entry of a ".dic" line's flags ("44", "10,25" are alias numbers) allows.
WordClasses wordClasses(std::string_view flags, const std::vector<std::vector<uint32_t>>& aliases);

// A noun of kWrittenNounSyllables or more that people write (tools/corpus/KoreanWordList.h) has
// its particle forms counted as if it were one syllable shorter, so that the commonest particles
// reach it (정류장에서, 메시지를, 배터리가): the long nouns of everyday talk are written, most long
// rare ones are not, and the list has no counts to tell them apart otherwise. The shorter written
// nouns keep their count: their commonest particles are made anyway, and all of them would add
// about 115,000 forms for 0.3 points of the everyday keystroke savings.
inline constexpr size_t kWrittenNounSyllables = 3;

// Every candidate form of the entries (composed syllables, with their ".dic" flags), with its
// count; a form reached from two entries or endings keeps the largest count. written: the words
// people write.
std::map<std::u32string, uint32_t> formCandidates(
    const std::vector<std::pair<std::u32string, std::string>>& entries,
    const std::vector<std::vector<uint32_t>>& aliases,
    const std::set<std::u32string>& written = {});

// Adds to the candidates, at kPlainEntryCount, the written words (tools/corpus/KoreanWordList.h)
// that are neither an entry nor a candidate already: the forms the rules do not spell (계세요,
// 어떻게, 여기서) and the particles of nouns too long for theirs to be made, left for hunspell-ko
// to check as the rest are.
void addWrittenWords(const std::set<std::u32string>& written,
                     const std::vector<std::pair<std::u32string, std::string>>& entries,
                     std::map<std::u32string, uint32_t>* candidates);

// Adds to the candidates, at kPlainEntryCount, the words people use (tools/corpus/KoreanEveryday.h,
// with how often) counted kMinCheckedWordCount times or more that are not an entry, and names in
// real those counted kMinRealWordCount times or more, to be kept even where hunspell-ko rejects
// them (재밌어요, 좋네요).
void addUsedWords(const std::map<std::u32string, uint64_t>& used,
                  const std::vector<std::pair<std::u32string, std::string>>& entries,
                  std::map<std::u32string, uint32_t>* candidates, std::set<std::u32string>* real);

}  // namespace kocorpus
