// The one message queue: posted messages first, then the quit request, then
// repainting, then timers that have fallen due on the back end's clock, in
// the order Windows hands them out. A timer is due again one period after
// its message was taken, so ticks missed while nobody pumped are not made up.
#include "platform/ui/ui.h"

#include "platform/ui/backend.h"

#include <algorithm>

namespace ui {
namespace {

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT period;
  TIMERPROC proc;
  std::int64_t due;
};

struct Queue {
  std::deque<MSG> posted;
  std::vector<Timer> timers;
  bool quit = false;
  int quit_code = 0;
  UINT_PTR next_timer_id = 0x7FF0;
  bool shift = false;
};

Queue& queue() {
  static Queue q;
  return q;
}

MSG make_msg(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG msg{};
  msg.hwnd = hwnd;
  msg.message = message;
  msg.wParam = wparam;
  msg.lParam = lparam;
  msg.time = static_cast<DWORD>(now());
  return msg;
}

}  // namespace

std::int64_t now() { return backend().now_ms(); }

void post(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  queue().posted.push_back(make_msg(hwnd, message, wparam, lparam));
}

void post_quit(int code) {
  queue().quit = true;
  queue().quit_code = code;
}

LRESULT send(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = find(hwnd);
  if (!w) return 0;
  if (w->proc) return w->proc(w->object, hwnd, message, wparam, lparam);
  return default_proc(hwnd, message, wparam, lparam);
}

bool peek(MSG* msg, bool remove) {
  Queue& q = queue();
  backend().poll_input();
  backend().refresh();
  if (!q.posted.empty()) {
    *msg = q.posted.front();
    if (remove) q.posted.pop_front();
    return true;
  }
  if (q.quit) {
    *msg = make_msg(nullptr, WM_QUIT, static_cast<WPARAM>(q.quit_code), 0);
    if (remove) q.quit = false;
    return true;
  }
  for (HWND top : top_levels()) {
    Window* w = find(top);
    if (w->needs_paint && w->visible) {
      *msg = make_msg(top, WM_PAINT, 0, 0);
      // Taking the message validates the window, so that a handler that
      // paints nothing cannot make the queue spin.
      if (remove) w->needs_paint = false;
      return true;
    }
  }
  std::int64_t t = now();
  Timer* due = nullptr;
  for (Timer& timer : q.timers) {
    if (timer.due <= t && (!due || timer.due < due->due)) due = &timer;
  }
  if (due) {
    *msg = make_msg(due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc));
    if (remove) due->due = t + due->period;
    return true;
  }
  return false;
}

bool wait_for_input() { return backend().wait_for_input(next_timer_due_in()); }

bool get(MSG* msg) {
  while (!peek(msg, true)) {
    if (!wait_for_input()) return false;
  }
  return true;
}

bool is_input(UINT message) {
  switch (message) {
    // A system-menu choice comes from a back end's menu, posted like a key;
    // one left in the queue must not reach a window that has since been
    // disabled (a command's work under the busy dialog).
    case WM_SYSCOMMAND:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case kClick:
    case kMenuCommand: return true;
    default: return false;
  }
}

bool input_waiting() {
  const auto& posted = queue().posted;
  return std::any_of(posted.begin(), posted.end(), [](const MSG& m) { return is_input(m.message); });
}

LRESULT dispatch(const MSG& msg) {
  if (msg.message == WM_TIMER && msg.lParam != 0) {
    reinterpret_cast<TIMERPROC>(msg.lParam)(msg.hwnd, WM_TIMER, msg.wParam, static_cast<DWORD>(now()));
    return 0;
  }
  if (!find(msg.hwnd)) return 0;
  // A disabled window (the main dialog under a modal one or the busy
  // dialog) gets repainting and timers but no input.
  if (is_input(msg.message) && !takes_input(msg.hwnd)) return 0;
  return send(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

UINT_PTR set_timer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  Queue& q = queue();
  // As on Windows: a shorter period would be due again the moment its
  // message was taken, and pumping the queue would never end.
  elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  if (hwnd && !find(hwnd)) return 0;
  if (!hwnd) {
    auto it = std::find_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return !t.hwnd && t.id == id; });
    if (id == 0 || it == q.timers.end()) id = ++q.next_timer_id;
  }
  std::int64_t due = now() + elapse;
  for (Timer& timer : q.timers) {
    if (timer.hwnd == hwnd && timer.id == id) {
      timer = Timer{hwnd, id, elapse, proc, due};
      return id;
    }
  }
  q.timers.push_back(Timer{hwnd, id, elapse, proc, due});
  return hwnd ? (id == 0 ? 1 : id) : id;
}

bool kill_timer(HWND hwnd, UINT_PTR id) {
  auto& timers = queue().timers;
  auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == timers.end()) return false;
  timers.erase(it);
  return true;
}

void drop_timers(HWND hwnd) {
  auto& timers = queue().timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
               timers.end());
}

std::int64_t next_timer_due_in() {
  std::int64_t t = now();
  std::int64_t best = -1;
  for (const Timer& timer : queue().timers) {
    std::int64_t in = std::max<std::int64_t>(0, timer.due - t);
    if (best < 0 || in < best) best = in;
  }
  return best;
}

bool shift_down() { return queue().shift; }
void set_shift_down(bool down) { queue().shift = down; }

void reset_queue() {
  Queue& q = queue();
  q.posted.clear();
  q.timers.clear();
  q.quit = false;
  q.quit_code = 0;
  q.shift = false;
}

}  // namespace ui
