#pragma once
// Company files for tests against the stand-in QuickBooks: made from fixture
// text with `qbcompany create`, and QuickBooks' own valuation of a day read
// with `qbcompany valuation`, the oracle the library's report is held to.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "tests/support/testenv.h"

namespace standin {

/// Output and exit status of one qbcompany command.
inline std::pair<int, std::string> qbcompany(const std::string& arguments) {
  std::string command = std::string("'") + QBCOMPANY + "' " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return {-1, "cannot run " + command};
  std::string out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    out.append(buffer, n);
  int status = pclose(pipe);
  return {status, out};
}

inline std::string quoted(const std::string& path) { return "'" + path + "'"; }

/// A new company file `name`.qbw in the test's folder, made from the fixture text.
inline std::string make_company(const testenv::ScopedEnv& env, const std::string& name, const std::string& fixture) {
  const std::string xml = env.path(name + ".xml");
  const std::string qbw = env.path(name + ".qbw");
  testenv::write_file(xml, fixture);
  auto result = qbcompany("create " + quoted(xml) + " " + quoted(qbw));
  EXPECT_EQ(0, result.first) << result.second;
  return qbw;
}

/// A fixture file of tests/fixtures as text.
inline std::string fixture(const std::string& file) {
  std::string text = testenv::read_file(testenv::fixtures_dir() + "/" + file);
  EXPECT_FALSE(text.empty()) << file;
  return text;
}

/// QuickBooks' valuation of the day: item full name -> "quantity,value".
inline std::map<std::string, std::string> valuation(const std::string& qbw, const std::string& day,
                                                    const std::string& type) {
  auto result = qbcompany("valuation " + quoted(qbw) + " " + day + " " + type);
  EXPECT_EQ(0, result.first) << result.second;
  std::map<std::string, std::string> rows;
  std::istringstream lines(result.second);
  for (std::string line; std::getline(lines, line);) {
    size_t comma = line.find(',');
    if (comma != std::string::npos)
      rows[line.substr(0, comma)] = line.substr(comma + 1);
  }
  return rows;
}

}  // namespace standin
