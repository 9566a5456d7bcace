#pragma once
// Helpers shared by the graphics tests: fixture paths and pixel comparison.

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/graphics/Metafile.h"
#include "platform/rtl/Streams.h"

namespace graphicstest {

inline std::string FixturePath(const std::string& relative) { return std::string(ZEDA_FIXTURES_DIR) + "/" + relative; }

// A metafile loaded from `bytes` (EInvalidGraphic when they are refused).
inline TMetafile LoadMetafile(const std::string& bytes) {
  TMetafile metafile;
  TMemoryStream stream(bytes);
  metafile.LoadFromStream(stream);
  return metafile;
}

inline std::vector<std::string> FixtureFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(FixturePath(folder)))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline bool close(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

// The first pixel where a channel of the two differs by more than `tolerance`, as
// "x,y: ours vs theirs", or "" when they agree.
inline std::string FirstDifference(const QImage& ours, const QImage& theirs, int tolerance = 0) {
  if (ours.size() != theirs.size())
    return "size " + std::to_string(ours.width()) + "x" + std::to_string(ours.height()) + " vs " +
           std::to_string(theirs.width()) + "x" + std::to_string(theirs.height());
  const QImage a = ours.convertToFormat(QImage::Format_ARGB32);
  const QImage b = theirs.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (!close(a.pixel(x, y), b.pixel(x, y), tolerance)) {
        char text[80];
        std::snprintf(text, sizeof text, "%d,%d: %08x vs %08x", x, y, a.pixel(x, y), b.pixel(x, y));
        return text;
      }
  return {};
}

}  // namespace graphicstest
