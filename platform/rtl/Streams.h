#pragma once
// Streams: TStream with the class library's contract, a memory stream and a file stream.
//
// Read and Write move as many bytes as they can and return the count; ReadBuffer and WriteBuffer
// demand the whole count (EReadError / EWriteError). Seek clamps nothing: seeking past the end is
// allowed and a following write fills the gap with zeros; a negative position raises.

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/TObject.h"

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
public:
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual void SetSize(int64_t size) = 0;  // truncates or extends (with zeros)

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
  virtual int64_t Size();

  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  void WriteString(const std::string& bytes) { WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size())); }
  // The next `count` bytes, or fewer at the end.
  std::string ReadString(int64_t count);
  // Copies `count` bytes from source's position; 0 copies the whole source from its start.
  int64_t CopyFrom(TStream& source, int64_t count);
};

class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string bytes) : data_(bytes.begin(), bytes.end()) {}

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t size) override;
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }

  const uint8_t* Memory() const { return data_.data(); }
  std::string Bytes() const { return std::string(data_.begin(), data_.end()); }
  void Clear();
  void LoadFromStream(TStream& source);
  void SaveToStream(TStream& target) const;
  void LoadFromFile(const std::string& path);  // EFOpenError
  void SaveToFile(const std::string& path) const;  // EFCreateError / EWriteError

private:
  std::vector<uint8_t> data_;
  int64_t position_ = 0;
};

// Open modes: fmCreate makes (or truncates) the file for reading and writing.
enum class TFileMode { fmCreate, fmOpenRead, fmOpenWrite, fmOpenReadWrite };

class TFileStream : public TStream {
public:
  // Paths may use '\' or '/' as separators. EFCreateError / EFOpenError name the file and the
  // reason.
  TFileStream(const std::string& path, TFileMode mode);
  // Takes over `descriptor`, a file already open under `path` (os::CreateNewFile makes them);
  // the stream closes it.
  TFileStream(std::string path, int descriptor) : path_(std::move(path)), fd_(descriptor) {}
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t size) override;
  const std::string& FileName() const { return path_; }

private:
  std::string path_;
  int fd_ = -1;
};

// Reads a whole file / writes bytes to a file, with the file stream's errors.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
