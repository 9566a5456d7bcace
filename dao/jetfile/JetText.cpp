#include "dao/jetfile/JetText.h"

#include <iconv.h>

#include <vector>

#include "platform/rtl/Utf8.h"

namespace dao::jetfile {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Code page 1252's characters at 0x80..0x9F; the rest of its upper half is Latin-1.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

std::string viaIconv(std::span<const uint8_t> bytes, int codePage) {
  iconv_t converter = iconv_open("UTF-8", ("CP" + std::to_string(codePage)).c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    std::string out;
    for (uint8_t b : bytes) AppendUtf8(out, b < 0x80 ? b : kReplacement);
    return out;
  }
  std::string out;
  std::vector<char> buffer(bytes.size() * 4 + 8);
  auto* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
  size_t left = bytes.size();
  while (left > 0) {
    char* to = buffer.data();
    size_t room = buffer.size();
    if (iconv(converter, &in, &left, &to, &room) == static_cast<size_t>(-1) && left > 0 && room >= 3) {
      out.append(buffer.data(), to);
      AppendUtf8(out, kReplacement);
      ++in, --left;
      continue;
    }
    out.append(buffer.data(), to);
  }
  iconv_close(converter);
  return out;
}

}  // namespace

std::string Utf16ToUtf8(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    uint32_t unit = bytes[i] | (bytes[i + 1] << 8);
    if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
      uint32_t low = bytes[i + 2] | (bytes[i + 3] << 8);
      if (low >= 0xDC00 && low < 0xE000) {
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, unit >= 0xD800 && unit < 0xE000 ? kReplacement : unit);
  }
  return out;
}

std::string Jet4Text(std::span<const uint8_t> bytes) {
  if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xFE) return Utf16ToUtf8(bytes);
  std::vector<uint8_t> wide;
  wide.reserve(bytes.size() * 2);
  bool compressed = true;
  for (size_t i = 2; i < bytes.size();) {
    if (bytes[i] == 0) {
      compressed = !compressed;
      ++i;
    } else if (compressed) {
      wide.push_back(bytes[i++]);
      wide.push_back(0);
    } else if (i + 1 < bytes.size()) {
      wide.push_back(bytes[i]);
      wide.push_back(bytes[i + 1]);
      i += 2;
    } else {
      break;
    }
  }
  return Utf16ToUtf8(wide);
}

std::string Jet3Text(std::span<const uint8_t> bytes, int codePage) {
  if (codePage != 0 && codePage != 1252) return viaIconv(bytes, codePage);
  std::string out;
  out.reserve(bytes.size());
  for (uint8_t b : bytes) AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b);
  return out;
}

}  // namespace dao::jetfile
