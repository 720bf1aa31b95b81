#pragma once
// The window system behind the Win32 functions and the class library's
// window classes: a table of windows (dialogs and their controls), one
// message queue with timers on the back end's clock, the default behaviour
// of each window class, and the choice of back end (headless or terminal).
// Handles are never reused within a process, so a stale HWND finds nothing.

#include "platform/ui/winuser.h"
#include "platform/ui/resource.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace ui {

enum class Kind {
  Dialog,
  PushButton,
  RadioButton,
  CheckBox,
  GroupBox,
  Edit,
  Static,
  Picture,
  DatePicker,
  Progress,
  Other
};

/// A window's handler: the class library routes messages of a window that one
/// of its objects is attached to; others get the class's default behaviour.
using WindowProc = LRESULT (*)(void* object, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

struct Date {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

struct Window {
  HWND handle = nullptr;
  Kind kind = Kind::Other;
  std::string class_name;
  int id = 0;
  std::string text;
  DWORD style = 0;
  DWORD ex_style = 0;
  bool enabled = true;
  bool visible = false;
  bool checked = false;
  bool minimized = false;
  HWND parent = nullptr;             // the dialog of a control; the owner of a dialog
  std::vector<HWND> children;        // in template (tab) order
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  WindowProc proc = nullptr;
  void* object = nullptr;
  // Dialogs.
  int template_id = 0;
  std::vector<MenuPopup> menu;
  std::vector<MenuItem> system_menu;
  HWND focus = nullptr;
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  bool needs_paint = false;
  bool destroying = false;
  HICON icon_big = nullptr, icon_small = nullptr;
  // Controls.
  Date date;
  int date_field = 0;                  // month, day, year: the field the keys change
  std::string typed_digits;            // digits typed into that field so far
  bool typing_whole_date = false;      // the typing began at the month: held back until its year
  bool whole_date_typed = false;       // so it ended: the next digit begins a new date
  int typed_month = 0, typed_day = 0;  // of the date being typed whole
  std::string refused;                 // why the last date typed whole was not taken
  int range_low = 0, range_high = 100, pos = 0, step = 10;
  int scroll = 0;  // first line shown of a multi-line edit or of a long block of text
};

// Window table.
Window* find(HWND hwnd);
HWND create_window(Window prototype);
/// Builds a dialog and its controls from a template, hidden, without sending
/// any message; the caller sends WM_INITDIALOG and shows it.
HWND create_dialog(const DialogTemplate& tmpl, HWND owner, WindowProc proc, void* object);
void destroy_window(HWND hwnd);
/// Top-level windows, the most recently shown first.
std::vector<HWND> top_levels();
/// The topmost visible and enabled top-level window: the one that takes input.
HWND active_window();
HWND top_level_of(HWND hwnd);
/// Visible and enabled itself and through its chain of parents.
bool takes_input(HWND hwnd);
bool effectively_visible(HWND hwnd);
void bring_to_top(HWND hwnd);
HWND child_by_id(HWND dialog, int id);
/// The controls Tab moves between, in order.
std::vector<HWND> focusable_children(HWND dialog);
void set_focus(HWND hwnd);
/// Marks the top-level window for repainting and tells the back end.
void invalidate(HWND hwnd);
std::string date_text(const Date& date);
/// Drops a date picker's unfinished typing and its last refusal: the
/// picker shows the date it holds.
void end_date_typing(Window& picker);
/// What reading a window's text gives: a date picker's date as mm/dd/yyyy,
/// else its text.
std::string window_text(const Window& window);
void set_destroy_hook(void (*hook)(HWND));
/// Destroys every window and empties the queue and the timers (a test's fresh start).
void reset();

// Queue.
void post(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
/// Asks for WM_QUIT once the posted messages are taken.
void post_quit(int code);
LRESULT send(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
bool peek(MSG* msg, bool remove);
/// Takes the next message, waiting for one; false when no message can ever
/// come (headless without anyone driving it).
bool get(MSG* msg);
/// Waits once for input or the next timer; false when none can ever come.
bool wait_for_input();
LRESULT dispatch(const MSG& msg);
/// Keyboard handling of a dialog (Tab, Enter, Escape, Space); true when the
/// message was used up.
bool dialog_message(HWND dialog, const MSG& msg);
bool is_input(UINT message);
/// Whether input posted earlier still waits in the queue.
bool input_waiting();
void reset_queue();
void drop_timers(HWND hwnd);
UINT_PTR set_timer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
bool kill_timer(HWND hwnd, UINT_PTR id);
/// Milliseconds until the next timer falls due (0 when one is due), -1 when none runs.
std::int64_t next_timer_due_in();
std::int64_t now();
bool shift_down();
void set_shift_down(bool down);

/// The default behaviour of a window's class for a message.
LRESULT default_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
/// Presses a button as a click does: an automatic radio is checked and the
/// rest of its group cleared, an automatic check box toggles, then the parent
/// is told.
void click_button(HWND button);

// Messages of the window system itself, in the range Win32 leaves for
// registered messages: input that a back end or the test driver produces.
constexpr UINT kClick = 0xC101;        // to a control: pressed
constexpr UINT kMenuCommand = 0xC102;  // to a dialog: menu item wparam chosen
/// In a WM_KEYDOWN's lparam: Shift was held (Shift-Tab goes backwards).
constexpr LPARAM kShiftFlag = 0x20000000;

}  // namespace ui
