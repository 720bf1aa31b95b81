// Dialogs, controls, message maps and the queue, driven headless.
#include "platform/afxwin/afxwin.h"
#include "platform/uitest/driver.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs dialogs through a scripted driver instead of a person. A test queues steps with then(), and
// DoModal's loop carries them out, so the steps must be queued before DoModal and one of them has
// to end the loop. Input goes through the message queue, which is why its effect is checked in a
// later step or after run_until_idle. The dialogs record their handler calls in a log or a
// counter, compared with the expected one mostly after the loop has ended.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kButton = kChild | WS_TABSTOP;

// One dialog with the controls the programs use; the radios 201-203 are one
// group (201 starts it), 204 starts the next.
const ui::Resources kResources = {
    {{300,
      "Test",
      WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
      0,
      "MS Shell Dlg",
      8,
      0,
      0,
      200,
      120,
      310,
      {{IDOK, WC_BUTTON, "OK", 10, 100, 50, 14, kButton | BS_DEFPUSHBUTTON, 0},
       {IDCANCEL, WC_BUTTON, "Cancel", 70, 100, 50, 14, kButton, 0},
       {101, WC_BUTTON, "Run", 130, 100, 50, 14, kButton, 0},
       {102, WC_BUTTON, "Off", 130, 80, 50, 14, kButton | WS_DISABLED, 0},
       {110, WC_STATIC, "", 10, 10, 180, 20, kChild, 0},
       {120, DATETIMEPICK_CLASS, "", 10, 40, 76, 13, kButton, 0},
       {201, WC_BUTTON, "One", 10, 60, 50, 10, kChild | WS_GROUP | BS_AUTORADIOBUTTON, 0},
       {202, WC_BUTTON, "Two", 60, 60, 50, 10, kChild | BS_AUTORADIOBUTTON, 0},
       {203, WC_BUTTON, "Three", 110, 60, 50, 10, kChild | BS_AUTORADIOBUTTON, 0},
       {204, WC_BUTTON, "Other", 160, 60, 30, 10, kChild | WS_GROUP | BS_AUTORADIOBUTTON, 0}}},
     {301,
      "",
      WS_POPUP | WS_VISIBLE,
      0,
      "MS Sans Serif",
      8,
      0,
      0,
      100,
      40,
      0,
      {{401, WC_BUTTON, "Tick", 10, 10, 50, 14, kButton, 0}}}},
    {{310, {{"&File", {{32775, "&Open"}, {0, ""}, {32772, "E&xit"}}}}}},
    {{101, "&About Test..."}},
    {},
    {},
    {}};
// Defined after kResources so that the table is built before it is registered: objects at
// namespace scope in one source file are constructed in the order of their definitions.
const ui::ResourceRegistration kRegistered(kResources);

// Logs handler calls by name, so a test can check both which handlers ran and in what order.
// on_run lets a test decide what button 101 does; it may stay empty.
class TestDlg : public CDialog {
 public:
  explicit TestDlg(CWnd* parent = nullptr) : CDialog(300, parent) {}
  std::vector<std::string> calls;
  CDateTimeCtrl m_date;
  // Written only by OnOK; after another ending it still has its initial value.
  CTime picked;
  std::function<void(TestDlg&)> on_run;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    CDialog::DoDataExchange(pDX);
    // Ties m_date to control 120. The tests' steps run inside DoModal, when this has been done,
    // and so can use m_date directly.
    DDX_Control(pDX, 120, m_date);
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    calls.push_back("init");
    return TRUE;
  }
  void OnOK() override {
    // Read before the base OnOK ends the dialog, while the picker still has a window to ask.
    m_date.GetTime(picked);
    calls.push_back("ok");
    CDialog::OnOK();
  }
  afx_msg void OnRun() {
    calls.push_back("run");
    if (on_run) on_run(*this);
  }
  afx_msg void OnFileOpen() { calls.push_back("open"); }
  // Sends WM_CLOSE rather than calling EndDialog, so the dialog's own close handling picks the
  // result, IDCANCEL.
  afx_msg void OnFileExit() { SendMessage(WM_CLOSE); }
  DECLARE_MESSAGE_MAP()
};

// IDOK and IDCANCEL have no entry here and are left to CDialog's map. OnOK is virtual, so the OK
// button still reaches the override above.
BEGIN_MESSAGE_MAP(TestDlg, CDialog)
ON_BN_CLICKED(101, &TestDlg::OnRun)
ON_COMMAND(32775, &TestDlg::OnFileOpen)
ON_COMMAND(32772, &TestDlg::OnFileExit)
END_MESSAGE_MAP()

