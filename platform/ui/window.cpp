// The window table: creation from templates, destruction with children and
// owned dialogs, z-order, focus and the derived states (visible and enabled
// through the parents) that input and drawing go by.
#include "platform/ui/ui.h"

#include "platform/ui/backend.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <strings.h>

namespace ui {
namespace {

// The map owns every window, controls included, while z holds bare handles of those without
// WS_CHILD. Creation and destruction must keep the two in step.
struct Table {
  std::map<std::uintptr_t, std::unique_ptr<Window>> windows;
  std::vector<HWND> z;  // top-level windows, most recently shown first
  void (*destroy_hook)(HWND) = nullptr;
};

Table& table() {
  static Table t;
  return t;
}

// Handles count up for the whole process, so that a handle kept past its
// window's end (or past a test's reset) never names a newer window.
std::uintptr_t next_handle() {
  static std::uintptr_t next = 0x10000;
  return next += 4;
}

bool same_class(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The button type is a number within the style, not a set of flags, so it is masked out before
// comparing: WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX is reduced to BS_AUTOCHECKBOX and gives
// CheckBox. Button types not listed count as push buttons.
Kind kind_of(const std::string& class_name, DWORD style) {
  if (same_class(class_name, WC_BUTTON)) {
    switch (style & BS_TYPEMASK) {
      case BS_GROUPBOX: return Kind::GroupBox;
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON: return Kind::RadioButton;
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE: return Kind::CheckBox;
      default: return Kind::PushButton;
    }
  }
  if (same_class(class_name, WC_STATIC)) {
    DWORD type = style & SS_TYPEMASK;
    return type == SS_BITMAP || type == SS_ICON ? Kind::Picture : Kind::Static;
  }
  if (same_class(class_name, WC_EDIT)) return Kind::Edit;
  if (same_class(class_name, DATETIMEPICK_CLASS)) return Kind::DatePicker;
  if (same_class(class_name, PROGRESS_CLASS)) return Kind::Progress;
  return Kind::Other;
}

Date today() {
  std::time_t t = std::time(nullptr);
  std::tm parts{};
  localtime_r(&t, &parts);
  // The C library counts years from 1900 and months from 0: tm_year 124 with tm_mon 2 becomes
  // March 2024.
  return Date{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

}  // namespace

// The pointer lasts only until the window is destroyed. Code that sends messages in between should
// look the handle up again, since a handler may destroy windows.
Window* find(HWND hwnd) {
  auto& windows = table().windows;
  auto it = windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
  return it == windows.end() ? nullptr : it->second.get();
}

HWND create_window(Window prototype) {
  auto window = std::make_unique<Window>(std::move(prototype));
  std::uintptr_t key = next_handle();
  HWND hwnd = reinterpret_cast<HWND>(key);
  window->handle = hwnd;
  if (window->kind == Kind::Other) window->kind = kind_of(window->class_name, window->style);
  // Parent and style are read here because the emplace below moves the window away and leaves this
  // pointer null.
  HWND parent = window->parent;
  bool child = (window->style & WS_CHILD) != 0;
  table().windows.emplace(key, std::move(window));
  if (child) {
    if (Window* p = find(parent)) p->children.push_back(hwnd);
  } else {
    // A new top-level window goes in front even while hidden; active_window passes over it until
    // it is visible.
    table().z.insert(table().z.begin(), hwnd);
  }
  backend().changed();
  return hwnd;
}

// The dialog enters the table before its controls, because each control needs its handle as
// parent. Controls are created in template order, which becomes the order of children and so of
// Tab.
HWND create_dialog(const DialogTemplate& tmpl, HWND owner, WindowProc proc, void* object) {
  Window dialog;
  dialog.kind = Kind::Dialog;
  dialog.class_name = "#32770";
  dialog.text = tmpl.caption;
  dialog.style = tmpl.style & ~WS_VISIBLE;
  dialog.ex_style = tmpl.ex_style;
  dialog.enabled = (tmpl.style & WS_DISABLED) == 0;
  dialog.parent = find(owner) ? owner : nullptr;
  dialog.x = tmpl.x;
  dialog.y = tmpl.y;
  dialog.cx = tmpl.cx;
  dialog.cy = tmpl.cy;
  dialog.template_id = tmpl.id;
  dialog.proc = proc;
  dialog.object = object;
  if (tmpl.menu_id != 0) {
    if (const MenuTemplate* menu = find_menu(tmpl.menu_id)) dialog.menu = menu->popups;
  }
  if (tmpl.style & WS_SYSMENU) {
    if (tmpl.style & WS_MINIMIZEBOX) dialog.system_menu.push_back({SC_MINIMIZE, "Mi&nimize"});
    dialog.system_menu.push_back({SC_CLOSE, "&Close"});
  }
  HWND hwnd = create_window(std::move(dialog));
  Date now = today();
  for (const ControlTemplate& c : tmpl.controls) {
    Window control;
    control.class_name = c.class_name;
    control.id = c.id;
    control.text = c.text;
    // Forcing WS_CHILD makes create_window list the control under the dialog instead of in the
    // z-order, even if the template leaves the flag out.
    control.style = c.style | WS_CHILD;
    control.ex_style = c.ex_style;
    control.enabled = (c.style & WS_DISABLED) == 0;
    control.visible = (c.style & WS_VISIBLE) != 0;
    control.parent = hwnd;
    control.x = c.x;
    control.y = c.y;
    control.cx = c.cx;
    control.cy = c.cy;
    control.date = now;
    create_window(std::move(control));
  }
  // This works although the dialog is still hidden, because only each control's own visible and
  // enabled flags are checked. The focus is stored directly, so no message is sent.
  std::vector<HWND> focusable = focusable_children(hwnd);
  if (!focusable.empty()) find(hwnd)->focus = focusable.front();
  return hwnd;
}

// Runs from the outside in: owned dialogs, WM_DESTROY, controls, timers, WM_NCDESTROY, the hook,
// and only then removal from the table. Handlers and the hook can therefore still find the window.
// The destroying flag makes a repeated call from one of them return at once.
void destroy_window(HWND hwnd) {
  Window* w = find(hwnd);
  if (!w || w->destroying) return;
  w->destroying = true;
  // Dialogs owned by this one go with it, as on Windows.
  for (HWND owned : top_levels()) {
    // The loop walks a snapshot, so a dialog in it may already have gone along with another one;
    // find then gives null.
    Window* o = find(owned);
    if (o && o->parent == hwnd) destroy_window(owned);
  }
  send(hwnd, WM_DESTROY, 0, 0);
  // A copy is needed because each child removes itself from the parent's list as it is destroyed.
  std::vector<HWND> children = find(hwnd) ? find(hwnd)->children : std::vector<HWND>{};
  for (HWND child : children) destroy_window(child);
  drop_timers(hwnd);
  send(hwnd, WM_NCDESTROY, 0, 0);
  if (table().destroy_hook) table().destroy_hook(hwnd);
  // Handlers and the hook have run since the first lookup, so the old pointer is not relied on.
  w = find(hwnd);
  if (!w) return;
  if (Window* parent = find(w->parent)) {
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
    if (parent->focus == hwnd) parent->focus = nullptr;
  }
  auto& z = table().z;
  z.erase(std::remove(z.begin(), z.end(), hwnd), z.end());
  table().windows.erase(reinterpret_cast<std::uintptr_t>(hwnd));
  backend().changed();
}

// Returns a copy, so callers may destroy or reorder windows while walking it.
std::vector<HWND> top_levels() {
  std::vector<HWND> result;
  for (HWND h : table().z) {
    if (find(h)) result.push_back(h);
  }
  return result;
}

HWND active_window() {
  for (HWND h : table().z) {
    Window* w = find(h);
    if (w && w->visible && w->enabled && !w->destroying) return h;
  }
  return nullptr;
}

// Climbs only through windows with WS_CHILD. A dialog's parent is its owner, so without that test
// a control in an owned dialog would resolve to the owner.
HWND top_level_of(HWND hwnd) {
  Window* w = find(hwnd);
  while (w && (w->style & WS_CHILD) && find(w->parent)) w = find(w->parent);
  return w ? w->handle : nullptr;
}

// The walk ends at the first window without WS_CHILD, so a disabled owner does not block the modal
// dialog it owns. An enabled button in a disabled dialog passes the first round and fails the
// second.
bool takes_input(HWND hwnd) {
  for (Window* w = find(hwnd); w; w = find(w->parent)) {
    if (!w->visible || !w->enabled || w->destroying) return false;
    if (!(w->style & WS_CHILD)) return true;
  }
  return false;
}

// Unlike takes_input, this ignores the enabled flag: a dialog disabled under a modal one still
// counts as visible.
bool effectively_visible(HWND hwnd) {
  for (Window* w = find(hwnd); w; w = find(w->parent)) {
    if (!w->visible) return false;
    if (!(w->style & WS_CHILD)) return true;
  }
  return false;
}

void bring_to_top(HWND hwnd) {
  auto& z = table().z;
  auto it = std::find(z.begin(), z.end(), hwnd);
  // Controls are not in the z-order, so passing one changes nothing.
  if (it == z.end()) return;
  z.erase(it);
  z.insert(z.begin(), hwnd);
  backend().changed();
}

// When controls share an id, the first in template order is returned.
HWND child_by_id(HWND dialog, int id) {
  Window* w = find(dialog);
  if (!w) return nullptr;
  for (HWND child : w->children) {
    Window* c = find(child);
    if (c && c->id == id) return child;
  }
  return nullptr;
}

std::vector<HWND> focusable_children(HWND dialog) {
  std::vector<HWND> result;
  Window* w = find(dialog);
  if (!w) return result;
  for (HWND child : w->children) {
    Window* c = find(child);
    if (!c || !c->visible || !c->enabled) continue;
    switch (c->kind) {
      case Kind::PushButton:
      case Kind::RadioButton:
      case Kind::CheckBox:
      case Kind::Edit:
      case Kind::DatePicker: result.push_back(child); break;
      default: break;
    }
  }
  return result;
}

void set_focus(HWND hwnd) {
  Window* top = find(top_level_of(hwnd));
  if (!top) return;
  // Focus on the dialog itself is kept as null, meaning that no control has it.
  HWND next = hwnd == top->handle ? nullptr : hwnd;
  // Typing a date is over when the keys go elsewhere: what was left
  // unfinished is dropped, and the next typing starts at the month.
  if (Window* left = find(top->focus); left && left->handle != next && left->kind == Kind::DatePicker) {
    // Setting the focus to the picker that already has it does not get here, so its half-typed
    // date survives.
    end_date_typing(*left);
  }
  top->focus = next;
  backend().changed();
}

// Only a flag is set, so several calls before the queue is pumped lead to a single WM_PAINT, which
// peek hands out once no posted message or quit request is left.
void invalidate(HWND hwnd) {
  if (Window* top = find(top_level_of(hwnd))) top->needs_paint = true;
  backend().changed();
}

// Fields are zero-padded: year 2024, month 3, day 5 gives "03/05/2024".
std::string date_text(const Date& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.month, date.day, date.year);
  return text;
}

std::string window_text(const Window& window) {
  return window.kind == Kind::DatePicker ? date_text(window.date) : window.text;
}

void set_destroy_hook(void (*hook)(HWND)) { table().destroy_hook = hook; }

// Windows go from the back of the z-order to the front; one already destroyed with its owner is no
// longer found and is skipped. The queue is emptied last, so messages that handlers post during
// destruction are dropped too. The destroy hook and the handle counter are kept.
void reset() {
  std::vector<HWND> tops = top_levels();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) destroy_window(*it);
  table().windows.clear();
  table().z.clear();
  reset_queue();
}

}  // namespace ui
