/*
 * Creates graphics from one fixed table that ties a class name to its file extensions and a
 * creation function. Both lookups walk the table in order and give the caller ownership of a new,
 * still unloaded graphic.
 */
#include "platform/graphics/GraphicClasses.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/JPEGImage.h"
#include "platform/graphics/Metafile.h"

namespace {

struct GraphicClass {
  const char* className;
  // Must be written in lower case: the lookup lowers only the extension it is given, not these
  // entries.
  std::vector<std::string> extensions;
  std::unique_ptr<TGraphic> (*create)();
};

template <typename T>
std::unique_ptr<TGraphic> create() {
  return std::make_unique<T>();
}

const std::vector<GraphicClass>& graphicClasses() {
  static const std::vector<GraphicClass> classes = {
      {"TBitmap", {"bmp"}, &create<TBitmap>},
      {"TIcon", {"ico", "cur"}, &create<TIcon>},
      {"TJPEGImage", {"jpg", "jpeg", "jpe", "jfif"}, &create<TJPEGImage>},
      {"TMetafile", {"wmf", "emf"}, &create<TMetafile>},
  };
  return classes;
}

std::string lower(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for the negative values a
  // plain char can hold.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

std::unique_ptr<TGraphic> NewGraphicOfClass(const std::string& className) {
  // Both names are lowered, so "tbitmap" finds TBitmap.
  for (const GraphicClass& c : graphicClasses())
    if (lower(c.className) == lower(className)) return c.create();
  return nullptr;
}

std::unique_ptr<TGraphic> NewGraphicForExtension(const std::string& extension) {
  const std::string wanted = lower(extension);
  for (const GraphicClass& c : graphicClasses())
    if (std::find(c.extensions.begin(), c.extensions.end(), wanted) != c.extensions.end()) return c.create();
  return nullptr;
}
