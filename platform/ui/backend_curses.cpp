// The terminal back end (ncurses): keys become the messages a dialog gets
// on Windows, the screen is redrawn whenever the program takes messages
// (so the busy dialog's bar moves while a handler pumps), F10 opens the
// menu bar, and the message box and file dialog are boxes of their own.
#include "platform/ui/backend.h"

#include "platform/ui/curses_draw.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <curses.h>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace ui {
namespace {

namespace fs = std::filesystem;
using curses::put;

constexpr int kEscape = 27;
// One wait for a key lasts at most this long even when no timer is due, so the loops that wait
// come round about five times a second.
constexpr int kMaxWaitMs = 200;

bool is_enter(int ch) { return ch == '\n' || ch == '\r' || ch == KEY_ENTER; }
bool is_backspace(int ch) { return ch == KEY_BACKSPACE || ch == 127 || ch == 8; }

// Runs both from shutdown and as an exit handler; the isendwin test makes the second call do
// nothing.
void end_screen() {
  if (!isendwin()) endwin();
}

class TerminalBackend : public Backend {
 public:
  ~TerminalBackend() override { shutdown(); }

  std::int64_t now_ms() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }

  void poll_input() override {
    if (!start() || in_box_) return;
    reap_openers();
    timeout(0);
    for (int ch = getch(); ch != ERR; ch = getch()) pending_.push_back(ch);
    feed();
  }

  void refresh() override {
    if (!start() || in_box_) return;
    focus_arrived();
    if (!dirty_) return;
    dirty_ = false;
    curses::draw_windows(menu_);
    ::refresh();
  }

  void changed() override { dirty_ = true; }

  bool wait_for_input(std::int64_t timeout_ms) override {
    if (!start()) return false;
    if (!in_box_) reap_openers();
    refresh();
    if (pending_.empty()) {
      timeout(static_cast<int>(timeout_ms < 0 ? kMaxWaitMs : std::min<std::int64_t>(timeout_ms, kMaxWaitMs)));
      int ch = getch();
      if (ch != ERR) pending_.push_back(ch);
    }
    feed();
    return true;
  }

  int message_box(HWND, const std::string& text, const std::string& caption, UINT type) override;
  bool file_dialog(const FileDialogRequest& request, std::string& path) override;
  int shell_execute(const std::string& operation, const std::string& file, const std::string& parameters,
                    int show) override;

  void shutdown() override {
    if (started_) end_screen();
    started_ = false;
  }

 private:
  bool start();
  /// Keys become messages one at a time: the next only once the messages of
  /// the last were taken, so that keys typed ahead ("Tab Enter") act on the
  /// control the keys before them left focused, as on Windows.
  void feed();
  void key(int ch);
  /// A date picker that the focus has just reached takes typing from its
  /// month on, so that "mmddyyyy" always fills it whatever field was left
  /// chosen the last time.
  void focus_arrived();
  void menu_key(int ch);
  /// An opener that has ended with a failure is told to the user, as the
  /// shell tells that no program could open the file.
  void reap_openers();
  /// One turn of a box's own loop: timers and posted messages go on, keys
  /// are the box's; returns the key or ERR.
  int box_turn();

  bool started_ = false;
  bool failed_ = false;
  bool dirty_ = true;
  bool in_box_ = false;
  HWND last_focus_ = nullptr;
  std::deque<int> pending_;  // keys read and not yet turned into messages
  std::string last_folder_;  // of the last file chosen
  curses::MenuState menu_;
  struct Opener {
    pid_t pid;
    int log;  // its error output, in an unlinked file
    std::string file;
  };
  std::vector<Opener> openers_;  // started and not yet ended
};

bool TerminalBackend::start() {
  if (started_) return true;
  if (failed_) return false;
  // Only the character type: numbers must keep reading the C way.
  std::setlocale(LC_CTYPE, "");
  if (!initscr()) {
    failed_ = true;
    return false;
  }
  started_ = true;
  std::atexit(end_screen);
  cbreak();
  noecho();
  nonl();
  // Without this, arrows and F10 would come in as several bytes, the first of them read as Escape.
  keypad(stdscr, TRUE);
  // An Escape byte may begin a function key's sequence, so curses waits before reporting it; 25 ms
  // keeps the Escape key quick.
  set_escdelay(25);
  curs_set(0);
  dirty_ = true;
  return true;
}

