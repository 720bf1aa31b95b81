// What each window class does by itself: the dialog's close and system
// commands, buttons and radio groups, the progress bar's range and position,
// the date picker's month, day and year fields, and the dialog keys (Tab,
// Enter, Escape, Space) that IsDialogMessage gives a dialog.
#include "platform/ui/ui.h"

#include "platform/ui/backend.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace ui {
namespace {

// The years a CTime holds: a date the program cannot take is never shown.
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 3000;

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : days[(month - 1 + 12) % 12];
}

void clamp_day(Date& d) { d.day = std::min(d.day, days_in_month(d.year, d.month)); }

// Brings value back into low..high by going round: wrap(13, 1, 12) is 1. The second + span is
// needed because % keeps the sign: for wrap(0, 1, 12) it turns -1 into 11, which gives 12.
int wrap(int value, int low, int high) {
  int span = high - low + 1;
  return low + ((value - low) % span + span) % span;
}

// Month and day go round within themselves without carrying into the next field, while the year
// stops at its limits. The clamp at the end is for a shorter month: January 31 stepped up becomes
// February 28 or 29.
void step_date_field(Window& w, int delta) {
  Date& d = w.date;
  switch (w.date_field) {
    case 0: d.month = wrap(d.month + delta, 1, 12); break;
    case 1: d.day = wrap(d.day + delta, 1, days_in_month(d.year, d.month)); break;
    default: d.year = std::clamp(d.year + delta, kFirstYear, kLastYear); break;
  }
  clamp_day(d);
}

// Digits typed into a field replace it; the field is left for the next one
// once no further digit could make a valid value (two for month and day,
// four for the year). A date typed whole from its month takes two digits
// for its day (or fewer ended by a separator: "2/3/2011"), since which days
// exist waits for the year, so that "mmddyyyy" reads as the date it spells.
// It is held back until its year is typed, then taken whole if it is a day
// the picker can hold and refused whole otherwise (the picker keeps its
// date and says why): a date picker never holds a day that does not exist
// nor rolls one over. The next digit starts a new date at the month.
void finish_whole_date(Window& w, int year) {
  const bool real = w.typed_month >= 1 && w.typed_month <= 12 && w.typed_day >= 1 &&
                    w.typed_day <= days_in_month(year, w.typed_month);
  if (real && year >= kFirstYear && year <= kLastYear) {
    w.date.year = year;
    w.date.month = w.typed_month;
    w.date.day = w.typed_day;
    return;
  }
  char typed[32];
  std::snprintf(typed, sizeof typed, "%02d/%02d/%04d", w.typed_month, w.typed_day, year);
  w.refused = std::string(real ? "not a date from 1900 to 3000: " : "not a date: ") + typed;
}

void type_date_digit(Window& w, char digit) {
  if (w.whole_date_typed) {
    w.whole_date_typed = false;
    w.date_field = 0;
    w.typed_digits.clear();
  }
  if (w.date_field == 0 && w.typed_digits.empty()) {
    w.typing_whole_date = true;
    w.typed_month = w.typed_day = 0;
  }
  w.typed_digits += digit;
  int value = std::atoi(w.typed_digits.c_str());
  Date& d = w.date;
  bool done = false;
  switch (w.date_field) {
    case 0:
      if (w.typing_whole_date)
        w.typed_month = value;
      else if (value >= 1 && value <= 12)
        d.month = value;
      done = w.typed_digits.size() >= 2 || value * 10 > 12;
      break;
    case 1: {
      int most = days_in_month(d.year, d.month);
      if (w.typing_whole_date)
        w.typed_day = value;
      else if (value >= 1 && value <= most)
        d.day = value;
      done = w.typed_digits.size() >= 2 || (!w.typing_whole_date && value * 10 > most);
      break;
    }
    default:
      done = w.typed_digits.size() >= 4;
      if (done && w.typing_whole_date)
        finish_whole_date(w, value);
      else if (done && value >= kFirstYear && value <= kLastYear)
        d.year = value;
      break;
  }
  clamp_day(d);
  if (done) {
    w.typed_digits.clear();
    if (w.date_field < 2) {
      ++w.date_field;
    } else if (w.typing_whole_date) {
      w.whole_date_typed = true;
      w.typing_whole_date = false;
    }
  }
}

LRESULT date_picker_key(Window& w, UINT message, WPARAM key) {
  w.refused.clear();
  if (message == WM_CHAR) {
    if (std::isdigit(static_cast<int>(key))) type_date_digit(w, static_cast<char>(key));
    // A separator ends a field typed short ("2/3/2011"); after a field
    // that ended by itself it is the separator of that field.
    bool after_full_field = w.typing_whole_date && w.typed_digits.empty() && w.date_field > 0;
    if ((key == '/' || key == '-') && w.date_field < 2 && !after_full_field) {
      w.typed_digits.clear();
      ++w.date_field;
    }
  } else {
    switch (key) {
      case VK_LEFT: w.date_field = wrap(w.date_field - 1, 0, 2); break;
      case VK_RIGHT: w.date_field = wrap(w.date_field + 1, 0, 2); break;
      case VK_UP: step_date_field(w, 1); break;
      case VK_DOWN: step_date_field(w, -1); break;
      default: return 0;
    }
    // A date begun whole and left unfinished is dropped.
    const int field = w.date_field;
    end_date_typing(w);
    w.date_field = field;
  }
  invalidate(w.handle);
  return 0;
}

