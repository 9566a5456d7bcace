/*
 * Turns the text of a size option into two checked numbers, or raises a UsageError that quotes the
 * text.
 */
#include "tools/zeda/SizeArgument.h"

#include <charconv>

#include "tools/zeda/ToolErrors.h"

namespace zedatool {

namespace {

constexpr int kLargestSide = 65535;

std::optional<int> parseSide(std::string_view text) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits within range: "12a" stops early, "70000" is too large, and an
  // empty text is an error from from_chars.
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kLargestSide) return std::nullopt;
  return value;
}

}  // namespace

std::optional<PixelSize> ParsePixelSize(const std::optional<std::string>& text, const char* option) {
  if (!text) return std::nullopt;
  // "640x480" splits at 3 into 640 and 480. In "1x2x3" the second part is "2x3", which parseSide
  // refuses.
  const size_t x = text->find_first_of("xX");
  if (x != std::string::npos) {
    auto width = parseSide(std::string_view(*text).substr(0, x));
    auto height = parseSide(std::string_view(*text).substr(x + 1));
    if (width && height) return PixelSize{*width, *height};
  }
  throw UsageError(std::string("--") + option + " wants WIDTHxHEIGHT (1 to 65535 each), not '" + *text + "'");
}

}  // namespace zedatool
