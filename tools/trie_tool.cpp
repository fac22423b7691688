// trie_tool: makes succinct trie images from text key files and answers searches on them; the
// project's own way to make and inspect trie data.
//
//   trie_tool build [--headerless] [--escaped] [--layers N] [--cache-level N] [--binary-tail]
//                   [--label-order] KEYS IMAGE
//       KEYS has one key a line, optionally followed by a tab and a weight (default 1); empty
//       lines are skipped. With --escaped, \\ \t \n \r and \xHH in a key stand for their bytes
//       (so keys may hold any byte, 0 included).
//   trie_tool info    [READ OPTIONS] IMAGE
//   trie_tool lookup  [READ OPTIONS] IMAGE KEY...        id of each key
//   trie_tool reverse [READ OPTIONS] IMAGE ID...         key of each id
//   trie_tool prefix  [READ OPTIONS] IMAGE TEXT...       keys that are prefixes of each text
//   trie_tool predict [READ OPTIONS] [--limit N] IMAGE PREFIX...   keys that begin with it
// READ OPTIONS: --headerless (the image has no header), --map (map the file instead of
// reading it), --escaped (queries use the escapes above). Keys are printed with the same
// escapes for bytes that are not printable ASCII.
//
// Exit status: 0 success, 1 a key or id was not found, 2 bad usage or unreadable files.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "trie/SuccinctTrie.h"

namespace {

// Settings shared by every command. One parser fills them whatever the command is, so an option
// that a command does not use, such as --limit with build, is accepted and has no effect.
struct Options {
  bool headerless = false;
  bool escaped = false;
  bool map = false;
  // Layer count, cache level, tail mode and node order share this one integer; parseOptions ORs
  // each part in, and build hands the result to the trie unchanged.
  int32_t config = 0;
  // A negative limit means no limit, while 0 is a real limit that prints no keys at all.
  long limit = -1;
  // Whatever is not an option, in command-line order: KEYS and IMAGE for build, otherwise the
  // image path first and the queries after it.
  std::vector<std::string> arguments;
};

int usage() {
  std::fprintf(stderr,
               "usage: trie_tool build [--headerless] [--escaped] [--layers N] [--cache-level N]\n"
               "                       [--binary-tail] [--label-order] KEYS IMAGE\n"
               "       trie_tool info|lookup|reverse|prefix|predict [--headerless] [--map]\n"
               "                       [--escaped] [--limit N] IMAGE [QUERY...]\n");
  return 2;
}

// Base 0 lets strtol read the prefix, so 0x200 gives 512 and 010 gives 8. The whole text must be a
// number: empty text leaves end at the start, 12a leaves end on the a, and a value too large for a
// long sets errno, which is why errno is cleared first.
bool parseNumber(const char* text, long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtol(text, &end, 0);
  return errno == 0 && end != text && *end == '\0';
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes the escapes of a key or query. On false, out may hold the part decoded so far, so callers
// must not use it.
bool unescape(const std::string& text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out.push_back(text[i]);
      continue;
    }
    // A backslash that ends the text has nothing to escape.
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '\\':
        out.push_back('\\');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 'x': {
        // Both digits must lie inside the text. For \x4 the size is 3 and i is 1, so i + 2 is 3,
        // past the last index, and the escape is refused.
        if (i + 2 >= text.size() + 0 && i + 2 > text.size() - 1) return false;
        const int high = hexDigit(text[i + 1]);
        const int low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0) return false;
        // For \x41 this is 4 * 16 + 1 = 65, the letter A.
        out.push_back(static_cast<char>(high * 16 + low));
        // Stops on the second digit, since the loop's own increment then steps past it.
        i += 2;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

// Printed keys go through this with or without --escaped, so a tab or newline inside a key cannot
// break the one-line, tab-separated output.
std::string escape(const char* bytes, size_t length) {
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    // Unsigned, because where char is signed the bytes from 0x80 up would be negative, pass the c
    // < 0x20 test and be written as control characters.
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      // Holds the backslash, the x, two hex digits and the closing zero.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out.push_back(static_cast<char>(c));  // UTF-8 text passes through
    }
  }
  return out;
}