class UiDialog : public ::testing::Test {
 protected:
  // Declared before the driver, so it is set up first and torn down last.
  testenv::ScopedEnv env_;
  ui::test::Driver d_;
};

TEST_F(UiDialog, ButtonHandlerRunsInsideTheModalLoop) {
  TestDlg dlg;
  d_.then([&] {
    EXPECT_EQ("Test", d_.caption());
    EXPECT_TRUE(d_.click(101));
  });
  // A step of its own, so that the handler of 101 has run by the time OK ends the dialog; the log
  // then reads init, run, ok.
  d_.then([&] { EXPECT_TRUE(d_.click(IDOK)); });
  EXPECT_EQ(IDOK, dlg.DoModal());
  EXPECT_EQ((std::vector<std::string>{"init", "run", "ok"}), dlg.calls);
  EXPECT_EQ(nullptr, dlg.m_hWnd);  // the window went with the loop
}

TEST_F(UiDialog, EachWayOfEndingGivesItsResult) {
  struct Case {
    const char* what;
    std::function<void(ui::test::Driver&)> act;
    INT_PTR result;
  } const cases[] = {
      {"OK button", [](ui::test::Driver& d) { d.click(IDOK); }, IDOK},
      {"Cancel button", [](ui::test::Driver& d) { d.click(IDCANCEL); }, IDCANCEL},
      {"Escape", [](ui::test::Driver& d) { d.press_escape(); }, IDCANCEL},
      // Focus starts on OK, the first control Tab reaches.
      {"Enter", [](ui::test::Driver& d) { d.press_enter(); }, IDOK},
      // Enter on a focused push button presses that button, not the default one.
      {"Enter on Cancel",
       [](ui::test::Driver& d) {
         // Cancel follows OK in the template, so one Tab from the starting focus reaches it.
         d.press(VK_TAB);
         d.press_enter();
       },
       IDCANCEL},
      // A focused radio or check box leaves Enter to the default button.
      {"Enter on a radio",
       [](ui::test::Driver& d) {
         // The click gives the radio the focus as well as the mark, so Enter is pressed with no
         // push button focused.
         d.click(202);
         d.press_enter();
       },
       IDOK},
      // Space presses the focused push button.
      {"Space on Cancel",
       [](ui::test::Driver& d) {
         d.press(VK_TAB);
         d.press(VK_SPACE);
       },
       IDCANCEL},
      {"File Exit closes as Cancel", [](ui::test::Driver& d) { d.command(32772); }, IDCANCEL},
      {"system menu Close", [](ui::test::Driver& d) { d.command(SC_CLOSE); }, IDCANCEL},
      {"handler's own result", [](ui::test::Driver& d) { d.click(101); }, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDlg dlg;
    // Installed in each case but reached only by the one that clicks 101. As 42 is neither IDOK
    // nor IDCANCEL, it must have come from this EndDialog.
    dlg.on_run = [](TestDlg& self) { self.EndDialog(42); };
    // The step holds c by reference, which is enough because DoModal runs it within the same pass
    // of the loop.
    d_.then([&] { c.act(d_); });
    EXPECT_EQ(c.result, dlg.DoModal());
  }
}

TEST_F(UiDialog, DisabledControlsAndMissingCommandsTakeNoInput) {
  TestDlg dlg;
  d_.then([&] {
    EXPECT_FALSE(d_.click(102));     // disabled
    EXPECT_FALSE(d_.click(999));     // no such control
    EXPECT_FALSE(d_.command(4711));  // not on the menu
    EXPECT_TRUE(d_.command(32775));
    // Button 101 is enabled in the template and turned off only now, so the refusal below has to
    // follow the window's present state, not the style it was created with.
    dlg.GetDlgItem(101)->EnableWindow(FALSE);
    EXPECT_FALSE(d_.click(101));
    d_.click(IDCANCEL);
  });
  dlg.DoModal();
  // Neither run nor ok is in the log: the refused click reached no handler, and Cancel does not
  // pass through OnOK.
  EXPECT_EQ((std::vector<std::string>{"init", "open"}), dlg.calls);
}

TEST_F(UiDialog, AutomaticRadiosClearTheRestOfTheirGroupOnly) {
  TestDlg dlg;
  d_.then([&] {
    // Marks one radio in each group without any input, so the click on 202 finds one to clear,
    // 203, and one to leave alone, 204.
    dlg.CheckRadioButton(201, 203, 203);
    dlg.CheckDlgButton(204, BST_CHECKED);
    d_.click(202);
  });
  d_.then([&] {
    EXPECT_FALSE(d_.checked(201));
    EXPECT_TRUE(d_.checked(202));
    EXPECT_FALSE(d_.checked(203));
    EXPECT_TRUE(d_.checked(204));  // another group
    EXPECT_EQ(UINT(BST_CHECKED), dlg.IsDlgButtonChecked(202));
    d_.click(201);
  });
  d_.then([&] {
    EXPECT_TRUE(d_.checked(201));
    EXPECT_FALSE(d_.checked(202));
    // Space picks the radio that Tab reached.
    d_.press(VK_TAB);
    d_.press(VK_SPACE);
  });
  d_.then([&] {
    EXPECT_FALSE(d_.checked(201));
    EXPECT_TRUE(d_.checked(202));
    d_.click(IDCANCEL);
  });
  dlg.DoModal();
}

TEST_F(UiDialog, DatePickerExchangesItsDateWithTheDialog) {
  TestDlg dlg;
  d_.then([&] {
    // The picker does not show 14:05, but the time has to outlast set_date below: picked is to be
    // 02/28/2011 with the hour still 14.
    dlg.m_date.SetTime(CTime(2010, 6, 30, 14, 5, 0));
    EXPECT_EQ("06/30/2010", d_.text(120));
    // Every way of reading a window's text gives the picker's date.
    CString text;
    dlg.m_date.GetWindowText(text);
    EXPECT_STREQ("06/30/2010", text);
    // The terminating null is not counted. WM_GETTEXT below returns the same 10, although its
    // buffer needs room for 11.
    EXPECT_EQ(10, dlg.m_date.GetWindowTextLength());
    char buffer[32] = "";
    EXPECT_EQ(10, dlg.m_date.SendMessage(WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)));
    EXPECT_STREQ("06/30/2010", buffer);
    EXPECT_EQ(10, dlg.m_date.SendMessage(WM_GETTEXTLENGTH));
    EXPECT_TRUE(d_.set_date(120, 2011, 2, 28));
    d_.click(IDOK);
  });
  // picked is set in OnOK, so the checks on it mean something only after IDOK; ASSERT stops the
  // test otherwise.
  ASSERT_EQ(IDOK, dlg.DoModal());
  EXPECT_EQ(2011, dlg.picked.GetYear());
  EXPECT_EQ(2, dlg.picked.GetMonth());
  EXPECT_EQ(28, dlg.picked.GetDay());
  EXPECT_EQ(14, dlg.picked.GetHour());  // the time of day stays
}

