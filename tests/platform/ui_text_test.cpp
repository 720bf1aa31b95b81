// The file dialog's filter and the terminal's text wrapping.
#include "platform/ui/backend.h"
#include "platform/ui/curses_draw.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>
#include <pwd.h>

namespace {

// The string alternates descriptions with pattern lists, each closed by a bar, so it splits into
// two pairs: Books with *.qbw and *.qba, then All Files with *.*. An empty filter gives an empty
// list.
TEST(UiFileFilter, PairsEndAtTheDoubleBarAndPatternsSplitAtSemicolons) {
  auto filters = ui::parse_filter("Books (*.qbw;*.qba)|*.qbw;*.qba|All Files (*.*)|*.*||");
  ASSERT_EQ(2u, filters.size());
  EXPECT_EQ((std::vector<std::string>{"*.qbw", "*.qba"}), filters[0].patterns);
  EXPECT_EQ("All Files (*.*)", filters[1].description);
  EXPECT_TRUE(ui::parse_filter("").empty());
}

TEST(UiFileFilter, PatternsMatchAsOnWindows) {
  struct {
    const char* name;
    const char* pattern;
    bool match;
  } const cases[] = {
      {"Acme.qbw", "*.qbw", true},      {"ACME.QBW", "*.qbw", true},  // names compare without case
      {"Acme.qbw.bak", "*.qbw", false}, {"README", "*.*", true},      // "*.*" takes names without a dot
      {"a.qbw", "?.qbw", true},         {"ab.qbw", "?.qbw", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.pattern);
    EXPECT_EQ(c.match, ui::matches_pattern(c.name, c.pattern));
  }
}

TEST(UiFileDialogPath, ATypedPathIsTakenAsAPersonMeansIt) {
  testenv::ScopedEnv env;
  const std::string home = env.root();
  // Root's home differs between systems, so the expected path is read from the user database, with
  // /root as the fallback when the entry or its directory is null.
  const passwd* root = getpwnam("root");
  const std::string root_home = root && root->pw_dir ? root->pw_dir : "/root";
  struct {
    const char* typed;
    std::string path;
  } const cases[] = {
      {"~/sample.qbw", home + "/sample.qbw"},
      {"~", home},
      {"~/books/", home + "/books"},
      {"sample.qbw", "/work/bin/sample.qbw"},  // from the folder shown
      {"../sample.qbw", "/work/sample.qbw"},
      {"..\\books\\acme.qbw", "/work/books/acme.qbw"},  // Windows' separator
      {"C:/x/../acme.qbw", "/work/bin/C:/acme.qbw"},
      {"/tmp//a/./b.qbw", "/tmp/a/b.qbw"},
      {"~nosuchuser-xq/a.qbw", "/work/bin/~nosuchuser-xq/a.qbw"},
      {"~root/a.qbw", root_home + "/a.qbw"},
  };
  // Relative names are joined to /work/bin before the dots are folded: ..\books\acme.qbw becomes
  // /work/books/acme.qbw. A drive letter is an ordinary folder name here, and ~ with an unknown
  // user stays as typed.
  for (const auto& c : cases) EXPECT_EQ(c.path, ui::typed_path(c.typed, "/work/bin")) << c.typed;
}

TEST(UiTextWrap, StaticTextBreaksAtBlanksAndLineFeeds) {
  // At width 12 "No QuickBooks" would need 13 columns, so "No" stands alone, while "file is" takes
  // 7 and adding " opened." would make 15.
  struct {
    const char* text;
    int width;
    std::vector<std::string> lines;
  } const cases[] = {
      {"File is opened.", 30, {"File is opened."}},
      {"No QuickBooks file is opened.", 12, {"No", "QuickBooks", "file is", "opened."}},
      {"one\n\ntwo", 10, {"one", "", "two"}},                         // an empty line stays
      {"Supercalifragilistic", 8, {"Supercal", "ifragili", "stic"}},  // a long word is cut
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.lines, ui::curses::wrap_text(c.text, c.width));
  }
  // A single & marks the shortcut letter and is dropped, and && yields one literal &.
  EXPECT_EQ("Swtich & Open", ui::curses::without_prefix("&Swtich && &Open"));
}

}  // namespace