void TerminalBackend::feed() {
  while (!pending_.empty() && !input_waiting()) {
    int ch = pending_.front();
    pending_.pop_front();
    key(ch);
  }
}

void TerminalBackend::focus_arrived() {
  Window* active = find(active_window());
  HWND focus = active ? active->focus : nullptr;
  if (focus == last_focus_) return;
  last_focus_ = focus;
  Window* w = find(focus);
  if (w && w->kind == Kind::DatePicker && (w->date_field != 0 || !w->typed_digits.empty())) {
    end_date_typing(*w);
    dirty_ = true;
  }
}

void TerminalBackend::key(int ch) {
  if (menu_.open) {
    menu_key(ch);
    return;
  }
  if (ch == KEY_RESIZE) {
    dirty_ = true;
    return;
  }
  Window* active = find(active_window());
  if (!active) return;
  if (ch == KEY_F(10)) {
    if (!curses::menu_bar(*active).empty()) menu_ = {true, active->handle, active->system_menu.empty() ? 0 : 1, 0};
    if (menu_.popup >= static_cast<int>(curses::menu_bar(*active).size())) menu_.popup = 0;
    dirty_ = true;
    return;
  }
  HWND target = active->focus && find(active->focus) ? active->focus : active->handle;
  focus_arrived();
  // A multi-line edit scrolls no further than its last line, and a page at
  // a time with Page Up and Page Down.
  if (Window* edit = find(target); edit && edit->kind == Kind::Edit && (edit->style & ES_MULTILINE)) {
    int most = curses::edit_max_scroll(*edit);
    if (ch == KEY_NPAGE || ch == KEY_PPAGE) {
      bool down = ch == KEY_NPAGE;
      int steps = down ? std::min(curses::edit_page_rows(*edit), most - edit->scroll)
                       : std::min(curses::edit_page_rows(*edit), edit->scroll);
      for (int i = 0; i < steps; ++i) post(target, WM_KEYDOWN, down ? VK_DOWN : VK_UP, 0);
      return;
    }
    if (ch == KEY_DOWN && edit->scroll >= most) return;
  } else if ((ch == KEY_NPAGE || ch == KEY_PPAGE) && curses::scroll_text_block(active->handle, ch == KEY_NPAGE)) {
    // Elsewhere they page through a status too long for its place.
    dirty_ = true;
    return;
  }
  WPARAM vk = 0;
  LPARAM flags = 0;
  switch (ch) {
    case '\t': vk = VK_TAB; break;
    case KEY_BTAB:
      vk = VK_TAB;
      flags = kShiftFlag;
      break;
    case kEscape: vk = VK_ESCAPE; break;
    case ' ': vk = VK_SPACE; break;
    case KEY_LEFT: vk = VK_LEFT; break;
    case KEY_RIGHT: vk = VK_RIGHT; break;
    case KEY_UP: vk = VK_UP; break;
    case KEY_DOWN: vk = VK_DOWN; break;
    default:
      if (is_enter(ch)) {
        // Enter presses the focused push button. Elsewhere a dialog with an
        // OK button of its own keeps Windows' default button; in one without
        // (the programs' main dialogs) Enter moves on as Tab does, so that
        // it never ends the program by surprise.
        Window* focus = find(target);
        bool moves_on = focus && focus->kind != Kind::Dialog && focus->kind != Kind::PushButton &&
                        !child_by_id(active->handle, IDOK);
        vk = moves_on ? VK_TAB : VK_RETURN;
      } else if (is_backspace(ch)) {
        vk = VK_BACK;
      } else if (ch >= 0x20 && ch < 0x7F) {
        post(target, WM_CHAR, static_cast<WPARAM>(ch), 0);
        return;
      } else {
        return;
      }
  }
  post(target, WM_KEYDOWN, vk, flags);
}

