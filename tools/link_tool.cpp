// link_tool: makes ".vql" link files, which pair words of the English SMS dictionary with words
// and phrases of the general English dictionaries; the engine only reads them.
//
//   link_tool build [--keys DICTIONARY] [--values DICTIONARY]... DESCRIPTION OUTPUT
//       DESCRIPTION: see tools/context/LinkDescription.h. Its "link" lines are looked up by text:
//       the SMS word in the --keys dictionary, the general word or phrase in the --values
//       dictionaries in the order given.
//
// OUTPUT is written beside its final name and renamed into place. Exit status: 0 success, 1 a
// bad description or a text no dictionary holds, 2 bad usage or a file that cannot be read or
// written.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FileOutput.h"
#include "context/LinkDescription.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

struct Options {
  std::string keys;
  std::vector<std::string> values;
  std::string descriptionPath;
  std::string outputPath;
};

int usage() {
  std::fprintf(stderr,
               "usage: link_tool build [--keys DICTIONARY] [--values DICTIONARY]... DESCRIPTION "
               "OUTPUT\n");
  return 2;
}

bool parseArguments(int argc, char** argv, Options* options) {
  if (argc < 2 || std::string(argv[1]) != "build") return false;
  int next = 2;
  for (; next + 1 < argc && std::string(argv[next]).rfind("--", 0) == 0; next += 2) {
    const std::string name = argv[next];
    if (name == "--keys") {
      options->keys = argv[next + 1];
    } else if (name == "--values") {
      options->values.push_back(argv[next + 1]);
    } else {
      return false;
    }
  }
  if (argc != next + 2) return false;
  options->descriptionPath = argv[next];
  options->outputPath = argv[next + 1];
  return true;
}

std::unique_ptr<CompressedDictionary> openDictionary(const std::string& path) {
  auto dictionary = std::make_unique<CompressedDictionary>();
  if (dictionary->open(path.c_str()) != kResultSuccess) {
    std::fprintf(stderr, "link_tool: cannot open the dictionary %s\n", path.c_str());
    return nullptr;
  }
  return dictionary;
}

// Opens the dictionaries and adds the pairs of the text links.
int resolve(const Options& options, const linkfile::LinkDescription& description,
            linkfile::LinkFileContents* contents) {
  std::unique_ptr<CompressedDictionary> keys;
  if (!options.keys.empty() && !(keys = openDictionary(options.keys))) return 2;
  std::vector<std::unique_ptr<CompressedDictionary>> opened;
  std::vector<DictionaryBase*> values;
  for (const std::string& path : options.values) {
    opened.push_back(openDictionary(path));
    if (!opened.back()) return 2;
    values.push_back(opened.back().get());
  }
  std::string error;
  if (!linkfile::resolveTextLinks(description, keys.get(), values, contents, error)) {
    std::fprintf(stderr, "link_tool: %s: %s\n", options.descriptionPath.c_str(), error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseArguments(argc, argv, &options)) return usage();
  std::ifstream in(options.descriptionPath);
  if (!in) {
    std::fprintf(stderr, "link_tool: cannot read %s\n", options.descriptionPath.c_str());
    return 2;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  linkfile::LinkDescription description;
  std::string error;
  if (!linkfile::parseLinkDescription(text, &description, error)) {
    std::fprintf(stderr, "link_tool: %s: %s\n", options.descriptionPath.c_str(), error.c_str());
    return 1;
  }
  // The dictionaries hold their numbers big-endian: the context's byte-order flag.
  ZOMSystemContext context{};
  context.swapFlag = 1;
  if (ZOMSystem_Attach(&context) != ZOM_SUCCESS) return 2;
  linkfile::LinkFileContents contents = description.contents;
  const int resolved = resolve(options, description, &contents);
  ZOMSystem_Detach();
  if (resolved != 0) return resolved;
  if (!writeFileAside(options.outputPath, linkfile::writeLinkImage(contents))) {
    std::fprintf(stderr, "link_tool: cannot write %s\n", options.outputPath.c_str());
    return 2;
  }
  std::printf("%s: %zu pairs\n", options.outputPath.c_str(), contents.pairs.size());
  return 0;
}
