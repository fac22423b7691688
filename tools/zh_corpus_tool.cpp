// zh_corpus_tool: the Chinese text corpus of the Chinese evaluation sets, from the LibreOffice
// help pages of Debian's libreoffice-help-zh-tw and the translated interface of
// libreoffice-l10n-zh-tw (both MPL-2.0), and the outside evaluation sets from the Debian Reference
// of debian-reference-zh-tw (GPL-2+), which nothing counts.
//
//   zh_corpus_tool extract <help text folder> <out folder> [<message catalogue folder>]
//     The sentences of every .html page under the folder (tools/corpus/ChineseText.h), in the
//     order of the pages' paths, into <out>/count.txt, dev.txt and test.txt (one sentence a
//     line) by the part of the corpus each page belongs to (tools/corpus/HelpCorpus.h). The
//     sentences of the translations of every .mo catalogue in the last folder, in the order of
//     the files' names, join the counted text.
//   zh_corpus_tool reference <manual folder> <out folder>
//     The sentences of the Debian Reference's Traditional Chinese pages (*.zh-tw.html) in the
//     folder (jacorpus::manualPageText, then kept as the help pages' sentences are), split by
//     block into <out>/dev.txt and test.txt (tools/corpus/HelpCorpus.h, readOutsideSet).
//   zh_corpus_tool evalset <terra_pinyin.dict.yaml> <set.words> <set.tsv>
//     The evaluation items `kind\tzhuyin\tpinyin\ttext` of the sentences of dev.txt or test.txt
//     as tools/zh_segment.py cut them into words (one sentence a line, words separated by tabs),
//     each item once, in the order they first occur.
//
// Outputs are written aside and renamed over the old files; a failed run leaves them as they
// were. Errors go to stderr with exit status 1.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cjk/TerraPinyin.h"
#include "cjk/TextFields.h"
#include "corpus/ChineseText.h"
#include "corpus/HelpCorpus.h"
#include "corpus/HelpPageText.h"
#include "corpus/MessageCatalogue.h"

namespace fs = std::filesystem;

namespace {

int fail(const std::string& message) {
  std::cerr << "zh_corpus_tool: " << message << "\n";
  return 1;
}

// The sentences of the translations of every .mo catalogue in `folder`; false with a message when
// the folder cannot be listed, holds no catalogue or a catalogue cannot be read.
bool interfaceSentences(const fs::path& folder, std::vector<std::string>* sentences,
                        std::string* error) {
  std::vector<fs::path> catalogues;
  std::error_code listError;
  for (fs::directory_iterator it(folder, listError), end; !listError && it != end;
       it.increment(listError)) {
    if (it->is_regular_file() && it->path().extension() == ".mo") catalogues.push_back(it->path());
  }
  if (listError || catalogues.empty()) {
    *error = "no message catalogues in " + folder.string();
    return false;
  }
  std::sort(catalogues.begin(), catalogues.end());
  for (const fs::path& path : catalogues) {
    std::string bytes;
    std::vector<std::string> messages;
    if (!jacorpus::readTextFile(path, bytes)) {
      *error = "cannot read " + path.string();
      return false;
    }
    if (!jacorpus::messageCatalogueTranslations(bytes, &messages, error)) {
      *error = path.string() + ": " + *error;
      return false;
    }
    for (const std::string& message : messages) {
      for (std::string& s : zhcorpus::interfaceChineseSentences(message)) {
        sentences->push_back(std::move(s));
      }
    }
  }
  return true;
}

int extract(const fs::path& helpFolder, const fs::path& outFolder, const fs::path& interface) {
  jacorpus::HelpCorpus corpus;
  std::string error;
  if (!jacorpus::readHelpCorpus(helpFolder, zhcorpus::helpPageChineseSentences, &corpus, &error)) {
    return fail(error);
  }
  if (!interface.empty()) {
    std::vector<std::string> sentences;
    if (!interfaceSentences(interface, &sentences, &error)) return fail(error);
    std::cout << sentences.size() << " sentences of the interface\n";
    jacorpus::addCountedText(&corpus, std::move(sentences));
  }
  if (!jacorpus::writeHelpCorpus(corpus, outFolder, std::cout, &error)) return fail(error);
  return 0;
}

int reference(const fs::path& manualFolder, const fs::path& outFolder) {
  jacorpus::HelpCorpus corpus;
  std::string error;
  if (!jacorpus::readOutsideSet(manualFolder, ".zh-tw.html", jacorpus::manualPageText,
                                zhcorpus::chineseSentences, &corpus, &error) ||
      !jacorpus::writeOutsideSet(corpus, outFolder, std::cout, &error)) {
    return fail(error);
  }
  return 0;
}

int evalset(const fs::path& terraPath, const fs::path& wordsPath, const fs::path& setPath) {
  std::string terra;
  if (!jacorpus::readTextFile(terraPath, terra)) return fail("cannot read " + terraPath.string());
  cjkdata::TerraPinyinReadings parsed = cjkdata::parseTerraPinyin(terra, zhcorpus::kMaxPhraseHan);
  if (parsed.shares.empty()) return fail(terraPath.string() + ": no character readings");
  const zhcorpus::WordReadings readings(std::move(parsed), zhcorpus::kMaxPhraseHan);

  std::string segmented;
  if (!jacorpus::readTextFile(wordsPath, segmented)) {
    return fail("cannot read " + wordsPath.string());
  }
  std::istringstream in(segmented);
  std::string line;
  std::set<std::pair<std::string, std::string>> seen;
  std::string text;
  size_t sentences = 0;
  size_t phrases = 0;
  size_t sentenceItems = 0;
  while (std::getline(in, line)) {
    ++sentences;
    const std::vector<std::string> words = cjktable::splitFields(line, '\t');
    for (const zhcorpus::EvaluationItem& item : zhcorpus::evaluationItems(words, readings)) {
      if (!seen.emplace(item.kind, item.text).second) continue;
      ++(item.kind == "phrase" ? phrases : sentenceItems);
      text += item.kind + '\t' + item.zhuyin + '\t' + item.pinyin + '\t' + item.text + '\n';
    }
  }
  if (!jacorpus::writeTextAside(setPath, text)) return fail("cannot write " + setPath.string());
  std::cout << setPath.filename().string() << ": " << phrases << " phrases, " << sentenceItems
            << " sentences from " << sentences << " sentences\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if ((args.size() == 3 || args.size() == 4) && args[0] == "extract") {
    return extract(args[1], args[2], args.size() == 4 ? fs::path(args[3]) : fs::path());
  }
  if (args.size() == 3 && args[0] == "reference") return reference(args[1], args[2]);
  if (args.size() == 4 && args[0] == "evalset") return evalset(args[1], args[2], args[3]);
  std::cerr << "usage: zh_corpus_tool extract <help text folder> <out folder> "
               "[<message catalogue folder>]\n"
               "       zh_corpus_tool reference <manual folder> <out folder>\n"
               "       zh_corpus_tool evalset <terra_pinyin.dict.yaml> <set.words> <set.tsv>\n";
  return 1;
}
