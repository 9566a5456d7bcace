#include "dao/jetfile/PropertyBlock.h"

#include <cstdio>

#include "dao/jetfile/ColumnValue.h"
#include "dao/jetfile/LittleEndian.h"
#include "dao/jetfile/TableDefinition.h"

namespace dao::jetfile {

namespace {

constexpr size_t kSignature = 4, kBlockHeader = 6, kValueHeader = 6, kEntryHeader = 8;
constexpr int kNamesBlock = 0x80;

std::optional<PropertySet> readValues(const JetPages& pages, std::span<const uint8_t> block, int kind,
                                      const std::vector<std::string>& names) {
  if (block.size() < kValueHeader) return std::nullopt;
  const size_t ownerLength = Le16(block.data() + 4);
  if (ownerLength > block.size() - kValueHeader) return std::nullopt;
  PropertySet set;
  set.kind = kind;
  set.owner = TextOf(pages, block.subspan(kValueHeader, ownerLength));
  for (size_t at = kValueHeader + ownerLength; at < block.size();) {
    if (block.size() - at < kEntryHeader) return std::nullopt;
    const uint8_t* entry = block.data() + at;
    const size_t length = Le16(entry), name = Le16(entry + 4), size = Le16(entry + 6);
    if (length < kEntryHeader || length > block.size() - at || size > length - kEntryHeader || name >= names.size()) return std::nullopt;
    set.values[names[name]] = {entry[3], std::vector<uint8_t>(entry + kEntryHeader, entry + kEntryHeader + size)};
    at += length;
  }
  return set;
}

}  // namespace

std::optional<std::vector<PropertySet>> ReadPropertyBlock(const JetPages& pages, std::span<const uint8_t> block) {
  static const uint8_t kKkd[] = {'K', 'K', 'D', 0}, kMr2[] = {'M', 'R', '2', 0};
  if (block.size() < kSignature ||
      (!std::equal(kKkd, kKkd + kSignature, block.begin()) && !std::equal(kMr2, kMr2 + kSignature, block.begin())))
    return std::nullopt;
  std::vector<std::string> names;
  std::vector<PropertySet> sets;
  for (size_t at = kSignature; at < block.size();) {
    if (block.size() - at < kBlockHeader) return std::nullopt;
    const size_t length = Le32(block.data() + at);
    const int kind = static_cast<int>(Le16(block.data() + at + 4));
    if (length < kBlockHeader || length > block.size() - at) return std::nullopt;
    const auto body = block.subspan(at + kBlockHeader, length - kBlockHeader);
    if (kind == kNamesBlock) {
      for (size_t n = 0; n < body.size();) {
        if (body.size() - n < 2 || Le16(body.data() + n) > body.size() - n - 2) return std::nullopt;
        const size_t nameLength = Le16(body.data() + n);
        names.push_back(TextOf(pages, body.subspan(n + 2, nameLength)));
        n += 2 + nameLength;
      }
    } else if (kind <= 2) {
      auto set = readValues(pages, body, kind, names);
      if (!set) return std::nullopt;
      sets.push_back(std::move(*set));
    }
    at += length;
  }
  return sets;
}

std::string PropertyText(const JetPages& pages, const PropertyValue& value) {
  const auto& b = value.bytes;
  auto integer = [&](size_t width) -> std::string {
    if (b.size() < width) return {};
    int64_t n = width == 1 ? b[0] : width == 2 ? LeValue<int16_t>(b.data()) : LeValue<int32_t>(b.data());
    return std::to_string(n);
  };
  char text[40];
  switch (value.type) {
    case coltype::Boolean: return !b.empty() && b[0] != 0 ? "True" : "False";
    case coltype::Byte: return integer(1);
    case coltype::Integer: return integer(2);
    case coltype::Long: return integer(4);
    case coltype::Single:
      if (b.size() < 4) return {};
      std::snprintf(text, sizeof text, "%.9g", LeValue<float>(b.data()));
      return text;
    case coltype::Double:
      if (b.size() < 8) return {};
      std::snprintf(text, sizeof text, "%.17g", LeValue<double>(b.data()));
      return text;
    case coltype::Text: case coltype::Memo: return TextOf(pages, b);
    default: return std::string(b.begin(), b.end());
  }
}

}  // namespace dao::jetfile
