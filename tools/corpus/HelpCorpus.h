// A text corpus drawn from a folder of LibreOffice help pages: the sentences of every page, split
// by page into the counted text, the development set and the test set (corpusPartOf), and the
// files the corpus tools write.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace jacorpus {

struct HelpCorpus {
  std::vector<std::string> counted;
  // A sentence of the counted text is left out of the two sets, and a sentence is in the sets
  // only once (the help pages share paragraphs), so that no evaluated sentence was counted.
  std::vector<std::string> development;
  std::vector<std::string> test;
  size_t pages = 0;
};

using SentencesOfPage = std::function<std::vector<std::string>(std::string_view html)>;

// The sentences of every .html page under `folder`, in the order of the pages' paths; false with
// a message when the folder cannot be listed, holds no page or a page cannot be read.
bool readHelpCorpus(const std::filesystem::path& folder, const SentencesOfPage& sentencesOf,
                    HelpCorpus* corpus, std::string* error);

using TextOfPage = std::function<std::string(std::string_view html)>;
using SentencesOfText = std::function<std::vector<std::string>(std::string_view text)>;

// An outside set, text none of the data is counted from: the pages under `folder` whose names
// end in `suffix`, in the order of their paths. Each page's lines (its blocks: paragraphs,
// list items, table cells) that hold a kept sentence go in turn to the development set, the
// development set again and the test set, so that a paragraph stays whole in one set; a sentence
// is in the sets only once. False with a message when the folder cannot be listed, holds no such
// page or a page cannot be read.
bool readOutsideSet(const std::filesystem::path& folder, std::string_view suffix,
                    const TextOfPage& textOf, const SentencesOfText& sentencesOf,
                    HelpCorpus* corpus, std::string* error);

// Adds the sentences of other text to the counted text and leaves them out of the two sets.
void addCountedText(HelpCorpus* corpus, std::vector<std::string> sentences);

// The lines of `text` that no evaluation reaches, in order: a line is left out when it holds one
// of `phrases` (sentences written for an evaluation, which a line may hold with more words or its
// punctuation around them) or is one of `sentences` (those the evaluation sets are cut from);
// empty lines are left out as well.
std::vector<std::string> linesOutsideEvaluation(std::string_view text,
                                                const std::vector<std::string>& phrases,
                                                const std::unordered_set<std::string>& sentences);

// count.txt, dev.txt and test.txt in `folder` (made when missing), one sentence a line; each
// file's sentence and character count goes to `log`.
bool writeHelpCorpus(const HelpCorpus& corpus, const std::filesystem::path& folder,
                     std::ostream& log, std::string* error);

// dev.txt and test.txt alone, as writeHelpCorpus writes them.
bool writeOutsideSet(const HelpCorpus& corpus, const std::filesystem::path& folder,
                     std::ostream& log, std::string* error);

// Writes `text` beside `path` and renames it over `path`; a failed write leaves `path` as it was.
bool writeTextAside(const std::filesystem::path& path, const std::string& text);

// The contents of a file; false when it cannot be read.
bool readTextFile(const std::filesystem::path& path, std::string& bytes);

}  // namespace jacorpus
