// The busy dialog on the headless window system, with a modeless dialog as
// the program's main window.
#include "Tessel/qbprogressdlg.h"

#include "platform/uitest/driver.h"
#include "tests/support/main_dialog.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testui::kGoButton;
using testui::kPing;
using testui::MainDlg;

class IdleApp : public CWinApp {
 public:
  std::vector<LONG> idle_counts;
  // Records the count and passes the call on, so the base class still does its idle work and its
  // result still decides whether idling continues.
  BOOL OnIdle(LONG lCount) override {
    idle_counts.push_back(lCount);
    return CWinApp::OnIdle(lCount);
  }
};

class BusyDialog : public ::testing::Test {
 protected:
  BusyDialog() { app_.m_pMainWnd = &main_; }
  // This body runs before the members are destroyed, so the dialog goes while the main window and
  // the application object still exist. It also keeps the global dialog from leaking into the next
  // test.
  ~BusyDialog() override { DestroyProgressDlg(); }

  int bar() const { return g_pProgressDlg->m_progress.GetPos(); }
  // One timer period is 2000 ms. Advancing the clock alone moves nothing; the bar changes when the
  // pump delivers the timer message.
  void tick() {
    d_.advance(2000);
    PumpWaitingMessages();
  }
  int busy_windows() const {
    int n = 0;
    for (HWND h : ui::top_levels()) n += ui::find(h)->template_id == CQbProgressDlg::IDD;
    return n;
  }

  // Members are built in this order and destroyed in reverse, so the environment and the driver
  // are there before the first window and outlast the last one.
  testenv::ScopedEnv env_;
  ui::test::Driver d_;
  IdleApp app_;
  MainDlg main_;
};

TEST_F(BusyDialog, PumpsNothingBeforeTheFirstShowOrAfterHide) {
  HideProgressDlg();  // no dialog yet: nothing happens
  EXPECT_EQ(nullptr, g_pProgressDlg);
  // The message stays queued through the pump below, which returns without dispatching or idling
  // as long as no dialog is shown. The show further down then finds it.
  main_.PostMessage(kPing);
  PumpWaitingMessages();
  EXPECT_EQ(0, main_.pings);
  EXPECT_TRUE(app_.idle_counts.empty());

  ShowProgressDlg();  // pumps once: the waiting message is handled
  EXPECT_EQ(1, main_.pings);
  EXPECT_TRUE(g_pProgressDlg->IsWindowVisible());
  EXPECT_EQ("Communicating with QuickBooks...", d_.text(IDC_STATIC));

  HideProgressDlg();
  EXPECT_FALSE(g_pProgressDlg->IsWindowVisible());
  main_.PostMessage(kPing);
  PumpWaitingMessages();
  EXPECT_EQ(1, main_.pings);
}

TEST_F(BusyDialog, BarCountsTwoSecondTicksToNineteenThenStartsOver) {
  ShowProgressDlg();
  EXPECT_EQ(0, bar());
  d_.advance(1999);
  PumpWaitingMessages();
  EXPECT_EQ(0, bar());
  d_.advance(1);
  PumpWaitingMessages();
  EXPECT_EQ(1, bar());
  // The bar is at 1 here, so 18 more ticks bring it to 19. The 20th tick of the test wraps it to 0
  // and the 21st gives 1 again.
  for (int i = 2; i <= 19; ++i) tick();
  EXPECT_EQ(19, bar());
  tick();
  EXPECT_EQ(0, bar());
  tick();
  EXPECT_EQ(1, bar());
}

TEST_F(BusyDialog, SecondShowReusesTheDialogAndResetsTheBar) {
  ShowProgressDlg();
  CQbProgressDlg* first = g_pProgressDlg;
  tick();
  tick();
  EXPECT_EQ(2, bar());
  ShowProgressDlg();
  EXPECT_EQ(first, g_pProgressDlg);
  EXPECT_EQ(1, busy_windows());
  EXPECT_EQ(0, bar());
  // The restarted timer counts its period from the second show.
  d_.advance(1999);
  PumpWaitingMessages();
  EXPECT_EQ(0, bar());
}

