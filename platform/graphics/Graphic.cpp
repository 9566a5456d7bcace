/*
 * Gives a graphic its file and stored-picture forms on top of its own LoadFromStream and
 * SaveToStream, passing the bytes through a memory stream each way.
 */
#include "platform/graphics/Graphic.h"

#include <cstdint>

#include "platform/graphics/GraphicsErrors.h"

void TGraphic::LoadFromFile(const std::string& path) {
  TMemoryStream stream(ReadFileBytes(path));
  LoadFromStream(stream);
}

void TGraphic::SaveToFile(const std::string& path) const {
  TMemoryStream stream;
  SaveToStream(stream);
  stream.SaveToFile(path);
}

void TGraphic::ReadData(TStream& stream) {
  uint8_t size[4] = {};
  if (stream.Read(size, 4) != 4) throw EInvalidGraphic("Stored picture data is truncated");
  // The top byte is widened to 64 bits before its shift, so a count of 0x80000000 or more stays
  // positive.
  const int64_t count = size[0] | size[1] << 8 | size[2] << 16 | int64_t{size[3]} << 24;
  if (count > stream.Size() - stream.Position()) throw EInvalidGraphic("Stored picture data is truncated");
  // LoadFromStream reads to the end of its stream, so it gets only this picture's bytes and not
  // what follows them.
  TMemoryStream bytes(stream.ReadString(count));
  LoadFromStream(bytes);
}

void TGraphic::WriteData(TStream& stream) const {
  TMemoryStream bytes;
  SaveToStream(bytes);
  const auto count = static_cast<uint32_t>(bytes.Size());
  const uint8_t size[4] = {uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16), uint8_t(count >> 24)};
  stream.WriteBuffer(size, 4);
  bytes.SaveToStream(stream);
}
