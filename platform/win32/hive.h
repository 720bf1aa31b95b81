#pragma once
// One registry hive: its keys by path, each with its values, and the text
// file it is kept in (format described in hive.cpp). Key and value names
// match case-insensitively and keep the case they were first written with.
// Internal to the win32 stand-in; registry.cpp puts the Reg* calls over it.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace win32 {

struct RegValue {
  std::string name;
  unsigned long type = 0;
  std::string data;  ///< the bytes as given, any type
};

struct RegKey {
  std::string path;  ///< components joined with '\'; "" is the hive's root
  std::vector<RegValue> values;

  RegValue* find_value(const std::string& name);
  void set_value(const std::string& name, unsigned long type, std::string data);
  bool erase_value(const std::string& name);
};

/// The key path as it is matched: ASCII letters folded to lower case.
std::string fold_name(const std::string& name);

class Hive {
 public:
  Hive();

  RegKey* find(const std::string& path);
  /// Creates the key and its missing parents; true when the key itself was new.
  bool create(const std::string& path);
  bool has_subkeys(const std::string& path) const;
  /// The root is never erased.
  void erase(const std::string& path);

  std::string text() const;
  /// Null when the text is not a hive file.
  static std::optional<Hive> parse(const std::string& text);

 private:
  std::map<std::string, RegKey> keys_;  // by folded path
};

/// The hive file of HKEY_CURRENT_USER: $XDG_CONFIG_HOME/registry/HKEY_CURRENT_USER.reg.
class HiveFile {
 public:
  explicit HiveFile(std::string path);

  const std::string& path() const { return path_; }
  /// ERROR_SUCCESS with an empty hive when there is no file; ERROR_BADDB
  /// when it is not a hive file; ERROR_ACCESS_DENIED or ERROR_CANTREAD when
  /// it cannot be read.
  long load(Hive& hive) const;
  /// Writes a temporary file beside the hive and renames it over the hive, so
  /// a reader or a crash sees the old file or the new one, never half of one.
  long save(const Hive& hive) const;

  /// Held while a change is read, made and written, so two programs changing
  /// the hive at once lose neither change.
  class WriteLock {
   public:
    explicit WriteLock(const HiveFile& file);
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    long status() const { return status_; }

   private:
    int fd_ = -1;
    long status_ = 0;
  };

 private:
  std::string path_;
  std::string folder_;
};

}  // namespace win32
