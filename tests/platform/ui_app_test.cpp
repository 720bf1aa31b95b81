// The application object and the main routine.
#include "platform/afxwin/afxwin.h"
#include "platform/uitest/driver.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>

namespace {

// Checks how the application object starts, runs and ends by recording what the framework calls on
// it. InitInstance posts quit code 7 when it is to succeed, so the loop that follows has a message
// to end on. ExitInstance adds 100, which shows in the result that it ran: 0 + 100 without a loop,
// 7 + 100 with one.
class CountingApp : public CWinApp {
 public:
  BOOL init_result = FALSE;
  int runs = 0;
  std::vector<LONG> idle_counts;
  BOOL InitInstance() override {
    if (init_result) ::PostQuitMessage(7);
    return init_result;
  }
  int Run() override {
    ++runs;
    return CWinApp::Run();
  }
  int ExitInstance() override { return CWinApp::ExitInstance() + 100; }
  BOOL OnIdle(LONG lCount) override {
    idle_counts.push_back(lCount);
    return CWinApp::OnIdle(lCount);
  }
};

TEST(UiApp, MainRunsTheMessageLoopOnlyWhenInitInstanceSaysSo) {
  testenv::ScopedEnv env;
  ui::test::Driver d;
  struct Case {
    const char* what;
    BOOL init;
    int runs;
    int code;
  } const cases[] = {
      {"InitInstance FALSE: no loop, ExitInstance's code", FALSE, 0, 100},
      {"InitInstance TRUE: the loop until WM_QUIT", TRUE, 1, 107},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CountingApp app;
    app.init_result = c.init;
    // Constructing the object is enough to register it; the check after the loop expects the
    // registration to be gone with the last one.
    ASSERT_EQ(&app, AfxGetApp());
    char name[] = "program";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(c.code, AfxWinMain(1, argv));
    EXPECT_EQ(c.runs, app.runs);
  }
  EXPECT_EQ(nullptr, AfxGetApp());
}

TEST(UiApp, IdleProcessingRunsUntilOnIdleHasNoMoreToDo) {
  testenv::ScopedEnv env;
  ui::test::Driver d;
  CountingApp app;
  ::PostQuitMessage(0);
  EXPECT_EQ(100, app.Run());
  EXPECT_EQ((std::vector<LONG>{}), app.idle_counts);  // a message was waiting
  d.then([] { ::PostQuitMessage(0); });
  app.Run();
  EXPECT_EQ((std::vector<LONG>{0, 1}), app.idle_counts);
}

}  // namespace
