// The event log: its entries, its life with the connection, its switches and
// what it does when the folder is missing or cannot be made.
#include <gtest/gtest.h>

#include <clocale>

#include <string>

#include "Tessel/tessel.h"
#include "tests/support/testenv.h"

namespace {

class QbEventLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 14:03:09 on 5 January 2011, whatever the real clock says
    afx::set_current_time_source([] { return CTime(2011, 1, 5, 14, 3, 9).GetTime(); });
  }
  void TearDown() override { afx::set_current_time_source(nullptr); }

  std::string log_text(const std::string& folder) { return testenv::read_file(folder + "/qbevent.log"); }

  testenv::ScopedEnv env_{"EST5EDT"};
};

}  // namespace

TEST_F(QbEventLogTest, EntryIsTimeTextAndOneLineFeed) {
  // month names stay English under another locale (when one is installed)
  const std::string saved = setlocale(LC_TIME, nullptr);
  setlocale(LC_TIME, "de_DE.UTF-8");
  {
    CQbEventLog log(env_.root().c_str());
    log.Write("<QBXML>\n<a/>\n</QBXML>");
    log.Write("Failure in sending XML : Error = 80040400\n");
  }
  setlocale(LC_TIME, saved.c_str());
  EXPECT_EQ("14:03:09, January 05, 2011 <QBXML>\n<a/>\n</QBXML>\n"
            "14:03:09, January 05, 2011 Failure in sending XML : Error = 80040400\n\n",
            log_text(env_.root()));
}

TEST_F(QbEventLogTest, EachConnectionRecreatesTheLog) {
  {
    CQbEventLog first(env_.root().c_str());
    first.Write("first connection");
  }
  {
    CQbEventLog second(env_.root().c_str());
    second.Write("second");
  }
  EXPECT_EQ("14:03:09, January 05, 2011 second\n", log_text(env_.root()));
}

TEST_F(QbEventLogTest, DisableStopsEntriesAndEnableAppendsAgain) {
  CQbEventLog log(env_.root().c_str());
  log.Write("one");
  log.Disable();
  log.Write("lost");
  log.Enable();
  log.Write("two");
  EXPECT_EQ("14:03:09, January 05, 2011 one\n14:03:09, January 05, 2011 two\n", log_text(env_.root()));
}

TEST_F(QbEventLogTest, NullFolderMeansTheCurrentFolder) {
  {
    testenv::WorkingFolder here(env_.root());
    CQbEventLog log(nullptr);
    log.Write("here");
  }
  EXPECT_EQ("14:03:09, January 05, 2011 here\n", log_text(env_.root()));
}

TEST_F(QbEventLogTest, MissingFolderIsCreatedLevelByLevel) {
  // named with backslashes, as the programs name their folders
  std::string folder = env_.root() + "\\AppData\\Corvane";
  {
    CQbEventLog log(folder.c_str());
    log.Write("made");
  }
  EXPECT_EQ("14:03:09, January 05, 2011 made\n", log_text(env_.root() + "/AppData/Corvane"));
}

TEST_F(QbEventLogTest, LogThatCannotBeOpenedStaysQuiet) {
  // a file where the folder should be: nothing can be created there
  testenv::write_file(env_.path("blocked"), "not a folder");
  CQbEventLog log(env_.path("blocked").c_str());
  log.Write("nowhere");
  log.Enable();
  log.Write("still nowhere");
  EXPECT_EQ("not a folder", testenv::read_file(env_.path("blocked")));
}

TEST_F(QbEventLogTest, RequestLayerLogsItsFailures) {
  {
    CQbRequestBase layer("Quarnel", "Corvane", env_.root().c_str());
    layer.SetLastError("Failure in sending XML : Error = 80040402\n");
    EXPECT_STREQ("Failure in sending XML : Error = 80040402\n", layer.GetLastError());
    layer.DisableEventLog();
    layer.SetLastError("not logged");
    layer.EnableEventLog();
    layer.SetLastError("logged");
  }
  EXPECT_EQ("14:03:09, January 05, 2011 Failure in sending XML : Error = 80040402\n\n"
            "14:03:09, January 05, 2011 logged\n",
            log_text(env_.root()));
}
