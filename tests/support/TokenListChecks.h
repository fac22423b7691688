// Checks and readable pictures of the text model's token lists, for the tests and the fuzz
// target: the list invariants, the typed list's cursor, and a list written as "ab/1 ' '/2 cd/1".
#pragma once

#include <cstdio>
#include <string>

#include "input/TokenList.h"

namespace textmodel {

inline std::string toUtf8(const char16_t* text, size_t length) {
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    const char16_t unit = text[i];
    if (unit >= 0x20 && unit < 0x80) {
      out += static_cast<char>(unit);
    } else {
      char buffer[12];
      std::snprintf(buffer, sizeof buffer, "<%04X>", static_cast<unsigned>(unit));
      out += buffer;
    }
  }
  return out;
}

inline std::u16string text(const Token& token) {
  // The empty literal stands in for null data but the token's own length still applies, so a token
  // with null data must report length 0.
  return std::u16string(token.textData() != nullptr ? token.textData() : u"", token.textLength());
}

inline std::u16string text(const TokenList& list) {
  std::u16string all;
  for (const TokenNode* node = list.firstNode(); node != nullptr; node = node->next()) {
    if (node->token() != nullptr) all += text(*node->token());
  }
  return all;
}

// "text/kind" per token, separated by blanks; a blank token is written in quotes.
inline std::string picture(const TokenList& list) {
  std::string out;
  for (const TokenNode* node = list.firstNode(); node != nullptr; node = node->next()) {
    if (!out.empty()) out += ' ';
    if (node->token() == nullptr) {
      out += "?";
      continue;
    }
    std::string piece = toUtf8(node->token()->textData(), node->token()->textLength());
    if (piece.find(' ') != std::string::npos) piece = "'" + piece + "'";
    out += piece + "/" + std::to_string(node->kind());
  }
  return out;
}

// Empty when links, count and tokens are sound; else what is wrong.
inline std::string listProblem(const TokenList& list, uint64_t* totalLength = nullptr) {
  // Walks the forward links once and checks each node's back link against the node just left; the
  // first node must therefore have a null previous link.
  uint64_t count = 0;
  uint64_t length = 0;
  const TokenNode* previous = nullptr;
  for (const TokenNode* node = list.firstNode(); node != nullptr; node = node->next()) {
    if (node->previous() != previous)
      return "broken previous link at node " + std::to_string(count);
    if (node->token() == nullptr) return "node without a token at " + std::to_string(count);
    length += node->token()->textLength();
    previous = node;
    // This bound also ends the walk when the links form a loop: a list that claims 3 nodes is
    // given up at the fourth.
    if (++count > list.count()) return "more nodes than the count";
  }
  // previous is now the last node reached, or null when the list has none, so an empty list must
  // have a null last node too.
  if (previous != list.lastNode()) return "last node is not the end of the links";
  if (count != list.count())
    return "count " + std::to_string(list.count()) + " for " + std::to_string(count) + " nodes";
  if ((list.firstNode() == nullptr) != (list.lastNode() == nullptr)) return "one end missing";
  // Written only when the list is sound; on a problem the caller's variable keeps its old value.
  if (totalLength != nullptr) *totalLength = length;
  return "";
}

// listProblem, and the typed input list's text length, cursor and tokens.
template <typename InputList>
std::string inputProblem(const InputList& list) {
  uint64_t length = 0;
  // Runs first because the walk below relies on sound links, and the text length is filled in only
  // on success.
  std::string problem = listProblem(list, &length);
  if (!problem.empty()) return problem;
  if (length != list.textLength()) {
    return "text length " + std::to_string(list.textLength()) + " for " + std::to_string(length) +
           " units";
  }
  if (list.isEmpty()) {
    return list.current() == nullptr && list.cursor() == 0 ? "" : "cursor in an empty list";
  }
  // start is the number of text units before the node, so the cursor must equal start plus the
  // offset in the current token.
  uint64_t start = 0;
  uint64_t index = 0;
  for (const TokenNode* node = list.firstNode(); node != nullptr; node = node->next(), ++index) {
    if (node->length() == 0) return "empty token at " + std::to_string(index);
    if (node->kind() == kTokenEmojiContinuation) return "stored emoji continuation";
    if (node == list.current()) {
      if (index != list.currentIndex())
        return "current index " + std::to_string(list.currentIndex()) + " for " +
               std::to_string(index);
      if (list.offsetInToken() > node->length()) return "offset beyond the token";
      if (start + list.offsetInToken() != list.cursor()) return "cursor off its token";
      // A cursor between two tokens belongs to the end of the left one. With "ab" and "cd", cursor
      // 2 must be offset 2 in "ab"; offset 0 in "cd" also adds up to 2 and passes the sum above,
      // but is refused here. Offset 0 is valid only at the very start of the text.
      if (list.offsetInToken() == 0 && list.cursor() != 0) return "offset 0 inside the text";
      return "";
    }
    start += node->length();
  }
  return "current node not in the list";
}

}  // namespace textmodel
