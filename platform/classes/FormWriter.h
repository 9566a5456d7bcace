#pragma once
// Stores a root component (a form) as a description that the form reader reads back into the
// same component tree.
//
// The root and the components its GetChildren gives (recursively, in that order) become nested
// objects. Each object holds its published properties in declared order, then the data its
// DefineProperties defines. Left out: properties declared not stored or whose stored test says
// no; read-only ordinal, float, string, component and event properties; values equal to the
// declared default; without a default, empty strings; null component references and references
// to unnamed components; events without a handler name; empty string lists and collections.
// Nested objects (fonts, pictures) write their own properties under the property's name
// ("Font.Height"). Components are named relative to the root ("DataSource1", "Frame1.Button1").
// While a component is written its csWriting state is on.

#include <string>

#include "platform/classes/Component.h"
#include "platform/classes/FormTree.h"

FormObject WriteComponentTree(TComponent& root);
std::string WriteComponentText(TComponent& root);  // EWriteError for a value that cannot be stored
