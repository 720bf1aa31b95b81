/*
 * Keeps one process-wide list of pointers to registered resource tables and answers each lookup
 * with a linear search through them in registration order. Registration stores only addresses, and
 * a found entry is returned as a pointer into its table, so nothing is copied. A miss gives null.
 */
#include "platform/ui/resource.h"

#include <algorithm>

namespace ui {
namespace {

// A function-local list: programs register from static constructors, which
// may run before this file's own statics.
std::vector<const Resources*>& tables() {
  static std::vector<const Resources*> list;
  return list;
}

// The member pointer picks the vector to search, so one loop serves dialogs, menus, strings, icons
// and pictures. Callers must name T, which cannot be deduced from the arguments.
template <class T, class Member>
const T* find_in(Member member, int id) {
  for (const Resources* table : tables()) {
    for (const T& entry : table->*member) {
      if (entry.id == id) return &entry;
    }
  }
  return nullptr;
}

}  // namespace

ResourceRegistration::ResourceRegistration(const Resources& resources) { add_resources(resources); }

void add_resources(const Resources& resources) {
  auto& list = tables();
  // Tables are compared by address: two with equal contents are both kept.
  if (std::find(list.begin(), list.end(), &resources) == list.end()) list.push_back(&resources);
}

const DialogTemplate* find_dialog_template(int id) { return find_in<DialogTemplate>(&Resources::dialogs, id); }

const MenuTemplate* find_menu(int id) { return find_in<MenuTemplate>(&Resources::menus, id); }

const std::string* find_string(int id) {
  const StringEntry* entry = find_in<StringEntry>(&Resources::strings, id);
  return entry ? &entry->text : nullptr;
}

const IconResource* find_icon(int id) { return find_in<IconResource>(&Resources::icons, id); }

const PictureResource* find_picture(int id) { return find_in<PictureResource>(&Resources::pictures, id); }

const std::string* find_version_value(const std::string& name) {
  for (const Resources* table : tables()) {
    for (const auto& entry : table->version) {
      if (entry.first == name) return &entry.second;
    }
  }
  return nullptr;
}

}  // namespace ui
