#include "platform/win32/hive.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/folders.h"
#include "platform/win32/win32.h"
#include "platform/win32/winerror.h"

// The hive file is text a person can read and mend:
//
//   ; HKEY_CURRENT_USER
//   [Software\Corvane\Quarnel]
//   "Edition"=sz:"QB_Pro"
//   "Count"=dword:0000002a
//   "Blob"=binary:01,ff,00
//   "Odd"=hex(7):61,00,00
//
// A line "[path]" opens a key (path components joined by '\'; "[]" is the
// root); the value lines under it name a value in double quotes, then its
// data. Quoted texts escape '\', '"', line breaks, tabs and other control
// bytes as \\ \" \n \r \t \xHH, so a value may hold newlines and '='; key
// names escape control bytes and '%' as %HH. The data forms:
//   sz:"text"     REG_SZ whose bytes are the text followed by one zero byte
//                 (how REG_SZ is almost always written); the zero is implied
//   dword:8 hex   REG_DWORD of exactly four bytes, as its number
//   binary:hh,..  REG_BINARY, its bytes
//   hex(N):hh,..  any other value: type N and its bytes as given
// Lines starting with ';' and blank lines are ignored. A parent key missing
// from the file is taken as present. Anything else makes the file unreadable
// as a hive: the calls then fail with ERROR_BADDB and leave the file alone.

