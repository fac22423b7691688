/*
 * Turns word and pair counts of a text, together with the costs of a dictionary, into the word,
 * reading and pair counts of a data set, and lowers token costs of spellings that everyday use
 * favours. The readers add tab-separated tables to maps. The functions that respell counts change
 * those maps in place, so they have to run before the model is constructed from them. The
 * constructor turns costs into priors measured in text uses, sets one scale for both, and derives
 * which function words follow a class. The count queries and pairCounts then read that state.
 */
#include "JapaneseCounts.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <future>
#include <set>
#include <tuple>
#include <unordered_set>

#include "PhraseTableWriter.h"
#include "TextFields.h"

namespace cjktable {

namespace {

// What a surface's class shares by IPADIC's costs weigh beside the text's uses of the surface, in
// uses: one, so that a surface the text uses once as a noun keeps half its stem's share.
constexpr double kTextClassPrior = 1.0;

// Twelve digits at most keep std::stoull from overflowing. A count of 0 is refused, so a row that
// says nothing counts as a bad line.
bool parseCount(const std::string& text, uint64_t* count) {
  if (text.empty() || text.size() > 12 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  *count = std::stoull(text);
  return *count != 0;
}

// Reads a table of n fields, the last a count, handing the decoded texts to take.
template <typename Take>
bool readTable(const std::string& path, size_t n, Take take, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::string line;
  // Blank lines are skipped but still numbered, so that the message names the line as an editor
  // shows it.
  for (uint64_t number = 1; std::getline(in, line); ++number) {
    if (line.empty()) continue;
    std::vector<std::u16string> texts;
    uint64_t count = 0;
    const std::vector<std::string> fields = splitFields(line, '\t');
    bool ok = fields.size() == n && parseCount(fields.back(), &count);
    for (size_t i = 0; ok && i + 1 < n; ++i) {
      const auto text = decodeUtf8(fields[i]);
      ok = text && !text->empty();
      if (ok) texts.push_back(*text);
    }
    if (!ok) {
      error = path + ":" + std::to_string(number) + ": bad line";
      return false;
    }
    // Rows are handed over as they are read: when a later line is bad, the target already holds
    // the rows before it.
    take(texts, count);
  }
  return true;
}

// A cost of IPADIC's as a weight: its costs are log-chances times kConnectionCostScale.
double joinWeight(double cost) { return std::exp(-cost / kConnectionCostScale); }

// A cost of kPriorCostBase weighs 1, and each kPriorCostScale above it divides the weight by e
// (about 2.72).
double priorOfCost(double cost) { return std::exp(-(cost - kPriorCostBase) / kPriorCostScale); }

// Each key's cheapest entry, the first of equal cost.
template <typename Hash, typename KeyOf>
auto cheapestBy(const std::vector<IpadicEntry>& entries, KeyOf keyOf) {
  // The map points into `entries`, which must neither move nor change while the map is in use. The
  // call to front() sits inside decltype and is not evaluated, so an empty list is fine.
  std::unordered_map<decltype(keyOf(entries.front())), const IpadicEntry*, Hash> cheapest;
  for (const IpadicEntry& entry : entries) {
    const IpadicEntry*& slot = cheapest[keyOf(entry)];
    if (slot == nullptr || entry.cost < slot->cost) slot = &entry;
  }
  return cheapest;
}

// A word of EDICT's list (headword, reading), or an inflected form of one (its dictionary form
// listed, read alike).
bool isListedWord(const IpadicEntry& entry, const WordSet& words) {
  if (words.count({entry.surface, entry.reading}) != 0) return true;
  if (entry.base == entry.surface || entry.reading.empty()) return false;
  // The empty reading sorts before all others, so the walk starts at the first listed reading of
  // the dictionary form.
  for (auto it = words.lower_bound({entry.base, u""}); it != words.end() && it->first == entry.base;
       ++it) {
    // The first kana alone is compared, since the ending changes: 食べ read たべ passes through 食べる
    // read たべる, and 行っ read いっ passes through いく but not through ゆく.
    if (!it->second.empty() && it->second[0] == entry.reading[0]) return true;
  }
  return false;
}

}  // namespace

// The maps are added to, not cleared, so several files can be summed by repeated calls. The pairs
// file is not opened when the words file fails.
bool readJapaneseTextCounts(const std::string& wordsPath, const std::string& pairsPath,
                            JapaneseTextCounts* counts, std::string& error) {
  return readTable(
             wordsPath, 3,
             [&](const std::vector<std::u16string>& t, uint64_t count) {
               counts->words[{t[0], t[1]}] += count;
             },
             error) &&
         readTable(
             pairsPath, 5,
             [&](const std::vector<std::u16string>& t, uint64_t count) {
               // Fields 1 and 3 are dropped, so rows that differ only in them are summed into one
               // pair.
               counts->pairs[{t[0], t[2]}] += count;
             },
             error);
}

bool readJapaneseTextClasses(const std::string& path, JapaneseTextCounts* counts,
                             std::string& error) {
  return readTable(
      path, 3,
      [&](const std::vector<std::u16string>& t, uint64_t count) {
        counts->classes[{t[0], t[1]}] += count;
      },
      error);
}

// Of the six text fields the key takes 0, 2 and 4; rows that differ only in the others add up.
bool readJapaneseTextTriples(const std::string& path, JapaneseTextTriples* triples,
                             std::string& error) {
  return readTable(
      path, 7,
      [&](const std::vector<std::u16string>& t, uint64_t count) {
        (*triples)[{t[0], t[2], t[4]}] += count;
      },
      error);
}

bool readJapaneseEverydayForms(const std::string& path, JapaneseEverydayForms* forms,
                               std::string& error) {
  return readTable(
      path, 4,
      [&](const std::vector<std::u16string>& t, uint64_t count) {
        (*forms)[{t[0], t[1], t[2]}] += count;
      },
      error);
}

namespace {

// The inflected form a class names: its part of speech, sub-class and inflected form (動詞,自立,
// 連用形 of 動詞,自立,*,*,五段・カ行イ音便,連用形); empty for a class of a word that does not
// inflect.
std::u16string inflectedForm(const std::u16string& partOfSpeech) {
  std::vector<std::u16string> fields;
  size_t start = 0;
  while (true) {
    const size_t comma = partOfSpeech.find(u',', start);
    // At the last field `comma` is npos, and npos - start is still long enough for substr to take
    // the rest of the text.
    fields.push_back(partOfSpeech.substr(start, comma - start));
    if (comma == std::u16string::npos) break;
    start = comma + 1;
  }
  if (fields.size() < 6 || (fields[0] != u"動詞" && fields[0] != u"形容詞")) return {};
  return fields[0] + u',' + fields[1] + u',' + fields[5];
}

}  // namespace

// Works in three steps: find which inflected form each pair of class ids stands for, group the
// kanji tokens that share a reading and a class, then lower a spelling that is used more than a
// cheaper one of its group. Costs are never raised.
void weighEverydayForms(const std::vector<IpadicEntry>& entries, const JapaneseEverydayForms& forms,
                        std::vector<JapaneseToken>* tokens) {
  // The everyday uses of each spelling, reading and inflected form.
  std::map<std::array<std::u16string, 3>, uint64_t> uses;
  // The key leaves out the conjugation type, so the uses of one form under several types are added
  // together.
  for (const auto& [form, count] : forms) {
    const std::u16string inflected = inflectedForm(form[2]);
    if (!inflected.empty()) uses[{form[0], form[1], inflected}] += count;
  }
  if (uses.empty()) return;
  // The forms IPADIC gives each spelling and reading; a token's class votes for the form where
  // they are one.
  std::unordered_map<std::pair<std::u16string, std::u16string>, std::set<std::u16string>,
                     TextPairHash>
      formsOf;
  for (const IpadicEntry& entry : entries)
    formsOf[{entry.surface, entry.reading}].insert(inflectedForm(entry.partOfSpeech));
  std::map<std::pair<uint16_t, uint16_t>, std::map<std::u16string, uint64_t>> votes;
  for (const JapaneseToken& token : *tokens) {
    const auto found = formsOf.find({token.surface, token.reading});
    // A spelling and reading with more than one form says nothing certain about its class, so it
    // casts no vote.
    if (found != formsOf.end() && found->second.size() == 1)
      ++votes[{token.left, token.right}][*found->second.begin()];
  }
  std::map<std::pair<uint16_t, uint16_t>, std::u16string> classForm;
  for (const auto& [classIds, tally] : votes) {
    const auto most =
        std::max_element(tally.begin(), tally.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    // Where words that do not inflect win the vote, the class gets no form and its tokens keep
    // their costs.
    if (!most->first.empty()) classForm[classIds] = most->first;
  }
  // The tokens of each reading and class with kanji, with their everyday uses.
  std::map<std::tuple<std::u16string, uint16_t, uint16_t>, std::vector<std::pair<size_t, uint64_t>>>
      spellings;
  for (size_t k = 0; k < tokens->size(); ++k) {
    const JapaneseToken& token = (*tokens)[k];
    const auto form = classForm.find({token.left, token.right});
    if (form == classForm.end() || !holdsKanji(token.surface)) continue;
    const auto used = uses.find({token.surface, token.reading, form->second});
    // An unused spelling joins the group with 0 uses, because it is a rival that a used one may
    // have to pass.
    spellings[{token.reading, token.left, token.right}].push_back(
        {k, used != uses.end() ? used->second : 0});
  }
  // Each spelling against the costs the dictionary gives the others.
  std::vector<std::pair<size_t, int32_t>> lowered;
  for (const auto& [key, group] : spellings) {
    for (const auto& [k, used] : group) {
      if (used < kLeastEverydayFormUses) continue;
      const int32_t cost = (*tokens)[k].cost;
      double least = cost;
      for (const auto& [other, otherUses] : group) {
        const int32_t otherCost = (*tokens)[other].cost;
        // A rival is passed only if it is cheaper now and less used. One that is used as much, or
        // already costs as much or more, gives no reason to change.
        if (otherUses >= used || otherCost >= cost) continue;
        // The added ones keep an unused rival from dividing by zero. With 29 uses against 2 the
        // factor is 30 / 3 = 10, so the spelling is to cost about 2.3 times kEverydayFormCost less
        // than the rival. The lowest such cost over the rivals is taken.
        const double factor =
            (1.0 + static_cast<double>(used)) / (1.0 + static_cast<double>(otherUses));
        least = std::min(least, otherCost - kEverydayFormCost * std::log(factor));
      }
      if (least < cost) lowered.push_back({k, static_cast<int32_t>(std::lround(least))});
    }
  }
  // The new costs are written after the last comparison; written earlier, a lowered spelling would
  // drag down the next one of its group.
  for (const auto& [k, cost] : lowered) (*tokens)[k].cost = cost;
}

// `readings` holds {reading, surface} while the result holds {surface, reading}, the order of the
// text's words. A reading is rare when the text lacks it although it uses the surface at least
// kLeastSpellingUses times in its other readings. A surface with fewer uses is no evidence, so its
// readings are not reported.
std::set<std::pair<std::u16string, std::u16string>> rareReadings(
    const JapaneseTextCounts& text,
    const std::set<std::pair<std::u16string, std::u16string>>& readings) {
  std::map<std::u16string, uint64_t> uses;  // by surface, over its readings
  for (const auto& [word, count] : text.words) uses[word.first] += count;
  std::set<std::pair<std::u16string, std::u16string>> rare;
  for (const auto& [reading, surface] : readings) {
    if (!holdsKanji(surface) || text.words.count({surface, reading}) != 0) continue;
    const auto found = uses.find(surface);
    if (found != uses.end() && found->second >= kLeastSpellingUses) rare.insert({surface, reading});
  }
  return rare;
}

// Copies the counts of words the text writes in kana to the cheapest kanji spelling of the same
// reading and right class. The kana words keep their own counts, and a word in `kanaWords` is not
// offered as a kanji spelling.
void addKanjiSpellings(const std::vector<IpadicEntry>& entries, const WordSet& common,
                       const WordSet& kanaWords, JapaneseTextCounts* text) {
  const auto costOf = [&](const IpadicEntry& e) {
    return e.cost - (isListedWord(e, common) ? kCommonWordBonus : 0.0);
  };
  std::unordered_map<std::u16string, const IpadicEntry*> kana;  // a hiragana word's cheapest entry
  std::unordered_set<std::u16string> kept;                      // written in kana as they are
  // {reading, class}
  std::unordered_map<std::pair<std::u16string, uint16_t>, const IpadicEntry*, TextPairHash> kanji;
  for (const IpadicEntry& entry : entries) {
    const bool leaning = entry.function || entry.dependent;
    if (entry.surface == entry.reading) {
      // One function or dependent entry is enough to keep the surface in kana, whatever its other
      // entries are, because the text's count does not tell them apart.
      if (leaning) kept.insert(entry.surface);
      const IpadicEntry*& slot = kana[entry.surface];
      if (slot == nullptr || entry.cost < slot->cost) slot = &entry;
    } else if (!leaning && holdsKanji(entry.surface) && !isListedWord(entry, kanaWords)) {
      // The right class is part of the key, so that a kana verb form finds a kanji spelling in the
      // same form and not a noun that is read alike.
      const IpadicEntry*& slot = kanji[{entry.reading, entry.rightId}];
      if (slot == nullptr || costOf(entry) < costOf(*slot)) slot = &entry;
    }
  }
  std::unordered_map<std::u16string, std::u16string> spelling;
  for (const auto& [word, count] : text->words) {
    const auto entry = kana.find(word.first);
    if (word.first != word.second || entry == kana.end() || kept.count(word.first) != 0 ||
        !(entry->second->inflecting || entry->second->generalNoun)) {
      continue;
    }
    const auto found = kanji.find({word.second, entry->second->rightId});
    if (found != kanji.end()) spelling[word.first] = found->second->surface;
  }
  const auto spelt = [&](const std::u16string& surface) {
    const auto found = spelling.find(surface);
    return found != spelling.end() ? found->second : surface;
  };
  std::map<std::pair<std::u16string, std::u16string>, uint64_t> words;
  for (const auto& [word, count] : text->words) {
    // The additions are gathered in a map of their own, since inserting into text->words while
    // walking it could make the loop meet its own entries.
    if (spelling.count(word.first) != 0) words[{spelling[word.first], word.second}] += count;
  }
  std::map<std::pair<std::u16string, std::u16string>, uint64_t> pairs;
  for (const auto& [pair, count] : text->pairs) {
    // Both sides are respelled at once: a pair of two kana words gains the pair of their kanji
    // spellings, but no pair of mixed spelling.
    const std::pair<std::u16string, std::u16string> kanjiPair{spelt(pair.first),
                                                              spelt(pair.second)};
    if (kanjiPair != pair) pairs[kanjiPair] += count;
  }
  for (const auto& [word, count] : words) text->words[word] += count;
  for (const auto& [pair, count] : pairs) text->pairs[pair] += count;
}

// Moves pairs, and leaves the word counts alone. If て closes a clause and the dependent verb 見る is
// listed with the one reading みる, 5 uses of て + 見る become 5 more of て + みる.
void spellSubsidiaryVerbsInKana(const std::vector<IpadicEntry>& entries, JapaneseTextCounts* text) {
  std::set<std::u16string> joining;  // the function words a clause closes with (て, で, ます)
  std::set<std::u16string> kana;     // the subsidiary verbs' kana spellings
  std::map<std::u16string, std::set<std::u16string>> readings;  // a kanji spelling's readings
  for (const IpadicEntry& entry : entries) {
    if (entry.function && entry.closesClause) joining.insert(entry.surface);
    if (!entry.dependent || !entry.inflecting) continue;
    if (entry.surface == entry.reading) {
      kana.insert(entry.surface);
    } else if (holdsKanji(entry.surface)) {
      readings[entry.surface].insert(entry.reading);
    }
  }
  std::map<std::pair<std::u16string, std::u16string>, uint64_t> moved;
  std::erase_if(text->pairs, [&](const auto& item) {
    const auto& [pair, count] = item;
    const auto found = readings.find(pair.second);
    if (joining.count(pair.first) == 0 || found == readings.end()) return false;
    const std::u16string& reading = *found->second.begin();
    // With several readings, or no dependent verb written in that kana, the target is unknown. The
    // pair is then erased without a replacement.
    if (found->second.size() == 1 && kana.count(reading) != 0)
      moved[{pair.first, reading}] += count;
    return true;
  });
  // Added after the erasing, because the predicate of std::erase_if must not insert into the map
  // it is working on.
  for (const auto& [pair, count] : moved) text->pairs[pair] += count;
}

// The order of the steps matters. limitStemShares needs the finished class shares and surface
// priors; raiseKanaSpellings calls wordCount, which divides by most_; and most_ needs the sums of
// text and prior. The followers come last and are made from the text's pairs, and from the matrix
// if there is one.
JapaneseCountModel::JapaneseCountModel(const std::vector<IpadicEntry>& entries,
                                       const JapaneseTextCounts& text, const WordSet& common,
                                       const ConnectionMatrix* matrix, const WordSet& kanaWords)
    : text_(text) {
  cheapest_ = cheapestBy<std::hash<std::u16string>>(entries,
                                                    [](const IpadicEntry& e) { return e.surface; });
  // The text's words by class, each read as its cheapest entry of that reading.
  const auto cheapestReading = cheapestBy<TextPairHash>(
      entries, [](const IpadicEntry& e) { return std::make_pair(e.surface, e.reading); });
  uint64_t total = 0;
  std::map<uint16_t, double> classText;
  double classTextSum = 0.0;
  for (const auto& [word, count] : text.words) {
    total += count;
    surfaceText_[word.first] += count;
    const auto entry = cheapestReading.find(word);
    // A word without an entry still counts in `total` and surfaceText_, but has no class to add
    // to.
    if (entry == cheapestReading.end()) continue;
    classText[entry->second->rightId] += static_cast<double>(count);
    classTextSum += static_cast<double>(count);
  }
  // Each entry's share of its class by cost; each class's mass as its share of the text, part of
  // it by its costs, a function class's at least kLeastFunctionClassShare. Without text the costs
  // alone rank.
  std::vector<double> priors(entries.size());
  std::map<uint16_t, double> classPrior;
  std::map<uint16_t, bool> functionClass;
  double priorSum = 0.0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const IpadicEntry& entry = entries[i];
    // The floor keeps a very cheap entry from taking nearly all of its class's weight, as the
    // weight grows exponentially when the cost falls. The bonus comes off after the floor, so a
    // listed word can still go below it.
    const double cost = std::max<double>(entry.cost, kLeastPriorCost);
    priors[i] = priorOfCost(cost - (isListedWord(entry, common) ? kCommonWordBonus : 0.0));
    classPrior[entry.rightId] += priors[i];
    // One function entry makes the whole class a function class.
    functionClass[entry.rightId] = functionClass[entry.rightId] || entry.function;
    priorSum += priors[i];
  }
  std::map<uint16_t, double> classMass;  // per unit of prior, in text counts
  for (const auto& [rightId, prior] : classPrior) {
    if (classTextSum <= 0.0) {
      classMass[rightId] = 1.0;
      continue;
    }
    // A class the text does not show still gets kUnseenClassWeight of its share by cost, so its
    // entries do not drop to zero.
    double share = (1.0 - kUnseenClassWeight) * classText[rightId] / classTextSum +
                   kUnseenClassWeight * prior / priorSum;
    if (functionClass[rightId]) share = std::max(share, kLeastFunctionClassShare);
    // Dividing by the class's summed prior makes its entries add up to its part of the text. With
    // 1000 uses in all, a share of 0.2 and a summed prior of 4, a prior of 1 becomes 50 times
    // kPriorWeight.
    classMass[rightId] = kPriorWeight * static_cast<double>(total) * share / prior;
  }
  // Each entry's prior, in text counts.
  for (size_t i = 0; i < entries.size(); ++i) priors[i] *= classMass[entries[i].rightId];
  // The three sums need nothing of each other: two are made on threads of their own.
  auto readingsSummed = std::async(std::launch::async, [&] {
    // Each task writes a map that nothing else touches and only reads `entries` and `priors`, so
    // no lock is needed. Entries with the same surface and reading give their largest prior here,
    // whereas surfacePrior_ adds them up.
    for (size_t i = 0; i < entries.size(); ++i) {
      double& reading = readingPrior_[{entries[i].surface, entries[i].reading}];
      reading = std::max(reading, priors[i]);
    }
  });
  auto classesSummed = std::async(std::launch::async, [&] {
    for (size_t i = 0; i < entries.size(); ++i)
      classShare_[{entries[i].surface, entries[i].rightId}] += priors[i];
  });
  for (size_t i = 0; i < entries.size(); ++i) surfacePrior_[entries[i].surface] += priors[i];
  // get() waits for the task and passes on an exception it threw. Both calls must stay ahead of
  // limitStemShares, which rewrites classShare_.
  readingsSummed.get();
  classesSummed.get();
  limitStemShares(entries);
  // One scale for text and prior puts the most counted word at kMostCountedWord.
  double most = 0.0;
  for (const auto& [surface, count] : surfaceText_)
    most = std::max(most, static_cast<double>(count));
  // A surface without text uses can still be the largest through its prior, and one without an
  // entry through its text uses, so both maps are searched.
  for (const auto& [surface, prior] : surfacePrior_) {
    const auto found = surfaceText_.find(surface);
    most = std::max(most, prior + (found != surfaceText_.end() ? found->second : 0.0));
  }
  if (most > 0.0) most_ = most;
  raiseKanaSpellings(entries, kanaWords);
  countClassFollowers();
  if (matrix != nullptr) countMatrixFollowers(entries, common, *matrix);
}

// Caps how much of a surface's prior an inflected form may hold by how often the text uses the
// surface in that class. surfacePrior_ stays as it is and the other classes gain nothing, so the
// shares of a surface may afterwards add up to less than its prior.
void JapaneseCountModel::limitStemShares(const std::vector<IpadicEntry>& entries) {
  // The text's uses of each surface in each class, where its class is an entry's.
  std::map<std::pair<std::u16string, std::u16string>, const IpadicEntry*> entryOf;
  for (const IpadicEntry& entry : entries)
    entryOf.try_emplace({entry.surface, entry.partOfSpeech}, &entry);
  std::unordered_map<std::pair<std::u16string, uint16_t>, double, TextPairHash> classUses;
  std::unordered_map<std::u16string, double> uses;
  for (const auto& [key, count] : text_.classes) {
    const auto found = entryOf.find(key);
    // Uses whose part of speech matches no entry of the surface stay out of both sums, so they do
    // not push its known classes down.
    if (found == entryOf.end()) continue;
    classUses[{key.first, found->second->rightId}] += static_cast<double>(count);
    uses[key.first] += static_cast<double>(count);
  }
  std::set<std::pair<std::u16string, uint16_t>> stems;  // {surface, right id} of inflected words
  for (const IpadicEntry& entry : entries) {
    if (entry.inflecting) stems.insert({entry.surface, entry.rightId});
  }
  for (auto& [key, share] : classShare_) {
    const auto all = uses.find(key.first);
    // A surface without any class uses in the text keeps its shares by cost.
    if (all == uses.end() || stems.count(key) == 0) continue;
    const auto own = classUses.find(key);
    const double surfacePrior = surfacePrior_.at(key.first);
    // With a surface prior of 10, a share of 8 and 4 text uses, none in this class, the text share
    // is (0 + 0.8) / (4 + 1) = 0.16, and the share falls from 8 to 1.6.
    const double ownUses = own != classUses.end() ? own->second : 0.0;
    const double textShare =
        (ownUses + kTextClassPrior * share / surfacePrior) / (all->second + kTextClassPrior);
    share = std::min(share, surfacePrior * textShare);
  }
}

// Gives each right class the function words likely to follow it by cost alone, for joins the text
// shows rarely or not at all.
void JapaneseCountModel::countMatrixFollowers(const std::vector<IpadicEntry>& entries,
                                              const WordSet& common,
                                              const ConnectionMatrix& matrix) {
  // The chance of a word of left id l after right id r is exp(-(join(r, l) + cost) / scale)
  // over the same sum for every word: the words' weights are summed by left id once.
  std::vector<double> leftWeight(matrix.lefts, 0.0);
  std::set<uint16_t> rights;
  std::set<uint16_t> closing;
  std::vector<const IpadicEntry*> particles;  // the sentence-final particles of everyday use
  std::vector<const IpadicEntry*> functionWords;
  for (const IpadicEntry& entry : entries) {
    // Only the left id is needed to follow another word, so a function word whose right id lies
    // outside the matrix still takes part.
    if (entry.function && entry.leftId < matrix.lefts) functionWords.push_back(&entry);
    if (entry.leftId >= matrix.lefts || entry.rightId >= matrix.rights) continue;
    leftWeight[entry.leftId] += joinWeight(entry.cost);
    rights.insert(entry.rightId);
    if (entry.closesClause) closing.insert(entry.rightId);
    // Forms such as 食べ, which differ from their dictionary form and do not close a clause.
    // addClassPairs keeps rarer pairs after them.
    if (entry.inflecting && !entry.closesClause && entry.surface != entry.base)
      stems_.insert(entry.rightId);
    if (entry.sentenceFinal && isListedWord(entry, common)) particles.push_back(&entry);
  }
  for (const uint16_t right : rights) {
    double all = 0.0;
    for (uint16_t left = 0; left < matrix.lefts; ++left)
      all += leftWeight[left] * joinWeight(matrix.cost(right, left));
    if (all <= 0.0) continue;
    std::map<std::u16string, double> chances;
    // Entries of one spelling add up, because the result is keyed by text and not by class.
    for (const IpadicEntry* entry : functionWords)
      chances[entry->surface] += joinWeight(entry->cost + matrix.cost(right, entry->leftId)) / all;
    // This runs before the closing particles are added, so kLeastJoinChance does not remove those.
    std::erase_if(chances, [](const auto& item) { return item.second < kLeastJoinChance; });
    if (closing.count(right) != 0) addClosingParticles(particles, matrix, right, &chances);
    if (!chances.empty()) matrixFollowers_[right] = std::move(chances);
  }
}

// Expects `right` and the particles' left ids to lie inside the matrix, as the caller has checked;
// the matrix must also have a column for kSentenceEndId.
void JapaneseCountModel::addClosingParticles(const std::vector<const IpadicEntry*>& particles,
                                             const ConnectionMatrix& matrix, uint16_t right,
                                             std::map<std::u16string, double>* chances) {
  // Where the clause closes, the sentence-final particles share its end with the end of the
  // sentence as the joins weigh them.
  std::map<std::u16string, double> weights;
  // The end of the sentence is one more rival. If it weighs 2 and two particles weigh 1 each,
  // either particle gets a chance of 1/4.
  double all = joinWeight(matrix.cost(right, kSentenceEndId));
  for (const IpadicEntry* particle : particles) {
    const double weight = joinWeight(particle->cost + matrix.cost(right, particle->leftId));
    weights[particle->surface] += weight;
    all += weight;
  }
  for (const auto& [surface, weight] : weights) {
    double& chance = (*chances)[surface];
    // Taking the larger value means that a particle can gain from this rule but not lose.
    chance = std::max(chance, weight / all);
  }
}

// Joins two estimates by taking the larger for each word: the chance from the matrix and the share
// in the text's pairs. A class with neither gives an empty map.
std::map<std::u16string, double> JapaneseCountModel::followerChances(uint16_t rightId) const {
  std::map<std::u16string, double> chances;
  const auto joins = matrixFollowers_.find(rightId);
  if (joins != matrixFollowers_.end()) chances = joins->second;
  const auto text = classFollowers_.find(rightId);
  if (text == classFollowers_.end()) return chances;
  const double classPairs = static_cast<double>(classPairs_.at(rightId));
  for (const auto& [followed, next] : text->second) {
    double& chance = chances[next];
    // The divisor counts all pairs after the class, including those with content words: 30 uses
    // among 120 pairs give 0.25.
    chance = std::max(chance, static_cast<double>(followed) / classPairs);
  }
  return chances;
}

// A raw value equal to most_ comes out as kMostCountedWord. most_ must be set before this is
// called.
double JapaneseCountModel::scaled(double raw) const {
  return kMostCountedWord * std::pow(raw / most_, kCountExponent);
}

// The lower bound of 1 gives a word that neither the text nor the dictionary knows a count of 1,
// not 0.
uint32_t JapaneseCountModel::blended(uint64_t textCount, double prior) const {
  const double count = scaled(static_cast<double>(textCount) + prior);
  return static_cast<uint32_t>(
      std::clamp(std::round(count), 1.0, static_cast<double>(kMostCountedWord)));
}

// The uses are summed over all readings of the surface. A floor from raiseKanaSpellings can lift
// the result but not lower it.
uint32_t JapaneseCountModel::wordCount(const std::u16string& surface) const {
  const auto text = surfaceText_.find(surface);
  const auto prior = surfacePrior_.find(surface);
  const uint32_t count = blended(text != surfaceText_.end() ? text->second : 0,
                                 prior != surfacePrior_.end() ? prior->second : 0.0);
  const auto floor = kanaFloors_.find(surface);
  return floor != kanaFloors_.end() ? std::max(count, floor->second) : count;
}

// This is the raw number of uses, without prior or scale.
uint64_t JapaneseCountModel::textCount(const std::u16string& surface,
                                       const std::u16string& reading) const {
  const auto found = text_.words.find({surface, reading});
  return found != text_.words.end() ? found->second : 0;
}

// Kana floors do not apply here, so a kana spelling can have a lower count by reading than by
// wordCount.
uint32_t JapaneseCountModel::readingCount(const std::u16string& surface,
                                          const std::u16string& reading) const {
  const auto prior = readingPrior_.find({surface, reading});
  return blended(textCount(surface, reading), prior != readingPrior_.end() ? prior->second : 0.0);
}

// Lifts the kana spelling of a word in `kanaWords` just above its kanji spelling. The kana entry
// must share the kanji entry's right class, so a particle is not lifted by a noun that is read
// alike.
void JapaneseCountModel::raiseKanaSpellings(const std::vector<IpadicEntry>& entries,
                                            const WordSet& kanaWords) {
  // {surface, right id} of kana entries
  std::unordered_set<std::pair<std::u16string, uint16_t>, TextPairHash> kana;
  // A reading's most counted kanji spelling.
  std::unordered_map<std::u16string, uint32_t> mostKanji;
  for (const IpadicEntry& entry : entries) {
    if (entry.surface == entry.reading) kana.insert({entry.surface, entry.rightId});
    if (!holdsKanji(entry.surface)) continue;
    uint32_t& most = mostKanji[entry.reading];
    most = std::max(most, wordCount(entry.surface));
  }
  // A kana spelling passes only a kanji spelling that no other spelling of the reading outcounts.
  std::map<std::u16string, uint32_t> floors;
  for (const IpadicEntry& entry : entries) {
    if (!holdsKanji(entry.surface) || !isListedWord(entry, kanaWords) ||
        kana.count({entry.reading, entry.rightId}) == 0) {
      continue;
    }
    const uint32_t count = wordCount(entry.surface);
    // If one kanji spelling counts 500 and another of the same reading 600, the one with 500 sets
    // no floor, as 501 would still lie below the other.
    if (count < mostKanji[entry.reading]) continue;
    uint32_t& floor = floors[entry.reading];
    // A kanji spelling of 500 gives a floor of 501. At kMostCountedWord the two can only be equal.
    floor = std::max(floor, std::min(count + 1, kMostCountedWord));
  }
  for (const auto& [surface, floor] : floors) {
    uint32_t& slot = kanaFloors_[surface];
    slot = std::max(slot, floor);
  }
}

// Assigns each text pair to the right class of its first word's cheapest entry, since the pairs do
// not say which class was meant.
void JapaneseCountModel::countClassFollowers() {
  std::map<uint16_t, std::map<std::u16string, uint64_t>> followers;
  for (const auto& [pair, count] : text_.pairs) {
    const auto first = cheapest_.find(pair.first);
    const auto next = cheapest_.find(pair.second);
    if (first == cheapest_.end() || next == cheapest_.end()) continue;
    // Content words after the class are counted here but not listed as followers, so that the
    // shares are taken of all that follows.
    classPairs_[first->second->rightId] += count;
    if (next->second->function) followers[first->second->rightId][pair.second] += count;
  }
  for (auto& [rightId, counts] : followers) {
    // Shares from so few pairs would be mostly chance, so the class then relies on the matrix.
    if (classPairs_[rightId] < kLeastClassFollowers) continue;
    auto& list = classFollowers_[rightId];
    for (const auto& [next, count] : counts) list.push_back({count, next});
    std::sort(list.rbegin(), list.rend());  // most frequent first
  }
}

// The text's pairs are scaled like the words but without a prior, and each gets at least 1.
// addClassPairs then adds or raises pairs. The result is ordered by pair.
std::vector<std::pair<std::pair<std::u16string, std::u16string>, uint32_t>>
JapaneseCountModel::pairCounts() const {
  std::map<std::pair<std::u16string, std::u16string>, uint32_t> pairs;
  for (const auto& [pair, count] : text_.pairs) pairs[pair] = blended(count, 0.0);
  addClassPairs(&pairs);
  return {pairs.begin(), pairs.end()};
}

// Estimates, for each surface, how often each function word follows it, by weighting the followers
// of its classes with its class shares.
void JapaneseCountModel::addClassPairs(
    std::map<std::pair<std::u16string, std::u16string>, uint32_t>* pairs) const {
  // A surface's count is shared by its classes as their priors share it.
  std::unordered_map<std::u16string, std::vector<std::pair<uint16_t, double>>> classes;
  std::map<uint16_t, std::map<std::u16string, double>> followers;
  for (const auto& [key, prior] : classShare_) {
    // The chances are looked up once for a class, however many surfaces belong to it.
    auto found = followers.find(key.second);
    if (found == followers.end())
      found = followers.emplace(key.second, followerChances(key.second)).first;
    // A class without followers is left out, but its share is not handed to the others, because
    // the divisor below is the whole surface prior.
    if (!found->second.empty()) classes[key.first].push_back({key.second, prior});
  }
  // The followers are few: numbered once, a surface's chances are summed in an array.
  std::vector<std::u16string> followerTexts;
  std::map<std::u16string, uint32_t> followerIds;
  std::map<uint16_t, std::vector<std::pair<uint32_t, double>>> numbered;
  for (const auto& [rightId, chances] : followers) {
    auto& list = numbered[rightId];
    for (const auto& [next, chance] : chances) {
      const auto [id, added] =
          followerIds.try_emplace(next, static_cast<uint32_t>(followerTexts.size()));
      if (added) followerTexts.push_back(next);
      list.push_back({id->second, chance});
    }
  }
  // Both arrays serve all surfaces in turn. `met` lists the slots in use, so that just those are
  // cleared again.
  std::vector<double> chances(followerTexts.size(), 0.0);
  std::vector<bool> isMet(followerTexts.size(), false);
  std::vector<uint32_t> met;  // the followers of the surface's classes, each once
  for (auto& [first, shares] : classes) {
    // The chances of the followers are summed over the classes in the order of their ids.
    std::sort(shares.begin(), shares.end());
    const double count = wordCount(first);
    const double surfacePrior = surfacePrior_.at(first);
    if (surfacePrior <= 0.0) continue;
    met.clear();
    bool stem = false;
    for (const auto& [rightId, prior] : shares) {
      // A class holding 2 of a surface prior of 8 has a share of 0.25, so a follower with a chance
      // of 0.4 gains 0.1 from it.
      const double classShare = prior / surfacePrior;
      stem = stem || stems_.count(rightId) != 0;
      for (const auto& [next, chance] : numbered.at(rightId)) {
        if (!isMet[next]) met.push_back(next);
        isMet[next] = true;
        chances[next] += classShare * chance;
      }
    }
    for (const uint32_t next : met) {
      // The word count already carries kCountExponent, so the chance must be raised to it too:
      // scaling uses times chance equals the scaled uses times the chance to that power.
      const double pairCount = std::round(count * std::pow(chances[next], kCountExponent));
      // The slots are cleared before the test below can skip the rest; otherwise the next surface
      // would start with leftover chances.
      chances[next] = 0.0;
      isMet[next] = false;
      if (pairCount < (stem ? 1.0 : kLeastClassPair)) continue;
      uint32_t& slot = (*pairs)[{first, followerTexts[next]}];
      // A pair the text already counts keeps the larger of the two values, not their sum.
      slot = std::max(slot, static_cast<uint32_t>(pairCount));
    }
  }
}

}  // namespace cjktable