LRESULT edit_key(Window& w, UINT message, WPARAM key) {
  bool read_only = (w.style & ES_READONLY) != 0;
  if (message == WM_CHAR) {
    if (!read_only && key >= 0x20 && key != 0x7F) w.text += static_cast<char>(key);
  } else {
    switch (key) {
      case VK_UP: w.scroll = std::max(0, w.scroll - 1); break;
      // No upper limit here: nothing in this function knows how the text is wrapped, so whoever
      // posts the key must stop it, as TerminalBackend::key does.
      case VK_DOWN: ++w.scroll; break;
      case VK_BACK:
        if (!read_only && !w.text.empty()) w.text.pop_back();
        break;
      default: return 0;
    }
  }
  invalidate(w.handle);
  return 0;
}

LRESULT progress_message(Window& w, UINT message, WPARAM wparam, LPARAM lparam) {
  int old = w.pos;
  switch (message) {
    case PBM_SETRANGE:
      // The old range is returned packed with the low end in the low word: 0 to 100 gives 100 *
      // 65536 = 6553600.
      old = MAKELONG(w.range_low, w.range_high);
      w.range_low = LOWORD(lparam);
      w.range_high = HIWORD(lparam);
      break;
    case PBM_SETRANGE32:
      old = MAKELONG(w.range_low, w.range_high);
      w.range_low = static_cast<int>(wparam);
      w.range_high = static_cast<int>(lparam);
      break;
    case PBM_SETPOS: w.pos = static_cast<int>(wparam); break;
    case PBM_DELTAPOS: w.pos += static_cast<int>(wparam); break;
    case PBM_SETSTEP:
      old = w.step;
      w.step = static_cast<int>(wparam);
      break;
    case PBM_STEPIT:
      // With range 0 to 100 and step 30, 90 goes to 120 and so back to 0; landing on 100 exactly
      // stays there.
      w.pos += w.step;
      // Stepping past the end starts over, as the control does.
      if (w.pos > w.range_high) w.pos = w.range_low;
      break;
    case PBM_GETRANGE: return wparam ? w.range_low : w.range_high;
    case PBM_GETPOS: return w.pos;
    default: return 0;
  }
  // A range may be set with its ends reversed, so min and max give std::clamp its bounds in order.
  // A new range also pulls the position inside it here.
  w.pos = std::clamp(w.pos, std::min(w.range_low, w.range_high), std::max(w.range_low, w.range_high));
  invalidate(w.handle);
  return old;
}

// The range of siblings that make the group of a control: from the nearest
// control at or before it with WS_GROUP up to the next one with WS_GROUP.
std::vector<HWND> group_of(HWND control) {
  Window* c = find(control);
  Window* parent = c ? find(c->parent) : nullptr;
  if (!parent) return {control};
  const auto& all = parent->children;
  auto at = std::find(all.begin(), all.end(), control);
  auto start = at;
  while (start != all.begin() && !(find(*start)->style & WS_GROUP)) --start;
  // Starts after the control, or its own WS_GROUP would end the group at once. Of A, B, C, D with
  // the style on A and D, the group of B is A, B, C.
  auto end = at + 1;
  while (end != all.end() && !(find(*end)->style & WS_GROUP)) ++end;
  return std::vector<HWND>(start, end);
}

bool is_button(Kind kind) { return kind == Kind::PushButton || kind == Kind::RadioButton || kind == Kind::CheckBox; }

