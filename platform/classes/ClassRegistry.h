#pragma once
// The classes that stored form descriptions may name, by class name (case-insensitive).
//
// A layer registers its component classes once at start-up (RegisterClasses<TZedaTable, ...>());
// registering a class again does nothing. The form reader also finds, without registration, the
// classes of the root class's published component fields.

#include <string>
#include <string_view>

#include "platform/classes/TypeInfo.h"

// EComponentError when another class of the same name is registered.
void RegisterClass(const TClassInfo& info);
void UnregisterClass(const TClassInfo& info);
// Null when no class of that name is registered.
const TClassInfo* FindClass(std::string_view name);
// EClassNotFound when no class of that name is registered.
const TClassInfo& GetClass(std::string_view name);

template <typename... Classes>
void RegisterClasses() {
  (RegisterClass(Classes::StaticClassInfo()), ...);
}