void TerminalBackend::menu_key(int ch) {
  Window* d = find(menu_.dialog);
  dirty_ = true;
  if (!d || ch == kEscape || ch == KEY_F(10)) {
    menu_.open = false;
    return;
  }
  std::vector<MenuPopup> bar = curses::menu_bar(*d);
  int popups = static_cast<int>(bar.size());
  const auto& items = bar[static_cast<std::size_t>(menu_.popup)].items;
  int n = static_cast<int>(items.size());
  auto selectable = [&](int i) {
    return !(items[static_cast<std::size_t>(i)].id == 0 && items[static_cast<std::size_t>(i)].text.empty());
  };
  switch (ch) {
    case KEY_LEFT:
      menu_.popup = (menu_.popup + popups - 1) % popups;
      menu_.item = 0;
      break;
    case KEY_RIGHT:
      menu_.popup = (menu_.popup + 1) % popups;
      menu_.item = 0;
      break;
    case KEY_UP:
    case KEY_DOWN:
      for (int step = 0; step < n; ++step) {
        menu_.item = (menu_.item + (ch == KEY_UP ? n - 1 : 1)) % n;
        if (selectable(menu_.item)) break;
      }
      break;
    default:
      if (is_enter(ch) && n > 0 && selectable(menu_.item)) {
        int id = items[static_cast<std::size_t>(menu_.item)].id;
        bool system = !d->system_menu.empty() && menu_.popup == 0;
        menu_.open = false;
        if (system) {
          post(d->handle, WM_SYSCOMMAND, static_cast<WPARAM>(id), 0);
        } else {
          post(d->handle, kMenuCommand, static_cast<WPARAM>(id), 0);
        }
      }
      break;
  }
}

int TerminalBackend::box_turn() {
  // Other windows go on living under the box: their timers, repainting and
  // posted messages are handled, input is not.
  in_box_ = true;
  MSG msg;
  while (peek(&msg, true)) {
    if (msg.message == WM_QUIT) {
      post_quit(static_cast<int>(msg.wParam));
      break;
    }
    if (!is_input(msg.message)) dispatch(msg);
  }
  in_box_ = false;
  // Keys typed ahead of the box are the box's first.
  if (!pending_.empty()) {
    int ch = pending_.front();
    pending_.pop_front();
    return ch;
  }
  std::int64_t due = next_timer_due_in();
  timeout(static_cast<int>(due < 0 ? kMaxWaitMs : std::min<std::int64_t>(due, kMaxWaitMs)));
  return getch();
}

int TerminalBackend::message_box(HWND, const std::string& text, const std::string& caption, UINT type) {
  if (!start()) return default_message_box_answer(type);
  std::vector<std::pair<int, std::string>> buttons;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}; break;
    case MB_YESNOCANCEL: buttons = {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}}; break;
    case MB_YESNO: buttons = {{IDYES, "Yes"}, {IDNO, "No"}}; break;
    case MB_RETRYCANCEL: buttons = {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}}; break;
    case MB_ABORTRETRYIGNORE: buttons = {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}}; break;
    default: buttons = {{IDOK, "OK"}}; break;
  }
  int selected = std::min(static_cast<int>((type >> 8) & 0xF), static_cast<int>(buttons.size()) - 1);
  int first_line = 0, most = 0;
  for (;;) {
    // Laid out afresh each time, so that it follows the terminal's size; a
    // text taller than the screen scrolls with Up and Down, and pages with
    // Page Down and Page Up as a status does.
    int width = std::clamp(static_cast<int>(text.size()) + 4, 30, std::max(30, COLS - 4));
    std::vector<std::string> lines = curses::wrap_text(text, width - 4);
    int count = static_cast<int>(lines.size());
    int shown = std::max(1, std::min(count, LINES - 6));
    first_line = std::clamp(first_line, 0, count - shown);
    most = count - shown;
    curses::draw_windows(menu_);
    int top = 0, left = 0;
    curses::draw_box(shown + 4, width, caption, top, left);
    for (int i = 0; i < shown; ++i) {
      put(top + i, left + 1, lines[static_cast<std::size_t>(first_line + i)], width - 4, 0);
    }
    if (first_line > 0) put(top - 1, left + width - 4, "^", 1, A_BOLD);
    if (first_line + shown < count) put(top + shown + 2, left + width - 4, "v", 1, A_BOLD);
    int row_width = -1;
    for (const auto& b : buttons) row_width += static_cast<int>(b.second.size()) + 5;
    int at = left + 1 + std::max(0, (width - 2 - row_width) / 2);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      std::string label = "[ " + buttons[i].second + " ]";
      put(top + shown + 1, at, label, width - 2, static_cast<int>(i) == selected ? A_REVERSE : 0);
      at += static_cast<int>(label.size()) + 1;
    }
    curs_set(0);
    ::refresh();
    int ch = box_turn();
    int n = static_cast<int>(buttons.size());
    if (ch == KEY_UP) first_line = std::max(0, first_line - 1);
    if (ch == KEY_DOWN) first_line = std::min(most, first_line + 1);
    if (ch == KEY_NPAGE) first_line = std::min(most, first_line + std::max(1, shown - 1));
    if (ch == KEY_PPAGE) first_line = std::max(0, first_line - std::max(1, shown - 1));
    if (ch == KEY_LEFT || ch == KEY_BTAB) selected = (selected + n - 1) % n;
    if (ch == KEY_RIGHT || ch == '\t') selected = (selected + 1) % n;
    if (is_enter(ch) || ch == ' ') break;
    if (ch == kEscape) {
      for (const auto& b : buttons) {
        if (b.first == IDCANCEL || n == 1) {
          dirty_ = true;
          return b.first;
        }
      }
    }
  }
  dirty_ = true;
  return buttons[static_cast<std::size_t>(selected)].first;
}

