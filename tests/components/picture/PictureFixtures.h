#pragma once
// Picture bytes for the picture tests: the shared fixture files and small pictures made here.

#include <string>

namespace picturetest {

// The bytes of a file of the fixtures folder (tests/fixtures).
std::string Fixture(const std::string& relativePath);
std::string ReadFile(const std::string& path);
// A 24-bit bitmap file of one colour, with a differently coloured top-left pixel.
std::string BitmapFile(int width, int height, unsigned rgb, unsigned cornerRgb = 0x000000);
// An enhanced metafile that draws nothing, whose frame is `width` x `height` pixels at 96 dpi.
std::string EmptyEnhancedMetafile(int width, int height);

}  // namespace picturetest
