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
#include <algorithm>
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

// The tmux server of one test, on a socket in the test's own home (a test
// sets HOME first): it and its socket go with the test, so that no run of
// the tests leaves a dead socket behind.
class Tmux {
 public:
  Tmux() : socket_(std::string(std::getenv("HOME")) + "/tmux.socket") {}
  ~Tmux() {
    run({"tmux", "-S", socket_, "kill-server"});
    unlink(socket_.c_str());  // tmux leaves it, dead, when its server ends
  }
  /// The socket the running server listens on, as tmux itself reports it.
  std::string server_socket() {
    std::string path = run({"tmux", "-S", socket_, "display-message", "-p", "#{socket_path}"}).out;
    while (!path.empty() && path.back() == '\n') path.pop_back();
    return path;
  }

  bool start(const std::string& program, int cols = 100, int rows = 40, const std::string& folder = ".",
             const std::string& path = "") {
    std::vector<std::string> args{"tmux",
                                  "-S",
                                  socket_,
                                  "-f",
                                  "/dev/null",
                                  "new-session",
                                  "-d",
                                  "-s",
                                  "demo",
                                  "-x",
                                  std::to_string(cols),
                                  "-y",
                                  std::to_string(rows),
                                  "-c",
                                  folder,
                                  "env",
                                  "TERM=screen"};
    if (!path.empty()) args.push_back("PATH=" + path);
    args.push_back(program);
    return run(args).status == 0;
  }
  void keys(const std::string& key) { run({"tmux", "-S", socket_, "send-keys", "-t", "demo", key}); }
  void literal(const std::string& text) { run({"tmux", "-S", socket_, "send-keys", "-t", "demo", "-l", text}); }
  std::string screen() { return run({"tmux", "-S", socket_, "capture-pane", "-p", "-t", "demo"}).out; }
  bool alive() { return run({"tmux", "-S", socket_, "has-session", "-t", "demo"}).status == 0; }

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
  Result r = run({UI_TERMINAL_DEMO}, true);
  EXPECT_NE(0, r.status);
  EXPECT_NE(std::string::npos, r.out.find("needs a terminal")) << r.out;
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

  // An opener that cannot show the file (xdg-open without a desktop ends
  // with status 3): the shell says so with what the opener said.
  const std::string failing = env.path("failing-opener");
  std::filesystem::create_directories(failing);
  testenv::write_file(failing + "/xdg-open",
                      "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
  std::filesystem::permissions(failing + "/xdg-open", std::filesystem::perms::owner_all);
  ASSERT_TRUE(tmux.start(bin + "/quarnel", 80, 24, bin, failing));
  ASSERT_FALSE(tmux.wait_for("Quarnel").empty()) << tmux.screen();
  tmux.keys("Enter");
  ASSERT_FALSE(tmux.wait_for("No QuickBooks file is opened.").empty()) << tmux.screen();
  tmux.keys("F10");
  tmux.keys("Right");
  tmux.keys("Enter");  // Help, User Manual
  ASSERT_FALSE(tmux.wait_for("The user manual will be displayed in the Adobe Reader").empty()) << tmux.screen();
  tmux.keys("Enter");
  screen = tmux.wait_for("no method available for opening 'manual.pdf'");
  ASSERT_FALSE(screen.empty()) << tmux.screen();
  EXPECT_NE(std::string::npos, screen.find("Cannot open 'manual.pdf'")) << screen;
  EXPECT_NE(std::string::npos, screen.find("status 3")) << screen;
  tmux.keys("Enter");
  EXPECT_FALSE(tmux.wait_for("No QuickBooks file is opened.").empty()) << tmux.screen();
  tmux.keys("Escape");
  EXPECT_TRUE(ends(tmux)) << tmux.screen();
}

// The characters of a screen line in columns [from, to).
std::string columns(const std::string& line, int from, int to) {
  std::string out;
  int col = -1;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++col;
    if (col >= from && col < to) out += line[i];
  }
  return out;
}

std::vector<std::string> screen_lines(const std::string& screen) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(screen.substr(start, end - start));
  }
  lines.push_back(screen.substr(start));
  return lines;
}

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first);
}

// The text inside the "Status" group box as shown, a line a row, and
// whether it marks more below.
struct StatusRows {
  std::vector<std::string> rows;
  bool more = false;
};

StatusRows status_rows(const std::string& screen) {
  StatusRows out;
  Place top = find_text(screen, "\u250c Status ");
  if (top.row < 0) return out;
  std::vector<std::string> lines = screen_lines(screen);
  int right = find_text(lines[static_cast<std::size_t>(top.row)], "\u2510").col;
  for (std::size_t r = static_cast<std::size_t>(top.row) + 1; r < lines.size(); ++r) {
    const std::string& line = lines[r];
    if (columns(line, top.col, top.col + 1) == "\u2514") break;
    // The marks of more above or below stand on the frame or just inside it.
    const std::string end = columns(line, right - 2, right);
    bool inside = end == " v" || end == " ^";
    out.more = end == " v" || columns(line, right, right + 1) == "v";
    out.rows.push_back(trimmed(columns(line, top.col + 1, inside ? right - 1 : right)));
  }
  // Blank rows at the ends are the box's margin or a break between
  // paragraphs, which reading the words does not need.
  while (!out.rows.empty() && out.rows.back().empty()) out.rows.pop_back();
  while (!out.rows.empty() && out.rows.front().empty()) out.rows.erase(out.rows.begin());
  return out;
}