bool TerminalBackend::file_dialog(const FileDialogRequest& request, std::string& path) {
  if (!start()) return false;
  std::error_code error;
  // It starts where Windows' would: in the folder of the last file chosen,
  // else in the current folder.
  fs::path folder =
      !last_folder_.empty() && fs::is_directory(last_folder_, error) ? fs::path(last_folder_) : fs::current_path(error);
  std::string typed = request.file_name;
  std::size_t filter = 0;
  int selected = 0, first = 0;
  for (;;) {
    // Folders first, then the files the chosen filter lets through.
    std::vector<std::pair<std::string, bool>> entries{{"..", true}};
    std::vector<std::pair<std::string, bool>> files;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      std::string name = it->path().filename().string();
      if (name.empty() || name[0] == '.') continue;
      if (it->is_directory(error)) {
        entries.push_back({name, true});
        continue;
      }
      bool shown = request.filters.empty();
      if (filter < request.filters.size()) {
        for (const std::string& pattern : request.filters[filter].patterns)
          shown = shown || matches_pattern(name, pattern);
      }
      if (shown) files.push_back({name, false});
    }
    std::sort(entries.begin() + 1, entries.end());
    std::sort(files.begin(), files.end());
    entries.insert(entries.end(), files.begin(), files.end());
    int count = static_cast<int>(entries.size());
    selected = std::clamp(selected, 0, count - 1);

    curses::draw_windows(menu_);
    int rows = std::max(10, LINES - 4), cols = std::max(40, std::min(COLS - 4, 120));
    int top = 0, left = 0;
    curses::draw_box(rows, cols, request.open ? "Open" : "Save As", top, left);
    int list_rows = rows - 7;
    if (selected < first) first = selected;
    if (selected >= first + list_rows) first = selected - list_rows + 1;
    put(top, left + 1, "Look in: " + folder.string(), cols - 4, 0);
    for (int i = 0; i < list_rows && first + i < count; ++i) {
      const auto& e = entries[static_cast<std::size_t>(first + i)];
      put(top + 1 + i, left + 1, (e.second ? "[" + e.first + "]" : " " + e.first), cols - 4,
          first + i == selected ? A_REVERSE : 0);
    }
    put(top + rows - 5, left + 1, "File name: " + typed, cols - 4, A_UNDERLINE);
    std::string type_text = filter < request.filters.size() ? request.filters[filter].description : "";
    put(top + rows - 4, left + 1, "Files of type: " + type_text + "   (Tab: next type)", cols - 4, 0);
    put(top + rows - 3, left + 1, "Enter: open   Up/Down: choose   Type a path (~/, ../)   Esc: cancel", cols - 4,
        A_DIM);
    // Typing goes into "File name".
    move(top + rows - 5, std::min(left + 1 + 11 + static_cast<int>(typed.size()), left + cols - 4));
    curs_set(1);
    ::refresh();

    int ch = box_turn();
    if (ch == kEscape) break;
    if (ch == KEY_UP || ch == KEY_DOWN || ch == KEY_PPAGE || ch == KEY_NPAGE) {
      if (ch == KEY_UP) --selected;
      if (ch == KEY_DOWN) ++selected;
      if (ch == KEY_PPAGE) selected -= list_rows;
      if (ch == KEY_NPAGE) selected += list_rows;
      // The chosen file's name goes into "File name", as the list does on
      // Windows; a chosen folder leaves it empty, so Enter opens the folder.
      selected = std::clamp(selected, 0, count - 1);
      const auto& e = entries[static_cast<std::size_t>(selected)];
      typed = e.second ? "" : e.first;
      continue;
    }
    if (ch == '\t' && !request.filters.empty()) filter = (filter + 1) % request.filters.size();
    if (is_backspace(ch) && !typed.empty()) typed.pop_back();
    if (ch >= 0x20 && ch < 0x7F && ch != '\t') typed += static_cast<char>(ch);
    if (!is_enter(ch)) continue;
    fs::path chosen =
        typed_path(typed.empty() ? entries[static_cast<std::size_t>(selected)].first : typed, folder.string());
    if (fs::is_directory(chosen, error)) {
      fs::path canonical = fs::weakly_canonical(chosen, error);
      folder = error ? chosen : canonical;
      typed.clear();
      selected = first = 0;
      continue;
    }
    path = chosen.string();
    last_folder_ = chosen.parent_path().string();
    dirty_ = true;
    return true;
  }
  dirty_ = true;
  return false;
}

