#pragma once
// Resources as data. A program declares its dialog templates, menus, string
// table, icons, pictures and version block in one C++ file and registers them
// before its main routine runs:
//
//   const ui::DialogTemplate kAbout = {
//       100, "About Strikel", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0,
//       "MS Shell Dlg", 8, 0, 0, 235, 55, 0,
//       {{IDOK, WC_BUTTON, "OK", 178, 7, 50, 16, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 0}}};
//   const ui::Resources kResources = {{kAbout}, {/* menus */}, {{101, "&About Strikel..."}},
//                                     {{128, {16, 32}}}, {{135, 86, 90, 24}}, {{"ProductName", "Strikel"}}};
//   static const ui::ResourceRegistration kRegistered(kResources);
//
// Positions and sizes are dialog units; a control's class is the Win32 class
// name ("Button", "Static", "Edit", "SysDateTimePick32", "msctls_progress32")
// and its kind follows from class and style as on Windows (BS_AUTORADIOBUTTON
// is a radio, BS_GROUPBOX a group box, SS_BITMAP or SS_ICON a picture). Text
// is the control's caption; for a picture it names the bitmap or icon id in
// decimal. A menu item with id 0 and no text is a separator. When two tables
// hold the same id, the one registered first wins.

#include "platform/ui/winuser.h"

#include <string>
#include <utility>
#include <vector>

namespace ui {

struct ControlTemplate {
  int id;
  std::string class_name;
  std::string text;
  int x, y, cx, cy;
  DWORD style;
  DWORD ex_style;
};

struct DialogTemplate {
  int id;
  std::string caption;
  DWORD style;
  DWORD ex_style;
  std::string font;
  int font_size;
  int x, y, cx, cy;
  int menu_id;  // 0: no menu bar
  std::vector<ControlTemplate> controls;
};

struct MenuItem {
  int id;
  std::string text;
};

struct MenuPopup {
  std::string text;
  std::vector<MenuItem> items;
};

struct MenuTemplate {
  int id;
  std::vector<MenuPopup> popups;
};

struct StringEntry {
  int id;
  std::string text;
};

struct IconResource {
  int id;
  std::vector<int> sizes;  // square image sizes in pixels
};

struct PictureResource {
  int id;
  int width, height, bits_per_pixel;
};

struct Resources {
  std::vector<DialogTemplate> dialogs;
  std::vector<MenuTemplate> menus;
  std::vector<StringEntry> strings;
  std::vector<IconResource> icons;
  std::vector<PictureResource> pictures;
  std::vector<std::pair<std::string, std::string>> version;  // name, value
};

/// Registers a table for the rest of the process (a static object in the
/// program's resource file). The table must outlive the program.
class ResourceRegistration {
 public:
  explicit ResourceRegistration(const Resources& resources);
};

/// Adds a table unless that very table is registered already.
void add_resources(const Resources& resources);

const DialogTemplate* find_dialog_template(int id);
const MenuTemplate* find_menu(int id);
const std::string* find_string(int id);
const IconResource* find_icon(int id);
const PictureResource* find_picture(int id);
/// The version block's value of that name, or null.
const std::string* find_version_value(const std::string& name);

}  // namespace ui