TEST_F(UiDialog, DatePickerFieldsFollowTheKeys) {
  TestDlg dlg;
  d_.then([&] {
    dlg.m_date.SetTime(CTime(2012, 1, 31, 0, 0, 0));
    dlg.m_date.SetFocus();
    d_.press(VK_UP);  // month 2: the 31st does not exist
  });
  d_.then([&] {
    // The day is cut to the last one of the new month, which is the 29th because 2012 is a leap
    // year.
    EXPECT_EQ("02/29/2012", d_.text(120));
    // No two-digit month begins with 4, so a single key fills the field and the 15 that follows
    // goes to the day.
    d_.type("4");  // month 4, on to the day
    d_.type("15");
    d_.type("2009");
  });
  d_.then([&] {
    EXPECT_EQ("04/15/2009", d_.text(120));
    // The year stays the chosen field after its fourth digit, so one Left is enough.
    d_.press(VK_LEFT);  // back to the day
    d_.press(VK_DOWN);
  });
  d_.then([&] {
    EXPECT_EQ("04/14/2009", d_.text(120));
    d_.click(IDCANCEL);
  });
  dlg.DoModal();
}

TEST_F(UiDialog, ADateTypedWholeReplacesTheWholeDate) {
  // Each case types into a fresh picker that holds 03/31/2011.
  struct Case {
    const char* typed;
    const char* shown;
  } cases[] = {
      {"02282011", "02/28/2011"},
      {"0228201103152012", "03/15/2012"},  // a second date over the first
      {"02292012", "02/29/2012"},          // the day waits for its leap year
      {"02292011", "03/31/2011"},          // and without one the date is refused
      {"2/3/2011", "02/03/2011"},
      {"1/5/2011", "01/05/2011"},
      {"12/31/2010", "12/31/2010"},
      {"12312010"
       "0704",
       "12/31/2010"},  // a date begun anew is held back until its year
  };
  for (const Case& c : cases) {
    TestDlg dlg;
    d_.then([&] {
      // A hard date to start from: February has no 31st and 2011 no 29 February, so 02292012 can
      // only be shown if month, day and year are applied together.
      dlg.m_date.SetTime(CTime(2011, 3, 31, 0, 0, 0));
      dlg.m_date.SetFocus();
      d_.type(c.typed);
    });
    d_.then([&] {
      EXPECT_EQ(c.shown, d_.text(120)) << c.typed;
      d_.click(IDCANCEL);
    });
    dlg.DoModal();
  }
}

