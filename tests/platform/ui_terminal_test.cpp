// The terminal back end, seen from outside: the demo program runs in a tmux
// pane (tests/support/tmux.h). Skipped where tmux is missing.
#include "tests/support/testenv.h"
#include "tests/support/tmux.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using tmuxtest::find_text;
using tmuxtest::kPolls;
using tmuxtest::Place;
using tmuxtest::Result;
using tmuxtest::run;
using tmuxtest::Tmux;

int bar_length(const std::string& screen) {
  std::smatch m;
  static const std::regex bar(R"(\[(#*) *\])");
  std::string s = screen;
  int best = -1;
  for (std::sregex_iterator it(s.begin(), s.end(), bar), end; it != end; ++it) {
    if ((*it)[0].length() > 20) best = static_cast<int>((*it)[1].length());
  }
  return best;
}

TEST(UiTerminal, DemoDialogDrawsTakesKeysAndMovesTheBusyBar) {
  if (run({"tmux", "-V"}).status != 0) GTEST_SKIP() << "tmux is not installed";
  testenv::ScopedEnv env;
  Tmux tmux;
  ASSERT_TRUE(tmux.start(UI_TERMINAL_DEMO));

  // Texts stand where the template puts them, at 4 by 8 dialog units a cell.
  std::string screen = tmux.wait_for("06/30/2010");
  ASSERT_FALSE(screen.empty()) << tmux.screen();
  Place label = find_text(screen, "Up To Date :");
  Place date = find_text(screen, "06/30/2010");
  Place status = find_text(screen, "Nothing has run yet.");
  EXPECT_NE(-1, find_text(screen, "Terminal Demo").row);
  EXPECT_EQ(label.row, date.row);
  EXPECT_EQ(label.col + (80 - 12) / 4, date.col);
  EXPECT_EQ(label.row + (56 - 16) / 8, status.row);
  EXPECT_EQ(label.col + (16 - 12) / 4, status.col);
  // The status text wraps inside its 30 columns.
  Place second_line = find_text(screen, "to start the long work");
  EXPECT_EQ(status.row + 1, second_line.row);
  EXPECT_EQ(status.col, second_line.col);

  // The date picker has the keyboard first: month up, then the day down.
  tmux.keys("Up");
  EXPECT_FALSE(tmux.wait_for("07/30/2010").empty()) << tmux.screen();
  tmux.keys("Right");
  tmux.keys("Down");
  EXPECT_FALSE(tmux.wait_for("07/29/2010").empty()) << tmux.screen();

  // Tab to the button, Enter runs its handler and the busy dialog shows.
  tmux.keys("Tab");
  tmux.keys("Enter");
  screen = tmux.wait_for("Communicating with QuickBooks...");
  ASSERT_FALSE(screen.empty()) << tmux.screen();
  int first = bar_length(screen);
  EXPECT_GE(first, 0) << screen;
  int later = first;
  for (int i = 0; i < kPolls && later <= first; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    later = bar_length(tmux.screen());
  }
  EXPECT_GT(later, first) << "the bar did not move";

  EXPECT_FALSE(tmux.wait_for("Done for 07/29/2010.").empty()) << tmux.screen();
  EXPECT_EQ(std::string::npos, tmux.screen().find("Communicating with QuickBooks..."));

  // The label runs past its rectangle and the file field gives way; the
  // empty field shows its extent, the narrow button its whole label.
  Place file_label = find_text(screen, "Company File Name :");
  Place field = find_text(screen, "_____");
  Place browse = find_text(screen, "[...]");
  ASSERT_NE(-1, file_label.row) << screen;
  EXPECT_EQ(file_label.row, field.row) << screen;
  EXPECT_EQ(file_label.col + 20, field.col) << screen;
  EXPECT_EQ(file_label.row, browse.row) << screen;
  EXPECT_EQ(label.col + (210 - 12) / 4, browse.col) << screen;

  // The file dialog lists folders and the files its filter lets through; a
  // file chosen in the list is the one Enter opens.
  std::string books = std::string(std::getenv("HOME")) + "/books";
  std::filesystem::create_directories(books + "/old");
  std::ofstream(books + "/harbour.qbw") << "x";
  std::ofstream(books + "/notes.txt") << "x";
  tmux.keys("Tab");
  tmux.keys("Tab");
  tmux.keys("Enter");
  ASSERT_FALSE(tmux.wait_for("Files of type: Company Files (*.qbw)").empty()) << tmux.screen();
  tmux.literal(books);
  tmux.keys("Enter");
  screen = tmux.wait_for("harbour.qbw");
  ASSERT_FALSE(screen.empty()) << tmux.screen();
  EXPECT_NE(std::string::npos, screen.find("[old]")) << screen;
  EXPECT_EQ(std::string::npos, screen.find("notes.txt")) << screen;
  tmux.keys("Down");
  tmux.keys("Down");
  EXPECT_FALSE(tmux.wait_for("File name: harbour.qbw").empty()) << tmux.screen();
  tmux.keys("Enter");
  // A path longer than the field shows its end.
  screen = tmux.wait_for("/books/harbour.qbw_");
  EXPECT_FALSE(screen.empty()) << tmux.screen();

  // Back on the date picker, typing starts again at its month, whichever
  // field was chosen when the focus left.
  tmux.keys("BTab");
  tmux.keys("BTab");
  tmux.keys("BTab");
  tmux.literal("12312011");
  EXPECT_FALSE(tmux.wait_for("12/31/2011").empty()) << tmux.screen();
  // A typed date that is no day is refused whole, and the dialog says why.
  tmux.literal("02302024");
  screen = tmux.wait_for("not a date: 02/30/2024");
  EXPECT_FALSE(screen.empty()) << tmux.screen();
  EXPECT_NE(std::string::npos, screen.find("12/31/2011")) << screen;

  // Escape ends the dialog and with it the program.
  tmux.keys("Escape");
  bool ended = false;
  for (int i = 0; i < kPolls && !ended; ++i) {
    ended = !tmux.alive();
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(ended);
}

TEST(UiTerminal, DialogWiderThanTheScreenMovesToShowTheFocus) {
  if (run({"tmux", "-V"}).status != 0) GTEST_SKIP() << "tmux is not installed";
  testenv::ScopedEnv env;
  Tmux tmux;
  // The demo dialog is 62 columns wide; the "..." button sits at its right.
  ASSERT_TRUE(tmux.start(UI_TERMINAL_DEMO, 44, 30));
  std::string screen = tmux.wait_for("06/30/2010");
  ASSERT_FALSE(screen.empty()) << tmux.screen();
  EXPECT_EQ(std::string::npos, screen.find("[...]")) << screen;
  tmux.keys("Tab");
  tmux.keys("Tab");
  tmux.keys("Tab");
  screen = tmux.wait_for("[...]");
  EXPECT_FALSE(screen.empty()) << tmux.screen();
  // Back on the date picker, the dialog's left side returns.
  tmux.keys("BTab");
  tmux.keys("BTab");
  tmux.keys("BTab");
  EXPECT_FALSE(tmux.wait_for("Up To Date :").empty()) << tmux.screen();
  tmux.keys("Escape");
}

TEST(UiTerminal, ATestsTmuxServerGoesWithItsSocket) {
  if (run({"tmux", "-V"}).status != 0) GTEST_SKIP() << "tmux is not installed";
  testenv::ScopedEnv env;
  std::string socket;
  {
    Tmux tmux;
    ASSERT_TRUE(tmux.start(UI_TERMINAL_DEMO));
    ASSERT_FALSE(tmux.wait_for("06/30/2010").empty()) << tmux.screen();
    socket = tmux.server_socket();
    ASSERT_FALSE(socket.empty());
    EXPECT_TRUE(std::filesystem::exists(socket)) << socket;
  }
  EXPECT_FALSE(std::filesystem::exists(socket)) << socket;
}

TEST(UiTerminal, WithoutATerminalTheProgramSaysSoAndFails) {
  // Standard input from /dev/null: nobody could answer its dialogs.
  Result r = run({UI_TERMINAL_DEMO});
  EXPECT_NE(0, r.status);
  EXPECT_NE(std::string::npos, r.out.find("needs a terminal")) << r.out;
  // Said to the user who started it: what is wrong and what to do.
  EXPECT_EQ(std::string(UI_TERMINAL_DEMO) + ": needs a terminal: standard input is not one. Start it at a terminal.\n",
            r.out);
}

TEST(UiTerminal, TheBusyBoxLeavesTheStatusReadable) {
  if (run({"tmux", "-V"}).status != 0) GTEST_SKIP() << "tmux is not installed";
  testenv::ScopedEnv env;
  Tmux tmux;
  // At 80x24 the box can stand nowhere without hiding part of the dialog.
  ASSERT_TRUE(tmux.start(UI_TERMINAL_DEMO, 80, 24));
  ASSERT_FALSE(tmux.wait_for("06/30/2010").empty()) << tmux.screen();
  tmux.keys("Tab");
  tmux.keys("Enter");
  std::string screen = tmux.wait_for("Communicating with QuickBooks...");
  ASSERT_FALSE(screen.empty()) << tmux.screen();
  EXPECT_NE(std::string::npos, screen.find("Working...")) << screen;
  EXPECT_FALSE(tmux.wait_for("Done for 06/30/2010.").empty()) << tmux.screen();
  tmux.keys("Escape");
}

}  // namespace