// Starts at 2, after the program name and the command. Options and plain arguments may be mixed in
// any order.
bool parseOptions(int argc, char** argv, Options& options) {
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    long value = 0;
    // Takes the following argument as the option's value and moves i onto it, so the loop does not
    // see it again. A missing, malformed or out-of-range value gives false.
    auto number = [&](long low, long high) {
      return i + 1 < argc && parseNumber(argv[++i], value) && value >= low && value <= high;
    };
    if (arg == "--headerless") {
      options.headerless = true;
    } else if (arg == "--escaped") {
      options.escaped = true;
    } else if (arg == "--map") {
      options.map = true;
    } else if (arg == "--binary-tail") {
      options.config |= static_cast<int32_t>(kTrieBinaryTail);
    } else if (arg == "--label-order") {
      options.config |= static_cast<int32_t>(kTrieLabelOrder);
    } else if (arg == "--layers") {
      if (!number(1, static_cast<long>(kTrieMaxNumTries))) return false;
      options.config |= static_cast<int32_t>(value);
    } else if (arg == "--cache-level") {
      // Only powers of two from 128 to 2048 pass, as value & (value - 1) clears the lowest set
      // bit: 0x200 & 0x1FF is 0, but 0x180 & 0x17F leaves 0x100.
      if (!number(0x80, 0x800) || (value & (value - 1)) != 0) return false;
      options.config |= static_cast<int32_t>(value);
    } else if (arg == "--limit") {
      if (!number(0, INT32_MAX)) return false;
      options.limit = value;
    } else if (arg == "--") {
      // After a bare -- the rest is taken literally, which allows queries that themselves begin
      // with two dashes.
      for (++i; i < argc; ++i) options.arguments.push_back(argv[i]);
    } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      return false;
    } else {
      options.arguments.push_back(arg);
    }
  }
  return true;
}

int build(const Options& options) {
  if (options.arguments.size() != 2) return usage();
  std::ifstream in(options.arguments[0], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "trie_tool: cannot read %s\n", options.arguments[0].c_str());
    return 2;
  }
  TrieKeyBatch batch;
  std::string line;
  std::string key;
  // The count includes skipped empty lines, so error messages give the line's true place in the
  // file.
  for (size_t number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    float weight = 1.0f;
    // The last tab is the separator, and only if a complete number follows it. "ab<tab>2.5" is key
    // ab with weight 2.5; "a<tab>b" stays whole as a key with weight 1.
    const size_t tab = line.rfind('\t');
    if (tab != std::string::npos) {
      char* end = nullptr;
      const float parsed = std::strtof(line.c_str() + tab + 1, &end);
      if (end != line.c_str() + tab + 1 && *end == '\0') {
        weight = parsed;
        line.resize(tab);
      }
    }
    // Unescaping comes after the weight is split off, so a tab written as \t in the key is never
    // taken for the separator.
    if (options.escaped) {
      if (!unescape(line, key)) {
        std::fprintf(stderr, "trie_tool: %s:%zu: bad escape\n", options.arguments[0].c_str(),
                     number);
        return 2;
      }
    } else {
      key = line;
    }
    if (!batch.push(key.data(), key.size(), weight)) {
      std::fprintf(stderr, "trie_tool: %s:%zu: key cannot be stored\n",
                   options.arguments[0].c_str(), number);
      return 2;
    }
  }
  SuccinctTrie trie;
  if (trie.build(batch, options.config) != kTrieSuccess) {
    std::fprintf(stderr, "trie_tool: the build failed (out of memory)\n");
    return 2;
  }
  const TrieStatus status = trie.save(options.arguments[1].c_str(), options.headerless ? 1 : 0);
  if (status != kTrieSuccess) {
    std::fprintf(stderr, "trie_tool: cannot write %s (status %d)\n", options.arguments[1].c_str(),
                 status);
    return 2;
  }
  // The size printed leaves out 16 bytes when the image was saved without its header.
  std::printf("%llu keys, %llu nodes, %llu layers, %llu bytes\n",
              static_cast<unsigned long long>(trie.numKeys()),
              static_cast<unsigned long long>(trie.numNodes()),
              static_cast<unsigned long long>(trie.numTries()),
              static_cast<unsigned long long>(trie.ioSize() - (options.headerless ? 16 : 0)));
  return 0;
}

