// The valuation program's start: the start-up picture, the first-start
// agreement and edition choice, and the main dialog's menu commands that
// need no company file, all driven headless.
#include "Quarnel/editiondlg.h"
#include "Quarnel/licensedlg.h"
#include "Quarnel/quarnel.h"
#include "Quarnel/quarneldlg.h"
#include "Quarnel/quarneldoc.h"
#include "Quarnel/registry.h"
#include "Quarnel/resource.h"
#include "platform/uitest/driver.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Compared character by character with the status text, line breaks included, so a change of
// wording in the dialog has to be made here too.
const char kNoFileStatus[] =
    "No QuickBooks file is opened.\n\nIf it is the first time opening the QuickBooks file, please have it "
    "opened in QuickBooks before proceeding.";

// A private home and working folder, the headless window system, and no busy
// dialog left over for the next test.
class QuarnelStart : public ::testing::Test {
 protected:
  // The body of a destructor runs before the members are destroyed, so the busy dialog goes while
  // the driver, the home folder and the working folder still exist.
  ~QuarnelStart() override { DestroyProgressDlg(); }

  // The first step of every start: the picture is up; let its time run out.
  void pass_startup() {
    // Only queues the step; nothing happens until InitInstance runs the dialogs. Call it first,
    // since steps are taken in the order they were queued.
    d_.then([this] {
      EXPECT_NE(nullptr, d_.dialog(IDD_STARTUP));
      d_.advance(5000);
    });
  }

  // The raw text of the stored values, for checks that GetRegValue cannot make, such as which
  // value stands first.
  std::string registry_file() const { return testenv::read_file(env_.path(".config/registry/HKEY_CURRENT_USER.reg")); }

  // The order of these members matters: work_ is built from env_, and in_work_ from work_.
  // Destruction runs the other way, so the working folder is given up before the home that holds
  // it.
  testenv::ScopedEnv env_;
  ui::test::Driver d_;
  std::string work_ = env_.path("work");
  testenv::WorkingFolder in_work_{work_};
};

// The stored InstallDate makes this a later start, so no agreement comes between the picture and
// the main dialog. The clock is moved by hand to both sides of the limit: at 4999 ms the picture
// is still up, and 1 ms more makes 5000 and closes it.
TEST_F(QuarnelStart, StartupPictureClosesItselfAfterFiveSeconds) {
  SetRegValue("InstallDate", "2024-01-02");
  d_.set_auto_advance(false);
  d_.then([this] {
    EXPECT_NE(nullptr, d_.dialog(IDD_STARTUP));
    d_.advance(4999);
  });
  d_.then([this] {
    EXPECT_NE(nullptr, d_.dialog(IDD_STARTUP));  // one millisecond short
    d_.advance(1);
  });
  d_.then([this] {
    EXPECT_EQ(nullptr, d_.dialog(IDD_STARTUP));
    EXPECT_EQ("Quarnel", d_.caption());
    d_.press_escape();
  });
  // FALSE is the normal result here, not a failure: a program that is only a dialog has finished
  // its work when InitInstance returns, and needs no message loop afterwards.
  EXPECT_FALSE(theApp.InitInstance());
  // Expectations inside a step count only if the step ran. Zero steps left shows that every
  // expected dialog really appeared.
  EXPECT_EQ(0u, d_.steps_left());
}

