#pragma once
// What differs between a person at a terminal and a test: the clock, where
// input comes from, drawing, and the system's own modal boxes (message box,
// file dialog). One back end is chosen at first use: headless when standard
// input is not a terminal (or a test forces it), the terminal otherwise.

#include "platform/ui/winuser.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ui {

struct FileFilter {
  std::string description;
  std::vector<std::string> patterns;  // "*.qbw"
};

struct FileDialogRequest {
  bool open = true;
  std::string default_ext;
  std::string file_name;
  DWORD flags = 0;
  std::vector<FileFilter> filters;
  HWND owner = nullptr;
};

/// Splits "Text|*.a;*.b|All|*.*||" into its pairs.
std::vector<FileFilter> parse_filter(const std::string& filter);
/// Whether a file name matches a pattern with * and ? (case-insensitive, as on Windows).
bool matches_pattern(const std::string& name, const std::string& pattern);

/// A path typed into the file dialog, as a person means it: "~" and "~user"
/// at its start name home folders, "\" separates as "/" does, and a relative
/// path starts at the folder the dialog shows.
std::string typed_path(const std::string& typed, const std::string& folder);

class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::int64_t now_ms() = 0;
  /// Turns input that has arrived into posted messages; never waits.
  virtual void poll_input() = 0;
  /// Draws what changed since the last call.
  virtual void refresh() = 0;
  /// Something about the windows changed and wants drawing.
  virtual void changed() {}
  /// Waits for input for at most timeout_ms (-1: no limit); false when no
  /// input can ever come.
  virtual bool wait_for_input(std::int64_t timeout_ms) = 0;
  virtual int message_box(HWND owner, const std::string& text, const std::string& caption, UINT type) = 0;
  /// Fills the chosen path; false when the user cancels.
  virtual bool file_dialog(const FileDialogRequest& request, std::string& path) = 0;
  /// The shell's open: above 32 when it started, else the error ShellExecute gives.
  virtual int shell_execute(const std::string& operation, const std::string& file, const std::string& parameters,
                            int show) = 0;
  /// The program ends: give the terminal back.
  virtual void shutdown() {}
};

Backend& backend();
/// Replaces the back end (a test driver installs the headless one); null
/// returns to choosing at next use.
void install_backend(std::unique_ptr<Backend> backend);
std::unique_ptr<Backend> make_headless_backend();
std::unique_ptr<Backend> make_terminal_backend();
/// Ends the back end at program end (the main routine).
void shutdown_backend();

/// The default answer of a message box nobody answers: OK, or the button
/// that says no or cancels.
int default_message_box_answer(UINT type);

}  // namespace ui
