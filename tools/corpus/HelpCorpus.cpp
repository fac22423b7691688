/*
 * Reads a folder of pages into sets of sentences and writes the sets as text files. Both readers
 * list the pages in sorted order, turn each page into sentences through the functions the caller
 * passes in, and drop repeats with a set of the sentences seen so far. They differ in how they
 * split: readHelpCorpus places a whole page by the hash of its path, readOutsideSet deals out
 * single lines in turn. addCountedText works on a corpus that is already filled, so it runs after
 * reading and before writing. Failures come back as false, with a message where the function takes
 * one.
 */
#include "corpus/HelpCorpus.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <unordered_set>

#include "corpus/HelpPageText.h"
#include "corpus/JapaneseText.h"

namespace fs = std::filesystem;

namespace jacorpus {

bool readTextFile(const fs::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool writeTextAside(const fs::path& path, const std::string& text) {
  fs::path aside = path;
  // This extends the file name: count.txt is first written as count.txt.part in the same folder,
  // so the rename stays within one file system.
  aside += ".part";
  {
    std::ofstream out(aside, std::ios::binary | std::ios::trunc);
    out << text;
    // A write can fail as late as the moment the buffer reaches the file, so the buffer is emptied
    // before the stream's state is tested. The block then closes the file ahead of the rename.
    out.flush();
    if (!out) {
      std::error_code ignored;
      fs::remove(aside, ignored);
      return false;
    }
  }
  std::error_code error;
  fs::rename(aside, path, error);
  if (!error) return true;
  std::error_code ignored;  // the rename's error stands, whatever the cleanup does
  fs::remove(aside, ignored);
  return false;
}

namespace {

// The paths under `folder`, relative to it, of the files whose names end in `suffix`, sorted;
// false with a message when the folder cannot be listed or holds no such file.
bool listPages(const fs::path& folder, std::string_view suffix, std::vector<std::string>* pages,
               std::string* error) {
  std::error_code listError;
  for (fs::recursive_directory_iterator it(folder, listError), end; !listError && it != end;
       it.increment(listError)) {
    if (it->is_regular_file() && it->path().filename().string().ends_with(suffix)) {
      // Relative and with forward slashes, because readHelpCorpus hashes this string to choose the
      // page's part: moving the folder or changing the platform must not move a page to another
      // part.
      pages->push_back(it->path().lexically_relative(folder).generic_string());
    }
  }
  if (listError) {
    *error = "cannot list " + folder.string() + ": " + listError.message();
    return false;
  }
  if (pages->empty()) {
    *error = "no " + std::string(suffix) + " pages under " + folder.string();
    return false;
  }
  // A directory walk has no set order, yet the order decides which copy of a repeated sentence is
  // kept and, in readOutsideSet, which set a line goes to.
  std::sort(pages->begin(), pages->end());
  return true;
}

}  // namespace

bool readHelpCorpus(const fs::path& folder, const SentencesOfPage& sentencesOf, HelpCorpus* corpus,
                    std::string* error) {
  std::vector<std::string> pages;
  if (!listPages(folder, ".html", &pages, error)) return false;

  std::vector<std::string> development;
  std::vector<std::string> test;
  *corpus = {};
  for (const std::string& page : pages) {
    std::string html;
    if (!readTextFile(folder / page, html)) {
      *error = "cannot read " + page;
      return false;
    }
    std::vector<std::string> sentences = sentencesOf(html);
    const CorpusPart part = corpusPartOf(page);
    auto& into = part == CorpusPart::kCounted       ? corpus->counted
                 : part == CorpusPart::kDevelopment ? development
                                                    : test;
    std::move(sentences.begin(), sentences.end(), std::back_inserter(into));
  }
  // The two sets are filtered only after all pages are read, since a later page may put the same
  // sentence into the counted text. Repeats within the counted text stay and weigh in the counts.
  // A sentence found in both sets stays in the development set, which is filtered first.
  std::unordered_set<std::string> seen(corpus->counted.begin(), corpus->counted.end());
  for (std::string& s : development) {
    if (seen.insert(s).second) corpus->development.push_back(std::move(s));
  }
  for (std::string& s : test) {
    if (seen.insert(s).second) corpus->test.push_back(std::move(s));
  }
  corpus->pages = pages.size();
  return true;
}

bool readOutsideSet(const fs::path& folder, std::string_view suffix, const TextOfPage& textOf,
                    const SentencesOfText& sentencesOf, HelpCorpus* corpus, std::string* error) {
  std::vector<std::string> pages;
  if (!listPages(folder, suffix, &pages, error)) return false;

  *corpus = {};
  std::unordered_set<std::string> seen;
  size_t lines = 0;
  for (const std::string& page : pages) {
    std::string html;
    if (!readTextFile(folder / page, html)) {
      *error = "cannot read " + page;
      return false;
    }
    const std::string text = textOf(html);
    for (size_t start = 0; start < text.size();) {
      // The last line may lack a line end; find then gives npos, which is brought down to the size
      // of the text.
      const size_t end = std::min(text.find('\n', start), text.size());
      std::vector<std::string> sentences =
          sentencesOf(std::string_view(text).substr(start, end - start));
      start = end + 1;
      if (sentences.empty()) continue;
      auto& into = ++lines % 3 == 0 ? corpus->test : corpus->development;
      for (std::string& s : sentences) {
        if (seen.insert(s).second) into.push_back(std::move(s));
      }
    }
  }
  corpus->pages = pages.size();
  return true;
}

void addCountedText(HelpCorpus* corpus, std::vector<std::string> sentences) {
  // Copied before the sentences are moved away below. Repeats within the added text are kept, as
  // they are in the counted text.
  const std::unordered_set<std::string> counted(sentences.begin(), sentences.end());
  for (std::vector<std::string>* set : {&corpus->development, &corpus->test}) {
    std::erase_if(*set, [&](const std::string& s) { return counted.count(s) != 0; });
  }
  std::move(sentences.begin(), sentences.end(), std::back_inserter(corpus->counted));
}

std::vector<std::string> linesOutsideEvaluation(std::string_view text,
                                                const std::vector<std::string>& phrases,
                                                const std::unordered_set<std::string>& sentences) {
  std::vector<std::string> kept;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty() || sentences.count(std::string(line)) != 0) continue;
    // A phrase matches anywhere in the line, even inside a longer word. An empty phrase would
    // match any line and leave nothing.
    if (std::none_of(phrases.begin(), phrases.end(), [&](const std::string& phrase) {
          return line.find(phrase) != std::string_view::npos;
        })) {
      kept.emplace_back(line);
    }
  }
  return kept;
}

