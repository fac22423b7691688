// Writes the emoji data file "default.emj":
//   emoji_data_writer <emoji-test.txt> <keyword list> <output> <annotation file>...
// The emoji are the fully-qualified single-code-point emoji of emoji-test.txt, in its order; their
// keywords and spoken names come from the CLDR annotation files, in the order given; the keyword
// list names the words that ask for emoji.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "emoji/EmojiDataWriter.h"
#include "emoji/EmojiSources.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s <emoji-test.txt> <keyword list> <output> <annotations>...\n",
                 argv[0]);
    return 2;
  }
  std::string error;
  std::vector<uint32_t> emoji;
  EmojiDataSet set;
  bool read = emojisource::readEmojiTest(argv[1], &emoji, &error) &&
              emojisource::readWordList(argv[2], &set.keywords, &error);
  for (int i = 4; read && i < argc; ++i) {
    std::map<uint32_t, emojisource::Annotation> annotations;
    read = emojisource::readAnnotations(argv[i], &annotations, &error);
    if (read) emojisource::addAnnotatedEmoji(emoji, annotations, &set);
  }
  if (!read) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
    return 1;
  }
  if (!writeEmojiData(argv[3], set)) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
    return 1;
  }
  return 0;
}
