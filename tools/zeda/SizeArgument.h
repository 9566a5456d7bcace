#pragma once

#include <optional>
#include <string>

namespace zedatool {

struct PixelSize {
  int width = 0;
  int height = 0;
};

// "WxH" with both sides from 1 to 65535; UsageError naming `option` otherwise. nullopt stays nullopt.
std::optional<PixelSize> ParsePixelSize(const std::optional<std::string>& text, const char* option);

}  // namespace zedatool
