// The programs at a terminal, seen from outside: each runs in a tmux pane
// (tests/support/tmux.h) at 80x24, driven with the keys the README gives.
// Skipped where tmux is missing.
#include "tests/support/testenv.h"
#include "tests/support/tmux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace {

using tmuxtest::find_text;
using tmuxtest::kPolls;
using tmuxtest::Place;
using tmuxtest::run;
using tmuxtest::Tmux;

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

// From a program's main window, the keys that reach "..." and press it, the
// path typed into the file dialog, and the screen once the window shows
// `status`.
void open_company(Tmux& tmux, std::initializer_list<const char*> to_browse, const std::string& path, const char* status,
                  std::string* screen) {
  for (const char* key : to_browse) tmux.keys(key);
  ASSERT_FALSE(tmux.wait_for("Files of type:").empty()) << tmux.screen();
  tmux.literal(path);
  tmux.keys("Enter");
  *screen = tmux.wait_for(status);
  ASSERT_FALSE(screen->empty()) << tmux.screen();
}

// The removal tool started at 80x24, the company opened in it.
void open_in_removal_tool(Tmux& tmux, const std::string& bin, const std::string& company, const char* status,
                          std::string* screen) {
  ASSERT_TRUE(tmux.start(bin + "/strikel", 80, 24, bin));
  ASSERT_FALSE(tmux.wait_for("No QuickBooks file is opened.").empty()) << tmux.screen();
  open_company(tmux, {"Tab", "Enter"}, company, status, screen);
}

// A newcomer's first valuation of the sample company and its removal, at an
// 80x24 terminal, with the keys the README gives.
TEST(ProgramsAtTheTerminal, At80x24TheProgramsValueAndRemoveTheSampleWithTheReadmesKeys) {
  if (run({"tmux", "-V"}).status != 0) GTEST_SKIP() << "tmux is not installed";
  testenv::ScopedEnv env;
  const std::string bin = PROGRAMS_DIR;
  const std::string company = env.path("sample.qbw");
  ASSERT_EQ(0, run({bin + "/qbcompany", "create", SAMPLE_COMPANY, company}).status);

  Tmux tmux;
  ASSERT_TRUE(tmux.start(bin + "/quarnel", 80, 24, bin));
  std::string screen = tmux.wait_for("Quarnel");
  EXPECT_FALSE(screen.empty()) << tmux.screen();  // the start-up box shows the name
  tmux.keys("Enter");                             // and closes early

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
  for (const char* text :
       {"QuickBooks File :", "[...]", "Company Name :", "Valuation Start Date :", "Current Valuation Up To Date :",
        "New Valuation Up To Date :", "[ Process ]", "opened in QuickBooks before proceeding."}) {
    EXPECT_NE(std::string::npos, screen.find(text)) << text << "\n" << screen;
  }
  // Enter on the file field moves on to "...", which the next Enter presses.
  ASSERT_NO_FATAL_FAILURE(open_company(tmux, {"Enter", "Enter"}, "~/sample.qbw", "Harbour Hardware", &screen));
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
  std::string report =
      testenv::read_file(env.path("Documents/Corvane/Quarnel Reports/sample/quarnel20240301_20240315.csv"));
  EXPECT_NE(std::string::npos, report.find("Build Assembly")) << report;
  std::string books = run({bin + "/qbcompany", "dump", company, "InventoryAdjustment"}).out;
  EXPECT_NE(std::string::npos, books.find("FIFO valuation"));

  // The removal tool, in the same terminal once the valuation program ended.
  Tmux& removal = tmux;
  ASSERT_NO_FATAL_FAILURE(open_in_removal_tool(removal, bin, company, "File is opened.", &screen));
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

// A later start (the licence and the edition are asked the first time only)
// with only `path` on PATH, through Help, User Manual and the notice before
// the manual is opened.
void ask_for_the_manual(Tmux& tmux, const std::string& bin, const std::string& path) {
  ASSERT_TRUE(tmux.start(bin + "/quarnel", 80, 24, bin, path));
  ASSERT_FALSE(tmux.wait_for("Quarnel").empty()) << tmux.screen();
  tmux.keys("Enter");
  ASSERT_FALSE(tmux.wait_for("No QuickBooks file is opened.").empty()) << tmux.screen();
  tmux.keys("F10");
  tmux.keys("Right");
  tmux.keys("Enter");  // Help, User Manual
  ASSERT_FALSE(tmux.wait_for("The user manual will be displayed in the Adobe Reader").empty()) << tmux.screen();
  tmux.keys("Enter");
}

// Help opens the tutorial and the manual beside the program with the
// desktop's opener; without one it says so, as the shell does on Windows.
TEST(ProgramsAtTheTerminal, HelpOpensTheTutorialAndTheManualWithTheDesktopsOpener) {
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
  ASSERT_NO_FATAL_FAILURE(ask_for_the_manual(tmux, bin, none));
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
  ASSERT_NO_FATAL_FAILURE(ask_for_the_manual(tmux, bin, failing));
  screen = tmux.wait_for("no method available for opening 'manual.pdf'");
  ASSERT_FALSE(screen.empty()) << tmux.screen();
  EXPECT_NE(std::string::npos, screen.find("Cannot open 'manual.pdf'")) << screen;
  EXPECT_NE(std::string::npos, screen.find("status 3")) << screen;
  tmux.keys("Enter");
  EXPECT_FALSE(tmux.wait_for("No QuickBooks file is opened.").empty()) << tmux.screen();
  tmux.keys("Escape");
  EXPECT_TRUE(ends(tmux)) << tmux.screen();

  // What it said taller than the screen: Page Down pages the message as it
  // does a status, down to its last line.
  const std::string talkative = env.path("talkative-opener");
  std::filesystem::create_directories(talkative);
  std::string complaint = "#!/bin/sh\n";
  for (int i = 1; i <= 30; ++i) complaint += "echo \"complaint line " + std::to_string(i) + "\" >&2\n";
  testenv::write_file(talkative + "/xdg-open", complaint + "exit 3\n");
  std::filesystem::permissions(talkative + "/xdg-open", std::filesystem::perms::owner_all);
  ASSERT_NO_FATAL_FAILURE(ask_for_the_manual(tmux, bin, talkative));
  screen = tmux.wait_for("complaint line 1 ");
  ASSERT_FALSE(screen.empty()) << tmux.screen();
  EXPECT_EQ(std::string::npos, screen.find("complaint line 30")) << screen;
  tmux.keys("NPage");
  tmux.keys("NPage");
  EXPECT_FALSE(tmux.wait_for("complaint line 30").empty()) << tmux.screen();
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
TEST(ProgramsAtTheTerminal, At80x24TheLongestStatusOfEachProgramReadsWhole) {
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
  std::string screen;
  ASSERT_NO_FATAL_FAILURE(open_company(tmux, {"Enter", "Enter"}, "~/sample.qbw", "Harbour Hardware", &screen));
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
  ASSERT_NO_FATAL_FAILURE(open_in_removal_tool(tmux, bin, company, "File open failed.", &screen));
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