// A typed date that is no day is refused whole: the picker keeps its date
// and says why; nothing rolls over into another month or year.
TEST_F(UiDialog, ADateTypedWholeThatIsNoDayIsRefused) {
  // held is the date expected in the picker and, after OK, in picked. refused is the message
  // expected with it, empty where the date was taken or is still unfinished.
  struct Case {
    const char* typed;
    const char* held;
    const char* refused;
  } const cases[] = {
      {"02302024", "01/02/2027", "not a date: 02/30/2024"},
      {"04312024", "01/02/2027", "not a date: 04/31/2024"},
      {"13452024", "01/02/2027", "not a date: 13/45/2024"},
      {"00002024", "01/02/2027", "not a date: 00/00/2024"},
      {"2/30/2024", "01/02/2027", "not a date: 02/30/2024"},
      {"02292023", "01/02/2027", "not a date: 02/29/2023"},
      {"02291900", "01/02/2027", "not a date: 02/29/1900"},  // no leap year: a hundred
      {"02292000", "02/29/2000", ""},                        // a leap year: four hundred
      {"02292024", "02/29/2024", ""},
      {"04302024", "04/30/2024", ""},
      {"12311899", "01/02/2027", "not a date from 1900 to 3000: 12/31/1899"},
      {"02302024"
       "03152024",
       "03/15/2024", ""},          // the next date typed is taken, the refusal gone
      {"0315", "01/02/2027", ""},  // unfinished: held back, the date stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TestDlg dlg;
    d_.then([&] {
      // No case types this date, so where 01/02/2027 is expected it can only be the one set here,
      // left untouched.
      dlg.m_date.SetTime(CTime(2027, 1, 2, 0, 0, 0));
      dlg.m_date.SetFocus();
      d_.type(c.typed);
    });
    d_.then([&] {
      EXPECT_EQ(c.held, d_.text(120));
      // The reason is read from the window's record, because the picker's text goes on showing the
      // held date.
      EXPECT_EQ(c.refused, ui::find(dlg.m_date.m_hWnd)->refused);
      d_.press(VK_TAB);  // the keys go elsewhere: an unfinished date is dropped
    });
    d_.then([&] {
      EXPECT_EQ(c.held, d_.text(120));
      // Leaving the picker clears a refusal as well: 02302024 has its message in the step before
      // and none here.
      EXPECT_EQ("", ui::find(dlg.m_date.m_hWnd)->refused);
      d_.click(IDOK);
    });
    ASSERT_EQ(IDOK, dlg.DoModal());
    // The date handed over must be the one shown. For 02302024 that is 01/02/2027, not the 1 March
    // 2024 that a rollover would give.
    EXPECT_STREQ(c.held, dlg.picked.Format("%m/%d/%Y"));
  }
}

TEST_F(UiDialog, ArrowsMoveBetweenTheRadiosOfAGroupAndChooseThem) {
  TestDlg dlg;
  d_.then([&] { d_.click(201); });
  d_.then([&] {
    d_.press(VK_DOWN);
    // Lets the queued key take effect here, so the checks can follow in the same step.
    d_.run_until_idle();
    EXPECT_TRUE(d_.checked(202));
    EXPECT_FALSE(d_.checked(201));
    EXPECT_EQ(202, d_.focus());
    d_.press(VK_RIGHT);
    d_.press(VK_RIGHT);  // past the last radio of the group, round to its first
    d_.run_until_idle();
    EXPECT_TRUE(d_.checked(201));
    EXPECT_FALSE(d_.checked(203));
    EXPECT_FALSE(d_.checked(204));  // another group
    // The wrap works backwards too: before 201 comes 203, the last radio ahead of the one that
    // starts the next group.
    d_.press(VK_UP);
    d_.run_until_idle();
    EXPECT_TRUE(d_.checked(203));
    EXPECT_EQ(203, d_.focus());
    d_.click(IDCANCEL);
  });
  dlg.DoModal();
}

