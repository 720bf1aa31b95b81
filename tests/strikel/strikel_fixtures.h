#pragma once
// Fixture texts edited for the removal tool's tests: adjustments taken out
// to make the company that never had them, the stand-in's faults added.
// tests/support/company.h makes the company files and reads them back.

#include <string>

#include "tests/support/company.h"

namespace strikeltest {

/// The fixture text without the inventory adjustments for which drop(memo, date) holds.
template <class Drop>
std::string without_adjustments(const std::string& text, Drop drop) {
  const std::string open = "<InventoryAdjustmentRet>", close = "</InventoryAdjustmentRet>";
  std::string out;
  size_t at = 0;
  for (size_t start; (start = text.find(open, at)) != std::string::npos;) {
    size_t end = text.find(close, start) + close.size();
    std::string block = text.substr(start, end - start);
    auto inner = [&](const std::string& tag) {
      size_t b = block.find("<" + tag + ">");
      if (b == std::string::npos) return std::string();
      b += tag.size() + 2;
      return block.substr(b, block.find("</" + tag + ">", b) - b);
    };
    out += text.substr(at, start - at);
    if (!drop(inner("Memo"), inner("TxnDate"))) out += block;
    at = end;
  }
  return out + text.substr(at);
}

/// The fixture text with the stand-in's settings (faults) added.
inline std::string with_standin(const std::string& text, const std::string& settings) {
  std::string out = text;
  out.insert(out.find("<Company>") + 9, "<StandIn>" + settings + "</StandIn>");
  return out;
}

}  // namespace strikeltest
