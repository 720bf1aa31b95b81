// A paged query lets waiting window messages through between its pages while
// the busy dialog shows, and only then.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tessel/qbprogressdlg.h"
#include "platform/uitest/driver.h"
#include "tests/support/main_dialog.h"
#include "tests/support/testenv.h"
#include "tests/tessel/scripted_transport.h"

namespace {

using testui::kPing;
using testui::MainDlg;

std::string page(int remaining) {
  return scripted::reply(
      "ItemInventoryQueryRs",
      std::string(scripted::kOk) + " iteratorRemainingCount=\"" + std::to_string(remaining) + "\" iteratorID=\"{1}\"",
      "");
}

class QbQueryPump : public ::testing::Test {
 protected:
  QbQueryPump() { app_.m_pMainWnd = &main_; }
  ~QbQueryPump() override { DestroyProgressDlg(); }

  // Each request posts a message and notes how many were handled before it.
  std::vector<int> run_three_pages() {
    scripted::Transport qb(env_.root().c_str());
    std::vector<int> handled;
    qb.on_request = [&] {
      handled.push_back(main_.pings);
      main_.PostMessage(kPing);
    };
    qb.answer(page(2));
    qb.answer(page(1));
    qb.answer(page(0));
    delete qb.QueryItemInventory(nullptr);
    return handled;
  }

  testenv::ScopedEnv env_;
  ui::test::Driver d_;
  CWinApp app_;
  MainDlg main_;
};

}  // namespace

TEST_F(QbQueryPump, PagesPumpMessagesOnlyWhileTheBusyDialogShows) {
  EXPECT_EQ(std::vector<int>({0, 0, 0}), run_three_pages());
  d_.run_until_idle();
  ShowProgressDlg();
  main_.pings = 0;
  // the message of page 1 is handled before page 2 goes out, and so on
  EXPECT_EQ(std::vector<int>({0, 1, 2}), run_three_pages());
  HideProgressDlg();
}
