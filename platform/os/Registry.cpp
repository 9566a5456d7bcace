/*
 * Answers key lookups by merging in-memory trees, parsed files and live providers, and lets
 * TRegistry browse the result by path. LookupKey normalises the path, asks the sources in a fixed
 * order and merges what they return, later values replacing earlier ones. The file sources parse
 * their text again when the file changes on disk. TRegistry holds just a root, a path and an open
 * flag and repeats the lookup on each read, so it sees changes made after OpenKey.
 * WriteRegistryValue changes a file, not the live trees; the next lookup picks the change up.
 */
#include "platform/os/Registry.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>

#include "platform/rtl/NumberFormat.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"

namespace os {

namespace {


// Empty names are dropped, which lets the tree's methods take paths that are not normalised:
// "\A\\B\" gives "A" and "B", and a path of separators alone gives no parts, meaning the root.
std::vector<std::string> splitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : path) {
    if (c == '\\') {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

// The results index MemoryRegistry::roots_, which has four slots; any other HKEY value throws
// before it can reach past the array.
int rootIndex(HKEY root) {
  switch (root) {
    case HKEY_CLASSES_ROOT: return 0;
    case HKEY_CURRENT_USER: return 1;
    case HKEY_LOCAL_MACHINE: return 2;
    case HKEY_USERS: return 3;
  }
  throw ERegistryException("Invalid registry root key");
}

constexpr HKEY kRoots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS};

// Escapes exactly what readQuoted needs to undo: C:\a is written as "C:\\a".
std::string quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

bool SameKeyName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter because tolower is undefined for negative values other than EOF,
           // which a plain char above 127 can be.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string NormalizeKeyPath(const std::string& path) {
  std::string out;
  for (const std::string& part : splitPath(path)) out += (out.empty() ? "" : "\\") + part;
  return out;
}

std::string RootKeyName(HKEY root) {
  switch (root) {
    case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS: return "HKEY_USERS";
  }
  return "?";
}

std::optional<HKEY> RootKeyFromName(const std::string& name) {
  for (HKEY root : kRoots)
    if (SameKeyName(name, RootKeyName(root))) return root;
  if (SameKeyName(name, "HKCR")) return HKEY_CLASSES_ROOT;
  if (SameKeyName(name, "HKCU")) return HKEY_CURRENT_USER;
  if (SameKeyName(name, "HKLM")) return HKEY_LOCAL_MACHINE;
  return std::nullopt;
}

// --- MemoryRegistry -------------------------------------------------------------------------

struct MemoryRegistry::Node {
  std::string name;
  // Children are held by pointer so that a Node* stays valid when the vector grows. It dies with
  // its key, on DeleteKey or Clear.
  std::vector<std::unique_ptr<Node>> children;
  std::vector<RegistryValue> values;

