#include "platform/uitest/driver.h"

#include "platform/afxwin/afxwin.h"

namespace ui::test {

Driver::Driver() {
  reset();
  auto backend = std::make_unique<HeadlessBackend>();
  backend->driven = true;
  backend_ = backend.get();
  install_backend(std::move(backend));
}

Driver::~Driver() {
  backend_->driven = false;  // nothing may throw while the windows go
  backend_->steps.clear();
  reset();
  install_backend(nullptr);
}

void Driver::then(std::function<void()> step) { backend_->steps.push_back(std::move(step)); }

std::size_t Driver::steps_left() const { return backend_->steps.size(); }

void Driver::set_auto_advance(bool on) { backend_->auto_advance = on; }

void Driver::advance(std::int64_t ms) { backend_->clock += ms; }

std::int64_t Driver::clock() const { return backend_->clock; }

void Driver::run_until_idle() {
  MSG msg;
  while (peek(&msg, true)) {
    if (msg.message == WM_QUIT) {
      post_quit(static_cast<int>(msg.wParam));
      return;
    }
    BOOL used = FALSE;
    if (CWinApp* app = AfxGetApp()) {
      used = app->PreTranslateMessage(&msg);
    } else if (Window* top = find(top_level_of(msg.hwnd)); top && top->kind == Kind::Dialog) {
      used = dialog_message(top->handle, msg);
    }
    if (!used) {
      ::TranslateMessage(&msg);
      dispatch(msg);
    }
  }
}

HWND Driver::active() const { return active_window(); }

std::string Driver::caption() const {
  Window* w = find(active_window());
  return w ? w->text : "";
}

HWND Driver::dialog(int template_id) const {
  for (HWND h : top_levels()) {
    Window* w = find(h);
    if (w->template_id == template_id && w->visible) return h;
  }
  return nullptr;
}

HWND Driver::control(int id) const { return child_by_id(active_window(), id); }

bool Driver::click(int id) {
  HWND c = control(id);
  if (!c || !takes_input(c)) return false;
  post(c, kClick, 0, 0);
  return true;
}

bool Driver::command(int id) {
  Window* d = find(active_window());
  if (!d) return false;
  for (const MenuPopup& popup : d->menu) {
    for (const MenuItem& item : popup.items) {
      if (item.id == id) {
        post(d->handle, kMenuCommand, static_cast<WPARAM>(id), 0);
        return true;
      }
    }
  }
  for (const MenuItem& item : d->system_menu) {
    if (item.id == id && id != 0) {
      post(d->handle, WM_SYSCOMMAND, static_cast<WPARAM>(id), 0);
      return true;
    }
  }
  return false;
}

bool Driver::press(int virtual_key, bool shift) {
  Window* d = find(active_window());
  if (!d) return false;
  HWND target = d->focus && find(d->focus) ? d->focus : d->handle;
  post(target, WM_KEYDOWN, static_cast<WPARAM>(virtual_key), shift ? kShiftFlag : 0);
  return true;
}

bool Driver::type(const std::string& text) {
  Window* d = find(active_window());
  if (!d) return false;
  HWND target = d->focus && find(d->focus) ? d->focus : d->handle;
  for (char c : text) post(target, WM_CHAR, static_cast<unsigned char>(c), 0);
  return true;
}

bool Driver::set_date(int id, int year, int month, int day) {
  HWND c = control(id);
  Window* w = find(c);
  if (!w || w->kind != Kind::DatePicker || !takes_input(c)) return false;
  w->date.year = year;
  w->date.month = month;
  w->date.day = day;
  invalidate(c);
  return true;
}

bool Driver::exists(int id) const { return control(id) != nullptr; }

std::string Driver::text(int id) const {
  Window* w = find(control(id));
  if (!w) return "";
  return window_text(*w);
}

bool Driver::enabled(int id) const {
  Window* w = find(control(id));
  return w && w->enabled;
}

bool Driver::visible(int id) const { return effectively_visible(control(id)); }

bool Driver::checked(int id) const {
  Window* w = find(control(id));
  return w && w->checked;
}

int Driver::position(int id) const {
  Window* w = find(control(id));
  return w ? w->pos : -1;
}

Date Driver::date(int id) const {
  Window* w = find(control(id));
  return w ? w->date : Date{};
}

int Driver::focus() const {
  Window* d = find(active_window());
  Window* f = d ? find(d->focus) : nullptr;
  return f ? f->id : 0;
}

void Driver::answer_message_box(int answer) { backend_->box_answers.push_back(answer); }

void Driver::answer_file_dialog(const std::string& path) { backend_->file_answers.push_back(path); }

void Driver::cancel_file_dialog() { backend_->file_answers.push_back(std::nullopt); }

const std::vector<MessageBoxRecord>& Driver::message_boxes() const { return backend_->boxes; }

const std::vector<FileDialogRequest>& Driver::file_dialogs() const { return backend_->file_requests; }

const std::vector<ShellRecord>& Driver::shell_calls() const { return backend_->shell_calls; }

}  // namespace ui::test
