#pragma once
// Small readings of texts and times for the library's tests.

#include <string>

#include "Tessel/tessel.h"

/// How often `what` stands in `text`, overlapping places included.
inline int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

/// A parsed time as its local parts, for comparing against what was written;
/// "null" for no time.
inline std::string local_parts(const CTime* t) {
  if (t == nullptr) return "null";
  return std::string(t->Format("%Y-%m-%d %H:%M:%S"));
}
