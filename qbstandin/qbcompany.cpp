// qbcompany: makes, shows and drives stand-in company files from the command
// line. `session` and `request` go through CoCreateInstance and the request
// processor's interface exactly as a program does; the other commands read or
// write the file directly.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/com/qbxmlrp.h"
#include "qbstandin/company.h"
#include "qbstandin/error.h"
#include "qbstandin/fixture.h"
#include "qbstandin/money.h"
#include "qbstandin/valuation.h"

namespace qbstandin {
namespace {

// Help prints this to standard output and ends with status 0; a wrong command line prints it to
// standard error after the message and ends with status 2.
const char kUsage[] = "usage: qbcompany create FIXTURE.xml OUT.qbw\n"
                      "       qbcompany dump FILE.qbw [TYPE]\n"
                      "       qbcompany valuation FILE.qbw YYYY-MM-DD [Inventory|Assembly]\n"
                      "       qbcompany session [--mode single|multi|any] FILE.qbw\n"
                      "       qbcompany request [--mode single|multi|any] FILE.qbw REQUEST.xml\n"
                      "       qbcompany fault FILE.qbw [request=N hresult=0x... [description=TEXT]]...\n"
                      "                                [requestName=XxxRq statusCode=N [statusMessage=TEXT]]...\n"
                      "       qbcompany fault FILE.qbw clear\n";

// A wrong command line: the usage goes with it.
struct UsageError {
  // Printed between the program's name and the usage text, so it carries no prefix and no line
  // break of its own.
  std::string message;
};

// Appends to text rather than replacing it, so callers pass an empty string. The bytes arrive
// unchanged because the file is opened in binary mode. After a read error the result is false and
// text may already hold part of the file.
bool read_file(const std::string& path, std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  // fread returns 0 both at the end of the file and on an error; only ferror tells them apart, and
  // it has to be asked before the stream is closed.
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// Checks the shape first, so the conversions below see nothing but digits and cannot throw. Then
// the month is checked before it indexes kDays.
bool is_date(const std::string& s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (s[i] < '0' || s[i] > '9') return false;
  int y = std::stoi(s.substr(0, 4)), m = std::stoi(s.substr(5, 2)), d = std::stoi(s.substr(8, 2));
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || d < 1) return false;
  // 2000-02-29 passes because 2000 divides by 400; 1900-02-29 is refused because 1900 divides by
  // 100 but not by 400.
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// A CSV field: quoted only when it holds a comma, a quote or a line break.
std::string csv_field(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    // A quote inside a quoted field is doubled: a"b comes out as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// HRESULT is signed; the cast to unsigned gives the bit pattern %X expects, so E_FAIL prints as
// 0x80004005.
std::string hex8(HRESULT hr) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
  return buf;
}

std::string error_line(HRESULT hr) {
  // Call this before any further call to the processor on this thread: its guarded methods clear
  // the error information first, and that includes the EndSession made by ~ComSession. Without a
  // description, as after E_OUTOFMEMORY, the line shows the code alone.
  std::string d = com::take_error_description();
  return "--- error " + hex8(hr) + (d.empty() ? "" : ": " + d) + " ---";
}

// The file's own error, with the file named: a tool may have several at hand.
std::unique_ptr<CompanyFile> open_company(const std::string& path) {
  try {
    return std::make_unique<CompanyFile>(path);
  } catch (const StandInError& e) {
    throw StandInError(e.hresult(), path + ": " + e.what());
  }
}

int cmd_create(const std::vector<std::string>& a) {
  if (a.size() != 2) throw UsageError{"create takes a fixture and an output file"};
  std::string text;
  if (!read_file(a[0], text)) {
    std::cerr << "qbcompany: cannot read the fixture \"" << a[0] << "\"\n";
    return 1;
  }
  try {
    create_company_from_fixture(text, a[1]);
  } catch (const StandInError& e) {
    // Named like the file of any other refusal: a script may build several.
    throw StandInError(e.hresult(), a[0] + ": " + e.what());
  }
  return 0;
}

int cmd_dump(const std::vector<std::string>& a) {
  if (a.empty() || a.size() > 2) throw UsageError{"dump takes a company file and an optional record type"};
  auto file = open_company(a[0]);
  std::cout << dump_company(*file, a.size() == 2 ? a[1] : std::string());
  return 0;
}

int cmd_valuation(const std::vector<std::string>& a) {
  if (a.size() < 2 || a.size() > 3)
    throw UsageError{"valuation takes a company file, a date and an optional item type"};
  // The date and the item type are checked before the company file is opened, so a mistyped
  // argument ends with the usage and never touches the file.
  if (!is_date(a[1])) throw UsageError{"\"" + a[1] + "\" is no date of the form YYYY-MM-DD"};
  std::vector<std::string> types;
  if (a.size() == 3) {
    if (a[2] == "Inventory")
      types = {"ItemInventory"};
    else if (a[2] == "Assembly")
      types = {"ItemInventoryAssembly"};
    else
      throw UsageError{"the item type is Inventory or Assembly, not \"" + a[2] + "\""};
  }
  auto file = open_company(a[0]);
  Valuation valuation(*file);
  for (const ItemPosition& p : valuation.positions(a[1], types))
    std::cout << csv_field(p.full_name) << ',' << format_quantity(p.quantity) << ',' << format_money(p.value) << '\n';
  return 0;
}

// --mode in front of the other arguments; single-user unless told, as a
// program asks by default.
int take_mode(std::vector<std::string>& a) {
  // The option and its value are erased from the list, so the caller can count what is left as its
  // own arguments. Only the first position is looked at: in "FILE --mode multi" nothing is taken,
  // and the caller refuses the three arguments.
  int mode = qbFileOpenSingleUser;
  if (!a.empty() && a[0] == "--mode") {
    if (a.size() < 2) throw UsageError{"--mode needs single, multi or any"};
    if (a[1] == "single")
      mode = qbFileOpenSingleUser;
    else if (a[1] == "multi")
      mode = qbFileOpenMultiUser;
    else if (a[1] == "any")
      mode = qbFileOpenDoNotCare;
    else
      throw UsageError{"--mode is single, multi or any, not \"" + a[1] + "\""};
    a.erase(a.begin(), a.begin() + 2);
  }
  return mode;
}

// A connection and a session through COM; ends both when it goes.
class ComSession {
 public:
  // A failure to create the object is kept in failure_ rather than thrown, so that begin() reports
  // it the same way as a refused connection or session.
  ComSession() {
    CoInitialize(nullptr);
    HRESULT hr = CoCreateInstance(CLSID_RequestProcessor, nullptr, CLSCTX_INPROC_SERVER, IID_IQbRequestProcessor,
                                  reinterpret_cast<void**>(&rp_));
    if (FAILED(hr)) failure_ = hr;
  }
  // The order matters: CloseConnection is refused while a session is open, and the object must be
  // released before COM is shut down. Each step runs only if its counterpart succeeded, so this
  // also cleans up after a begin() that stopped halfway.
  ~ComSession() {
    if (rp_) {
      if (ticket_.get()) rp_->EndSession(ticket_.get());
      if (connected_) rp_->CloseConnection();
      rp_->Release();
    }
    CoUninitialize();
  }
  // A copy would end the same session and release the same pointer a second time.
  ComSession(const ComSession&) = delete;
  ComSession& operator=(const ComSession&) = delete;

  /// S_OK or the first failing result (its error information still on the thread).
  HRESULT begin(const std::string& path, int mode) {
    // rp_ is null when creation failed, so nothing below may run then.
    if (FAILED(failure_)) return failure_;
    // The processor accepts an empty application id but refuses an empty name.
    HRESULT hr = rp_->OpenConnection(com::Bstr("").get(), com::Bstr("qbcompany").get());
    if (FAILED(hr)) return hr;
    // Set before BeginSession, so the connection is still closed when the session is refused.
    connected_ = true;
    return rp_->BeginSession(com::Bstr(path).get(), mode, ticket_.out());
  }
  // Needs a begin() that succeeded, since the ticket comes from there. The reply is overwritten on
  // failure too; callers use it only after a success.
  HRESULT send(const std::string& document, std::string& reply) {
    com::Bstr out;
    HRESULT hr = rp_->ProcessRequest(ticket_.get(), com::Bstr(document).get(), out.out());
    reply = out.text();
    return hr;
  }

 private:
  IQbRequestProcessor* rp_ = nullptr;
  HRESULT failure_ = S_OK;
  bool connected_ = false;
  com::Bstr ticket_;
};

void print_reply(const std::string& reply) {
  std::cout << reply;
  if (!reply.empty() && reply.back() != '\n') std::cout << '\n';
}

// Takes its arguments by value because take_mode removes the option from them.
int cmd_session(std::vector<std::string> a) {
  int mode = take_mode(a);
  if (a.size() != 1) throw UsageError{"session takes one company file"};
  ComSession s;
  HRESULT hr = s.begin(a[0], mode);
  if (FAILED(hr)) {  // no session: a refusal, not a reply
    std::cerr << "qbcompany: " << a[0] << ": " << error_line(hr) << '\n';
    return 1;
  }
  // Each input line is sent as one whole document, so a request spread over several lines has to
  // go through the request command instead.
  for (std::string line; std::getline(std::cin, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines are not sent, so they do not advance the request count that numbered faults are
    // matched against.
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    std::string reply;
    hr = s.send(line, reply);
    if (FAILED(hr)) {
      // A failed request does not end the session: the error takes the place of the reply and its
      // end marker, the loop goes on, and the exit status stays 0. std::endl flushes, so a program
      // reading through a pipe sees each outcome at once.
      std::cout << error_line(hr) << std::endl;
    } else {
      print_reply(reply);
      std::cout << "--- end of reply ---" << std::endl;
    }
  }
  return 0;
}

int cmd_request(std::vector<std::string> a) {
  int mode = take_mode(a);
  if (a.size() != 2) throw UsageError{"request takes a company file and a request document"};
  std::string document;
  // Read before the session begins, so an unreadable request never opens or locks the company
  // file.
  if (!read_file(a[1], document)) {
    std::cerr << "qbcompany: cannot read the request \"" << a[1] << "\"\n";
    return 1;
  }
  ComSession s;
  HRESULT hr = s.begin(a[0], mode);
  std::string reply;
  if (SUCCEEDED(hr)) hr = s.send(document, reply);
  // Catches a refused session and a failed request alike; s is still alive here, so the
  // description has not been cleared yet.
  if (FAILED(hr)) {
    std::cerr << error_line(hr) << '\n';
    return 1;
  }
  print_reply(reply);
  return 0;
}

int parse_count(const std::string& key, const std::string& value, int min) {
  char* end = nullptr;
  long n = std::strtol(value.c_str(), &end, 10);
  // *end refuses trailing text such as "12x". An empty value needs its own test, because strtol
  // turns it into 0, which a minimum of 0 would let through. Numbers too large for long are
  // clamped by strtol and then fail the upper bound.
  if (value.empty() || *end || n < min || n > 1000000000)
    throw UsageError{key + " must be a whole number of at least " + std::to_string(min) + ", not \"" + value + "\""};
  return static_cast<int>(n);
}

// Settings belong to the latest fault started, so "request=2 hresult=0x80004005 requestName=XxxRq
// statusCode=5" gives two faults. The two flag lists run parallel to faults; has_status is needed
// because 0 is an accepted status code and cannot mean "not given".
std::vector<Fault> parse_faults(const std::vector<std::string>& args) {
  std::vector<Fault> faults;
  std::vector<bool> has_hresult, has_status;
  for (const std::string& arg : args) {
    // Splits at the first equals sign, so a description or status message may contain more of
    // them.
    std::size_t eq = arg.find('=');
    if (eq == std::string::npos) throw UsageError{"\"" + arg + "\" is no key=value setting of a fault"};
    std::string key = arg.substr(0, eq), value = arg.substr(eq + 1);
    if (key == "request" || key == "requestName") {  // each of these starts a fault
      faults.emplace_back();
      has_hresult.push_back(false);
      has_status.push_back(false);
    } else if (faults.empty()) {
      throw UsageError{"a fault starts with request=N or requestName=XxxRq"};
    }
    Fault& f = faults.back();
    // A number above zero marks a fault as one by request number, because parse_count refuses
    // anything below 1 for it. This decides which settings the fault accepts.
    bool by_number = f.request_number > 0 || key == "request";
    if (key == "request") {
      f.request_number = parse_count(key, value, 1);
    } else if (key == "requestName") {
      if (value.empty()) throw UsageError{"requestName needs the name of a request"};
      f.request_name = value;
    } else if (key == "hresult" && by_number) {
      char* end = nullptr;
      unsigned long v = std::strtoul(value.c_str(), &end, 16);
      // The length test refuses a bare "0x", the prefix test refuses digits without it, and *end
      // refuses anything left over after the digits.
      if (value.size() < 3 || value.compare(0, 2, "0x") != 0 || *end || v > 0xFFFFFFFFul)
        throw UsageError{"hresult must be 0x followed by hexadecimal digits, not \"" + value + "\""};
      // A fault that "fails" with a success code would fake an answer.
      if (!(v & 0x80000000ul)) throw UsageError{"hresult " + value + " is no failure"};
      // Keeps the 32 bits and makes the value negative, which is what FAILED tests: 0x80004005
      // becomes -2147467259.
      f.hresult = static_cast<int32_t>(static_cast<uint32_t>(v));
      has_hresult.back() = true;
    } else if (key == "description" && by_number) {
      f.description = value;
    } else if (key == "statusCode" && !by_number) {
      f.status_code = parse_count(key, value, 0);
      has_status.back() = true;
    } else if (key == "statusMessage" && !by_number) {
      f.status_message = value;
    } else {
      throw UsageError{"\"" + key + "\" is no setting of a fault " +
                       (by_number ? "of the N-th request" : "of a request name")};
    }
  }
  // Checked only after the whole list is read, because the required setting may come anywhere
  // after the start of its fault.
  for (std::size_t i = 0; i < faults.size(); ++i) {
    if (faults[i].request_number > 0 && !has_hresult[i]) throw UsageError{"a fault with request= needs hresult="};
    if (faults[i].request_number == 0 && !has_status[i])
      throw UsageError{"a fault with requestName= needs statusCode="};
  }
  return faults;
}

int cmd_fault(const std::vector<std::string>& a) {
  if (a.empty()) throw UsageError{"fault takes a company file"};
  std::vector<std::string> rest(a.begin() + 1, a.end());
  if (rest.empty()) {  // show what is set
    for (const Fault& f : open_company(a[0])->faults()) {
      if (f.request_number > 0)
        std::cout << "request=" << f.request_number << " hresult=" << hex8(f.hresult)
                  << " description=" << f.description << '\n';
      else
        std::cout << "requestName=" << f.request_name << " statusCode=" << f.status_code
                  << " statusMessage=" << f.status_message << '\n';
    }
    return 0;
  }
  std::vector<Fault> faults;
  // "clear" counts only when it stands alone and leaves the list empty. Next to other settings it
  // goes to parse_faults, which refuses it for lacking an equals sign. Parsing comes before
  // opening, so a bad setting leaves the file's faults as they were.
  if (!(rest.size() == 1 && rest[0] == "clear")) faults = parse_faults(rest);
  open_company(a[0])->set_faults(faults);
  return 0;
}

// Returns the exit status of the command: 0 when done, 1 when the command has already reported its
// own failure. Everything else leaves as an exception for main.
int run(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError{"no command given"};
  const std::string& cmd = args[0];
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (cmd == "create") return cmd_create(rest);
  if (cmd == "dump") return cmd_dump(rest);
  if (cmd == "valuation") return cmd_valuation(rest);
  if (cmd == "session") return cmd_session(rest);
  if (cmd == "request") return cmd_request(rest);
  if (cmd == "fault") return cmd_fault(rest);
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    std::cout << kUsage;
    return 0;
  }
  throw UsageError{"unknown command \"" + cmd + "\""};
}

}  // namespace
}  // namespace qbstandin

int main(int argc, char** argv) {
  using namespace qbstandin;
  // Status 2 means the command line was wrong, 1 that a well-formed command failed, so scripts can
  // tell the two apart.
  try {
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& e) {
    std::cerr << "qbcompany: " << e.message << '\n' << kUsage;
    return 2;
  } catch (const StandInError& e) {
    std::cerr << "qbcompany: " << e.what() << '\n';
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "qbcompany: " << e.what() << '\n';
    return 1;
  }
}