// Both cases share one registry. The second is still a first start only because the first, when
// declined, stored no InstallDate.
TEST_F(QuarnelStart, FirstStartEndsWhenTheAgreementOrTheEditionIsDeclined) {
  struct Case {
    const char* what;
    bool accept;
    // Not read when the agreement is declined, as the edition dialog is then never reached.
    int edition_button;
  } const cases[] = {
      {"agreement declined", false, 0},
      {"agreement accepted, edition cancelled", true, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pass_startup();
    d_.then([&] {
      EXPECT_EQ("License Agreement - Quarnel", d_.caption());
      d_.click(c.accept ? IDOK : IDCANCEL);
    });
    if (c.accept) {
      d_.then([&] {
        EXPECT_EQ("Select Quarnel Edition", d_.caption());
        d_.click(c.edition_button);
      });
    }
    EXPECT_FALSE(theApp.InitInstance());
    EXPECT_EQ(0u, d_.steps_left());  // no main dialog came up
    EXPECT_EQ(CString(""), GetRegValue("Edition"));
    // GetRegDate hands over a CTime that the caller must delete, so the unique_ptr frees it should
    // a date be found after all.
    EXPECT_EQ(nullptr, std::unique_ptr<CTime>(GetRegDate("InstallDate")));
  }
}

// The steps follow the dialogs of a complete first start: picture, agreement, edition, main
// dialog. Enterprise is chosen because it differs from the preset, so the stored QBES can only
// come from the click.
TEST_F(QuarnelStart, FirstStartStoresTheEditionAndThenTheInstallDate) {
  pass_startup();
  d_.then([this] { d_.click(IDOK); });  // "I Accept"
  d_.then([this] {
    EXPECT_TRUE(d_.checked(IDC_RADIO_PRO));  // preset
    d_.click(IDC_RADIO_ENTERPRISE);
    d_.click(IDOK);
  });
  d_.then([this] {
    EXPECT_EQ("Quarnel", d_.caption());
    EXPECT_EQ(kNoFileStatus, d_.text(IDC_STATIC_STATUS));
    d_.command(ID_FILE_EXIT);
  });
  const CTime before = CTime::GetCurrentTime();
  EXPECT_FALSE(theApp.InitInstance());
  EXPECT_EQ(0u, d_.steps_left());

  EXPECT_EQ(CString("QBES"), GetRegValue("Edition"));
  CString expected;
  expected.Format("%04d-%02d-%02d", before.GetYear(), before.GetMonth(), before.GetDay());
  EXPECT_EQ(expected, GetRegValue("InstallDate"));
  // The marker of a completed first start comes last: had storing the
  // edition failed, the next start asks again.
  const std::string hive = registry_file();
  // A missing name gives npos, the largest position. A missing InstallDate would therefore pass
  // the comparison below, but the check of its value above has already ruled that out.
  ASSERT_NE(std::string::npos, hive.find("\"Edition\""));
  EXPECT_LT(hive.find("\"Edition\""), hive.find("\"InstallDate\""));
}

// InstallDate alone decides whether the questions are asked. An empty or unknown edition neither
// brings the edition dialog back nor gets replaced, and the old date is not renewed.
TEST_F(QuarnelStart, LaterStartsGoStraightToTheMainDialogWhateverTheEdition) {
  for (const char* edition : {"QB_Premier", "", "Something else"}) {
    SCOPED_TRACE(edition);
    SetRegValue("InstallDate", "2020-05-06");
    SetRegValue("Edition", edition);
    pass_startup();
    d_.then([&] {
      EXPECT_EQ("Quarnel", d_.caption());
      EXPECT_EQ(&theApp, AfxGetApp());
      EXPECT_NE(nullptr, AfxGetMainWnd());
      d_.press_escape();
    });
    EXPECT_FALSE(theApp.InitInstance());
    EXPECT_EQ(0u, d_.steps_left());
    EXPECT_EQ(CString("2020-05-06"), GetRegValue("InstallDate"));
    EXPECT_EQ(CString(edition), GetRegValue("Edition"));
  }
}

// The last case has 4096 + 5000 + 3 = 9099 characters, which is two pieces of 4096 and a rest of
// 907. The change of letter and the final "end" would show a piece lost, repeated or cut short.
TEST_F(QuarnelStart, AgreementShowsTheWholeLicenseFile) {
  struct Case {
    const char* what;
    bool present;
    std::string text;
  } const cases[] = {
      {"missing file: empty text, dialog shown all the same", false, ""},
      {"short", true, "Terms.\nMore terms.\n"},
      {"exactly one piece", true, std::string(4096, 'a')},
      {"longer than one piece", true, std::string(4096, 'b') + std::string(5000, 'c') + "end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the file of the previous case. The relative name works because the fixture made
    // work_ the current folder; in the first case there is nothing to remove, which does no harm.
    unlink("license.txt");
    if (c.present) testenv::write_file(work_ + "/license.txt", c.text);
    CLicenseDlg dlg(nullptr);
    d_.then([&] {
      EXPECT_EQ(c.text, d_.text(IDC_EDIT_LICENSE));
      d_.press_escape();
    });
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
  }
}

TEST_F(QuarnelStart, EditionDialogPresetsAndReturnsTheChosenEdition) {
  struct Case {
    const char* what;
    const char* preset;
    int checked;  // 0: none
    int click;    // 0: none
    int end;
    const char* result;
  } const cases[] = {
      {"empty preset selects Pro", "", IDC_RADIO_PRO, 0, IDOK, "QB_Pro"},
      {"Pro", "QB_Pro", IDC_RADIO_PRO, IDC_RADIO_PREMIER, IDOK, "QB_Premier"},
      {"Premier", "QB_Premier", IDC_RADIO_PREMIER, IDC_RADIO_ENTERPRISE, IDOK, "QBES"},
      {"Enterprise", "QBES", IDC_RADIO_ENTERPRISE, IDC_RADIO_PRO, IDOK, "QB_Pro"},
      {"comparisons are exact", "qbes", 0, 0, IDOK, "qbes"},
      {"unknown text, OK without a choice keeps it", "QB_Gold", 0, 0, IDOK, "QB_Gold"},
      {"unknown text, then a choice", "QB_Gold", 0, IDC_RADIO_PREMIER, IDOK, "QB_Premier"},
      {"Cancel keeps the preset", "QB_Premier", IDC_RADIO_PREMIER, IDC_RADIO_PRO, IDCANCEL, "QB_Premier"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CEditionDlg dlg(c.preset, nullptr);
    d_.then([&] {
      // With checked at 0 no button matches, so all three must be off: an unknown edition is not
      // quietly turned into Pro.
      for (int id : {IDC_RADIO_PRO, IDC_RADIO_PREMIER, IDC_RADIO_ENTERPRISE})
        EXPECT_EQ(id == c.checked, d_.checked(id));
      if (c.click) d_.click(c.click);
      d_.click(c.end);
    });
    EXPECT_EQ(c.end, dlg.DoModal());
    // Read after the dialog has closed. In the Cancel case Pro was clicked, yet the result must
    // still be QB_Premier, so a click counts only once OK confirms it.
    EXPECT_EQ(CString(c.result), dlg.GetEdition());
  }
}

// The main dialog before any company file is opened.
class QuarnelMainDialog : public QuarnelStart {};

TEST_F(QuarnelMainDialog, StartsWithNothingToProcess) {
  CQuarnelDlg dlg;
  d_.then([&] {
    EXPECT_EQ(kNoFileStatus, d_.text(IDC_STATIC_STATUS));
    EXPECT_EQ("", d_.text(IDC_EDIT_FILE));
    EXPECT_EQ("", d_.text(IDC_EDIT_COMPANY));
    // Until a file is open the start date is a plain label and its date picker stays hidden.
    EXPECT_TRUE(d_.visible(IDC_STATIC_STARTDATE));
    EXPECT_FALSE(d_.visible(IDC_DATE_START));
    EXPECT_FALSE(d_.enabled(IDC_DATE_UPTO));
    EXPECT_FALSE(d_.enabled(IDC_BUTTON_PROCESS));
    ASSERT_NE(nullptr, dlg.m_pDoc);
    // Checks the link back from the document to its dialog; the cast is needed because m_pDlg is
    // declared with another type.
    EXPECT_EQ(&dlg, reinterpret_cast<CQuarnelDlg*>(dlg.m_pDoc->m_pDlg));
    d_.command(ID_FILE_EXIT);
  });
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  EXPECT_EQ(nullptr, dlg.m_pDoc->m_pConnection);
}

TEST_F(QuarnelMainDialog, CancellingTheFileDialogChangesNothing) {
  CQuarnelDlg dlg;
  // The answer must be waiting before Browse is clicked, because the file dialog is modal and
  // opens within that click.
  d_.cancel_file_dialog();
  d_.then([&] { d_.click(IDC_BUTTON_BROWSE); });
  d_.then([&] {
    ASSERT_EQ(1u, d_.file_dialogs().size());
    const ui::FileDialogRequest& request = d_.file_dialogs()[0];
    EXPECT_TRUE(request.open);
    EXPECT_EQ(static_cast<DWORD>(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_SHAREAWARE), request.flags);
    ASSERT_EQ(2u, request.filters.size());
    EXPECT_EQ(kNoFileStatus, d_.text(IDC_STATIC_STATUS));
    EXPECT_EQ("", d_.text(IDC_EDIT_FILE));
    EXPECT_FALSE(d_.enabled(IDC_BUTTON_PROCESS));
    EXPECT_EQ(nullptr, g_pProgressDlg);  // the busy dialog never came up
    d_.press_escape();
  });
  dlg.DoModal();
}

TEST_F(QuarnelMainDialog, AboutBoxFromTheHelpMenuAndTheSystemCommand) {
  for (int command : {ID_HELP_ABOUT, IDM_ABOUTBOX}) {
    SCOPED_TRACE(command);
    CQuarnelDlg dlg;
    d_.then([&] {
      // The same box is reached by two routes: the Help menu sends an ordinary command, while the
      // system menu sends WM_SYSCOMMAND, which the dialog handles separately.
      if (command == IDM_ABOUTBOX)
        dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
      else
        d_.command(command);
    });
    d_.then([&] {
      EXPECT_EQ("About Quarnel", d_.caption());
      EXPECT_EQ("Quarnel v1.10", d_.text(IDC_STATIC_VERSION));
      // The two escaped bytes are the registered sign in UTF-8.
      EXPECT_EQ("For use with QuickBooks\xC2\xAE", d_.text(IDC_STATIC_FORUSE));
      d_.click(IDOK);
    });
    d_.then([&] {
      EXPECT_EQ("Quarnel", d_.caption());
      d_.press_escape();
    });
    dlg.DoModal();
    EXPECT_EQ(0u, d_.steps_left());
  }
}

TEST_F(QuarnelMainDialog, HelpCommandsTellTheUserAndOpenTheirFiles) {
  CQuarnelDlg dlg;
  // One answer for each message box, queued ahead because each box holds up its command until it
  // is answered.
  d_.answer_message_box(IDOK);
  d_.answer_message_box(IDOK);
  d_.then([&] { d_.command(ID_HELP_MANUAL); });
  d_.then([&] { d_.command(ID_HELP_TUTORIAL); });
  d_.then([&] { d_.press_escape(); });
  dlg.DoModal();

  ASSERT_EQ(2u, d_.message_boxes().size());
  EXPECT_EQ("The user manual will be displayed in the Adobe Reader", d_.message_boxes()[0].text);
  EXPECT_EQ("User Manual", d_.message_boxes()[0].caption);
  EXPECT_EQ("The tutorial will be displayed in the default browser", d_.message_boxes()[1].text);
  EXPECT_EQ("Tutorial", d_.message_boxes()[1].caption);
  ASSERT_EQ(2u, d_.shell_calls().size());
  EXPECT_EQ("open", d_.shell_calls()[0].operation);
  EXPECT_EQ("manual.pdf", d_.shell_calls()[0].file);
  EXPECT_EQ(SW_SHOWNORMAL, d_.shell_calls()[0].show);
  EXPECT_EQ("open", d_.shell_calls()[1].operation);
  EXPECT_EQ("tutorial/tutorial.html", d_.shell_calls()[1].file);
}

TEST_F(QuarnelMainDialog, SwitchingTheEditionStoresItOnlyOnOk) {
  // Must come before the dialog is constructed, since its document takes the edition from the
  // registry at that moment.
  SetRegValue("Edition", "QB_Premier");
  CQuarnelDlg dlg;
  d_.then([&] {
    EXPECT_EQ(CString("QB_Premier"), dlg.m_pDoc->GetEdition());  // read when the document was made
    d_.command(ID_FILE_SWITCHEDITION);
  });
  d_.then([&] {
    EXPECT_EQ("Select Quarnel Edition", d_.caption());
    EXPECT_TRUE(d_.checked(IDC_RADIO_PREMIER));
    d_.click(IDC_RADIO_ENTERPRISE);
    d_.click(IDCANCEL);
  });
  d_.then([&] {
    // The edition lives in two places, the document and the registry. After Cancel both must still
    // say QB_Premier, and after OK both must say QBES.
    EXPECT_EQ(CString("QB_Premier"), dlg.m_pDoc->GetEdition());
    EXPECT_EQ(CString("QB_Premier"), GetRegValue("Edition"));
    d_.command(ID_FILE_SWITCHEDITION);
  });
  d_.then([&] {
    d_.click(IDC_RADIO_ENTERPRISE);
    d_.click(IDOK);
  });
  d_.then([&] {
    EXPECT_EQ(CString("QBES"), dlg.m_pDoc->GetEdition());
    EXPECT_EQ(CString("QBES"), GetRegValue("Edition"));
    d_.press_escape();
  });
  dlg.DoModal();
  EXPECT_EQ(0u, d_.steps_left());
}

}  // namespace