// The desktop's opener, when one is installed.
bool has_opener() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0;;) {
    std::size_t end = dirs.find(':', start);
    std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/xdg-open").c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

int TerminalBackend::shell_execute(const std::string&, const std::string& file, const std::string&, int) {
  std::string target = file;
  std::replace(target.begin(), target.end(), '\\', '/');
  // The shell tells the user itself when it cannot open the file, and the
  // caller gets the error, as on Windows.
  std::error_code error;
  if (target.empty() || !fs::exists(target, error)) {
    message_box(nullptr, "Cannot find '" + file + "'. Make sure the name is correct, and then try again.", file,
                MB_OK | MB_ICONERROR);
    return SE_ERR_FNF;
  }
  if (!has_opener()) {
    message_box(nullptr,
                "No program is set to open '" + file +
                    "'. Install the desktop's opener (xdg-open) and a program for this kind of file.",
                file, MB_OK | MB_ICONERROR);
    return SE_ERR_NOASSOC;
  }
  // The opener runs on its own, its error output kept aside; the file goes
  // to xdg-open as one argument, never through a shell. Its end is looked
  // for while the program takes messages (it may well run on as long as
  // the viewer it opened).
  std::string log_name = (fs::temp_directory_path(error) / "quarnel-opener-XXXXXX").string();
  int log = mkstemp(log_name.data());
  if (log >= 0) unlink(log_name.c_str());
  pid_t child = fork();
  if (child == 0) {
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
    }
    dup2(log >= 0 ? log : null, STDERR_FILENO);
    setsid();
    execlp("xdg-open", "xdg-open", target.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (child < 0) {
    if (log >= 0) close(log);
    return SE_ERR_NOASSOC;
  }
  openers_.push_back({child, log, file});
  return 42;
}

void TerminalBackend::reap_openers() {
  for (std::size_t i = 0; i < openers_.size();) {
    int status = 0;
    if (waitpid(openers_[i].pid, &status, WNOHANG) == 0) {
      ++i;
      continue;
    }
    Opener done = openers_[i];
    openers_.erase(openers_.begin() + static_cast<std::ptrdiff_t>(i));
    std::string said;
    if (done.log >= 0) {
      char buffer[2048];
      ssize_t n = pread(done.log, buffer, sizeof buffer, 0);
      if (n > 0) said.assign(buffer, static_cast<std::size_t>(n));
      close(done.log);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
    while (!said.empty() && std::isspace(static_cast<unsigned char>(said.back()))) said.pop_back();
    std::string how = WIFEXITED(status) ? "ended with status " + std::to_string(WEXITSTATUS(status))
                                        : "was stopped by signal " + std::to_string(WTERMSIG(status));
    message_box(
        nullptr,
        "Cannot open '" + done.file + "': the desktop's opener (xdg-open) " + how + (said.empty() ? "." : ":\n" + said),
        done.file, MB_OK | MB_ICONERROR);
  }
}

}  // namespace

std::unique_ptr<Backend> make_terminal_backend() { return std::make_unique<TerminalBackend>(); }

}  // namespace ui
