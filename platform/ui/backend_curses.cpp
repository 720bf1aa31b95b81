#include "platform/ui/backend.h"

namespace ui {
std::unique_ptr<Backend> make_terminal_backend() { return make_headless_backend(); }
}  // namespace ui
