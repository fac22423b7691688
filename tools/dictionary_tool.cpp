// dictionary_tool: makes compressed dictionaries (".vqd") from their text descriptions; the
// project's own way to make the dictionaries of the default data set and of test fixtures.
//
//   dictionary_tool build [--unicode-data FOLDER] [--codec smallest|TYPE] [--format N]
//                         [--counts FILE] [--prefix-index FILE] [--unigrams FILE]
//                         [--korean-forms FILE] [--depfile FILE] DESCRIPTION OUTPUT
//       DESCRIPTION: see tools/dictionary/DictionaryDescription.h. FOLDER holds UnicodeData.txt
//       for "rows decomposition" (default /usr/share/unicode). --codec TYPE codes every block
//       with that type (0 leaves them uncoded) instead of the smallest of the description's
//       codecs; --format overrides the description's format version. --counts writes the count
//       table (entry index, spelling, count; one line per word, tab-separated), --prefix-index
//       the word prefix index (".itn") that the engine would otherwise build from the dictionary
//       at its first start, --unigrams weighs the counts by a language model's unigram
//       probabilities (ARPA text, dictionary/GlossFrequencies.h) in place of the description's
//       "frequencies" source, --korean-forms adds the inflected forms ko_corpus_tool forms wrote
//       to a hunspell-ko source (dictionary/DictionarySources.h), and --depfile a make-style list
//       of the files read, for the build to run the tool again when one changes.
//
// OUTPUT is written scrambled with scheme 0, as the engine opens dictionaries. Every file is
// written beside its final name and renamed into place, so a failed run never leaves a
// half-written file. Exit status: 0 success, 1 a bad description or word list, 2 bad usage or a
// file that cannot be read or written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "FileOutput.h"
#include "dictionary/DefaultDictionary.h"
#include "dictionary/PrefixIndexFile.h"

namespace {

using namespace dictionaryfile;

struct Options {
  std::string unicodeFolder = "/usr/share/unicode";
  std::optional<uint32_t> forcedCodec;
  std::optional<uint32_t> formatVersion;
  std::string countsPath;
  std::string prefixIndexPath;
  std::string depfilePath;
  std::string unigramPath;
  std::string koreanFormsPath;
  std::string descriptionPath;
  std::string outputPath;
};

int usage() {
  std::fprintf(stderr,
               "usage: dictionary_tool build [--unicode-data FOLDER] [--codec smallest|TYPE] "
               "[--format N] [--counts FILE] [--prefix-index FILE] [--unigrams FILE] "
               "[--korean-forms FILE] [--depfile FILE] "
               "DESCRIPTION OUTPUT\n");
  return 2;
}

bool parseOption(const std::string& name, const std::string& value, Options* options) {
  uint32_t number = 0;
  if (name == "--unicode-data") {
    options->unicodeFolder = value;
  } else if (name == "--codec" && value == "smallest") {
    options->forcedCodec.reset();
  } else if (name == "--codec" && parseNumber(value, 0xFF, &number)) {
    options->forcedCodec = number;
  } else if (name == "--format" && parseNumber(value, 0xFFFF, &number)) {
    options->formatVersion = number;
  } else if (name == "--counts") {
    options->countsPath = value;
  } else if (name == "--prefix-index") {
    options->prefixIndexPath = value;
  } else if (name == "--unigrams") {
    options->unigramPath = value;
  } else if (name == "--korean-forms") {
    options->koreanFormsPath = value;
  } else if (name == "--depfile") {
    options->depfilePath = value;
  } else {
    return false;
  }
  return true;
}

bool parseArguments(int argc, char** argv, Options* options) {
  if (argc < 2 || std::string(argv[1]) != "build") return false;
  int next = 2;
  for (; next + 1 < argc && std::string(argv[next]).rfind("--", 0) == 0; next += 2) {
    if (!parseOption(argv[next], argv[next + 1], options)) return false;
  }
  if (argc != next + 2) return false;
  options->descriptionPath = argv[next];
  options->outputPath = argv[next + 1];
  return true;
}

bool writeText(const std::string& path, const std::string& text) {
  return writeFileAside(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

// Make's rule syntax: the output, a colon and the inputs, blanks escaped.
std::string depfile(const std::string& output, const std::vector<std::string>& inputs) {
  const auto escaped = [](const std::string& path) {
    std::string out;
    for (char c : path) {
      if (c == ' ' || c == '#') out += '\\';
      out += c;
    }
    return out;
  };
  std::string text = escaped(output) + ":";
  for (const std::string& input : inputs) text += " \\\n  " + escaped(input);
  return text + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseArguments(argc, argv, &options)) return usage();
  std::ifstream in(options.descriptionPath);
  if (!in) {
    std::fprintf(stderr, "dictionary_tool: cannot read %s\n", options.descriptionPath.c_str());
    return 2;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DictionaryDescription description;
  std::string error;
  if (!parseDictionaryDescription(text, description, error)) {
    std::fprintf(stderr, "dictionary_tool: %s: %s\n", options.descriptionPath.c_str(),
                 error.c_str());
    return 1;
  }
  const std::filesystem::path source(description.sourcePath);
  if (source.is_relative()) {
    description.sourcePath =
        (std::filesystem::path(options.descriptionPath).parent_path() / source).string();
  }
  if (options.forcedCodec) description.codecs = CodecRule::forced(*options.forcedCodec);
  if (options.formatVersion) description.header.formatVersion = *options.formatVersion;
  if (!options.unigramPath.empty()) description.unigramFile = options.unigramPath;
  if (!options.koreanFormsPath.empty()) description.koreanFormsFile = options.koreanFormsPath;

  DefaultDictionary dictionary;
  if (!makeDefaultDictionary(description, options.unicodeFolder, &dictionary, error)) {
    std::fprintf(stderr, "dictionary_tool: %s: %s\n", options.descriptionPath.c_str(),
                 error.c_str());
    return 1;
  }
  if (!writeDictionaryFile(options.outputPath, dictionary.image, 0, &error) ||
      (!options.countsPath.empty() && !writeText(options.countsPath, dictionary.countTable)) ||
      (!options.depfilePath.empty() &&
       !writeText(options.depfilePath, depfile(options.outputPath, dictionary.inputs)))) {
    std::fprintf(stderr, "dictionary_tool: cannot write the output files of %s\n",
                 options.outputPath.c_str());
    return 2;
  }
  if (!options.prefixIndexPath.empty() &&
      !writePrefixIndexFile(options.outputPath, options.prefixIndexPath, &error)) {
    std::fprintf(stderr, "dictionary_tool: %s\n", error.c_str());
    return 2;
  }
  std::printf("%s: %zu words (%zu source entries left out), %zu bytes; blocks by codec:",
              options.outputPath.c_str(), dictionary.wordCount, dictionary.skipped,
              dictionary.image.size());
  for (uint32_t type = 0; type < std::size(dictionary.blocksPerCodec); ++type) {
    if (dictionary.blocksPerCodec[type] != 0) {
      std::printf(" %u:%u", type, dictionary.blocksPerCodec[type]);
    }
  }
  std::printf("\n");
  return 0;
}
