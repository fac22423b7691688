#include "corpus/HelpCorpus.h"

#include <algorithm>
#include <fstream>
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
  aside += ".part";
  {
    std::ofstream out(aside, std::ios::binary | std::ios::trunc);
    out << text;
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

bool readHelpCorpus(const fs::path& folder, const SentencesOfPage& sentencesOf,
                    HelpCorpus* corpus, std::string* error) {
  std::vector<std::string> pages;
  std::error_code listError;
  for (fs::recursive_directory_iterator it(folder, listError), end; !listError && it != end;
       it.increment(listError)) {
    if (it->is_regular_file() && it->path().extension() == ".html") {
      pages.push_back(it->path().lexically_relative(folder).generic_string());
    }
  }
  if (listError) {
    *error = "cannot list " + folder.string() + ": " + listError.message();
    return false;
  }
  if (pages.empty()) {
    *error = "no .html pages under " + folder.string();
    return false;
  }
  std::sort(pages.begin(), pages.end());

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

void addCountedText(HelpCorpus* corpus, std::vector<std::string> sentences) {
  const std::unordered_set<std::string> counted(sentences.begin(), sentences.end());
  for (std::vector<std::string>* set : {&corpus->development, &corpus->test}) {
    std::erase_if(*set, [&](const std::string& s) { return counted.count(s) != 0; });
  }
  std::move(sentences.begin(), sentences.end(), std::back_inserter(corpus->counted));
}

bool writeHelpCorpus(const HelpCorpus& corpus, const fs::path& folder, std::ostream& log,
                     std::string* error) {
  std::error_code makeError;
  fs::create_directories(folder, makeError);
  if (makeError) {
    *error = "cannot make " + folder.string() + ": " + makeError.message();
    return false;
  }
  const std::pair<const char*, const std::vector<std::string>*> files[] = {
      {"count.txt", &corpus.counted}, {"dev.txt", &corpus.development}, {"test.txt", &corpus.test}};
  for (const auto& [name, sentences] : files) {
    std::string text;
    size_t characters = 0;
    for (const std::string& sentence : *sentences) {
      text += sentence;
      text += '\n';
      characters += decodeUtf8(sentence).size();
    }
    if (!writeTextAside(folder / name, text)) {
      *error = "cannot write " + (folder / name).string();
      return false;
    }
    log << name << ": " << sentences->size() << " sentences, " << characters << " characters\n";
  }
  log << corpus.pages << " pages\n";
  return true;
}

}  // namespace jacorpus
