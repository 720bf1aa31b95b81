#include "platform/ui/curses_draw.h"

#include <algorithm>
#include <cstdlib>
#include <curses.h>
#include <map>

namespace ui::curses {
namespace {

// How many dialog units make a cell. A dialog is drawn at 4 by 8 units a
// cell when the screen has room for it; on a smaller screen its units are
// made larger (up to 5 by 12) so that the dialog still fits whole, and only a
// screen smaller than that moves the dialog to follow the focus.
struct Scale {
  int cols_num = 1, cols_den = 4;  // cells = units * num / den
  int rows_num = 1, rows_den = 8;
  int x(int dlu) const { return dlu * cols_num / cols_den; }
  int y(int dlu) const { return dlu * rows_num / rows_den; }
};

constexpr int kUnitsPerCol = 4, kMostUnitsPerCol = 5;
constexpr int kUnitsPerRow = 8, kMostUnitsPerRow = 12;

void fit_axis(int units, int room, int natural, int most, int& num, int& den) {
  num = 1;
  den = natural;
  if (units <= 0 || units / natural <= room) return;
  if (units / most > room) {
    den = most;  // too small a screen even so: drawn at the coarsest, and moved
    return;
  }
  num = std::max(1, room);
  den = units;
}

struct Frame {
  int top, left, rows, cols;  // outer box
  int client_top, client_left;
  int client_rows, client_cols;
  Scale scale;
};

Scale scale_of(const Window& d) {
  Scale s;
  bool menu = !menu_bar(d).empty();
  fit_axis(d.cx, COLS - 2, kUnitsPerCol, kMostUnitsPerCol, s.cols_num, s.cols_den);
  fit_axis(d.cy, LINES - 2 - (menu ? 1 : 0), kUnitsPerRow, kMostUnitsPerRow, s.rows_num, s.rows_den);
  return s;
}

Frame frame_of(const Window& d) {
  Frame f{};
  bool menu = !menu_bar(d).empty();
  f.scale = scale_of(d);
  f.client_cols = f.scale.x(d.cx);
  f.client_rows = f.scale.y(d.cy);
  f.cols = f.client_cols + 2;
  f.rows = f.client_rows + 2 + (menu ? 1 : 0);
  f.top = std::max(0, (LINES - f.rows) / 2);
  f.left = std::max(0, (COLS - f.cols) / 2);
  f.client_top = f.top + 1 + (menu ? 1 : 0);
  f.client_left = f.left + 1;
  return f;
}

// How far a window too big for the screen moves up or left so that the
// cells first..last (absolute) come into view, keeping a cell of context.
int scroll_into_view(int first, int last, int size, int screen) {
  if (size <= screen) return 0;
  int shift = 0;
  if (last + 1 >= screen) shift = last + 2 - screen;
  shift = std::min(shift, first);  // never past the control's own start
  return std::clamp(shift, 0, size - screen);
}

// Cells a control covers, relative to the client area. Columns come from
// both edges, so that a margin in dialog units stays a margin in cells.
struct Cell {
  int row, col, rows, cols;
  int right() const { return col + cols - 1; }
  int bottom() const { return row + rows - 1; }
};

// A control of one row stands on the row of its middle, so that a label and
// the field beside it share a row however the units fall on the cells.
Cell cell_of(const Window& c, const Scale& s) {
  int col = s.x(c.x);
  int rows = std::max(1, s.y(c.cy));
  return {rows == 1 ? s.y(c.y + c.cy / 2) : s.y(c.y), col, rows, std::max(1, s.x(c.x + c.cx) - col)};
}

Scale scale_of_parent(const Window& c) {
  Window* d = find(c.parent);
  return d ? scale_of(*d) : Scale{};
}

// A control as laid out for drawing. Cells are coarser than a proportional
// font, so a text often needs more columns than its rectangle has: it runs on
// to the right as far as its group box or the dialog lets it, and a field
// that follows on the same row gives way rather than covering the text.
struct Placed {
  const Window* w;
  Cell cell;
  int last_col;   // the last column its content may reach on its last row
  int limit_col;  // the group box's or dialog's last inner column but one
  int limit_row;
  std::vector<std::string> lines;       // statics: the lines shown, as wrapped
  int first_line = 0, most_scroll = 0;  // a block of text taller than its rows scrolls
};

bool is_text_control(Kind kind) { return kind == Kind::Static || kind == Kind::RadioButton || kind == Kind::CheckBox; }

std::string shown_text(const Window& c) {
  return (c.kind == Kind::Static && (c.style & SS_NOPREFIX)) ? c.text : without_prefix(c.text);
}

bool overlaps_row(const Cell& c, int row, int first_col, int last_col) {
  return row >= c.row && row <= c.bottom() && c.col <= last_col && c.right() >= first_col;
}

// A dialog bigger than the screen is moved so that its focused control is
// in view: the 4 by 8 cells stay, and the user still sees what Tab reached.
void follow_focus(const Window& d, Frame& f) {
  Window* focus = find(d.focus);
  if (!focus || (f.rows <= LINES && f.cols <= COLS)) return;
  Cell c = cell_of(*focus, f.scale);
  // A narrow button's label runs past its cells: all of it comes into view.
  if (focus->kind == Kind::PushButton)
    c.cols = std::max(c.cols, static_cast<int>(without_prefix(focus->text).size()) + 2);
  int up = scroll_into_view(f.client_top + c.row, f.client_top + c.bottom(), f.rows, LINES);
  int left = scroll_into_view(f.client_left + c.col, f.client_left + c.right(), f.cols, COLS);
  f.top -= up;
  f.client_top -= up;
  f.left -= left;
  f.client_left -= left;
}

std::vector<Placed> lay_out(const Window& d, const Frame& f) {
  std::vector<Placed> placed;
  for (HWND child : d.children) {
    Window* c = find(child);
    // Icons are not drawn; pictures are drawn as their place only (below),
    // and neither takes room from texts.
    if (!c || !c->visible || c->kind == Kind::Picture || c->kind == Kind::Other) continue;
    Cell cell = cell_of(*c, f.scale);
    placed.push_back({c, cell, cell.right(), f.client_cols - 2, f.client_rows - 1, {}});
  }
  // The innermost group box around a control bounds its text.
  for (Placed& p : placed) {
    if (p.w->kind == Kind::GroupBox) continue;
    int best_area = -1;
    for (const Placed& g : placed) {
      if (g.w->kind != Kind::GroupBox) continue;
      const Cell& b = g.cell;
      bool inside = p.cell.row > b.row && p.cell.row < b.bottom() && p.cell.col > b.col && p.cell.col < b.right();
      int area = b.rows * b.cols;
      if (inside && (best_area < 0 || area < best_area)) {
        best_area = area;
        p.limit_col = b.right() - 2;
        p.limit_row = b.bottom() - 1;
      }
    }
  }
  // Rounding to cells can take a block of text down onto its group box's
  // frame: it ends above it.
  for (Placed& p : placed) {
    if (p.w->kind == Kind::Static && p.cell.row <= p.limit_row && p.cell.bottom() > p.limit_row) {
      p.cell.rows = p.limit_row - p.cell.row + 1;
    }
  }
  auto free_row = [&](const Placed& p, int row) {
    for (const Placed& q : placed) {
      if (&q == &p || q.w->kind == Kind::GroupBox) continue;
      if (overlaps_row(q.cell, row, p.cell.col, p.cell.right())) return false;
    }
    return true;
  };
  std::vector<std::size_t> order(placed.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return placed[a].cell.col < placed[b].cell.col; });
  for (std::size_t i : order) {
    Placed& p = placed[i];
    if (!is_text_control(p.w->kind)) continue;
    std::string text = shown_text(*p.w);
    int need = 0;
    if (p.w->kind == Kind::Static) {
      p.lines = wrap_text(text, p.cell.cols);
      // More lines than rows: a block of text takes free rows below first; a
      // one-row label, and what is still left, runs on along the last row.
      bool block = p.cell.rows > 1 || p.w->cy >= 2 * kUnitsPerRow;
      while (block && static_cast<int>(p.lines.size()) > p.cell.rows && p.cell.bottom() < p.limit_row &&
             free_row(p, p.cell.bottom() + 1)) {
        ++p.cell.rows;
      }
      // A block still taller shows a page of its lines at a time (Page Up
      // and Page Down), so that every line of a status can be read.
      if (block && static_cast<int>(p.lines.size()) > p.cell.rows) {
        p.most_scroll = static_cast<int>(p.lines.size()) - p.cell.rows;
        p.first_line = std::clamp(p.w->scroll, 0, p.most_scroll);
        p.lines.erase(p.lines.begin(), p.lines.begin() + p.first_line);
        p.lines.resize(static_cast<std::size_t>(p.cell.rows));
      }
      if (static_cast<int>(p.lines.size()) > p.cell.rows) {
        std::string rest;
        for (std::size_t k = static_cast<std::size_t>(p.cell.rows - 1); k < p.lines.size(); ++k) {
          rest += (rest.empty() ? "" : " ") + p.lines[k];
        }
        p.lines.resize(static_cast<std::size_t>(p.cell.rows - 1));
        p.lines.push_back(rest);
      }
      DWORD align = p.w->style & SS_TYPEMASK;
      if (align != SS_CENTER && align != SS_RIGHT && !p.lines.empty()) need = static_cast<int>(p.lines.back().size());
    } else {
      need = static_cast<int>(text.size()) + 4;  // "( ) " or "[ ] "
    }
    if (need <= p.cell.cols) continue;
    int row = p.cell.bottom();
    int end = std::max(p.cell.right(), std::min(p.cell.col + need - 1, p.limit_col));
    // Controls further along the row move over by what the text needs (an
    // edit field gives up its first columns); one that cannot stops the text.
    std::vector<Placed*> after;
    for (Placed& q : placed) {
      if (&q == &p || q.w->kind == Kind::GroupBox) continue;
      if (overlaps_row(q.cell, row, p.cell.right() + 1, end + 1)) after.push_back(&q);
    }
    std::sort(after.begin(), after.end(), [](const Placed* a, const Placed* b) { return a->cell.col < b->cell.col; });
    for (Placed* q : after) {
      if (q->cell.col <= p.cell.right() || q->cell.rows > 1) {
        end = std::max(p.cell.right(), std::min(end, q->cell.col - 2));
        continue;
      }
      int shift = end + 2 - q->cell.col;
      if (shift <= 0) continue;
      if (q->w->kind == Kind::Edit && q->cell.cols - shift >= 8) {
        q->cell.col += shift;
        q->cell.cols -= shift;
      } else if (q->w->kind != Kind::Edit && q->cell.right() + shift <= q->limit_col + 1) {
        q->cell.col += shift;
        q->last_col += shift;
      } else {
        end = std::max(p.cell.right(), q->cell.col - 2);
        break;
      }
      q->last_col = std::max(q->last_col, q->cell.right());
    }
    p.last_col = end;
  }
  return placed;
}

// The columns a control may take from its start: up to the next control on
// its row, or its group box's or the dialog's edge.
int room_right(const std::vector<Placed>& placed, const Placed& p) {
  int end = p.limit_col;
  for (const Placed& q : placed) {
    if (&q == &p || q.w->kind == Kind::GroupBox) continue;
    if (q.cell.col > p.cell.right() && overlaps_row(q.cell, p.cell.row, p.cell.right() + 1, end + 1)) {
      end = std::min(end, q.cell.col - 2);
    }
  }
  return std::max(p.cell.right(), end) - p.cell.col + 1;
}

struct Cursor {
  bool shown = false;
  int row = 0, col = 0;
};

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

int centre_pad(const std::string& text, int width) { return std::max(0, (width - static_cast<int>(text.size())) / 2); }

void draw_button(const std::vector<Placed>& placed, const Placed& p, int row, int col, int attr, bool focused) {
  const Window& c = *p.w;
  int width = p.cell.cols;
  std::string label = without_prefix(c.text);
  bool def = (c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  int look = attr | (focused ? A_REVERSE : 0) | (def ? A_BOLD : 0);
  std::string full = "[ " + label + " ]", compact = "[" + label + "]";
  int n = static_cast<int>(label.size());
  // A narrow button ("..." in a few cells) keeps its whole label: brackets
  // closer in, then the free cells beside it, then the label alone marked.
  if (static_cast<int>(full.size()) <= width) {
    put(row, col + centre_pad(full, width), full, width, look);
  } else if (static_cast<int>(compact.size()) <= width) {
    put(row, col + centre_pad(compact, width), compact, width, look);
  } else if (int room = room_right(placed, p); static_cast<int>(compact.size()) <= room) {
    put(row, col, compact, room, look);
  } else if (n <= width) {
    put(row, col + centre_pad(label, width), label, width, look | A_UNDERLINE);
  } else {
    put(row, col, compact, std::max(width, room), look);
  }
}

void draw_edit(const Placed& p, int row, int col, int attr, bool focused, Cursor& cursor) {
  const Window& c = *p.w;
  int width = p.cell.cols;
  int height = p.cell.rows;
  bool multi = (c.style & ES_MULTILINE) != 0;
  if (multi && (c.style & WS_BORDER) && height >= 3 && width >= 3) {
    // A bordered box of text; marks on the border say there is more to
    // scroll to.
    int inner = height - 2;
    std::vector<std::string> lines = wrap_text(c.text, std::max(1, width - 4));
    int first = std::clamp(c.scroll, 0, std::max(0, static_cast<int>(lines.size()) - inner));
    // The focused box has its frame in reverse video.
    attron(attr | (focused ? A_REVERSE : 0));
    frame_box(row, col, height, width);
    attroff(attr | (focused ? A_REVERSE : 0));
    for (int i = 0; i < inner; ++i) {
      std::size_t at = static_cast<std::size_t>(first + i);
      if (at < lines.size()) put(row + 1 + i, col + 2, lines[at], width - 4, attr);
    }
    if (first > 0) put(row, col + width - 3, "^", 1, attr | A_BOLD);
    if (first + inner < static_cast<int>(lines.size())) put(row + height - 1, col + width - 3, "v", 1, attr | A_BOLD);
    return;
  }
  // A field is underlined over its whole width and its empty part filled,
  // so that an empty or read-only field still shows where it is.
  std::vector<std::string> lines = multi ? wrap_text(c.text, width) : std::vector<std::string>{c.text};
  int first = multi ? std::min(c.scroll, std::max(0, static_cast<int>(lines.size()) - 1)) : 0;
  for (int i = 0; i < (multi ? height : 1); ++i) {
    std::size_t at = static_cast<std::size_t>(first + i);
    std::string line = at < lines.size() ? lines[at] : "";
    if (static_cast<int>(line.size()) > width - (multi ? 0 : 1)) {
      line = multi ? line.substr(0, static_cast<std::size_t>(width))
                   : line.substr(line.size() - static_cast<std::size_t>(std::max(0, width - 1)));
    }
    if (focused && i == 0) cursor = {true, row, col + static_cast<int>(line.size())};
    line.resize(static_cast<std::size_t>(width), '_');
    put(row + i, col, line, width, attr | (focused ? A_REVERSE : A_UNDERLINE));
  }
}

void draw_control(const std::vector<Placed>& placed, const Placed& p, const Frame& f, bool focused, Cursor& cursor) {
  const Window& c = *p.w;
  int row = f.client_top + p.cell.row;
  int col = f.client_left + p.cell.col;
  int width = p.cell.cols;
  int height = p.cell.rows;
  int run = p.last_col - p.cell.col + 1;  // columns the last row may take
  int attr = c.enabled ? A_NORMAL : A_DIM;
  int focus = focused ? A_REVERSE : 0;
  std::string text = shown_text(c);
  switch (c.kind) {
    case Kind::Static: {
      DWORD align = c.style & SS_TYPEMASK;
      int shown = static_cast<int>(p.lines.size());
      for (int i = 0; i < height && i < shown; ++i) {
        std::string line = p.lines[static_cast<std::size_t>(i)];
        bool fits = static_cast<int>(line.size()) <= width;
        if (align == SS_CENTER && fits) line = centred(line, width);
        if (align == SS_RIGHT && fits)
          line = std::string(static_cast<std::size_t>(width - static_cast<int>(line.size())), ' ') + line;
        put(row + i, col, line, i == shown - 1 ? std::max(width, run) : width, attr);
      }
      // Marks beside a scrolled block say there is more above or below.
      if (p.first_line > 0) put(row, col + width, "^", 1, attr | A_BOLD);
      if (p.first_line < p.most_scroll) put(row + height - 1, col + width, "v", 1, attr | A_BOLD);
      break;
    }
    case Kind::PushButton: draw_button(placed, p, row, col, attr, focused); break;
    case Kind::RadioButton:
      put(row, col, (c.checked ? "(*) " : "( ) ") + text, std::max(width, run), attr | focus);
      break;
    case Kind::CheckBox: put(row, col, (c.checked ? "[x] " : "[ ] ") + text, std::max(width, run), attr | focus); break;
    case Kind::GroupBox:
      attron(attr);
      frame_box(row, col, height, width);
      attroff(attr);
      if (!text.empty()) put(row, col + 1, " " + text + " ", width - 2, attr);
      break;
    case Kind::Edit: draw_edit(p, row, col, attr, focused, cursor); break;
    case Kind::DatePicker: {
      char parts[3][8];
      std::snprintf(parts[0], sizeof parts[0], "%02d", c.date.month);
      std::snprintf(parts[1], sizeof parts[1], "%02d", c.date.day);
      std::snprintf(parts[2], sizeof parts[2], "%04d", c.date.year);
      // A date being typed whole shows as typed so far, its untyped fields
      // blank: the picker holds its date until the year is in.
      if (c.typing_whole_date) {
        const int sizes[3] = {2, 2, 4};
        for (int i = 0; i < 3; ++i) {
          std::string part;
          if (i < c.date_field) part = std::to_string(i == 0 ? c.typed_month : c.typed_day);
          if (i == c.date_field) part = c.typed_digits;
          if (i < c.date_field && part.size() < 2) part.insert(0, 2 - part.size(), '0');
          part.resize(static_cast<std::size_t>(sizes[i]), '_');
          std::snprintf(parts[i], sizeof parts[i], "%s", part.c_str());
        }
      }
      // Focused, the whole date is in reverse video and the field that the
      // keys change stands out of it, with the terminal's cursor on it.
      int at = col;
      int look = attr | (focused ? A_REVERSE : A_UNDERLINE);
      for (int i = 0; i < 3; ++i) {
        bool current = focused && c.date_field == i;
        if (current) cursor = {true, row, at};
        put(row, at, parts[i], col + width - at, current ? attr | A_UNDERLINE | A_BOLD : look);
        at += static_cast<int>(std::string(parts[i]).size());
        if (i < 2) {
          put(row, at, "/", col + width - at, look);
          ++at;
        }
      }
      put(row, at, " v", col + width - at, focused ? look : attr);
      break;
    }
    case Kind::Progress: {
      int inner = std::max(0, width - 2);
      int span = std::max(1, c.range_high - c.range_low);
      int filled = inner * std::clamp(c.pos - c.range_low, 0, span) / span;
      put(row, col,
          "[" + std::string(static_cast<std::size_t>(filled), '#') +
              std::string(static_cast<std::size_t>(inner - filled), ' ') + "]",
          width, attr);
      break;
    }
    default: break;  // pictures and icons are not drawn
  }
}

// The blocks of text of each dialog as last drawn (a status text), on the
// screen: a box laid over the dialog avoids them above all.
std::map<HWND, std::vector<Cell>>& text_blocks() {
  static std::map<HWND, std::vector<Cell>> blocks;
  return blocks;
}

// The block of text of each dialog that is taller than its rows, as last
// drawn: the one Page Up and Page Down scroll.
struct Scrolled {
  HWND text;
  int most, rows;
};
std::map<HWND, Scrolled>& scrolled_blocks() {
  static std::map<HWND, Scrolled> blocks;
  return blocks;
}

// What a box over a band of the screen would hide: each character drawn
// there (frame lines do not count), a character of the owner's blocks of
// text as much as a whole screen of others.
int hidden_text(HWND owner, int top, int left, int rows, int cols) {
  const std::vector<Cell>& blocks = text_blocks()[owner];
  int count = 0;
  for (int r = std::max(0, top); r < std::min(LINES, top + rows); ++r) {
    for (int c = std::max(0, left); c < std::min(COLS, left + cols); ++c) {
      chtype ch = mvinch(r, c);
      if ((ch & A_ALTCHARSET) || (ch & A_CHARTEXT) == ' ') continue;
      bool in_block = std::any_of(blocks.begin(), blocks.end(), [&](const Cell& b) {
        return r >= b.row && r <= b.bottom() && c >= b.col && c <= b.right();
      });
      count += in_block ? LINES * COLS : 1;
    }
  }
  return count;
}

// Where a captionless box of its owner (the busy dialog) stands: the rows
// that hide the least of the text under it, so that the owner's status stays
// readable. It keeps its place while that hides nothing.
std::map<HWND, int>& box_places() {
  static std::map<HWND, int> places;
  return places;
}

void place_owned_box(const Window& d, Frame& f) {
  auto& places = box_places();
  auto it = places.find(d.handle);
  int best = f.top;
  if (it != places.end() && it->second + f.rows <= LINES &&
      hidden_text(d.parent, it->second, f.left, f.rows, f.cols) == 0) {
    best = it->second;
  } else {
    int best_score = -1;
    for (int top = 0; top + f.rows <= LINES; ++top) {
      int score = hidden_text(d.parent, top, f.left, f.rows, f.cols);
      if (best_score < 0 || score < best_score ||
          (score == best_score && std::abs(top - f.top) < std::abs(best - f.top))) {
        best_score = score;
        best = top;
      }
    }
  }
  places[d.handle] = best;
  int shift = best - f.top;
  f.top += shift;
  f.client_top += shift;
}

bool is_owned_box(const Window& d) {
  return !(d.style & WS_CAPTION) && (d.style & WS_POPUP) && d.parent && effectively_visible(d.parent);
}

void draw_dialog(const Window& d, const MenuState& menu, Cursor& cursor) {
  Frame f = frame_of(d);
  // An open menu needs the top of its dialog.
  if (!(menu.open && menu.dialog == d.handle)) follow_focus(d, f);
  if (is_owned_box(d)) place_owned_box(d, f);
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
  // A picture's place shows the program's name, so that a dialog of a
  // picture alone (the start-up box) is not an empty frame.
  const std::string* product = find_version_value("ProductName");
  for (HWND child : d.children) {
    Window* c = find(child);
    if (!product || !c || !c->visible || c->kind != Kind::Picture || (c->style & SS_TYPEMASK) != SS_BITMAP) continue;
    Cell cell = cell_of(*c, f.scale);
    std::string name = *product;
    if (static_cast<int>(name.size()) > cell.cols) continue;
    put(f.client_top + cell.row + (cell.rows - 1) / 2, f.client_left + cell.col + centre_pad(name, cell.cols), name,
        cell.cols, attr | A_BOLD);
  }
  std::vector<Placed> placed = lay_out(d, f);
  std::vector<Cell>& blocks = text_blocks()[d.handle];
  blocks.clear();
  scrolled_blocks().erase(d.handle);
  for (const Placed& p : placed) {
    if (p.most_scroll > 0 && !scrolled_blocks().count(d.handle)) {
      scrolled_blocks()[d.handle] = {p.w->handle, p.most_scroll, p.cell.rows};
    }
  }
  for (const Placed& p : placed) {
    if (p.w->kind != Kind::Static || p.lines.empty() || (p.cell.rows < 2 && p.w->cy < 2 * kUnitsPerRow)) continue;
    int rows = std::max(p.cell.rows, static_cast<int>(p.lines.size()));
    blocks.push_back({f.client_top + p.cell.row, f.client_left + p.cell.col, rows,
                      std::max(p.cell.cols, p.last_col - p.cell.col + 1)});
  }
  // Group boxes first: what they hold is drawn over their frame.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Placed& p : placed) {
      if ((p.w->kind == Kind::GroupBox) != (pass == 0)) continue;
      draw_control(placed, p, f, d.focus == p.w->handle && d.enabled, cursor);
    }
  }
  // A date the focused picker refused: why, in the frame's bottom line.
  if (Window* focus = find(d.focus); focus && focus->kind == Kind::DatePicker && !focus->refused.empty()) {
    put(f.top + f.rows - 1, f.left + 2, " " + focus->refused + " ", f.cols - 4, attr | A_BOLD);
  }
  // The open popup goes over the controls.
  if (open_here && menu.popup < static_cast<int>(bar.size())) {
    const MenuPopup& popup = bar[static_cast<std::size_t>(menu.popup)];
    int left = f.left + 2;
    for (int i = 0; i < menu.popup; ++i)
      left += static_cast<int>(without_prefix(bar[static_cast<std::size_t>(i)].text).size()) + 2;
    int width = 6;
    for (const MenuItem& item : popup.items)
      width = std::max(width, static_cast<int>(without_prefix(item.text).size()) + 4);
    int rows = static_cast<int>(popup.items.size()) + 2;
    for (int r = f.top + 2; r < f.top + 2 + rows; ++r) fill(r, left, width, ' ');
    frame_box(f.top + 2, left, rows, width);
    for (std::size_t i = 0; i < popup.items.size(); ++i) {
      const MenuItem& item = popup.items[i];
      int row = f.top + 3 + static_cast<int>(i);
      if (item.id == 0 && item.text.empty()) {
        fill(row, left, 1, ACS_LTEE);
        fill(row, left + 1, width - 2, ACS_HLINE);
        fill(row, left + width - 1, 1, ACS_RTEE);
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

namespace {

// The byte where column `cols` of UTF-8 text starts (one column a character).
std::size_t byte_of_column(const std::string& text, int cols) {
  std::size_t i = 0;
  for (int c = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (c++ == cols) break;
  }
  return i;
}

}  // namespace

void put(int row, int col, const std::string& text, int max_cols, int attributes) {
  if (row < 0 || row >= LINES || max_cols <= 0) return;
  int skip = col < 0 ? -col : 0;
  int n = std::min(max_cols - skip, COLS - (col + skip));
  if (n <= 0) return;
  std::size_t from = byte_of_column(text, skip);
  std::size_t to = byte_of_column(text, skip + n);
  if (from >= to) return;
  attron(attributes);
  mvaddnstr(row, col + skip, text.c_str() + from, static_cast<int>(to - from));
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
  HWND active = active_window();
  Cursor cursor;
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    Window* w = find(*it);
    if (!w || !w->visible || w->kind != Kind::Dialog) {
      box_places().erase(*it);  // shown again, it looks for its place afresh
      continue;
    }
    // Only the window that takes the keys shows where typing goes.
    Cursor mine;
    draw_dialog(*w, menu, mine);
    if (*it == active) cursor = mine;
  }
  if (cursor.shown && !menu.open && cursor.row >= 0 && cursor.row < LINES && cursor.col >= 0 && cursor.col < COLS) {
    move(cursor.row, cursor.col);
    curs_set(1);
  } else {
    curs_set(0);
  }
}

bool scroll_text_block(HWND dialog, bool down) {
  auto it = scrolled_blocks().find(dialog);
  Window* text = it == scrolled_blocks().end() ? nullptr : find(it->second.text);
  if (!text) return false;
  int page = std::max(1, it->second.rows - 1);  // a line of the last page stays in view
  text->scroll = std::clamp(text->scroll + (down ? page : -page), 0, it->second.most);
  return true;
}

int edit_max_scroll(const Window& edit) {
  Cell cell = cell_of(edit, scale_of_parent(edit));
  bool boxed = (edit.style & WS_BORDER) && cell.rows >= 3 && cell.cols >= 3;
  int width = boxed ? std::max(1, cell.cols - 4) : cell.cols;
  int rows = boxed ? cell.rows - 2 : cell.rows;
  int lines = static_cast<int>(wrap_text(edit.text, width).size());
  return boxed ? std::max(0, lines - rows) : std::max(0, lines - 1);
}

int edit_page_rows(const Window& edit) {
  Cell cell = cell_of(edit, scale_of_parent(edit));
  return std::max(1, cell.rows - 3);
}

}  // namespace ui::curses
