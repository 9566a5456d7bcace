#pragma once
// Reads a stored form description into components.
//
// The root object is the root component (a form): its components are created through their class
// names (the class registry, or the root class's published component fields), owned by the root,
// named, given their enclosing component as parent (SetParentComponent), and their properties are
// set in stored order through their own setters, while csLoading is on (csReading during their own
// properties). Qualified names reach nested objects ("Font.Height"), string lists ("SQL.Strings")
// and data defined by DefineProperties ("Picture.Data"). Events are bound by name to the handler
// methods the root's class publishes. Component references ("DataSource = DataSource1", also
// "Owner.Component" paths) are resolved once the whole description is read, in stored order.
// Then every component read (the root first, then the others in creation order) gets
// FinishLoading; an exception raised there goes to HandleApplicationException and the rest still
// loads; csLoading is cleared in any case.
//
// Errors. Bad text, an unknown class or property, a value of the wrong kind or out of range, an
// unknown handler, an unresolvable reference or a name clash raise EParserError naming the line
// and the property. Exceptions of the components' own setters pass through unchanged. Either way
// every component the read created is deleted (its references elsewhere are cleared by the usual
// notifications) and no component is left loading; properties already set on the root and on
// `inherited` components keep their new values.

#include <memory>
#include <string_view>

#include "platform/classes/Component.h"
#include "platform/classes/FormTree.h"

// Reads into an existing root, whose class must be the described class or derive from it. The
// root takes the described name.
void ReadRootComponent(TComponent& root, std::string_view text);
void ReadRootComponent(TComponent& root, const FormObject& description);

// Creates the root from the described class (which must be registered) and reads into it.
std::unique_ptr<TComponent> CreateComponentFromText(std::string_view text);
