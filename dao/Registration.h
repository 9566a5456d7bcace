#pragma once
// Makes the engine reachable the way the components look for it: the four class names in the
// automation class registry, and in the registry stand-in their HKEY_CLASSES_ROOT keys, the Jet
// 3.5 and 4.0 "ISAM Formats" keys (listing exactly the formats of dao/isam/IsamFormats.h, the ones this engine opens) and
// the "Engines" keys with the default workgroup file. Safe to call more than once.

#include <string>

namespace dao {

void RegisterEngine();

// For tests: hides (or shows again) the two classes of one DAO version, "3.5" or "3.6", as if
// that version were not installed: no class registration and no HKEY_CLASSES_ROOT key.
void SetEngineVersionInstalled(const std::string& version, bool installed);

}  // namespace dao
