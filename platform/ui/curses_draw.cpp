#include "platform/ui/curses_draw.h"

#include <algorithm>
#include <curses.h>

namespace ui::curses {
namespace {

int cells_x(int dlu) { return dlu / 4; }
int cells_y(int dlu) { return dlu / 8; }

struct Frame {
  int top, left, rows, cols;  // outer box
  int client_top, client_left;
};

Frame frame_of(const Window& d) {
  Frame f{};
  bool menu = !menu_bar(d).empty();
  f.cols = cells_x(d.cx) + 2;
  f.rows = cells_y(d.cy) + 2 + (menu ? 1 : 0);
  f.top = std::max(0, (LINES - f.rows) / 2);
  f.left = std::max(0, (COLS - f.cols) / 2);
  f.client_top = f.top + 1 + (menu ? 1 : 0);
  f.client_left = f.left + 1;
  return f;
}

void fill(int row, int col, int count, chtype c) {
  for (int i = 0; i < count; ++i) {
    if (row >= 0 && row < LINES && col + i >= 0 && col + i < COLS) mvaddch(row, col + i, c);
  }
}

void frame_box(int top, int left, int rows, int cols) {
  if (rows < 2 || cols < 2) return;
  fill(top, left + 1, cols - 2, ACS_HLINE);
  fill(top + rows - 1, left + 1, cols - 2, ACS_HLINE);
  for (int r = top + 1; r < top + rows - 1; ++r) {
    fill(r, left, 1, ACS_VLINE);
    fill(r, left + cols - 1, 1, ACS_VLINE);
  }
  fill(top, left, 1, ACS_ULCORNER);
  fill(top, left + cols - 1, 1, ACS_URCORNER);
  fill(top + rows - 1, left, 1, ACS_LLCORNER);
  fill(top + rows - 1, left + cols - 1, 1, ACS_LRCORNER);
}

std::string centred(const std::string& text, int width) {
  int pad = std::max(0, (width - static_cast<int>(text.size())) / 2);
  return std::string(static_cast<std::size_t>(pad), ' ') + text;
}

void draw_control(const Window& c, const Frame& f, bool focused) {
  int row = f.client_top + cells_y(c.y);
  int col = f.client_left + cells_x(c.x);
  int width = std::max(1, cells_x(c.cx));
  int height = std::max(1, cells_y(c.cy));
  int attr = c.enabled ? A_NORMAL : A_DIM;
  int focus = focused ? A_REVERSE : 0;
  std::string text = (c.kind == Kind::Static && (c.style & SS_NOPREFIX)) ? c.text : without_prefix(c.text);
  switch (c.kind) {
    case Kind::Static: {
      std::vector<std::string> lines = wrap_text(text, width);
      // Cells are coarser than a proportional font: what does not fit the
      // rectangle's rows runs on along its last row rather than being lost.
      int room = f.left + f.cols - 1 - col;
      if (static_cast<int>(lines.size()) > height) {
        std::string rest;
        for (std::size_t i = static_cast<std::size_t>(height - 1); i < lines.size(); ++i) {
          rest += (rest.empty() ? "" : " ") + lines[i];
        }
        lines.resize(static_cast<std::size_t>(height - 1));
        lines.push_back(rest);
      }
      DWORD align = c.style & SS_TYPEMASK;
      for (int i = 0; i < height && i < static_cast<int>(lines.size()); ++i) {
        std::string line = lines[static_cast<std::size_t>(i)];
        bool fits = static_cast<int>(line.size()) <= width;
        if (align == SS_CENTER && fits) line = centred(line, width);
        if (align == SS_RIGHT && fits) line = std::string(static_cast<std::size_t>(width - static_cast<int>(line.size())), ' ') + line;
        put(row + i, col, line, fits ? width : room, attr);
      }
      break;
    }
    case Kind::PushButton: {
      bool def = (c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
      put(row, col, centred("[ " + text + " ]", width), width, attr | focus | (def ? A_BOLD : 0));
      break;
    }
    case Kind::RadioButton: put(row, col, (c.checked ? "(*) " : "( ) ") + text, width, attr | focus); break;
    case Kind::CheckBox: put(row, col, (c.checked ? "[x] " : "[ ] ") + text, width, attr | focus); break;
    case Kind::GroupBox:
      attron(attr);
      frame_box(row, col, height, width);
      attroff(attr);
      if (!text.empty()) put(row, col + 1, " " + text + " ", width - 2, attr);
      break;
    case Kind::Edit: {
      std::vector<std::string> lines = (c.style & ES_MULTILINE) ? wrap_text(c.text, width) : std::vector<std::string>{c.text};
      int first = (c.style & ES_MULTILINE) ? std::min(c.scroll, std::max(0, static_cast<int>(lines.size()) - 1)) : 0;
      for (int i = 0; i < height; ++i) {
        std::size_t at = static_cast<std::size_t>(first + i);
        std::string line = at < lines.size() ? lines[at] : "";
        if (!(c.style & ES_MULTILINE) && static_cast<int>(line.size()) > width) line = line.substr(line.size() - static_cast<std::size_t>(width));
        line.resize(static_cast<std::size_t>(width), ' ');
        put(row + i, col, line, width, attr | A_UNDERLINE | (focused && i == 0 ? A_BOLD : 0));
        if (!(c.style & ES_MULTILINE)) break;
      }
      break;
    }
    case Kind::DatePicker: {
      char parts[3][8];
      std::snprintf(parts[0], sizeof parts[0], "%02d", c.date.month);
      std::snprintf(parts[1], sizeof parts[1], "%02d", c.date.day);
      std::snprintf(parts[2], sizeof parts[2], "%04d", c.date.year);
      int at = col;
      for (int i = 0; i < 3; ++i) {
        int field = focused && c.date_field == i ? A_REVERSE : 0;
        put(row, at, parts[i], col + width - at, attr | A_UNDERLINE | field);
        at += static_cast<int>(std::string(parts[i]).size());
        if (i < 2) {
          put(row, at, "/", col + width - at, attr | A_UNDERLINE);
          ++at;
        }
      }
      put(row, at, " v", col + width - at, attr);
      break;
    }
    case Kind::Progress: {
      int inner = std::max(0, width - 2);
      int span = std::max(1, c.range_high - c.range_low);
      int filled = inner * std::clamp(c.pos - c.range_low, 0, span) / span;
      put(row, col, "[" + std::string(static_cast<std::size_t>(filled), '#') +
                        std::string(static_cast<std::size_t>(inner - filled), ' ') + "]",
          width, attr);
      break;
    }
    default: break;  // pictures and icons are not drawn
  }
}

void draw_dialog(const Window& d, const MenuState& menu) {
  Frame f = frame_of(d);
  for (int r = f.top; r < f.top + f.rows; ++r) fill(r, f.left, f.cols, ' ');
  int attr = d.enabled ? A_NORMAL : A_DIM;
  attron(attr);
  frame_box(f.top, f.left, f.rows, f.cols);
  attroff(attr);
  if (!d.text.empty()) put(f.top, f.left + 2, " " + d.text + " ", f.cols - 4, attr | A_BOLD);
  std::vector<MenuPopup> bar = menu_bar(d);
  int at = f.left + 2;
  bool open_here = menu.open && menu.dialog == d.handle;
  for (std::size_t i = 0; i < bar.size(); ++i) {
    std::string title = without_prefix(bar[i].text);
    bool selected = open_here && menu.popup == static_cast<int>(i);
    put(f.top + 1, at, " " + title + " ", f.left + f.cols - 1 - at, attr | (selected ? A_REVERSE : 0));
    at += static_cast<int>(title.size()) + 2;
  }
  for (HWND child : d.children) {
    Window* c = find(child);
    if (c && c->visible) draw_control(*c, f, d.focus == child && d.enabled);
  }
  // The open popup goes over the controls.
  if (open_here && menu.popup < static_cast<int>(bar.size())) {
    const MenuPopup& popup = bar[static_cast<std::size_t>(menu.popup)];
    int left = f.left + 2;
    for (int i = 0; i < menu.popup; ++i) left += static_cast<int>(without_prefix(bar[static_cast<std::size_t>(i)].text).size()) + 2;
    int width = 6;
    for (const MenuItem& item : popup.items) width = std::max(width, static_cast<int>(without_prefix(item.text).size()) + 4);
    int rows = static_cast<int>(popup.items.size()) + 2;
    for (int r = f.top + 2; r < f.top + 2 + rows; ++r) fill(r, left, width, ' ');
    frame_box(f.top + 2, left, rows, width);
    for (std::size_t i = 0; i < popup.items.size(); ++i) {
      const MenuItem& item = popup.items[i];
      int row = f.top + 3 + static_cast<int>(i);
      if (item.id == 0 && item.text.empty()) {
        fill(row, left + 1, width - 2, ACS_HLINE);
      } else {
        std::string text = " " + without_prefix(item.text);
        text.resize(static_cast<std::size_t>(width - 2), ' ');
        put(row, left + 1, text, width - 2, menu.item == static_cast<int>(i) ? A_REVERSE : 0);
      }
    }
  }
}

}  // namespace

std::vector<MenuPopup> menu_bar(const Window& dialog) {
  std::vector<MenuPopup> bar;
  if (!dialog.system_menu.empty()) bar.push_back({"-", dialog.system_menu});
  bar.insert(bar.end(), dialog.menu.begin(), dialog.menu.end());
  return bar;
}

std::string without_prefix(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != '&') {
        out += text[i];
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::vector<std::string> wrap_text(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  width = std::max(1, width);
  for (;;) {
    std::size_t end = text.find('\n', start);
    std::string para = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!para.empty() && para.back() == '\r') para.pop_back();
    // Words go on a line while they fit; a word wider than the line is cut.
    std::string line;
    std::size_t i = 0;
    if (para.empty()) lines.push_back("");
    while (i < para.size()) {
      std::size_t word_end = para.find(' ', i);
      if (word_end == std::string::npos) word_end = para.size();
      std::string word = para.substr(i, word_end - i);
      std::string candidate = line.empty() ? word : line + " " + word;
      if (static_cast<int>(candidate.size()) <= width) {
        line = candidate;
      } else if (line.empty()) {
        lines.push_back(word.substr(0, static_cast<std::size_t>(width)));
        word_end = i + static_cast<std::size_t>(width) - 1;
      } else {
        lines.push_back(line);
        line.clear();
        continue;  // the word again, on a fresh line
      }
      i = word_end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

void put(int row, int col, const std::string& text, int max_cols, int attributes) {
  if (row < 0 || row >= LINES || max_cols <= 0) return;
  int skip = col < 0 ? -col : 0;
  if (skip >= static_cast<int>(text.size())) return;
  int n = std::min({static_cast<int>(text.size()) - skip, max_cols - skip, COLS - (col + skip)});
  if (n <= 0) return;
  attron(attributes);
  mvaddnstr(row, col + skip, text.c_str() + skip, n);
  attroff(attributes);
}

void draw_box(int rows, int cols, const std::string& title, int& top, int& left) {
  rows = std::min(rows, LINES);
  cols = std::min(cols, COLS);
  int t = std::max(0, (LINES - rows) / 2);
  int l = std::max(0, (COLS - cols) / 2);
  for (int r = t; r < t + rows; ++r) fill(r, l, cols, ' ');
  frame_box(t, l, rows, cols);
  if (!title.empty()) put(t, l + 2, " " + title + " ", cols - 4, A_BOLD);
  top = t + 1;
  left = l + 1;
}

void draw_windows(const MenuState& menu) {
  erase();
  std::vector<HWND> tops = top_levels();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    Window* w = find(*it);
    if (w && w->visible && w->kind == Kind::Dialog) draw_dialog(*w, menu);
  }
}

}  // namespace ui::curses
