#pragma once
// A reader of compound files (OLE structured storage), enough to take one stream out by name:
// the header, the sector allocation table with its extension sectors, the directory, and the
// mini stream that holds the small streams.
//
// Nothing is trusted: every sector number is checked against the file's sectors, every chain is
// cut off when it would visit more sectors than the file holds (so a chain that loops ends), and
// a stream is never longer than its chain. Bytes that are not a compound file, or whose tables
// do not fit them, raise EInvalidGraphic ("Invalid compound file: ...").

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TCompoundFile {
public:
  // `bytes` must outlive the reader.
  explicit TCompoundFile(std::string_view bytes);

  // The names of the streams in the directory (storages left out), in directory order; names
  // are the UTF-16 names with each code unit below 256 taken as one byte.
  std::vector<std::string> StreamNames() const;
  // The bytes of the first stream of that name, or nothing when there is none.
  std::optional<std::string> ReadStream(const std::string& name) const;

  static bool HasSignature(std::string_view bytes);

private:
  struct Entry {
    std::string name;
    int type = 0;  // 1 storage, 2 stream, 5 root
    uint32_t start = 0;
    uint64_t size = 0;
  };

  std::string readChain(uint32_t start, uint64_t size) const;
  std::string readMiniChain(uint32_t start, uint64_t size) const;
  std::string_view sector(uint32_t index) const;

  std::string_view bytes_;
  size_t sectorsAt_ = 512;  // where sector 0 begins
  size_t sectorSize_ = 512;
  size_t miniSectorSize_ = 64;
  uint32_t miniCutoff_ = 4096;
  uint32_t sectorCount_ = 0;
  std::vector<uint32_t> fat_;
  std::vector<uint32_t> miniFat_;
  std::vector<Entry> entries_;
  std::string miniStream_;
};