  Node* child(const std::string& childName) const {
    for (const auto& c : children)
      if (SameKeyName(c->name, childName)) return c.get();
    return nullptr;
  }
};

MemoryRegistry::MemoryRegistry() { Clear(); }
MemoryRegistry::~MemoryRegistry() = default;

void MemoryRegistry::Clear() {
  // Each slot gets a new node, so find and make can rely on a root being there, even in an empty
  // tree.
  for (auto& root : roots_) root = std::make_unique<Node>();
}

MemoryRegistry::Node* MemoryRegistry::find(HKEY root, const std::string& path) const {
  Node* node = roots_[rootIndex(root)].get();
  for (const std::string& part : splitPath(path)) {
    node = node->child(part);
    if (!node) return nullptr;
  }
  return node;
}

MemoryRegistry::Node* MemoryRegistry::make(HKEY root, const std::string& path) {
  Node* node = roots_[rootIndex(root)].get();
  for (const std::string& part : splitPath(path)) {
    Node* next = node->child(part);
    // A missing name is added after its siblings, and the walk goes on inside it, so one call can
    // create several levels. An existing key keeps the spelling it was first created with.
    if (!next) {
      node->children.push_back(std::make_unique<Node>());
      next = node->children.back().get();
      next->name = part;
    }
    node = next;
  }
  return node;
}

std::optional<RegistryKeyData> MemoryRegistry::Lookup(HKEY root, const std::string& path) const {
  const Node* node = find(root, path);
  if (!node) return std::nullopt;
  // Names and values are copied out, so the result stays usable when the tree is later changed or
  // reloaded.
  RegistryKeyData data;
  for (const auto& c : node->children) data.subkeys.push_back(c->name);
  data.values = node->values;
  return data;
}

void MemoryRegistry::CreateKey(HKEY root, const std::string& path) { make(root, path); }

void MemoryRegistry::SetValue(HKEY root, const std::string& path, const std::string& name,
                              const std::string& data, RegValueType type) {
  Node* node = make(root, path);
  for (RegistryValue& v : node->values)
    if (SameKeyName(v.name, name)) {
      // Overwriting in place keeps the value's position and the first spelling of its name.
      v.data = data;
      v.type = type;
      return;
    }
  node->values.push_back({name, type, data});
}

bool MemoryRegistry::DeleteKey(HKEY root, const std::string& path) {
  std::vector<std::string> parts = splitPath(path);
  // No parts means the root itself, which is never removed: the other methods dereference roots_
  // without a null check.
  if (parts.empty()) return false;
  std::string last = parts.back();
  parts.pop_back();
  std::string parentPath;
  // The trailing '\' does no harm, since find drops empty names: for "A\B\C" the parent path is
  // "A\B\".
  for (const std::string& p : parts) parentPath += p + "\\";
  Node* parent = find(root, parentPath);
  if (!parent) return false;
  auto it = std::find_if(parent->children.begin(), parent->children.end(),
                         [&](const auto& c) { return SameKeyName(c->name, last); });
  if (it == parent->children.end()) return false;
  parent->children.erase(it);
  return true;
}

bool MemoryRegistry::DeleteValue(HKEY root, const std::string& path, const std::string& name) {
  Node* node = find(root, path);
  if (!node) return false;
  auto it = std::find_if(node->values.begin(), node->values.end(),
                         [&](const RegistryValue& v) { return SameKeyName(v.name, name); });
  if (it == node->values.end()) return false;
  node->values.erase(it);
  return true;
}

namespace {

// Reads a quoted string starting at text[i] == '"'; advances i past the closing quote.
std::optional<std::string> readQuoted(const std::string& text, size_t& i) {
  std::string out;
  for (++i; i < text.size(); ++i) {
    char c = text[i];
    // A backslash takes the next character as it stands, so \" does not end the string and \n
    // gives a plain n. As the last character of the text it is kept, and the string then counts as
    // unterminated.
    if (c == '\\' && i + 1 < text.size()) {
      out += text[++i];
    } else if (c == '"') {
      ++i;
      return out;
    } else {
      out += c;
    }
  }
  return std::nullopt;
}

}  // namespace

// Adds to the tree without clearing it, so a caller that wants the text alone must start from an
// empty one. When a line is malformed, the entries of the lines before it are already in the tree.
void MemoryRegistry::Parse(const std::string& text) {
  TStringList lines;
  lines.SetText(text);
  std::optional<HKEY> root;
  std::string path;
  for (int n = 0; n < lines.Count(); ++n) {
    std::string line = lines.Strings(n);
    // This lambda always throws, so code after a failed check is not reached; the later uses of
    // *root depend on that.
    auto fail = [&](const std::string& why) {
      throw ERegistryException("Registry file line " + std::to_string(n + 1) + ": " + why);
    };
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == ';' || line[first] == '#') continue;
    // Blank lines are gone by now, so the trimmed line has at least one character and front(),
    // back() and line[0] are valid.
    line = line.substr(first, line.find_last_not_of(" \t") - first + 1);
    // The heading is skipped on the first line only, and a text without it parses as well.
    if (n == 0 && line.rfind("Windows Registry Editor", 0) == 0) continue;
    if (line.front() == '[') {
      if (line.back() != ']') fail("key line without closing ']'");
      std::string full = line.substr(1, line.size() - 2);
      // Without a '\', sep is npos and substr(0, sep) takes the whole text, so "[HKEY_USERS]"
      // selects the root itself.
      size_t sep = full.find('\\');
      root = RootKeyFromName(full.substr(0, sep));
      if (!root) fail("unknown root key '" + full.substr(0, sep) + "'");
      path = sep == std::string::npos ? "" : NormalizeKeyPath(full.substr(sep + 1));
      // The key is created even when no values follow, so an empty key still exists for Lookup.
      make(*root, path);
      continue;
    }
    if (!root) fail("value outside a key");
    size_t i = 0;
    std::string name;
    if (line[0] == '@') {
      // The name stays empty, which marks the key's default value; Serialize turns it back into
      // '@'.
      i = 1;
    } else if (line[0] == '"') {
      auto quoted = readQuoted(line, i);
      if (!quoted) fail("unterminated value name");
      name = *quoted;
    } else {
      fail("expected a quoted value name or @");
    }
    // i must stand right on the '=', so a blank between the name and the sign is an error.
    if (i >= line.size() || line[i] != '=') fail("expected '=' after the value name");
    // From here i is at most line.size(), a position compare still accepts, so a line that ends at
    // '=' reaches the last branch and fails there.
    ++i;
    if (i < line.size() && line[i] == '"') {
      auto data = readQuoted(line, i);
      // The closing quote must end the line; anything after it, a comment included, is rejected.
      if (!data || i != line.size()) fail("malformed string value");
      SetValue(*root, path, name, *data);
    } else if (line.compare(i, 6, "dword:") == 0) {
      std::string hex = line.substr(i + 6);
      // Eight digits at most keep the number within 32 bits, and the digit test refuses the sign,
      // blanks or 0x prefix that stoul would take.
      if (hex.empty() || hex.size() > 8 || !std::all_of(hex.begin(), hex.end(), ::isxdigit))
        fail("malformed dword value");
      uint32_t value = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
      // The bits are stored as signed decimal text: ffffffff is read as 4294967295 and stored as
      // "-1", 0000000a as "10".
      SetValue(*root, path, name, std::to_string(static_cast<int32_t>(value)), RegValueType::DWord);
    } else {
      fail("unsupported value type");
    }
  }
}

