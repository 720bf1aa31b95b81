#pragma once
// The test driver: runs the window system headless and lets a test act as
// the user. Steps given with then() run one at a time whenever the program
// waits for input (in a modal dialog, its message loop, a message box or a
// file dialog); when none is left and a timer runs, the clock jumps to it;
// when nothing can happen any more, the wait throws ui::Stalled so that the
// test fails instead of hanging.
//
//   ui::test::Driver d;
//   d.answer_file_dialog("/tmp/x.qbw");
//   d.then([&] { d.click(1001); });                // "..." opens the file
//   d.then([&] { EXPECT_EQ("File is opened.", d.text(1011)); d.press_escape(); });
//   theApp.InitInstance();
//
// Actions go to the active dialog (the topmost visible, enabled one) and are
// posted like real input: they take effect when the program next takes its
// messages (or at run_until_idle()). They return false when the control is
// missing, hidden or disabled, as a user could not use it then.

#include "platform/ui/headless.h"
#include "platform/ui/ui.h"

#include <functional>
#include <string>
#include <vector>

namespace ui::test {

class Driver {
 public:
  /// A fresh headless window system: no windows, empty queue, clock at 0.
  Driver();
  /// Destroys every window left and lets the back end be chosen again.
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  void then(std::function<void()> step);
  std::size_t steps_left() const;
  /// Whether time jumps to the next timer when the script is done (default on).
  void set_auto_advance(bool on);

  /// Moves the test clock; timers that fall due are delivered when the
  /// program next takes messages (one message per timer, as on Windows).
  void advance(std::int64_t ms);
  std::int64_t clock() const;
  /// Handles every waiting message, timers included, without waiting; a
  /// quit message stops it and stays in the queue.
  void run_until_idle();

  HWND active() const;
  std::string caption() const;
  /// The visible dialog made from that template, or null.
  HWND dialog(int template_id) const;

  bool click(int id);
  /// A menu or system-menu command of the active dialog.
  bool command(int id);
  bool press(int virtual_key, bool shift = false);
  bool press_enter() { return press(VK_RETURN); }
  bool press_escape() { return press(VK_ESCAPE); }
  bool type(const std::string& text);
  bool set_date(int id, int year, int month, int day);

  bool exists(int id) const;
  /// A control's text; a date picker's date as mm/dd/yyyy.
  std::string text(int id) const;
  bool enabled(int id) const;
  bool visible(int id) const;
  bool checked(int id) const;
  int position(int id) const;
  Date date(int id) const;
  /// The control that has the keyboard in the active dialog (0: none).
  int focus() const;

  void answer_message_box(int answer);
  void answer_file_dialog(const std::string& path);
  void cancel_file_dialog();
  const std::vector<MessageBoxRecord>& message_boxes() const;
  const std::vector<FileDialogRequest>& file_dialogs() const;
  const std::vector<ShellRecord>& shell_calls() const;

 private:
  HWND control(int id) const;
  HeadlessBackend* backend_;
};

}  // namespace ui::test
