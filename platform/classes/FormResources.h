#pragma once
// Stored form descriptions embedded in a program, by the name of the class they describe, and
// the step that loads a form's own description when the form is created.
//
//   // in the program: the text is its main window's description
//   RegisterFormResource("TForm1", kForm1Text);
//   // in TForm's constructor, or after creating a form:
//   InitInheritedComponent(*this);

#include <string>
#include <string_view>

#include "platform/classes/Component.h"

// Registers (or replaces) the description of a class; the text is copied.
void RegisterFormResource(std::string_view className, std::string_view text);
void UnregisterFormResource(std::string_view className);
// The description of a class, or null; valid until that class's description is replaced or
// unregistered.
const std::string* FindFormResource(std::string_view className);

// Reads into `instance` the descriptions registered for its class and its ancestors, the most
// distant ancestor first (a derived form's description says `inherited` for what its ancestor's
// created). False when none of them has one. Errors as ReadRootComponent.
bool InitInheritedComponent(TComponent& instance);