TEST_F(UiDialog, DatePickerKeepsToTheYearsATimeHolds) {
  TestDlg dlg;
  d_.then([&] {
    // The last day of the last year accepted; the refusal text in the table above gives the range
    // as 1900 to 3000. Up, 9999 and 1899 must all leave it as it is.
    dlg.m_date.SetTime(CTime(3000, 12, 31, 0, 0, 0));
    dlg.m_date.SetFocus();
    d_.press(VK_RIGHT);
    d_.press(VK_RIGHT);  // the year
    d_.press(VK_UP);
    d_.type("9999");
  });
  d_.then([&] {
    EXPECT_EQ("12/31/3000", d_.text(120));
    d_.type("1899");
  });
  d_.then([&] {
    EXPECT_EQ("12/31/3000", d_.text(120));
    d_.click(IDOK);
  });
  ASSERT_EQ(IDOK, dlg.DoModal());
  EXPECT_EQ(3000, dlg.picked.GetYear());
}

// Counts the ticks of timer 7. Template, log and the other handlers come from TestDlg, whose map
// is searched when this one has no entry.
class TimerDlg : public TestDlg {
 public:
  int ticks = 0;
  int kill_after = 1000;  // bounds a timer that would never stop falling due

 protected:
  afx_msg void OnTimer(UINT_PTR id) {
    // The id is compared first, so another timer's tick is neither counted nor able to kill this
    // one. With kill_after at 50, the 50th tick is the last.
    if (id == 7 && ++ticks >= kill_after) KillTimer(7);
    CDialog::OnTimer(id);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TimerDlg, TestDlg)
ON_WM_TIMER()
END_MESSAGE_MAP()

TEST_F(UiDialog, TimersFallDueOnTheTestClock) {
  TimerDlg dlg;
  // The test moves the clock itself, so it can tell 999 ms, which gives no tick, from 1000 ms,
  // which gives the first.
  d_.set_auto_advance(false);
  d_.then([&] {
    dlg.SetTimer(7, 1000, nullptr);
    d_.advance(999);
    d_.run_until_idle();
    EXPECT_EQ(0, dlg.ticks);
    d_.advance(1);
    d_.run_until_idle();
    EXPECT_EQ(1, dlg.ticks);
    d_.run_until_idle();
    EXPECT_EQ(1, dlg.ticks);  // next due one period after the last tick
    d_.advance(5000);
    d_.run_until_idle();
    EXPECT_EQ(2, dlg.ticks);  // ticks missed are not made up
    dlg.KillTimer(7);
    // Long enough for a live timer to fall due, so a count still at 2 shows that KillTimer took it
    // off.
    d_.advance(5000);
    d_.run_until_idle();
    EXPECT_EQ(2, dlg.ticks);
    d_.click(IDCANCEL);
  });
  dlg.DoModal();
}

TEST_F(UiDialog, ATimerOfNoPeriodWaitsTheShortestOneInstead) {
  TimerDlg dlg;
  // Keeps a failing run finite: if the timer were due again at once, it would stop after 50 ticks
  // and the check for 0 would fail instead of never being reached.
  dlg.kill_after = 50;
  d_.set_auto_advance(false);
  d_.then([&] {
    dlg.SetTimer(7, 0, nullptr);
    d_.run_until_idle();  // must not find it due again at once, for ever
    EXPECT_EQ(0, dlg.ticks);
    // A period of 0 is raised to this minimum, so the first tick is due exactly now.
    d_.advance(USER_TIMER_MINIMUM);
    d_.run_until_idle();
    EXPECT_EQ(1, dlg.ticks);
    d_.click(IDCANCEL);
  });
  dlg.DoModal();
}

// The map of a derived class is searched first, then its base's.
class BaseHandlerDlg : public CDialog {
 public:
  // Uses template 300 again, which supplies button 101 and menu command 32775 without TestDlg's
  // handlers.
  BaseHandlerDlg() : CDialog(300) {}
  std::vector<std::string> calls;

