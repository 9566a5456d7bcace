#pragma once
// Automation classes by name (ProgID), and creating objects from those names.
//
// A library registers a factory under its class name at start-up ("DAO.DBEngine.36"). Creating
// an object needs COM initialised on the calling thread (CoInitialize), as on the platform the
// components were written for: otherwise EOleSysError CO_E_NOTINITIALIZED; an unregistered name
// gives CO_E_CLASSSTRING. Names compare case-insensitively.

#include <functional>
#include <string>
#include <vector>

#include "platform/com/Dispatch.h"

namespace com {

using ClassFactory = std::function<DispatchRef()>;

void RegisterClass(const std::string& progId, ClassFactory factory);
void UnregisterClass(const std::string& progId);
bool IsClassRegistered(const std::string& progId);
std::vector<std::string> RegisteredClasses();

// The object as a variant; errors as above, and whatever the factory raises.
Variant CreateOleObject(const std::string& progId);

// Per-thread initialisation count: the first call answers S_OK, later ones S_FALSE; each call
// must be balanced by CoUninitialize.
HRESULT CoInitialize();
void CoUninitialize();
bool IsCoInitialized();

}  // namespace com
