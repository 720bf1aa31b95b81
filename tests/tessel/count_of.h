#pragma once
// Counting the places a piece of text stands in a request log or reply.

#include <string>

/// How often `what` stands in `text`, overlapping places included.
inline int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}
