/*
 * Stands in for a person by replaying queued steps and answers and recording each box, file
 * request and shell call. Waits run one step at a time, and a step may queue the answer that its
 * caller is waiting for. When the queues run dry, a driven run throws Stalled, while others get a
 * default, a cancel or false.
 */
#include "platform/ui/headless.h"

#include "platform/ui/ui.h"

namespace ui {

bool HeadlessBackend::run_step() {
  if (steps.empty()) return false;
  // Taken off the queue before it runs, because a step that itself waits re-enters here and must
  // get the next one.
  std::function<void()> step = std::move(steps.front());
  steps.pop_front();
  step();
  return true;
}

void HeadlessBackend::stall(const std::string& what) {
  Window* active = find(active_window());
  throw Stalled("the program waits for " + what + " and the test gives nothing more" +
                (active ? " (active dialog \"" + active->text + "\")" : ""));
}

bool HeadlessBackend::wait_for_input(std::int64_t timeout_ms) {
  if (run_step()) return true;
  // Time jumps instead of passing: a timeout of 200 adds 200 to the clock at once. A negative
  // timeout has no end to jump to.
  if (timeout_ms >= 0 && auto_advance) {
    clock += timeout_ms;
    return true;
  }
  if (driven) stall("input");
  return false;
}

int HeadlessBackend::message_box(HWND, const std::string& text, const std::string& caption, UINT type) {
  boxes.push_back({text, caption, type, 0});
  // Kept as an index because a step run below may open another box and grow the list.
  std::size_t index = boxes.size() - 1;
  while (box_answers.empty()) {
    if (run_step()) continue;
    if (driven) stall("an answer to the message box \"" + text + "\"");
    boxes[index].answer = default_message_box_answer(type);
    return boxes[index].answer;
  }
  boxes[index].answer = box_answers.front();
  box_answers.pop_front();
  return boxes[index].answer;
}

bool HeadlessBackend::file_dialog(const FileDialogRequest& request, std::string& path) {
  file_requests.push_back(request);
  while (file_answers.empty()) {
    if (run_step()) continue;
    if (driven) stall("an answer to the file dialog");
    return false;
  }
  std::optional<std::string> answer = file_answers.front();
  file_answers.pop_front();
  // An empty optional means cancel and leaves path untouched.
  if (!answer) return false;
  path = *answer;
  return true;
}

int HeadlessBackend::shell_execute(const std::string& operation, const std::string& file, const std::string& parameters,
                                   int show) {
  // Nothing is opened: a test must not start a browser.
  shell_calls.push_back({operation, file, parameters, show});
  return 42;
}

std::unique_ptr<Backend> make_headless_backend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace ui
