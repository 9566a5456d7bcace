/*
 * Builds the stream helpers on Read, Write and Seek, and supplies those three for a byte vector in
 * memory and for a POSIX file descriptor. Copying, loading and saving go through ReadBuffer and
 * WriteBuffer, so a short transfer surfaces as an exception. The position is shared state that
 * rewinding helpers move. The whole-file helpers open a local TFileStream, whose destructor closes
 * the descriptor on return or on a throw.
 */
#include "platform/rtl/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/rtl/Exceptions.h"

// --- TStream --------------------------------------------------------------------------------

int64_t TStream::Size() {
  int64_t position = Seek(0, TSeekOrigin::soCurrent);
  // The offset of the end is the length, so the old position is saved first and restored
  // afterwards; the stream must be able to seek.
  int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(position, TSeekOrigin::soBeginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
  // Bytes that did arrive are already consumed when this throws, so the position has moved.
  if (count < 0 || Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count < 0 || Write(buffer, count) != count) throw EWriteError("Stream write error");
}

std::string TStream::ReadString(int64_t count) {
  // Clamping to what is left keeps a huge count from allocating: 10 bytes, position 7 and count 5
  // give 3. A position past the end gives 0.
  std::string bytes(static_cast<size_t>(std::max<int64_t>(0, std::min(count, Size() - Position()))), '\0');
  bytes.resize(static_cast<size_t>(Read(bytes.data(), static_cast<int64_t>(bytes.size()))));
  return bytes;
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  // 150000 bytes travel as 65536, 65536 and 18928. If the source runs out midway, the chunks
  // already written stay in this stream.
  std::vector<char> chunk(64 * 1024);
  int64_t left = count;
  while (left > 0) {
    int64_t n = std::min<int64_t>(left, static_cast<int64_t>(chunk.size()));
    source.ReadBuffer(chunk.data(), n);
    WriteBuffer(chunk.data(), n);
    left -= n;
  }
  return count;
}

// --- TMemoryStream --------------------------------------------------------------------------

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  int64_t available = Size() - position_;
  if (count <= 0 || available <= 0) return 0;
  int64_t n = std::min(count, available);
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  int64_t end = position_ + count;
  // Writing 2 bytes at position 5 of a 3-byte stream resizes it to 7, with bytes 3 and 4 zeroed by
  // resize; a write inside the data keeps the size.
  if (end > Size()) data_.resize(static_cast<size_t>(end));
  std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? position_ : Size();
  int64_t target = base + offset;
  if (target < 0) throw EStreamError("Seek to a negative position");
  position_ = target;
  return position_;
}

void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw EStreamError("Negative stream size");
  data_.resize(static_cast<size_t>(size));
  // Shrinking 10 bytes to 4 pulls position 8 back to 4; growing leaves the position alone.
  position_ = std::min(position_, size);
}

void TMemoryStream::Clear() {
  data_.clear();
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  int64_t size = source.Size();
  data_.resize(static_cast<size_t>(size));
  if (size) source.ReadBuffer(data_.data(), size);
  position_ = 0;
}

void TMemoryStream::SaveToStream(TStream& target) const {
  if (!data_.empty()) target.WriteBuffer(data_.data(), static_cast<int64_t>(data_.size()));
}

void TMemoryStream::LoadFromFile(const std::string& path) {
  TFileStream file(path, TFileMode::fmOpenRead);
  LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const std::string& path) const {
  TFileStream file(path, TFileMode::fmCreate);
  SaveToStream(file);
}

// --- TFileStream ----------------------------------------------------------------------------

namespace {
std::string nativePath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}
}  // namespace

TFileStream::TFileStream(const std::string& path, TFileMode mode) : path_(path) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case TFileMode::fmCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case TFileMode::fmOpenRead: flags |= O_RDONLY; break;
    case TFileMode::fmOpenWrite: flags |= O_WRONLY; break;
    case TFileMode::fmOpenReadWrite: flags |= O_RDWR; break;
  }
  std::string native = nativePath(path);
  fd_ = ::open(native.c_str(), flags, 0644);
  if (fd_ >= 0) {
    // A directory can be opened for reading, so it is detected here and turned into an open
    // failure. errno is set after close, which may change it. The destructor does not run when the
    // constructor throws, hence the explicit close.
    struct stat info {};
    if (::fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode)) {
      ::close(fd_);
      fd_ = -1;
      errno = EISDIR;
    }
  }
  if (fd_ < 0) {
    std::string reason = std::strerror(errno);
    if (mode == TFileMode::fmCreate) throw EFCreateError("Cannot create file \"" + path + "\". " + reason);
    throw EFOpenError("Cannot open file \"" + path + "\". " + reason);
  }
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  int64_t done = 0;
  while (done < count) {
    ssize_t n = ::read(fd_, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done));
    // A read may be interrupted by a signal or return less than asked, so the loop goes on until
    // the count is met, the file ends or an error occurs.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  int64_t done = 0;
  while (done < count) {
    ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
  off_t result = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (result < 0) throw EStreamError("Cannot seek in \"" + path_ + "\": " + std::strerror(errno));
  return result;
}

void TFileStream::SetSize(int64_t size) {
  if (size < 0 || ::ftruncate(fd_, static_cast<off_t>(size)) != 0)
    throw EWriteError("Cannot set the size of \"" + path_ + "\"");
  // ftruncate leaves the file offset where it was, so a position beyond the new end is moved back
  // to it.
  if (Position() > size) Seek(size, TSeekOrigin::soBeginning);
}

std::string ReadFileBytes(const std::string& path) {
  TFileStream file(path, TFileMode::fmOpenRead);
  return file.ReadString(file.Size());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  // Opening empties an existing file first, so its old content is gone even if the write then
  // fails.
  TFileStream file(path, TFileMode::fmCreate);
  file.WriteString(bytes);
}
