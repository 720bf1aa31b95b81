#pragma once
// The headless back end: nothing is drawn, the clock is the test's, and
// input, message-box answers and file-dialog answers come from a script that
// a test driver fills (platform/uitest/driver.h). Without a driver nobody can
// answer, so every wait ends at once: dialogs are cancelled, message boxes
// take their default answer and the program ends.

#include "platform/ui/backend.h"

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>

namespace ui {

/// A driven program waited for input that the test never gave.
class Stalled : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct MessageBoxRecord {
  std::string text;
  std::string caption;
  UINT type;
  int answer;
};

struct ShellRecord {
  std::string operation;
  std::string file;
  std::string parameters;
  int show;
};

class HeadlessBackend : public Backend {
 public:
  std::int64_t now_ms() override { return clock; }
  void poll_input() override {}
  void refresh() override {}
  bool wait_for_input(std::int64_t timeout_ms) override;
  int message_box(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
  bool file_dialog(const FileDialogRequest& request, std::string& path) override;
  int shell_execute(const std::string& operation, const std::string& file, const std::string& parameters,
                    int show) override;

  std::int64_t clock = 0;
  bool driven = false;
  /// When the script is done and a timer runs, time jumps to it.
  bool auto_advance = true;
  std::deque<std::function<void()>> steps;
  std::deque<int> box_answers;
  std::deque<std::optional<std::string>> file_answers;  // nullopt: cancel
  std::vector<MessageBoxRecord> boxes;
  std::vector<FileDialogRequest> file_requests;
  std::vector<ShellRecord> shell_calls;

 private:
  /// Runs the next step of the script; false when there is none.
  bool run_step();
  [[noreturn]] void stall(const std::string& what);
};

}  // namespace ui