TEST_F(BusyDialog, HiddenBarStopsAndKeepsItsPosition) {
  ShowProgressDlg();
  tick();
  tick();
  tick();
  HideProgressDlg();
  // Five periods pass while hidden, so a timer left running would have moved the bar from 3 to 8.
  d_.advance(10000);
  d_.run_until_idle();  // no timer left to deliver
  EXPECT_EQ(3, bar());
  ShowProgressDlg();
  EXPECT_EQ(0, bar());
}

TEST_F(BusyDialog, MainWindowTakesNoInputWhileTheDialogIsVisible) {
  ShowProgressDlg();
  EXPECT_FALSE(main_.IsWindowEnabled());
  ::PostMessageA(::GetDlgItem(main_.m_hWnd, kGoButton), ui::kClick, 0, 0);
  main_.PostMessage(kPing);  // not input: still handled
  tick();
  EXPECT_EQ(0, main_.goes);
  EXPECT_EQ(1, main_.pings);
  EXPECT_EQ(1, bar());  // timers run on

  HideProgressDlg();
  EXPECT_TRUE(main_.IsWindowEnabled());
  // One click now gives a count of 1, so the click posted while the window was disabled was
  // dropped and not merely delayed.
  EXPECT_TRUE(d_.click(kGoButton));
  d_.run_until_idle();
  EXPECT_EQ(1, main_.goes);
}

TEST_F(BusyDialog, MenuChoiceQueuedBehindTheCommandDoesNotRunDuringIt) {
  // The user picks Process and at once Close from the system menu: both
  // wait in the queue when the command starts its work.
  bool closed_during_work = false;
  // The lambda refers to a local by reference, which works because it runs inside run_until_idle
  // below, before the test body ends.
  main_.on_go = [&] {
    ShowProgressDlg();
    tick();
    closed_during_work = !main_.IsWindowVisible();
    HideProgressDlg();
  };
  EXPECT_TRUE(d_.click(kGoButton));
  EXPECT_TRUE(d_.command(SC_CLOSE));
  d_.run_until_idle();
  EXPECT_EQ(1, main_.goes);
  EXPECT_FALSE(closed_during_work);
}

TEST_F(BusyDialog, QuitTakenWhilePumpingIsPostedAgainAndStopsThePump) {
  ShowProgressDlg();
  // Showing the dialog pumps once and may idle, so the counts are cleared to leave those of the
  // pump under test.
  app_.idle_counts.clear();
  ::PostQuitMessage(5);
  d_.advance(2000);  // a tick waits behind the quit
  PumpWaitingMessages();
  EXPECT_EQ(0, bar());
  EXPECT_EQ((std::vector<LONG>{0, 1}), app_.idle_counts);  // idle processing still ran
  MSG msg;
  ASSERT_TRUE(::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(UINT(WM_QUIT), msg.message);
  // The quit posted above carried 5 and the one left in the queue carries 0, so the exit code does
  // not survive the pump.
  EXPECT_EQ(WPARAM(0), msg.wParam);
}

TEST_F(BusyDialog, MadeAnewWhenItsWindowWentWithTheMainWindow) {
  ShowProgressDlg();
  HideProgressDlg();
  main_.DestroyWindow();  // owned windows go with their owner
  // The C++ object outlives its window: the pointer can still be read here although its handle is
  // dead. A show therefore cannot go by the pointer alone when it decides whether to reuse the
  // dialog.
  EXPECT_FALSE(::IsWindow(g_pProgressDlg->m_hWnd));
  ShowProgressDlg();
  ASSERT_NE(nullptr, g_pProgressDlg);
  EXPECT_TRUE(g_pProgressDlg->IsWindowVisible());
}

}  // namespace