std::string MemoryRegistry::Serialize() const {
  std::string out = "Windows Registry Editor Version 5.00\r\n";
  // A std::function is used because the lambda calls itself. Each key is written before its
  // subkeys and with its full path, so Parse meets the keys in an order that rebuilds the same
  // sequence of children.
  std::function<void(HKEY, const Node&, const std::string&)> write = [&](HKEY root, const Node& node,
                                                                          const std::string& path) {
    out += "\r\n[";
    out += RootKeyName(root);
    if (!path.empty()) out += '\\' + path;
    out += "]\r\n";
    for (const RegistryValue& v : node.values) {
      out += v.name.empty() ? "@" : quote(v.name);
      if (v.type == RegValueType::DWord) {
        char hex[16];
        // Reverses the conversion in Parse: "-1" is cast back to ffffffff and "10" gives 0000000a.
        // The data of a DWord must be decimal text, since stol throws on anything that does not
        // begin as a number.
        std::snprintf(hex, sizeof hex, "%08x", static_cast<uint32_t>(std::stol(v.data)));
        out += std::string("=dword:") + hex + "\r\n";
      } else {
        out += '=';
        out += quote(v.data);
        out += "\r\n";
      }
    }
    for (const auto& c : node.children) write(root, *c, path.empty() ? c->name : path + "\\" + c->name);
  };
  for (HKEY root : kRoots) {
    const Node& node = *roots_[rootIndex(root)];
    for (const auto& c : node.children) write(root, *c, c->name);
  }
  return out;
}

// --- the sources ----------------------------------------------------------------------------

namespace {

// A .reg file read on demand and re-read when it changes on disk.
class FileRegistrySource : public RegistrySource {
public:
  explicit FileRegistrySource(RegistryFile which) : which_(which) {}

  std::optional<RegistryKeyData> Lookup(HKEY root, const std::string& path) const override {
    bool machineRoot = root != HKEY_CURRENT_USER;
    // The user file answers for HKEY_CURRENT_USER and the machine file for the other roots. An
    // entry under a root that is not the file's own is parsed but not returned.
    if (machineRoot != (which_ == RegistryFile::Machine)) return std::nullopt;
    // A const lookup may reload the tree, hence the mutable members. The lock spans the check, the
    // reload and the copying out, so no thread sees a tree that is being rebuilt.
    std::lock_guard lock(mutex_);
    refresh();
    return tree_.Lookup(root, path);
  }

private:
  void refresh() const {
    std::string file = RegistryFilePath(which_);
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
      tree_.Clear();
      // Forgetting the path makes a file that comes back load again, even with the same time and
      // size.
      loadedPath_.clear();
      return;
    }
    // The path is compared too, because the environment variables that name the file can change
    // between lookups.
    if (file == loadedPath_ && info.st_mtim.tv_sec == mtime_.tv_sec && info.st_mtim.tv_nsec == mtime_.tv_nsec &&
        info.st_size == size_)
      return;
    tree_.Clear();
    // The stamp is recorded before parsing, so a malformed file is not parsed again until it
    // changes on disk.
    loadedPath_ = file;
    mtime_ = info.st_mtim;
    size_ = info.st_size;
    try {
      tree_.Parse(ReadFileBytes(file));
    } catch (const Exception&) {
      // A malformed or unreadable file is treated as empty rather than half-read.
      tree_.Clear();
    }
  }

