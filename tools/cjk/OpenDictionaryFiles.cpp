/*
 * Turns a decoded dictionary into three plain files in a folder and reads them back. The writer
 * builds the contents of all three in memory before it writes the first, so a token the table
 * cannot hold is refused while the folder is still untouched. The readers parse into a local value
 * and move it to `out` only at the end, so a failed read leaves the caller's data as it was.
 * Failures travel as a false return with a message in `error`.
 */
#include "OpenDictionaryFiles.h"

#include <filesystem>
#include <fstream>

#include "FileOutput.h"
#include "TextFields.h"

namespace cjktable {

namespace {

bool refuse(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

// Low byte first whatever the host's byte order: 0x1234 is stored as 34 12.
void appendLe16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// The table has no escapes, so a tab would add a field and a line feed would split the token over
// two lines.
bool fitsTable(const std::string& text) {
  return text.find_first_of("\t\r\n") == std::string::npos;
}

// The span borrows the string's storage, so `text` must outlive it unchanged.
std::span<const uint8_t> asBytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Hands `read` the tab-separated fields of each line of the table at `path`; false with a message
// naming the line that `read` refuses, or when the file cannot be read.
template <typename Read>
bool readTable(const std::string& path, std::string& error, Read read) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return refuse(error, "cannot read " + path);
  std::string line;
  for (uint64_t number = 1; std::getline(in, line); ++number) {
    std::vector<std::string> fields = splitFields(line, '\t');
    if (!read(fields)) return refuse(error, path + ":" + std::to_string(number) + ": bad line");
  }
  // std::getline stops the same way at the end of the file and on a read error; only bad() tells a
  // partly read table from a whole one.
  if (in.bad()) return refuse(error, "cannot read " + path);
  return true;
}

}  // namespace

bool writeOpenDictionaryFiles(const OpenDictionary& dictionary, const std::string& folder,
                              std::string& error) {
  std::string table;
  table.reserve(dictionary.tokens.size() * 56);  // a little above the usual line
  for (const OpenDictionaryToken& token : dictionary.tokens) {
    // Skipped before the check below, so a correction that holds a tab does not stop the write.
    if (token.correction) continue;
    if (!fitsTable(token.reading) || !fitsTable(token.surface)) {
      return refuse(error, "a token holds a tab or a line break: " + token.reading);
    }
    for (const std::string* field : {&token.reading, &token.surface}) {
      table += *field;
      table += '\t';
    }
    table += std::to_string(token.leftId);
    table += '\t';
    table += std::to_string(token.rightId);
    table += '\t';
    table += std::to_string(token.cost);
    table += '\n';
  }
  const ConnectionMatrix& matrix = dictionary.connections;
  std::vector<uint8_t> connections;
  connections.reserve(4 + matrix.costs.size() * 2);
  appendLe16(connections, matrix.rights);
  appendLe16(connections, matrix.lefts);
  // The cast keeps the bit pattern: -1 is stored as FF FF, and the reader's cast back to int16_t
  // restores it.
  for (int16_t cost : matrix.costs) appendLe16(connections, static_cast<uint16_t>(cost));
  std::string edges;
  // A line carries no class id; its position is the id, so the order must be kept.
  for (const PhraseEdgeCosts& edge : dictionary.phraseEdges) {
    edges += std::to_string(edge.start) + '\t' + std::to_string(edge.end) + '\n';
  }
  const std::string tablePath = folder + "/" + kOpenDictionaryTokensFile;
  const std::string connectionsPath = folder + "/" + kOpenDictionaryConnectionsFile;
  const std::string edgesPath = folder + "/" + kOpenDictionaryPhraseEdgesFile;
  // The files are replaced one after another. When a later write fails, the earlier files are
  // already the new ones.
  if (!writeFileAside(tablePath, asBytes(table))) return refuse(error, "cannot write " + tablePath);
  if (!writeFileAside(connectionsPath, connections)) {
    return refuse(error, "cannot write " + connectionsPath);
  }
  if (!writeFileAside(edgesPath, asBytes(edges))) return refuse(error, "cannot write " + edgesPath);
  return true;
}

bool readOpenDictionaryTokens(const std::string& path, std::vector<OpenDictionaryToken>* out,
                              std::string& error) {
  std::vector<OpenDictionaryToken> tokens;
  const bool read = readTable(path, error, [&](std::vector<std::string>& fields) {
    long left = 0;
    long right = 0;
    long cost = 0;
    // The ranges make the casts to uint16_t below lossless.
    if (fields.size() != 5 || fields[0].empty() || fields[1].empty() ||
        !parseNumber(fields[2], 0, UINT16_MAX, &left) ||
        !parseNumber(fields[3], 0, UINT16_MAX, &right) ||
        !parseNumber(fields[4], 0, UINT16_MAX, &cost)) {
      return false;
    }
    tokens.push_back({std::move(fields[0]), std::move(fields[1]), static_cast<uint16_t>(left),
                      static_cast<uint16_t>(right), static_cast<uint16_t>(cost), false});
    return true;
  });
  if (!read) return false;
  *out = std::move(tokens);
  return true;
}

bool readOpenDictionaryConnections(const std::string& path, ConnectionMatrix* out,
                                   std::string& error) {
  std::ifstream in(path, std::ios::binary);
  uint8_t header[4] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) {
    return refuse(error, "cannot read " + path);
  }
  ConnectionMatrix matrix;
  matrix.rights = static_cast<uint16_t>(header[0] | header[1] << 8);
  matrix.lefts = static_cast<uint16_t>(header[2] | header[3] << 8);
  // Widened before multiplying, since 65535 * 65535 does not fit in an int.
  const size_t cells = size_t{matrix.rights} * matrix.lefts;
  std::error_code code;
  // Checked before the buffer is allocated, so a damaged header cannot ask for more memory than
  // the file's size accounts for. With 3 rights and 2 lefts the file must have 4 + 6 * 2 = 16
  // bytes.
  if (std::filesystem::file_size(path, code) != sizeof header + cells * 2 || code) {
    return refuse(error, path + ": not the size its header gives");
  }
  std::vector<uint8_t> bytes(cells * 2);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    return refuse(error, "cannot read " + path);
  }
  matrix.costs.resize(cells);
  for (size_t i = 0; i < cells; ++i) {
    matrix.costs[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  }
  *out = std::move(matrix);
  return true;
}

bool readOpenDictionaryPhraseEdges(const std::string& path, std::vector<PhraseEdgeCosts>* out,
                                   std::string& error) {
  std::vector<PhraseEdgeCosts> edges;
  const bool read = readTable(path, error, [&](const std::vector<std::string>& fields) {
    long start = 0;
    long end = 0;
    if (fields.size() != 2 || !parseNumber(fields[0], INT16_MIN, INT16_MAX, &start) ||
        !parseNumber(fields[1], INT16_MIN, INT16_MAX, &end)) {
      return false;
    }
    // The index in `edges` becomes the class id, counted from 0.
    edges.push_back({static_cast<int16_t>(start), static_cast<int16_t>(end)});
    return true;
  });
  if (!read) return false;
  *out = std::move(edges);
  return true;
}

}  // namespace cjktable