namespace {

using NamedSentences = std::pair<const char*, const std::vector<std::string>*>;

// Writes the files in the order given and stops at the first failure, so files before the failing
// one have already been replaced. The pairs hold pointers to spare copying the sentences; the
// vectors must outlive the call.
bool writeSentenceFiles(std::initializer_list<NamedSentences> files, size_t pages,
                        const fs::path& folder, std::ostream& log, std::string* error) {
  std::error_code makeError;
  fs::create_directories(folder, makeError);
  if (makeError) {
    *error = "cannot make " + folder.string() + ": " + makeError.message();
    return false;
  }
  for (const auto& [name, sentences] : files) {
    std::string text;
    size_t characters = 0;
    for (const std::string& sentence : *sentences) {
      text += sentence;
      text += '\n';
      // Code points rather than bytes, so a kana of three UTF-8 bytes counts as one. The line end
      // is not counted.
      characters += decodeUtf8(sentence).size();
    }
    if (!writeTextAside(folder / name, text)) {
      *error = "cannot write " + (folder / name).string();
      return false;
    }
    log << name << ": " << sentences->size() << " sentences, " << characters << " characters\n";
  }
  log << pages << " pages\n";
  return true;
}

}  // namespace

bool writeHelpCorpus(const HelpCorpus& corpus, const fs::path& folder, std::ostream& log,
                     std::string* error) {
  return writeSentenceFiles({{"count.txt", &corpus.counted},
                             {"dev.txt", &corpus.development},
                             {"test.txt", &corpus.test}},
                            corpus.pages, folder, log, error);
}

bool writeOutsideSet(const HelpCorpus& corpus, const fs::path& folder, std::ostream& log,
                     std::string* error) {
  return writeSentenceFiles({{"dev.txt", &corpus.development}, {"test.txt", &corpus.test}},
                            corpus.pages, folder, log, error);
}

}  // namespace jacorpus
