#pragma once
// The registry stand-in: keys and values under the roots the components read, merged from three
// kinds of source, in this order of precedence (a later source's value wins, first-seen order is
// kept):
//  1. built-in entries that libraries register at start-up (BuiltinRegistry());
//  2. the machine file (HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, HKEY_USERS) and the user file
//     (HKEY_CURRENT_USER), text files in the .reg format, found through the environment
//     variables ZEDA_REGISTRY_MACHINE and ZEDA_REGISTRY_USER (defaults /etc/zeda/machine.reg and
//     $HOME/.config/zeda/user.reg);
//  3. providers that compute keys live (RegisterRegistryProvider), for example from unixODBC's
//     configuration.
// Key paths use '\' between names; names compare case-insensitively; subkeys and values keep the
// order in which they were added.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"

class TStrings;

enum HKEY : uint32_t {
  HKEY_CLASSES_ROOT = 0x80000000u,
  HKEY_CURRENT_USER = 0x80000001u,
  HKEY_LOCAL_MACHINE = 0x80000002u,
  HKEY_USERS = 0x80000003u,
};

class ERegistryException : public Exception {
public:
  using Exception::Exception;
};

namespace os {

enum class RegValueType { String, DWord };

struct RegistryValue {
  std::string name;  // empty: the key's default value
  RegValueType type = RegValueType::String;
  std::string data;  // a DWORD is held as its decimal text
};

struct RegistryKeyData {
  std::vector<std::string> subkeys;
  std::vector<RegistryValue> values;
};

// Anything that can answer "what is at this key": the path is normalised (no leading or trailing
// '\', "" for the root itself).
class RegistrySource {
public:
  virtual ~RegistrySource() = default;
  virtual std::optional<RegistryKeyData> Lookup(HKEY root, const std::string& path) const = 0;
};

// An in-memory tree of keys, used for the built-in entries and for the parsed files.
class MemoryRegistry : public RegistrySource {
public:
  MemoryRegistry();
  ~MemoryRegistry() override;
  std::optional<RegistryKeyData> Lookup(HKEY root, const std::string& path) const override;

  void CreateKey(HKEY root, const std::string& path);
  void SetValue(HKEY root, const std::string& path, const std::string& name, const std::string& data,
                RegValueType type = RegValueType::String);
  bool DeleteKey(HKEY root, const std::string& path);  // with its subkeys
  bool DeleteValue(HKEY root, const std::string& path, const std::string& name);
  void Clear();

  // The .reg text form: "[HKEY_LOCAL_MACHINE\Path]" lines, then "Name"="text" or
  // "Name"=dword:0000000a lines (@ for the default value), with \\ and \" escapes.
  // Parse raises ERegistryException naming the line of a malformed entry.
  void Parse(const std::string& text);
  std::string Serialize() const;

private:
  struct Node;
  Node* find(HKEY root, const std::string& path) const;
  Node* make(HKEY root, const std::string& path);
  std::unique_ptr<Node> roots_[4];
};

// The entries that libraries register at start-up.
MemoryRegistry& BuiltinRegistry();

// Adds a live source; it stays until removed.
void RegisterRegistryProvider(std::shared_ptr<RegistrySource> provider);
void UnregisterRegistryProvider(const std::shared_ptr<RegistrySource>& provider);

enum class RegistryFile { Machine, User };
std::string RegistryFilePath(RegistryFile file);
// Writes one value into the machine or user file (creating the file and key as needed); for
// tests and set-up. Raises ERegistryException when the file cannot be written.
void WriteRegistryValue(RegistryFile file, HKEY root, const std::string& path, const std::string& name,
                        const std::string& data, RegValueType type = RegValueType::String);

// The merged view of every source.
std::optional<RegistryKeyData> LookupKey(HKEY root, const std::string& path);

// "\A\\B\" -> "A\B": strips separators at both ends and collapses repeated ones; '/' is not a
// separator in registry paths.
std::string NormalizeKeyPath(const std::string& path);
bool SameKeyName(const std::string& a, const std::string& b);  // case-insensitive

std::string RootKeyName(HKEY root);
std::optional<HKEY> RootKeyFromName(const std::string& name);

}  // namespace os

// The class library's registry object, read side. Opening never creates keys.
class TRegistry {
public:
  explicit TRegistry(HKEY root = HKEY_CURRENT_USER) : root_(root) {}

  HKEY RootKey() const { return root_; }
  void SetRootKey(HKEY root);

  // A path with a leading '\' is absolute; otherwise it is relative to the open key. Returns
  // false (and leaves the current key) when the key does not exist. CanCreate is accepted for
  // compatibility, but this registry is read-only for the components: a missing key is not made.
  bool OpenKey(const std::string& key, bool canCreate);
  bool OpenKeyReadOnly(const std::string& key) { return OpenKey(key, false); }
  bool KeyExists(const std::string& key) const;
  void CloseKey();
  const std::string& CurrentPath() const { return currentPath_; }
  bool HasCurrentKey() const { return open_; }

  void GetKeyNames(TStrings& list) const;    // clears the list first
  void GetValueNames(TStrings& list) const;  // clears the list first
  bool HasSubKeys() const;
  bool ValueExists(const std::string& name) const;
  // A missing value reads as ""; a DWORD value raises ERegistryException.
  std::string ReadString(const std::string& name) const;
  // A missing or non-numeric value raises ERegistryException.
  int32_t ReadInteger(const std::string& name) const;

private:
  std::string resolve(const std::string& key) const;
  std::optional<os::RegistryValue> value(const std::string& name) const;

  HKEY root_;
  bool open_ = false;
  std::string currentPath_;
};
