#pragma once
// Drawing for the terminal back end: every visible dialog from its template
// at one character cell per 4 by 8 dialog units, centred on the screen, with
// frame, caption and menu bar; and the boxes the back end lays over them.

#include "platform/ui/ui.h"

#include <string>
#include <vector>

namespace ui::curses {

struct MenuState {
  bool open = false;
  HWND dialog = nullptr;
  int popup = 0;  // 0 is the system menu when the dialog has one
  int item = 0;
};

/// A menu bar's popups, the system menu first (as "-") when there is one.
std::vector<MenuPopup> menu_bar(const Window& dialog);
/// The text without its "&" accelerator marks ("&&" stays one "&").
std::string without_prefix(const std::string& text);
/// Breaks text into lines of at most width columns at blanks, as a static
/// text control wraps.
std::vector<std::string> wrap_text(const std::string& text, int width);

/// Draws every visible dialog; the terminal's cursor goes to the focused
/// edit field of the active one, and is hidden otherwise.
void draw_windows(const MenuState& menu);

/// Scrolls the dialog's block of text that was last drawn taller than its
/// rows (a long status) by a page; false when it has none.
bool scroll_text_block(HWND dialog, bool down);

/// How far a multi-line edit can scroll before its last line comes into view,
/// and the lines a page of it moves.
int edit_max_scroll(const Window& edit);
int edit_page_rows(const Window& edit);

/// A framed box in the middle of the screen; returns its inner origin.
void draw_box(int rows, int cols, const std::string& title, int& top, int& left);
void put(int row, int col, const std::string& text, int max_cols, int attributes);

}  // namespace ui::curses
