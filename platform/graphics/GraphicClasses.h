#pragma once
// The graphic classes a picture can hold, found by class name (the stored picture form) or by
// file extension (LoadFromFile).

#include <memory>
#include <string>

#include "platform/graphics/Graphic.h"

// nullptr for a name or extension no graphic class claims. Extensions are given without the dot,
// in any case.
std::unique_ptr<TGraphic> NewGraphicOfClass(const std::string& className);
std::unique_ptr<TGraphic> NewGraphicForExtension(const std::string& extension);