 protected:
  afx_msg void OnRun() { calls.push_back("base run"); }
  afx_msg void OnFileOpen() { calls.push_back("base open"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseHandlerDlg, CDialog)
ON_BN_CLICKED(101, &BaseHandlerDlg::OnRun)
ON_COMMAND(32775, &BaseHandlerDlg::OnFileOpen)
END_MESSAGE_MAP()

class DerivedHandlerDlg : public BaseHandlerDlg {
 protected:
  // OnRun is not virtual and this has another name, so only the map entry for 101 can make it run
  // in place of the base's handler.
  afx_msg void OnRunAgain() { calls.push_back("derived run"); }
  DECLARE_MESSAGE_MAP()
};

// Command 32775 finds nothing here and goes on to BaseHandlerDlg's map; IDOK goes further still,
// to CDialog's.
BEGIN_MESSAGE_MAP(DerivedHandlerDlg, BaseHandlerDlg)
ON_BN_CLICKED(101, &DerivedHandlerDlg::OnRunAgain)
END_MESSAGE_MAP()

TEST_F(UiDialog, MessageMapsAreSearchedFromTheMostDerivedClass) {
  DerivedHandlerDlg dlg;
  d_.then([&] {
    d_.click(101);
    d_.command(32775);
  });
  d_.then([&] { d_.click(IDOK); });  // CDialog's own entry
  EXPECT_EQ(IDOK, dlg.DoModal());
  // The search stops at the first match: 101 is logged once, as derived run, and base run never
  // appears.
  EXPECT_EQ((std::vector<std::string>{"derived run", "base open"}), dlg.calls);
}

TEST_F(UiDialog, QuitTakenByAModalLoopIsPostedAgain) {
  TestDlg dlg;
  d_.then([&] { ::PostQuitMessage(3); });
  // The loop outside has to see the quit message too, with its code 3, or the program would go on
  // after the dialog. The result -1 sets this ending apart from a button's.
  EXPECT_EQ(-1, dlg.DoModal());
  MSG msg;
  // msg is filled only if a message was waiting, so the checks on it must not run otherwise.
  ASSERT_TRUE(::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(UINT(WM_QUIT), msg.message);
  EXPECT_EQ(WPARAM(3), msg.wParam);
}

// The constructor creates the window from template 301, so button 401 can be clicked without
// DoModal.
class TickDlg : public CDialog {
 public:
  int ticks = 0;
  TickDlg() { Create(301); }

 protected:
  afx_msg void OnTick() { ++ticks; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TickDlg, CDialog)
ON_BN_CLICKED(401, &TickDlg::OnTick)
END_MESSAGE_MAP()

TEST_F(UiDialog, AModelessDialogLivesOnTheSameQueue) {
  TickDlg modeless;
  ASSERT_TRUE(modeless.IsWindowVisible());  // the template says visible
  EXPECT_TRUE(d_.click(401));
  // No modal loop is running, so the test has to empty the queue itself before the count can
  // change.
  d_.run_until_idle();
  EXPECT_EQ(1, modeless.ticks);
  // A modal dialog's loop serves the modeless one too.
  TestDlg modal;
  // Posted to the button's own window rather than through click(), as 401 belongs to the modeless
  // dialog and not to the modal one now running.
  d_.then([&] { ::PostMessageA(::GetDlgItem(modeless.m_hWnd, 401), ui::kClick, 0, 0); });
  d_.then([&] { d_.click(IDCANCEL); });
  modal.DoModal();
  EXPECT_EQ(2, modeless.ticks);
  modeless.DestroyWindow();
  EXPECT_FALSE(::IsWindow(modeless.m_hWnd));
  EXPECT_EQ(nullptr, modeless.m_hWnd);
}

TEST_F(UiDialog, ModalDialogDisablesItsOwnerWhileItRuns) {
  TickDlg owner;
  TestDlg dlg(&owner);
  d_.then([&] {
    EXPECT_FALSE(owner.IsWindowEnabled());
    ::PostMessageA(::GetDlgItem(owner.m_hWnd, 401), ui::kClick, 0, 0);  // dropped
    // Must come before the Cancel click: a click still in the queue could be handled after the
    // owner is enabled again, and the test would no longer show that it is dropped.
    d_.run_until_idle();
    d_.click(IDCANCEL);
  });
  dlg.DoModal();
  EXPECT_TRUE(owner.IsWindowEnabled());
  EXPECT_EQ(0, owner.ticks);
}

TEST_F(UiDialog, MessageBoxesAndFileDialogsAreAnsweredByTheTest) {
  TestDlg dlg;
  int answer = 0;
  CString path, name, title;
  INT_PTR chosen = 0, cancelled = 0;
  dlg.on_run = [&](TestDlg& self) {
    answer = self.MessageBox("Sure?", "Question", MB_YESNO);
    CFileDialog open(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_SHAREAWARE,
                     "QuickBooks Company Files (*.qbw)|*.qbw|All Files (*.*)|*.*||", &self);
    chosen = open.DoModal();
    path = open.GetPathName();
    name = open.GetFileName();
    title = open.GetFileTitle();
    CFileDialog again(TRUE);
    cancelled = again.DoModal();
  };
  // The answers are queued before anything asks for them. Those for file dialogs are taken in
  // order: the path goes to the first dialog, the cancellation to the second.
  d_.answer_message_box(IDYES);
  d_.answer_file_dialog("/data/books/Acme Ltd.qbw");
  d_.cancel_file_dialog();
  d_.then([&] { d_.click(101); });
  d_.then([&] { d_.click(IDOK); });
  dlg.DoModal();
  EXPECT_EQ(IDYES, answer);
  ASSERT_EQ(1u, d_.message_boxes().size());
  EXPECT_EQ("Sure?", d_.message_boxes()[0].text);
  EXPECT_EQ("Question", d_.message_boxes()[0].caption);
  EXPECT_EQ(IDOK, chosen);
  // Three views of one path: the name leaves out the folders, the title the extension as well.
  EXPECT_STREQ("/data/books/Acme Ltd.qbw", path);
  EXPECT_STREQ("Acme Ltd.qbw", name);
  EXPECT_STREQ("Acme Ltd", title);
  EXPECT_EQ(IDCANCEL, cancelled);
  ASSERT_EQ(2u, d_.file_dialogs().size());
  // The filter string holds pairs of description and pattern divided by bars, with a double bar at
  // its end, so its four parts make two filters.
  const auto& filters = d_.file_dialogs()[0].filters;
  ASSERT_EQ(2u, filters.size());
  EXPECT_EQ("QuickBooks Company Files (*.qbw)", filters[0].description);
  EXPECT_EQ(std::vector<std::string>{"*.qbw"}, filters[0].patterns);
  // The three flags given to the constructor, 0x4 + 0x2 + 0x4000, with no other bit added on the
  // way.
  EXPECT_EQ(DWORD(0x4006), d_.file_dialogs()[0].flags);
}

TEST_F(UiDialog, AWaitNobodyAnswersFailsTheTestInsteadOfHanging) {
  TestDlg dlg;
  EXPECT_THROW(dlg.DoModal(), ui::Stalled);
  // The window is taken down even when an exception leaves DoModal, so nothing of it remains for
  // the dialogs that follow.
  EXPECT_EQ(nullptr, dlg.m_hWnd);
  // Runs as a step of the second dialog's loop. The exception is caught inside the step, so that
  // loop goes on to the next one and ends by Cancel.
  d_.then([&] { EXPECT_THROW(::MessageBoxA(nullptr, "Hello", "Caption", MB_OK), ui::Stalled); });
  TestDlg second;
  d_.then([&] { d_.click(IDCANCEL); });
  EXPECT_EQ(IDCANCEL, second.DoModal());
}

TEST(UiHeadless, WithoutADriverDialogsAreCancelledAndBoxesTakeTheirDefault) {
  testenv::ScopedEnv env;
  // The back end is shared by the whole process, so the test resets the state before and after and
  // finally takes its headless one out again.
  ui::reset();
  ui::install_backend(ui::make_headless_backend());
  TestDlg dlg;
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  EXPECT_EQ(IDOK, ::MessageBoxA(nullptr, "Note", "Caption", MB_OK));
  // The answer is not the first button here: with nobody to ask, a question is answered No, while
  // a plain note gets OK.
  EXPECT_EQ(IDNO, ::MessageBoxA(nullptr, "Sure?", "Caption", MB_YESNO));
  CFileDialog open(TRUE);
  EXPECT_EQ(IDCANCEL, open.DoModal());
  ui::reset();
  ui::install_backend(nullptr);
}

}  // namespace