namespace win32 {

namespace {

const char kHexDigits[] = "0123456789abcdef";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string quote(const std::string& text) {
  std::string out = "\"";
  // The byte is taken as unsigned so that 0x80 and above, as in UTF-8 text, are not mistaken for
  // control bytes; they are copied unchanged. Byte 0x1b becomes \x1b.
  for (unsigned char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += "\\x";
          out += kHexDigits[c >> 4];
          out += kHexDigits[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Reads a quoted text at `pos`, leaving `pos` after its closing quote.
bool unquote(const std::string& line, std::size_t& pos, std::string& out) {
  if (pos >= line.size() || line[pos] != '"') return false;
  out.clear();
  for (++pos; pos < line.size(); ++pos) {
    char c = line[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++pos >= line.size()) return false;
    switch (line[pos]) {
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        // Both digits must lie inside the line; the loop's own ++pos then steps past the second
        // one.
        if (pos + 2 >= line.size()) return false;
        const int hi = hex_value(line[pos + 1]), lo = hex_value(line[pos + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        pos += 2;
        break;
      }
      default: return false;
    }
  }
  return false;
}

std::string encode_key_path(const std::string& path) {
  std::string out;
  for (unsigned char c : path) {
    // '%' is escaped as well, or a name holding "%41" would come back as "A". A ']' needs no
    // escape, since parse takes only the last character of the line as the closing bracket.
    if (c < 0x20 || c == 0x7f || c == '%') {
      out += '%';
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool decode_key_path(const std::string& text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return false;
    const int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  // Every component named: no leading, doubled or trailing separator.
  if (out.empty()) return true;
  if (out.front() == '\\' || out.back() == '\\' || out.find("\\\\") != std::string::npos) return false;
  return true;
}

std::string hex_bytes(const std::string& data) {
  std::string out;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    if (i) out += ',';
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 15];
  }
  return out;
}

bool parse_hex_bytes(const std::string& text, std::string& out) {
  out.clear();
  if (text.empty()) return true;
  std::size_t i = 0;
  for (;;) {
    // Two digits are required at the start and after every comma, so "01," and "1,2" are both
    // refused while an empty text gives no bytes.
    if (i + 2 > text.size()) return false;
    const int hi = hex_value(text[i]), lo = hex_value(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
    if (i == text.size()) return true;
    if (text[i] != ',') return false;
    ++i;
  }
}

std::string value_data_text(const RegValue& v) {
  // A REG_SZ that is empty or lacks its final zero falls through to the hex(N) form, which keeps
  // its exact bytes. Zeros inside the text stay and are written as \x00.
  if (v.type == REG_SZ && !v.data.empty() && v.data.back() == '\0')
    return "sz:" + quote(v.data.substr(0, v.data.size() - 1));
  if (v.type == REG_DWORD && v.data.size() == 4) {
    std::uint32_t n = 0;
    // The data is little-endian, so the loop starts at the highest byte: 2a 00 00 00 gives 0x2a
    // and is written as dword:0000002a.
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(v.data[i]);
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x", static_cast<unsigned>(n));
    return text;
  }
  if (v.type == REG_BINARY) return "binary:" + hex_bytes(v.data);
  return "hex(" + std::to_string(v.type) + "):" + hex_bytes(v.data);
}

bool parse_value_data(const std::string& text, unsigned long& type, std::string& data) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  const std::string form = text.substr(0, colon), rest = text.substr(colon + 1);
  if (form == "sz") {
    std::size_t pos = 0;
    if (!unquote(rest, pos, data) || pos != rest.size()) return false;
    data += '\0';
    type = REG_SZ;
    return true;
  }
  if (form == "dword") {
    if (rest.size() != 8) return false;
    std::uint32_t n = 0;
    for (char c : rest) {
      const int d = hex_value(c);
      if (d < 0) return false;
      n = n * 16 + static_cast<std::uint32_t>(d);
    }
    data.assign(4, '\0');
    for (int i = 0; i < 4; ++i) data[i] = static_cast<char>((n >> (8 * i)) & 0xff);
    type = REG_DWORD;
    return true;
  }
  if (form == "binary") {
    type = REG_BINARY;
    return parse_hex_bytes(rest, data);
  }
  if (form.size() > 5 && form.compare(0, 4, "hex(") == 0 && form.back() == ')') {
    const std::string number = form.substr(4, form.size() - 5);
    if (number.empty() || number.size() > 10 || number.find_first_not_of("0123456789") != std::string::npos)
      return false;
    const unsigned long long n = std::stoull(number);
    if (n > 0xffffffffull) return false;
    type = static_cast<unsigned long>(n);
    return parse_hex_bytes(rest, data);
  }
  return false;
}

std::string trimmed(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const std::size_t last = line.find_last_not_of(" \t\r");
  return line.substr(first, last - first + 1);
}

// A failed read or write of the hive file as a registry status: denied
// access and a full disk say so, anything else is `otherwise`.
long errno_status(int err, long otherwise) {
  switch (error_from_errno(err)) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return ERROR_ACCESS_DENIED;
    case ERROR_DISK_FULL: return ERROR_DISK_FULL;
    default: return otherwise;
  }
}

}  // namespace

std::string fold_name(const std::string& name) {
  std::string out = name;
  // Only ASCII letters are folded, whatever the locale, so the map keys do not depend on the
  // user's settings. Other bytes have to match exactly.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The pointer leads into `values`, so adding or erasing a value can leave it dangling.
RegValue* RegKey::find_value(const std::string& name) {
  const std::string folded = fold_name(name);
  for (RegValue& v : values)
    if (fold_name(v.name) == folded) return &v;
  return nullptr;
}

void RegKey::set_value(const std::string& name, unsigned long type, std::string data) {
  // An existing value keeps its place and the spelling of its name; only the type and data are
  // replaced.
  if (RegValue* v = find_value(name)) {
    v->type = type;
    v->data = std::move(data);
  } else {
    values.push_back(RegValue{name, type, std::move(data)});
  }
}

bool RegKey::erase_value(const std::string& name) {
  const std::string folded = fold_name(name);
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (fold_name(it->name) == folded) {
      values.erase(it);
      return true;
    }
  }
  return false;
}

// The root is there from the start, so find("") succeeds even on a hive with no file.
Hive::Hive() { keys_[""] = RegKey{}; }

RegKey* Hive::find(const std::string& path) {
  auto it = keys_.find(fold_name(path));
  return it == keys_.end() ? nullptr : &it->second;
}

// Walks the path one prefix at a time: for "Software\Corvane" it inserts "Software", then the
// whole path when find returns npos, which also ends the loop. `created` is overwritten on each
// round, so the last one, for the key itself, decides the result. The path must not start with
// '\'; decode_key_path refuses such paths before parse gets here.
bool Hive::create(const std::string& path) {
  bool created = false;
  std::size_t end = 0;
  while (end != std::string::npos && !path.empty()) {
    end = path.find('\\', end ? end + 1 : 0);
    const std::string prefix = path.substr(0, end);
    auto [it, inserted] = keys_.try_emplace(fold_name(prefix));
    if (inserted) it->second.path = prefix;
    created = inserted;
  }
  return created;
}

// Scans on past keys that do not match, because a sibling can sort between a key and its subkeys:
// "app 2" comes after "app" but before "app\x", as a space is less than '\'. The added '\' keeps
// "apple" from counting as a subkey of "app". For the root the prefix is empty, so any other key
// counts.
bool Hive::has_subkeys(const std::string& path) const {
  const std::string prefix = path.empty() ? std::string() : fold_name(path) + "\\";
  for (auto it = keys_.upper_bound(fold_name(path)); it != keys_.end(); ++it) {
    if (it->first.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

void Hive::erase(const std::string& path) {
  // Removes this one entry and leaves subkeys in the map, so the caller has to check has_subkeys
  // first.
  if (!path.empty()) keys_.erase(fold_name(path));
}

std::string Hive::text() const {
  std::string out = "; HKEY_CURRENT_USER\n";
  for (const auto& entry : keys_) {
    const RegKey& key = entry.second;
    // A key with neither values nor subkeys still needs its line to exist;
    // a parent is implied by its children.
    if (key.path.empty() && key.values.empty()) continue;
    // Skipping such a parent loses nothing, because create puts it back when parse meets the line
    // of its subkey.
    if (key.values.empty() && has_subkeys(key.path)) continue;
    out += "[" + encode_key_path(key.path) + "]\n";
    for (const RegValue& v : key.values) out += quote(v.name) + "=" + value_data_text(v) + "\n";
  }
  return out;
}

std::optional<Hive> Hive::parse(const std::string& text) {
  Hive hive;
  RegKey* key = nullptr;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = trimmed(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      std::string path;
      if (line.back() != ']' || line.size() < 2 || !decode_key_path(line.substr(1, line.size() - 2), path))
        return std::nullopt;
      hive.create(path);
      key = hive.find(path);
      continue;
    }
    std::size_t pos = 0;
    std::string name;
    if (!key || !unquote(line, pos, name) || pos >= line.size() || line[pos] != '=') return std::nullopt;
    unsigned long type = 0;
    std::string data;
    if (!parse_value_data(line.substr(pos + 1), type, data)) return std::nullopt;
    key->set_value(name, type, std::move(data));
  }
  return hive;
}

HiveFile::HiveFile(std::string path) : path_(std::move(path)) {
  const std::size_t cut = path_.find_last_of('/');
  folder_ = cut == std::string::npos ? std::string(".") : path_.substr(0, cut);
}

long HiveFile::load(Hive& hive) const {
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // No file yet, or a path component that is not a folder, counts as an empty hive. On the
    // failing paths `hive` is left as the caller passed it.
    if (errno == ENOENT || errno == ENOTDIR) {
      hive = Hive();
      return ERROR_SUCCESS;
    }
    return errno_status(errno, ERROR_CANTREAD);
  }
  std::string text;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      // The status is worked out before close, which may overwrite errno.
      const long status = errno_status(errno, ERROR_CANTREAD);
      ::close(fd);
      return status;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  std::optional<Hive> parsed = Hive::parse(text);
  if (!parsed) return ERROR_BADDB;
  hive = std::move(*parsed);
  return ERROR_SUCCESS;
}

// The order matters: the text is written and synced before the rename, so the hive's name never
// points at data that has not reached the disk. The temporary file lies in the same folder because
// rename cannot cross file systems.
long HiveFile::save(const Hive& hive) const {
  if (int err = make_folders(folder_, 0700)) return errno_status(err, ERROR_CANTWRITE);
  std::string temp = path_ + ".XXXXXX";
  // mkstemp replaces the X's inside `temp`, so from here on it holds the real name that rename and
  // unlink need.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return errno_status(errno, ERROR_CANTWRITE);
  const std::string text = hive.text();
  std::size_t done = 0;
  int err = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    // write may take only part of the text; the next round goes on from `done`.
    done += static_cast<std::size_t>(n);
  }
  if (!err && ::fsync(fd) != 0) err = errno;
  // The file is closed even after an error, and the first error is the one reported.
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(temp.c_str(), path_.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(temp.c_str());
    return errno_status(err, ERROR_CANTWRITE);
  }
  // The rename itself reaches the disk with the folder.
  const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened or synced is not reported, as the new file is already in place
  // by then.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return ERROR_SUCCESS;
}

// The lock sits on a separate ".lock" file because save replaces the hive file: a lock on the hive
// itself would stay with the old file, and the next program would lock the new one. The
// constructor does not throw on failure, so the caller must check status() before changing
// anything.
HiveFile::WriteLock::WriteLock(const HiveFile& file) {
  if (int err = make_folders(file.folder_, 0700)) {
    status_ = errno_status(err, ERROR_CANTWRITE);
    return;
  }
  const std::string lock_path = file.path_ + ".lock";
  fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    status_ = errno_status(errno, ERROR_CANTWRITE);
    return;
  }
  // flock waits until the other holder is done; a signal can interrupt the wait, which is then
  // started again.
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      status_ = ERROR_CANTWRITE;
      break;
    }
  }
}

HiveFile::WriteLock::~WriteLock() {
  // Closing the descriptor releases the lock. The lock file stays on disk for the next writer.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace win32