  RegistryFile which_;
  mutable std::mutex mutex_;
  mutable MemoryRegistry tree_;
  mutable std::string loadedPath_;
  mutable timespec mtime_{};
  mutable off_t size_ = -1;
};

struct Sources {
  // Guards the provider list; each file source has a lock of its own.
  std::mutex mutex;
  MemoryRegistry builtin;
  FileRegistrySource machine{RegistryFile::Machine};
  FileRegistrySource user{RegistryFile::User};
  std::vector<std::shared_ptr<RegistrySource>> providers;
};

Sources& sources() {
  // Built on first use, so code that runs during static initialisation elsewhere can already
  // register entries.
  static Sources instance;
  return instance;
}

// Merging b=3, C=4 into A=1, B=2 gives A=1, b=3, C=4: a replaced value keeps its position but
// takes the new name, type and data. Subkeys are united by name and keep the first spelling.
void merge(RegistryKeyData& into, const RegistryKeyData& from) {
  for (const std::string& name : from.subkeys)
    if (std::none_of(into.subkeys.begin(), into.subkeys.end(), [&](const auto& s) { return SameKeyName(s, name); }))
      into.subkeys.push_back(name);
  for (const RegistryValue& v : from.values) {
    auto it = std::find_if(into.values.begin(), into.values.end(),
                           [&](const RegistryValue& w) { return SameKeyName(w.name, v.name); });
    if (it == into.values.end()) into.values.push_back(v);
    else *it = v;
  }
}

}  // namespace

MemoryRegistry& BuiltinRegistry() { return sources().builtin; }

void RegisterRegistryProvider(std::shared_ptr<RegistrySource> provider) {
  std::lock_guard lock(sources().mutex);
  sources().providers.push_back(std::move(provider));
}

void UnregisterRegistryProvider(const std::shared_ptr<RegistrySource>& provider) {
  std::lock_guard lock(sources().mutex);
  auto& list = sources().providers;
  // Compares pointers, so the same object must be passed as at registration; if it was added
  // twice, both entries go. A lookup already under way holds its own copy of the list and may
  // still ask the provider.
  list.erase(std::remove(list.begin(), list.end(), provider), list.end());
}

std::string RegistryFilePath(RegistryFile file) {
  const char* variable = file == RegistryFile::Machine ? "ZEDA_REGISTRY_MACHINE" : "ZEDA_REGISTRY_USER";
  if (const char* set = std::getenv(variable); set && *set) return set;
  if (file == RegistryFile::Machine) return "/etc/zeda/machine.reg";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.config/zeda/user.reg";
}

void WriteRegistryValue(RegistryFile file, HKEY root, const std::string& path, const std::string& name,
                        const std::string& data, RegValueType type) {
  std::string target = RegistryFilePath(file);
  MemoryRegistry tree;
  try {
    // Starts from this file's own contents, not the merged view, so values of other sources are
    // not copied into it. A malformed file raises from Parse before anything is written.
    tree.Parse(ReadFileBytes(target));
  } catch (const EFOpenError&) {
    // No file yet: start an empty one.
  }
  tree.SetValue(root, NormalizeKeyPath(path), name, data, type);
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(target).parent_path(), ignored);
  try {
    WriteFileBytes(target, tree.Serialize());
  } catch (const EStreamError& e) {
    throw ERegistryException("Cannot write the registry file: " + e.Message());
  }
}