void command(HWND dialog, int id, HWND control) {
  send(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

}  // namespace

void end_date_typing(Window& w) {
  w.date_field = 0;
  w.typed_digits.clear();
  w.typing_whole_date = false;
  w.whole_date_typed = false;
  w.typed_month = w.typed_day = 0;
  w.refused.clear();
}

void click_button(HWND button) {
  Window* b = find(button);
  if (!b || !is_button(b->kind) || !takes_input(button)) return;
  DWORD type = b->style & BS_TYPEMASK;
  if (type == BS_AUTORADIOBUTTON) {
    for (HWND h : group_of(button)) {
      Window* sibling = find(h);
      if (sibling->kind == Kind::RadioButton && (sibling->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
        sibling->checked = h == button;
      }
    }
  } else if (type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE) {
    b->checked = !b->checked;
  }
  set_focus(button);
  invalidate(button);
  // Comes last: the handler reads the new checked state, and it may destroy the dialog, after
  // which b must not be used.
  command(b->parent, b->id, button);
}

LRESULT default_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = find(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_SETTEXT:
      w->text = lparam ? reinterpret_cast<const char*>(lparam) : "";
      w->scroll = 0;  // a new text is read from its start
      invalidate(hwnd);
      return TRUE;
    case WM_GETTEXT: {
      if (wparam == 0) return 0;
      std::string text = window_text(*w);
      std::size_t n = std::min<std::size_t>(text.size(), wparam - 1);
      std::memcpy(reinterpret_cast<char*>(lparam), text.data(), n);
      reinterpret_cast<char*>(lparam)[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(window_text(*w).size());
    case WM_INITDIALOG: return TRUE;
    case WM_CLOSE:
      if (w->kind == Kind::Dialog) {
        // A dialog closes as its Cancel button would, unless that button is disabled.
        HWND cancel = child_by_id(hwnd, IDCANCEL);
        if (cancel && !find(cancel)->enabled) return 0;
        command(hwnd, IDCANCEL, cancel);
      } else {
        destroy_window(hwnd);
      }
      return 0;
    case WM_SYSCOMMAND:
      switch (wparam & 0xFFF0) {
        case SC_CLOSE: send(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE:
          w->minimized = true;
          invalidate(hwnd);
          break;
        case SC_RESTORE:
          w->minimized = false;
          invalidate(hwnd);
          break;
        default: break;
      }
      return 0;
    case WM_PAINT: w->needs_paint = false; return 0;
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND: return TRUE;
    case WM_SETICON: {
      HICON& slot = wparam == ICON_BIG ? w->icon_big : w->icon_small;
      HICON old = slot;
      slot = reinterpret_cast<HICON>(lparam);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON: return reinterpret_cast<LRESULT>(wparam == ICON_BIG ? w->icon_big : w->icon_small);
    case kClick:
    case BM_CLICK:
      if (is_button(w->kind)) {
        click_button(hwnd);
      } else if (takes_input(hwnd)) {
        set_focus(hwnd);
      }
      return 0;
    case kMenuCommand: command(hwnd, static_cast<int>(wparam), nullptr); return 0;
    case BM_GETCHECK: return w->checked ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
      w->checked = wparam == BST_CHECKED;
      invalidate(hwnd);
      return 0;
    case WM_KEYDOWN:
    case WM_CHAR:
      if (w->kind == Kind::DatePicker) return date_picker_key(*w, message, wparam);
      if (w->kind == Kind::Edit) return edit_key(*w, message, wparam);
      return 0;
    default:
      if (w->kind == Kind::Progress && message >= PBM_SETRANGE && message <= PBM_GETPOS) {
        return progress_message(*w, message, wparam, lparam);
      }
      return 0;
  }
}

bool dialog_message(HWND dialog, const MSG& msg) {
  Window* d = find(dialog);
  if (!d || (msg.hwnd != dialog && top_level_of(msg.hwnd) != dialog)) return false;
  if (is_input(msg.message) && !takes_input(msg.hwnd)) return true;  // swallowed
  if (msg.message != WM_KEYDOWN) return false;
  Window* focus = find(d->focus);
  switch (msg.wParam) {
    case VK_TAB: {
      bool back = shift_down() || (msg.lParam & kShiftFlag) != 0;
      std::vector<HWND> order = focusable_children(dialog);
      if (order.empty()) return true;
      auto at = std::find(order.begin(), order.end(), d->focus);
      int n = static_cast<int>(order.size());
      int i = at == order.end() ? (back ? 0 : n - 1) : static_cast<int>(at - order.begin());
      set_focus(order[static_cast<std::size_t>(wrap(i + (back ? -1 : 1), 0, n - 1))]);
      return true;
    }
    case VK_RETURN: {
      // Only a focused push button takes Enter itself; on a radio or check
      // box, as on any other control, Enter presses the default button.
      if (focus && focus->kind == Kind::PushButton) {
        click_button(focus->handle);
        return true;
      }
      int id = IDOK;
      for (HWND child : d->children) {
        Window* c = find(child);
        if (c->kind == Kind::PushButton && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
          id = c->id;
          break;
        }
      }
      HWND button = child_by_id(dialog, id);
      if (button && !takes_input(button)) return true;
      command(dialog, id, button);
      return true;
    }
    case VK_ESCAPE: {
      HWND cancel = child_by_id(dialog, IDCANCEL);
      if (cancel && !takes_input(cancel)) return true;
      command(dialog, IDCANCEL, cancel);
      return true;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      // Arrows move between the radio buttons of a group and choose the one
      // they reach, as clicking it does.
      if (!focus || focus->kind != Kind::RadioButton) return false;
      std::vector<HWND> radios;
      for (HWND h : group_of(focus->handle)) {
        Window* r = find(h);
        if (r && r->kind == Kind::RadioButton && (takes_input(h) || h == focus->handle)) radios.push_back(h);
      }
      auto at = std::find(radios.begin(), radios.end(), focus->handle);
      if (radios.size() < 2 || at == radios.end()) return true;
      int n = static_cast<int>(radios.size());
      bool back = msg.wParam == VK_LEFT || msg.wParam == VK_UP;
      click_button(
          radios[static_cast<std::size_t>(wrap(static_cast<int>(at - radios.begin()) + (back ? -1 : 1), 0, n - 1))]);
      return true;
    }
    case VK_SPACE:
      if (focus && is_button(focus->kind)) {
        click_button(focus->handle);
        return true;
      }
      return false;
    default: return false;
  }
}

}  // namespace ui