std::string words(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n' || c == ' ') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  return trimmed(out);
}

// The whole status, paged through with Page Down as far as it goes.
std::string whole_status(Tmux& tmux, std::string screen) {
  std::vector<std::string> all;
  for (int page = 0; page < 20; ++page) {
    StatusRows shown = status_rows(screen);
    // Pages overlap: the rows already read are not taken twice.
    std::size_t overlap = std::min(all.size(), shown.rows.size());
    while (overlap > 0 &&
           !std::equal(all.end() - static_cast<std::ptrdiff_t>(overlap), all.end(), shown.rows.begin())) {
      --overlap;
    }
    all.insert(all.end(), shown.rows.begin() + static_cast<std::ptrdiff_t>(overlap), shown.rows.end());
    if (!shown.more) break;
    tmux.keys("NPage");
    std::string next;
    for (int i = 0; i < kPolls && (next.empty() || next == screen); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      next = tmux.screen();
    }
    screen = tmux.wait_for(status_rows(next).rows.empty() ? "" : status_rows(next).rows.front());
  }
  std::string text;
  for (const std::string& row : all) text += row + "\n";
  return words(text);
}

// Every line of the longest status of each program can be read at 80x24:
// the valuation program's for a never-valued file with an assembly in the
// Pro edition, the removal tool's for a file QuickBooks does not let it open.
TEST(UiTerminal, At80x24TheLongestStatusOfEachProgramReadsWhole) {
  if (run({"tmux", "-V"}).status != 0) GTEST_SKIP() << "tmux is not installed";
  testenv::ScopedEnv env;
  const std::string bin = PROGRAMS_DIR;
  const std::string company = env.path("sample.qbw");
  ASSERT_EQ(0, run({bin + "/qbcompany", "create", SAMPLE_COMPANY, company}).status);

  Tmux tmux;
  ASSERT_TRUE(tmux.start(bin + "/quarnel", 80, 24, bin));
  ASSERT_FALSE(tmux.wait_for("Quarnel").empty()) << tmux.screen();
  tmux.keys("Enter");
  ASSERT_FALSE(tmux.wait_for("[I Do Not Accept]").empty()) << tmux.screen();
  tmux.keys("Tab");
  tmux.keys("Enter");
  ASSERT_FALSE(tmux.wait_for("for QuickBooks Enterprise Solutions").empty()) << tmux.screen();
  tmux.keys("Enter");  // the Pro edition, as preselected
  ASSERT_FALSE(tmux.wait_for("No QuickBooks file is opened.").empty()) << tmux.screen();
  tmux.keys("Enter");
  tmux.keys("Enter");
  ASSERT_FALSE(tmux.wait_for("Files of type:").empty()) << tmux.screen();
  tmux.literal("~/sample.qbw");
  tmux.keys("Enter");
  std::string screen = tmux.wait_for("Harbour Hardware");
  ASSERT_FALSE(screen.empty()) << tmux.screen();
  screen = tmux.wait_for("Warning : Assembly items");
  ASSERT_FALSE(screen.empty()) << tmux.screen();
  EXPECT_TRUE(frame_whole(screen, "Quarnel")) << screen;
  EXPECT_EQ(words("Warning : Assembly items are not supported in this edition and no calculation will be performed "
                  "on them.  You can select to continue with this edition but calculation will only be performed on "
                  "items other than the assembly item.\n\nFIFO inventory valuation has never been performed on this "
                  "file. You are required to select a start date before clicking the \"Process\" button to perform "
                  "the valuation.\n\nIMPORTANT : The valuation will MODIFY your current QuickBooks Company file.  "
                  "You are recommended to backup before proceeding."),
            whole_status(tmux, screen));
  tmux.keys("Escape");
  EXPECT_TRUE(ends(tmux)) << tmux.screen();

  // QuickBooks refuses the removal tool the file: its longest message.
  ASSERT_EQ(0, run({bin + "/qbcompany", "fault", company, "request=1", "hresult=0x8004041D"}).status);
  ASSERT_TRUE(tmux.start(bin + "/strikel", 80, 24, bin));
  ASSERT_FALSE(tmux.wait_for("No QuickBooks file is opened.").empty()) << tmux.screen();
  tmux.keys("Tab");
  tmux.keys("Enter");
  ASSERT_FALSE(tmux.wait_for("Files of type:").empty()) << tmux.screen();
  tmux.literal(company);
  tmux.keys("Enter");
  screen = tmux.wait_for("File open failed.");
  ASSERT_FALSE(screen.empty()) << tmux.screen();
  EXPECT_TRUE(frame_whole(screen, "Remove Quarnel")) << screen;
  EXPECT_EQ(
      words(
          "File open failed. It has the following error :\nFailure in sending XML : Error = 8004041d, This application is not allowed to log into this "
          "QuickBooks company data file automatically. The QuickBooks administrator can grant permission for "
          "an automatic login through the Integrated Application preferences."),
      whole_status(tmux, screen));
  tmux.keys("Escape");
  EXPECT_TRUE(ends(tmux)) << tmux.screen();
}

}  // namespace