std::optional<RegistryKeyData> LookupKey(HKEY root, const std::string& path) {
  std::string normal = NormalizeKeyPath(path);
  std::vector<const RegistrySource*> order;
  std::vector<std::shared_ptr<RegistrySource>> providers;
  {
    // Copying the shared pointers keeps the providers alive for this lookup and lets the lock go
    // before they run, so a provider can register or unregister others without a deadlock.
    std::lock_guard lock(sources().mutex);
    providers = sources().providers;
  }
  // The order sets the precedence, because merge lets the later source win.
  order.push_back(&sources().builtin);
  order.push_back(&sources().machine);
  order.push_back(&sources().user);
  for (const auto& p : providers) order.push_back(p.get());

  std::optional<RegistryKeyData> merged;
  for (const RegistrySource* source : order) {
    auto data = source->Lookup(root, normal);
    if (!data) continue;
    // A source that has the key but nothing in it still counts: merged becomes an empty result,
    // not nullopt, and the key is reported as existing.
    if (!merged) merged = RegistryKeyData{};
    merge(*merged, *data);
  }
  return merged;
}

}  // namespace os

// --- TRegistry ------------------------------------------------------------------------------

void TRegistry::SetRootKey(HKEY root) {
  // The open path belongs to the old root and would point at an unrelated key under the new one.
  CloseKey();
  root_ = root;
}

std::string TRegistry::resolve(const std::string& key) const {
  // With "A\B" open, "C" resolves to "A\B\C" and "\C" to "C". With no key open, a relative path
  // starts at the root.
  if (!key.empty() && key.front() == '\\') return os::NormalizeKeyPath(key);
  if (!open_) return os::NormalizeKeyPath(key);
  return os::NormalizeKeyPath(currentPath_ + "\\" + key);
}

bool TRegistry::OpenKey(const std::string& key, bool /*canCreate*/) {
  std::string path = resolve(key);
  if (!os::LookupKey(root_, path)) return false;
  // The normalised absolute path is stored, so later relative names can simply be appended to it.
  currentPath_ = path;
  open_ = true;
  return true;
}

bool TRegistry::KeyExists(const std::string& key) const { return os::LookupKey(root_, resolve(key)).has_value(); }

void TRegistry::CloseKey() {
  open_ = false;
  currentPath_.clear();
}

void TRegistry::GetKeyNames(TStrings& list) const {
  list.Clear();
  if (!open_) return;
  // If the key has disappeared since it was opened, the list stays empty and no error is raised.
  if (auto data = os::LookupKey(root_, currentPath_))
    for (const std::string& name : data->subkeys) list.Add(name);
}

void TRegistry::GetValueNames(TStrings& list) const {
  list.Clear();
  if (!open_) return;
  if (auto data = os::LookupKey(root_, currentPath_))
    for (const os::RegistryValue& v : data->values) list.Add(v.name);
}

bool TRegistry::HasSubKeys() const {
  if (!open_) return false;
  auto data = os::LookupKey(root_, currentPath_);
  return data && !data->subkeys.empty();
}

// Serves ValueExists and both read methods. The result is nullopt alike for no open key, a key
// that no longer exists and an unknown name.
std::optional<os::RegistryValue> TRegistry::value(const std::string& name) const {
  if (!open_) return std::nullopt;
  auto data = os::LookupKey(root_, currentPath_);
  if (!data) return std::nullopt;
  for (const os::RegistryValue& v : data->values)
    if (os::SameKeyName(v.name, name))
      return v;
  return std::nullopt;
}

bool TRegistry::ValueExists(const std::string& name) const { return value(name).has_value(); }

std::string TRegistry::ReadString(const std::string& name) const {
  auto v = value(name);
  if (!v) return {};
  if (v->type != os::RegValueType::String) throw ERegistryException("Invalid data type for '" + name + "'");
  return v->data;
}

int32_t TRegistry::ReadInteger(const std::string& name) const {
  auto v = value(name);
  if (!v) throw ERegistryException("Invalid data type for '" + name + "'");
  // The stored type is not checked, so a String holding "42" reads as well as a DWord does.
  auto number = TryStrToInt(v->data);
  // The range runs up to UINT32_MAX so that unsigned 32-bit numbers pass: 4294967295 is returned
  // as -1, while 4294967296 raises.
  if (!number || *number < INT32_MIN || *number > UINT32_MAX)
    throw ERegistryException("Invalid data type for '" + name + "'");
  return static_cast<int32_t>(*number);
}
