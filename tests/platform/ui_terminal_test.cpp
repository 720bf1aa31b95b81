// The terminal back end, seen from outside: the demo program runs in a tmux
// pane, keys go in with send-keys and the screen comes back with
// capture-pane. Skipped where tmux is missing.
#include "tests/support/testenv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Result {
  int status;
  std::string out;
};

Result run(const std::vector<std::string>& args, bool no_input = false) {
  int fds[2];
  if (pipe(fds) != 0) return {-1, ""};
  pid_t pid = fork();
  if (pid == 0) {
    if (no_input) {
      int null = open("/dev/null", O_RDONLY);
      dup2(null, STDIN_FILENO);
    }
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// How many 50 ms polls a wait for the screen or the program takes at the
// most: generous, since a loaded machine or a sanitizer build can take
// seconds to start a program; a wait that succeeds returns at once.
constexpr int kPolls = 1200;

class Tmux {
 public:
  Tmux() : socket_("quarnel-ui-test-" + std::to_string(getpid())) {}
  ~Tmux() { run({"tmux", "-L", socket_, "kill-server"}); }

  bool start(const std::string& program, int cols = 100, int rows = 40, const std::string& folder = ".",
             const std::string& path = "") {
    std::vector<std::string> args{"tmux", "-L", socket_, "-f", "/dev/null", "new-session", "-d", "-s", "demo",
                                  "-x", std::to_string(cols), "-y", std::to_string(rows), "-c", folder,
                                  "env", "TERM=screen"};
    if (!path.empty()) args.push_back("PATH=" + path);
    args.push_back(program);
    return run(args).status == 0;
  }
  void keys(const std::string& key) { run({"tmux", "-L", socket_, "send-keys", "-t", "demo", key}); }
  void literal(const std::string& text) { run({"tmux", "-L", socket_, "send-keys", "-t", "demo", "-l", text}); }
  std::string screen() { return run({"tmux", "-L", socket_, "capture-pane", "-p", "-t", "demo"}).out; }
  bool alive() { return run({"tmux", "-L", socket_, "has-session", "-t", "demo"}).status == 0; }

  /// The screen once it shows the text and has stopped changing (a capture
  /// taken in the middle of a repaint can hold the text but not yet the rest
  /// of the dialog); empty when it never does.
  std::string wait_for(const std::string& text) {
    std::string last;
    for (int i = 0; i < kPolls; ++i) {
      std::string s = screen();
      if (s.find(text) != std::string::npos && s == last) return s;
      last = s;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
  }

 private:
  std::string socket_;
};

struct Place {
  int row = -1, col = -1;
};

Place find_text(const std::string& screen, const std::string& text) {
  int row = 0;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = screen.find('\n', start);
    std::string line = screen.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::size_t at = line.find(text);
    // Columns count characters, not the bytes of the frame's line drawing.
    if (at != std::string::npos) {
      int col = 0;
      for (std::size_t i = 0; i < at; ++i) col += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
      return {row, col};
    }
    if (end == std::string::npos) return {};
    start = end + 1;
    ++row;
  }
}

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

TEST(UiTerminal, WithoutATerminalTheProgramSaysSoAndFails) {
  // Standard input from /dev/null: nobody could answer its dialogs.
  Result r = run({UI_TERMINAL_DEMO}, true);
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

// The whole screen's text is the dialog: its frame closes on the screen.
bool frame_whole(const std::string& screen, const std::string& caption) {
  Place top = find_text(screen, "\u250c\u2500 " + caption + " ");
  if (top.row < 0) return false;
  // Below it, a row whose text starts at the frame's column with its corner.
  std::size_t start = 0;
  for (int row = 0; start < screen.size(); ++row) {
    std::size_t end = screen.find('\n', start);
    std::string line = screen.substr(start, end == std::string::npos ? std::string::npos : end - start);
    Place corner = find_text(line, "\u2514\u2500");
    if (row > top.row && corner.col == top.col && line.find("\u2518") != std::string::npos) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

bool ends(Tmux& tmux) {
  for (int i = 0; i < kPolls; ++i) {
    if (!tmux.alive()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::string line_of(const std::string& screen, const std::string& text) {
  Place at = find_text(screen, text);
  if (at.row < 0) return "";
  std::size_t start = 0;
  for (int row = 0; row < at.row; ++row) start = screen.find('\n', start) + 1;
  return screen.substr(start, screen.find('\n', start) - start);
}

// A newcomer's first valuation of the sample company and its removal, at an
// 80x24 terminal, with the keys the README gives.
TEST(UiTerminal, At80x24TheProgramsValueAndRemoveTheSampleWithTheReadmesKeys) {
  if (run({"tmux", "-V"}).status != 0) GTEST_SKIP() << "tmux is not installed";
  testenv::ScopedEnv env;
  const std::string bin = PROGRAMS_DIR;
  const std::string company = env.path("sample.qbw");
  ASSERT_EQ(0, run({bin + "/qbcompany", "create", SAMPLE_COMPANY, company}).status);

  Tmux tmux;
  ASSERT_TRUE(tmux.start(bin + "/quarnel", 80, 24, bin));
  std::string screen = tmux.wait_for("Quarnel");
  EXPECT_FALSE(screen.empty()) << tmux.screen();  // the start-up box shows the name
  tmux.keys("Enter");                              // and closes early

  screen = tmux.wait_for("[I Do Not Accept]");
  ASSERT_FALSE(screen.empty()) << tmux.screen();
  EXPECT_TRUE(frame_whole(screen, "License Agreement - Quarnel")) << screen;
  EXPECT_NE(std::string::npos, screen.find("continuing with the startup of the software.")) << screen;
  EXPECT_NE(std::string::npos, screen.find("[ I Accept ]")) << screen;
  tmux.keys("Tab");
  tmux.keys("Enter");

  screen = tmux.wait_for("for QuickBooks Enterprise Solutions");
  ASSERT_FALSE(screen.empty()) << tmux.screen();
  EXPECT_TRUE(frame_whole(screen, "Select Quarnel Edition")) << screen;
  tmux.keys("Down");
  tmux.keys("Enter");

  screen = tmux.wait_for("No QuickBooks file is opened.");
  ASSERT_FALSE(screen.empty()) << tmux.screen();
  EXPECT_TRUE(frame_whole(screen, "Quarnel")) << screen;
  for (const char* text : {"QuickBooks File :", "[...]", "Company Name :", "Valuation Start Date :",
                           "Current Valuation Up To Date :", "New Valuation Up To Date :", "[ Process ]",
                           "opened in QuickBooks before proceeding."}) {
    EXPECT_NE(std::string::npos, screen.find(text)) << text << "\n" << screen;
  }
  // Enter on the file field moves on to "...", which the next Enter presses.
  tmux.keys("Enter");
  tmux.keys("Enter");
  ASSERT_FALSE(tmux.wait_for("Files of type:").empty()) << tmux.screen();
  tmux.literal("~/sample.qbw");
  tmux.keys("Enter");
  screen = tmux.wait_for("Harbour Hardware");
  ASSERT_FALSE(screen.empty()) << tmux.screen();
  EXPECT_NE(std::string::npos, screen.find("never been performed")) << screen;

  tmux.keys("BTab");
  tmux.keys("BTab");
  tmux.literal("03012024");
  tmux.keys("BTab");
  tmux.keys("BTab");
  // A date typed over another replaces it whole.
  tmux.literal("02282024");
  tmux.literal("03152024");
  screen = tmux.wait_for("03/15/2024");
  ASSERT_FALSE(screen.empty()) << tmux.screen();
  EXPECT_NE(std::string::npos, line_of(screen, "Valuation Start Date :").find("03/01/2024")) << screen;
  EXPECT_NE(std::string::npos, line_of(screen, "New Valuation Up To Date :").find("03/15/2024")) << screen;
  // Enter on the date moves on to "Process" and does not end the program.
  tmux.keys("Enter");
  tmux.keys("Enter");
  screen = tmux.wait_for("Process completed");
  ASSERT_FALSE(screen.empty()) << tmux.screen();
  EXPECT_TRUE(frame_whole(screen, "Quarnel")) << screen;
  EXPECT_NE(std::string::npos, line_of(screen, "Current Valuation Up To Date :").find("03/15/2024")) << screen;
  tmux.keys("Escape");
  EXPECT_TRUE(ends(tmux)) << tmux.screen();

  // The assembly was valued with the rest, and the adjustments are booked.
  std::string report = testenv::read_file(env.path("Documents/Corvane/Quarnel Reports/sample/quarnel20240301_20240315.csv"));
  EXPECT_NE(std::string::npos, report.find("Build Assembly")) << report;
  std::string books = run({bin + "/qbcompany", "dump", company, "InventoryAdjustment"}).out;
  EXPECT_NE(std::string::npos, books.find("FIFO valuation"));

  // The removal tool, in the same terminal once the valuation program ended.
  Tmux& removal = tmux;
  ASSERT_TRUE(removal.start(bin + "/strikel", 80, 24, bin));
  ASSERT_FALSE(removal.wait_for("No QuickBooks file is opened.").empty()) << removal.screen();
  removal.keys("Tab");
  removal.keys("Enter");
  ASSERT_FALSE(removal.wait_for("Files of type:").empty()) << removal.screen();
  removal.literal(company);
  removal.keys("Enter");
  screen = removal.wait_for("File is opened.");
  ASSERT_FALSE(screen.empty()) << removal.screen();
  EXPECT_TRUE(frame_whole(screen, "Remove Quarnel")) << screen;
  EXPECT_NE(std::string::npos, screen.find("Remove the valuation within the specified period as below")) << screen;
  EXPECT_NE(std::string::npos, line_of(screen, "Current Valuation Up To Date :").find("03/15/2024")) << screen;
  removal.keys("BTab");
  removal.keys("BTab");
  removal.keys("Enter");
  screen = removal.wait_for("All FIFO inventory valuation has been removed");
  ASSERT_FALSE(screen.empty()) << removal.screen();
  EXPECT_TRUE(frame_whole(screen, "Remove Quarnel")) << screen;
  removal.keys("Escape");
  EXPECT_TRUE(ends(removal)) << removal.screen();
  books = run({bin + "/qbcompany", "dump", company, "InventoryAdjustment"}).out;
  EXPECT_EQ(std::string::npos, books.find("FIFO valuation"));
}

// Through the first start to the main window, choosing Premier.
bool reach_main_window(Tmux& tmux) {
  if (tmux.wait_for("Quarnel").empty()) return false;
  tmux.keys("Enter");
  if (tmux.wait_for("[I Do Not Accept]").empty()) return false;
  tmux.keys("Tab");
  tmux.keys("Enter");
  if (tmux.wait_for("for QuickBooks Enterprise Solutions").empty()) return false;
  tmux.keys("Down");
  tmux.keys("Enter");
  return !tmux.wait_for("No QuickBooks file is opened.").empty();
}

// Help opens the tutorial and the manual beside the program with the
// desktop's opener; without one it says so, as the shell does on Windows.
TEST(UiTerminal, HelpOpensTheTutorialAndTheManualWithTheDesktopsOpener) {
  if (run({"tmux", "-V"}).status != 0) GTEST_SKIP() << "tmux is not installed";
  testenv::ScopedEnv env;
  const std::string bin = PROGRAMS_DIR;
  ASSERT_TRUE(std::filesystem::exists(bin + "/tutorial/tutorial.html"));
  const std::string opener = env.path("opener");
  std::filesystem::create_directories(opener);
  // A stand-in opener that notes what it was asked to open (PATH holds only
  // its folder, so it uses nothing but the shell's builtins).
  testenv::write_file(opener + "/xdg-open", "#!/bin/sh\necho \"$1\" >> \"${0%/*}/opened\"\n");
  std::filesystem::permissions(opener + "/xdg-open", std::filesystem::perms::owner_all);

  Tmux tmux;
  ASSERT_TRUE(tmux.start(bin + "/quarnel", 80, 24, bin, opener));
  ASSERT_TRUE(reach_main_window(tmux)) << tmux.screen();
  tmux.keys("F10");
  tmux.keys("Right");
  tmux.keys("Down");
  tmux.keys("Enter");  // Help, Tutorial
  ASSERT_FALSE(tmux.wait_for("The tutorial will be displayed in the default browser").empty()) << tmux.screen();
  tmux.keys("Enter");
  std::string opened;
  for (int i = 0; i < kPolls && opened.empty(); ++i) {
    opened = testenv::read_file(opener + "/opened");
    if (opened.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ("tutorial/tutorial.html\n", opened);
  EXPECT_FALSE(tmux.wait_for("No QuickBooks file is opened.").empty()) << tmux.screen();
  tmux.keys("Escape");
  EXPECT_TRUE(ends(tmux)) << tmux.screen();

  // No opener installed: the shell's own message, and the program goes on.
  const std::string none = env.path("no-opener");
  std::filesystem::create_directories(none);
  ASSERT_TRUE(tmux.start(bin + "/quarnel", 80, 24, bin, none));
  ASSERT_FALSE(tmux.wait_for("Quarnel").empty()) << tmux.screen();
  tmux.keys("Enter");
  ASSERT_FALSE(tmux.wait_for("No QuickBooks file is opened.").empty()) << tmux.screen();
  tmux.keys("F10");
  tmux.keys("Right");
  tmux.keys("Enter");  // Help, User Manual
  ASSERT_FALSE(tmux.wait_for("The user manual will be displayed in the Adobe Reader").empty()) << tmux.screen();
  tmux.keys("Enter");
  std::string screen = tmux.wait_for("No program is set to open 'manual.pdf'");
  EXPECT_FALSE(screen.empty()) << tmux.screen();
  tmux.keys("Enter");
  EXPECT_FALSE(tmux.wait_for("No QuickBooks file is opened.").empty()) << tmux.screen();
  tmux.keys("Escape");
  EXPECT_TRUE(ends(tmux)) << tmux.screen();
}

}  // namespace