// Expects at least one argument, which search checks beforehand. Mapping a headerless image is
// refused before the file is touched.
bool openImage(const Options& options, SuccinctTrie& trie) {
  const char* path = options.arguments[0].c_str();
  TrieStatus status;
  if (options.map) {
    status = options.headerless ? kTrieBadArgument : trie.mapFile(path);
  } else {
    status = trie.load(path, options.headerless ? 1 : 0);
  }
  if (status != kTrieSuccess) {
    std::fprintf(stderr, "trie_tool: cannot %s %s (status %d%s)\n", options.map ? "map" : "read",
                 path, status,
                 options.map && options.headerless ? ": a headerless image cannot be mapped" : "");
    return false;
  }
  return true;
}

bool queryText(const Options& options, const std::string& argument, std::string& query) {
  if (!options.escaped) {
    query = argument;
    return true;
  }
  if (unescape(argument, query)) return true;
  std::fprintf(stderr, "trie_tool: bad escape in %s\n", argument.c_str());
  return false;
}

// Called just after a search on the cursor has succeeded. The length is passed along, so a key
// with a 0 byte inside is printed whole.
void printKey(const TrieCursor& cursor) {
  const TrieKey& key = cursor.key();
  std::printf("%u\t%s\n", key.id(), escape(key.bytes(), key.length()).c_str());
}

int search(const std::string& command, const Options& options) {
  if (options.arguments.empty()) return usage();
  SuccinctTrie trie;
  if (!openImage(options, trie)) return 2;
  if (command == "info") {
    std::printf("keys %llu\nnodes %llu\nlayers %llu\ntail %s\norder %s\nbytes %llu\n",
                static_cast<unsigned long long>(trie.numKeys()),
                static_cast<unsigned long long>(trie.numNodes()),
                static_cast<unsigned long long>(trie.numTries()),
                trie.tailMode() == kTrieBinaryTail ? "binary" : "text",
                trie.nodeOrder() == kTrieLabelOrder ? "label" : "weight",
                static_cast<unsigned long long>(trie.totalSize()));
    return 0;
  }
  // Becomes 1 once a lookup or reverse query finds nothing, and the remaining queries still run. A
  // prefix or predict query without matches leaves it at 0.
  int result = 0;
  TrieCursor cursor;
  std::string query;
  for (size_t i = 1; i < options.arguments.size(); ++i) {
    const std::string& argument = options.arguments[i];
    if (command == "reverse") {
      long id = 0;
      // The range check keeps the cast to int32_t below from changing the id.
      if (!parseNumber(argument.c_str(), id) || id < 0 || id > INT32_MAX) return usage();
      cursor.setQueryId(static_cast<int32_t>(id));
      if (trie.reverseLookup(cursor)) {
        printKey(cursor);
      } else {
        std::printf("not found\t%s\n", argument.c_str());
        result = 1;
      }
      continue;
    }
    if (!queryText(options, argument, query)) return 2;
    cursor.setQuery(query.data(), query.size());
    if (command == "lookup") {
      if (trie.lookup(cursor)) {
        printKey(cursor);
      } else {
        std::printf("not found\t%s\n", escape(query.data(), query.size()).c_str());
        result = 1;
      }
    } else if (command == "prefix") {
      while (trie.commonPrefixSearch(cursor)) printKey(cursor);
    } else {
      // The limit counts afresh for each prefix and is tested before the search, so no further
      // match is sought once it is reached.
      for (long n = 0; (options.limit < 0 || n < options.limit) && trie.predictiveSearch(cursor);
           ++n) {
        printKey(cursor);
      }
    }
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  Options options;
  if (!parseOptions(argc, argv, options)) return usage();
  if (command == "build") return build(options);
  if (command == "info" || command == "lookup" || command == "reverse" || command == "prefix" ||
      command == "predict") {
    return search(command, options);
  }
  return usage();
}
