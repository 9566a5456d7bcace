#pragma once
// Names in the component model compare without regard to ASCII case, as the class library's
// identifiers do: class names, property names, component names, handler names.

#include <string>
#include <string_view>

bool SameName(std::string_view a, std::string_view b);

// A letter or underscore, then letters, digits and underscores (ASCII).
bool IsValidIdent(std::string_view name);
