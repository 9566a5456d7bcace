// Feeds bytes to the index page parser and walker as a file of pages: byte 0 chooses the format
// (even Jet 3, odd Jet 4), bytes 1 to 4 give the root page (little-endian), bytes 5 to 8 a lower
// bound of the walk (none when all are zero), and the rest are the file's pages (the last one cut
// short, as a cut file's). Every page is parsed on its own and the index is walked to its end.
// Besides the sanitizers' findings it traps when anything but DamagedIndexPage comes out, when a
// walk returns more entries than the pages could hold, or when an entry lies outside the file.

#include <cstdint>
#include <span>
#include <vector>

#include "dao/jetfile/IndexWalk.h"

using dao::jetfile::DamagedIndexPage;
using dao::jetfile::JetFormat;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  const JetFormat format = data[0] % 2 == 0 ? JetFormat::Jet3 : JetFormat::Jet4;
  const uint32_t root = data[1] | data[2] << 8 | data[3] << 16 | static_cast<uint32_t>(data[4]) << 24;
  const std::vector<uint8_t> lower(data + 5, data + 9);
  const std::span<const uint8_t> file(data + 9, size - 9);
  const size_t pageSize = static_cast<size_t>(dao::jetfile::PageSize(format));
  const uint32_t pageCount = static_cast<uint32_t>((file.size() + pageSize - 1) / pageSize);
  auto pages = [&](uint32_t page) -> std::span<const uint8_t> {
    if (page >= pageCount) return {};
    return file.subspan(page * pageSize, std::min(pageSize, file.size() - page * pageSize));
  };
  for (uint32_t page = 0; page < pageCount; ++page) {
    try {
      dao::jetfile::ParseIndexPage(format, page, pages(page));
    } catch (const DamagedIndexPage&) {
    }
  }
  dao::jetfile::KeyRange range;
  if (lower != std::vector<uint8_t>(4, 0)) range.lower = dao::jetfile::KeyBound{lower, (data[0] & 2) != 0};
  try {
    dao::jetfile::IndexWalk walk(format, pages, pageCount, root, range);
    size_t entries = 0;
    while (walk.Next()) {
      // An entry takes at least the 4 bytes of its row position.
      if (++entries > static_cast<size_t>(pageCount) * pageSize / 4) __builtin_trap();
      if (walk.Row().page == 0 || walk.Row().page >= pageCount) __builtin_trap();
    }
  } catch (const DamagedIndexPage&) {
  }
  return 0;
}
