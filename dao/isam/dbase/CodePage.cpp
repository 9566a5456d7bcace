/*
 * Converts text between a code page and UTF-8 through iconv. A language driver byte gives a code
 * page number, the number gives an iconv name, and a CodePage opens a converter for each direction
 * under that name. Text that is all ASCII skips iconv. The directions treat bad input differently:
 * decoding puts in a replacement character and carries on, encoding gives up.
 */
#include "dao/isam/dbase/CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>

namespace dao::isam::dbase {

namespace {

// Language driver bytes as dBASE, FoxPro and the Windows drivers write them.
const std::map<uint8_t, int>& driverTable() {
  static const std::map<uint8_t, int> table = {
      {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x04, 10000}, {0x08, 865},  {0x09, 437},  {0x0A, 850},
      {0x0B, 437},  {0x0D, 437},  {0x0E, 850},  {0x0F, 437},   {0x10, 850},  {0x11, 437},  {0x12, 850},
      {0x13, 932},  {0x14, 850},  {0x15, 437},  {0x16, 850},   {0x17, 865},  {0x18, 437},  {0x19, 437},
      {0x1A, 850},  {0x1B, 437},  {0x1C, 863},  {0x1D, 850},   {0x1F, 852},  {0x22, 852},  {0x23, 852},
      {0x24, 860},  {0x25, 850},  {0x26, 866},  {0x37, 850},   {0x40, 852},  {0x4D, 936},  {0x4E, 949},
      {0x4F, 950},  {0x50, 874},  {0x57, 1252}, {0x58, 1252},  {0x59, 1252}, {0x64, 852},  {0x65, 866},
      {0x66, 865},  {0x67, 861},  {0x6A, 737},  {0x6B, 857},   {0x6C, 863},  {0x78, 950},  {0x79, 949},
      {0x7A, 936},  {0x7B, 932},  {0x7C, 874},  {0x7D, 1255},  {0x7E, 1256}, {0x86, 737},  {0x87, 852},
      {0x88, 857},  {0x96, 10007}, {0x97, 10029}, {0x98, 10006}, {0xC8, 1250}, {0xC9, 1251}, {0xCA, 1254},
      {0xCB, 1253}, {0xCC, 1257},
  };
  return table;
}

// A number without a case of its own takes the CP prefix: 1252 gives CP1252.
std::string iconvNameOf(int number) {
  switch (number) {
    case 10000: return "MACINTOSH";
    case 10006: return "MAC-GREEK";  // glibc's names for the Macintosh code pages
    case 10007: return "MAC-CYRILLIC";
    case 10029: return "MAC-CENTRALEUROPE";
    default: return "CP" + std::to_string(number);
  }
}

bool isAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

struct IconvCloser {
  void operator()(void* handle) const { iconv_close(static_cast<iconv_t>(handle)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

IconvHandle openConverter(const std::string& to, const std::string& from) {
  iconv_t handle = iconv_open(to.c_str(), from.c_str());
  // iconv_open reports failure as -1, not null. Turning it into null lets callers test the handle
  // and keeps iconv_close from being called on it.
  if (handle == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return IconvHandle(handle);
}

// Converts all of `input`; `onInvalid` decides what an unconvertible byte becomes (false: stop).
template <typename OnInvalid>
bool convert(const IconvHandle& converter, std::string_view input, std::string& output, OnInvalid onInvalid) {
  auto* handle = static_cast<iconv_t>(converter.get());
  iconv(handle, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state for every text
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  char buffer[1024];
  while (inLeft > 0) {
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    size_t result = iconv(handle, &in, &inLeft, &out, &outLeft);
    // Appended before the result is looked at, since iconv may have converted part of the input
    // ahead of the error.
    output.append(buffer, static_cast<size_t>(out - buffer));
    if (result != static_cast<size_t>(-1)) continue;
    // Only the buffer is full. iconv has moved in and inLeft past what it converted, so the next
    // round resumes there: a text that decodes to 3000 bytes takes at least three rounds.
    if (errno == E2BIG) continue;
    if (!onInvalid(output)) return false;
    ++in;  // EILSEQ or EINVAL: step over the byte that has no meaning
    --inLeft;
  }
  return true;
}

}  // namespace

// A byte the table does not list, 0x00 for one, counts as 437; 0x03 gives 1252.
int CodePageOfDriver(uint8_t languageDriver) {
  auto found = driverTable().find(languageDriver);
  return found == driverTable().end() ? 437 : found->second;
}

struct CodePage::Converters {
  IconvHandle decoder;
  IconvHandle encoder;
};

CodePage::CodePage(int number) : number_(number), converters_(std::make_unique<Converters>()) {
  converters_->decoder = openConverter("UTF-8", iconvNameOf(number));
  // A page iconv does not know is decoded as CP437. The encoder has no such fallback and stays
  // null, so Encode refuses text beyond ASCII rather than write it in a different page.
  if (!converters_->decoder) converters_->decoder = openConverter("UTF-8", "CP437");
  converters_->encoder = openConverter(iconvNameOf(number), "UTF-8");
}

// Defaulted here, after Converters is defined, because unique_ptr needs the complete type to
// delete it.
CodePage::~CodePage() = default;
CodePage::CodePage(CodePage&&) noexcept = default;
CodePage& CodePage::operator=(CodePage&&) noexcept = default;

std::string CodePage::Decode(std::string_view bytes) const {
  if (isAscii(bytes)) return std::string(bytes);
  std::string text;
  convert(converters_->decoder, bytes, text, [](std::string& out) {
    // U+FFFD in UTF-8, added once for each byte that convert steps over.
    out += "\xEF\xBF\xBD";
    return true;
  });
  return text;
}

std::optional<std::string> CodePage::Encode(std::string_view utf8) const {
  if (isAscii(utf8)) return std::string(utf8);
  if (!converters_->encoder) return std::nullopt;
  std::string bytes;
  // The part already converted is dropped, so the caller gets the whole text or nothing.
  if (!convert(converters_->encoder, utf8, bytes, [](std::string&) { return false; })) return std::nullopt;
  return bytes;
}

}  // namespace dao::isam::dbase
