#pragma once
// The terminal back end seen from outside, for the tests that run a program
// in a tmux pane: keys go in with send-keys and the screen comes back with
// capture-pane. A test sets its own HOME (testenv::ScopedEnv) before it makes
// a Tmux.

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/testenv.h"

namespace tmuxtest {

struct Result {
  int status;
  std::string out;
};

// Runs a program with its output and errors together; its input is empty
// (the standard input of a program run so is not a terminal).
inline Result run(const std::vector<std::string>& args) {
  const testenv::ChildRun r = testenv::run_child(args);
  return {r.exit_code, r.out + r.err};
}

// How many 50 ms polls a wait for the screen or the program takes at the
// most: generous, since a loaded machine or a sanitizer build can take
// seconds to start a program; a wait that succeeds returns at once.
constexpr int kPolls = 1200;

// The tmux server of one test, on a socket in the test's own home (a test
// sets HOME first): it and its socket go with the test, so that no run of
// the tests leaves a dead socket behind.
class Tmux {
 public:
  Tmux() : socket_(std::string(std::getenv("HOME")) + "/tmux.socket") {}
  ~Tmux() {
    run({"tmux", "-S", socket_, "kill-server"});
    unlink(socket_.c_str());  // tmux leaves it, dead, when its server ends
  }
  /// The socket the running server listens on, as tmux itself reports it.
  std::string server_socket() {
    std::string path = run({"tmux", "-S", socket_, "display-message", "-p", "#{socket_path}"}).out;
    while (!path.empty() && path.back() == '\n') path.pop_back();
    return path;
  }

  bool start(const std::string& program, int cols = 100, int rows = 40, const std::string& folder = ".",
             const std::string& path = "") {
    std::vector<std::string> args{"tmux",
                                  "-S",
                                  socket_,
                                  "-f",
                                  "/dev/null",
                                  "new-session",
                                  "-d",
                                  "-s",
                                  "demo",
                                  "-x",
                                  std::to_string(cols),
                                  "-y",
                                  std::to_string(rows),
                                  "-c",
                                  folder,
                                  "env",
                                  "TERM=screen"};
    if (!path.empty()) args.push_back("PATH=" + path);
    args.push_back(program);
    return run(args).status == 0;
  }
  void keys(const std::string& key) { run({"tmux", "-S", socket_, "send-keys", "-t", "demo", key}); }
  void literal(const std::string& text) { run({"tmux", "-S", socket_, "send-keys", "-t", "demo", "-l", text}); }
  std::string screen() { return run({"tmux", "-S", socket_, "capture-pane", "-p", "-t", "demo"}).out; }
  bool alive() { return run({"tmux", "-S", socket_, "has-session", "-t", "demo"}).status == 0; }

  /// The screen once it shows the text and has stopped changing (a capture
  /// taken in the middle of a repaint can hold the text but not yet the rest
  /// of the dialog); empty when it never does.
  std::string wait_for(const std::string& text) {
    std::string last;
    for (int i = 0; i < kPolls; ++i) {
      std::string s = screen();
      if (s.find(text) != std::string::npos && s == last) return s;
      last = s;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
  }

 private:
  std::string socket_;
};

struct Place {
  int row = -1, col = -1;
};

inline Place find_text(const std::string& screen, const std::string& text) {
  int row = 0;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = screen.find('\n', start);
    std::string line = screen.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::size_t at = line.find(text);
    // Columns count characters, not the bytes of the frame's line drawing.
    if (at != std::string::npos) {
      int col = 0;
      for (std::size_t i = 0; i < at; ++i) col += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
      return {row, col};
    }
    if (end == std::string::npos) return {};
    start = end + 1;
    ++row;
  }
}

}  // namespace tmuxtest
