#pragma once
// Writing UTF-8: the engine's texts are UTF-8 wherever they came from (a form description's
// escapes, a Jet file's code page or UCS-2).

#include <cstdint>
#include <string>

// Appends the UTF-8 bytes of the code point `code` (at most U+10FFFF; the caller gives no
// surrogate) to `out`.
void AppendUtf8(std::string& out, uint32_t code);
