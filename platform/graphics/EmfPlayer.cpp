// Playback of enhanced metafile records. Each record is a type, a byte size (a multiple of 4,
// at least 8) and its fields; records we do not draw are skipped by their size.

#include <functional>
#include <unordered_map>

#include "platform/graphics/BmpReader.h"
#include "platform/graphics/MetafilePlayers.h"

namespace metafile {

namespace {

using Handler = std::function<void(Device&, const RecordReader&)>;

QPointF pointL(const RecordReader& r, size_t at) { return QPointF(r.i32(at), r.i32(at + 4)); }
QPointF pointS(const RecordReader& r, size_t at) { return QPointF(r.i16(at), r.i16(at + 2)); }
QRectF rectL(const RecordReader& r, size_t at) { return QRectF(pointL(r, at), pointL(r, at + 8)); }
QSizeF sizeL(const RecordReader& r, size_t at) { return QSizeF(r.i32(at), r.i32(at + 4)); }

// The points of a poly record: bounds (16 bytes), count, then 32- or 16-bit points.
std::vector<QPointF> points(const RecordReader& r, bool shortPoints, size_t countAt = 24) {
  const uint32_t count = r.u32(countAt);
  const size_t step = shortPoints ? 4 : 8, first = countAt + 4;
  r.need(first, size_t{count} * step);
  std::vector<QPointF> result;
  result.reserve(count);
  for (uint32_t i = 0; i < count; ++i) result.push_back(shortPoints ? pointS(r, first + i * step) : pointL(r, first + i * step));
  return result;
}

// Bounds, polygon count, total point count, the counts, then the points.
std::vector<std::vector<QPointF>> polyPoints(const RecordReader& r, bool shortPoints) {
  const uint32_t polygons = r.u32(16), total = r.u32(20);
  const size_t step = shortPoints ? 4 : 8;
  r.need(24, size_t{polygons} * 4 + size_t{total} * step);
  std::vector<std::vector<QPointF>> result(polygons);
  size_t at = 24 + size_t{polygons} * 4;
  uint64_t used = 0;
  for (uint32_t i = 0; i < polygons; ++i) {
    const uint32_t count = r.u32(24 + 4 * i);
    used += count;
    if (used > total) throw EInvalidGraphic("Invalid metafile: polygon counts exceed the points");
    for (uint32_t k = 0; k < count; ++k, at += step) result[i].push_back(shortPoints ? pointS(r, at) : pointL(r, at));
  }
  return result;
}

QTransform xform(const RecordReader& r, size_t at) {
  return QTransform(r.f32(at), r.f32(at + 4), r.f32(at + 8), r.f32(at + 12), r.f32(at + 16), r.f32(at + 20));
}

QString utf16(const RecordReader& r, size_t at, size_t chars) {
  const std::string_view bytes = r.slice(at, chars * 2);
  QString text;
  for (size_t i = 0; i < chars; ++i) text += QChar(uint16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8));
  return text;
}

void font(Device& d, const RecordReader& r) {
  // The slot, then a LOGFONTW: height, width, escapement, orientation, weight, three flags, ...
  const QString face = utf16(r, 32, 32).section(QChar(0), 0, 0);
  d.createObjectAt(r.u32(0), makeFont(r.i32(4), r.i32(12), r.i32(20), r.u8(24), r.u8(25), r.u8(26), face));
}

// Offsets in a record count from its start, 8 bytes before the fields we hold.
size_t fieldOffset(uint32_t fromRecordStart) {
  if (fromRecordStart < 8) throw EInvalidGraphic("Invalid metafile: an offset points into a record's header");
  return fromRecordStart - 8;
}

// The bitmap of a StretchDIBits record: its header and palette, then its pixels elsewhere in the record.
QImage dib(const RecordReader& r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits) {
  std::string bytes(r.slice(fieldOffset(offBmi), cbBmi));
  bytes += r.slice(fieldOffset(offBits), cbBits);
  return DecodeDib(bytes).image;
}

void stretchDibits(Device& d, const RecordReader& r) {
  const QRectF source(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
  const QImage image = dib(r, r.u32(40), r.u32(44), r.u32(48), r.u32(52));
  // DIB source rows count from the bottom.
  const QRectF flipped(source.x(), image.height() - source.y() - source.height(), source.width(), source.height());
  d.image(QRectF(r.i32(16), r.i32(20), r.i32(64), r.i32(68)), image, flipped);
}

void textOut(Device& d, const RecordReader& r) {
  const size_t text = 28;  // after bounds, graphics mode and the two scales
  const uint32_t chars = r.u32(text + 8), offset = r.u32(text + 12), options = r.u32(text + 16);
  std::optional<QRectF> opaque;
  if (options & 2) opaque = rectL(r, text + 20);
  d.text(pointL(r, text), utf16(r, fieldOffset(offset), chars), opaque);
}

const std::unordered_map<uint32_t, Handler>& handlers() {
  static const std::unordered_map<uint32_t, Handler> table = {
      {2, [](Device& d, const RecordReader& r) { d.polyBezier(points(r, false, 16)); }},
      {3, [](Device& d, const RecordReader& r) { d.polygon(points(r, false, 16)); }},
      {4, [](Device& d, const RecordReader& r) { d.polyline(points(r, false, 16)); }},
      {5, [](Device& d, const RecordReader& r) { d.polyBezierTo(points(r, false, 16)); }},
      {6, [](Device& d, const RecordReader& r) { d.polylineTo(points(r, false, 16)); }},
      {8, [](Device& d, const RecordReader& r) { d.polyPolygon(polyPoints(r, false)); }},
      {9, [](Device& d, const RecordReader& r) { d.setWindowExt(sizeL(r, 0)); }},
      {10, [](Device& d, const RecordReader& r) { d.setWindowOrg(pointL(r, 0)); }},
      {11, [](Device& d, const RecordReader& r) { d.setViewportExt(sizeL(r, 0)); }},
      {12, [](Device& d, const RecordReader& r) { d.setViewportOrg(pointL(r, 0)); }},
      {17, [](Device& d, const RecordReader& r) { d.setMapMode(r.u32(0)); }},
      {18, [](Device& d, const RecordReader& r) { d.setBackgroundMode(r.u32(0)); }},
      {19, [](Device& d, const RecordReader& r) { d.setPolyFillMode(r.u32(0)); }},
      {22, [](Device& d, const RecordReader& r) { d.setTextAlign(r.u32(0)); }},
      {24, [](Device& d, const RecordReader& r) { d.setTextColor(r.u32(0)); }},
      {25, [](Device& d, const RecordReader& r) { d.setBackgroundColor(r.u32(0)); }},
      {27, [](Device& d, const RecordReader& r) { d.moveTo(pointL(r, 0)); }},
      {30, [](Device& d, const RecordReader& r) { d.intersectClipRect(rectL(r, 0)); }},
      {33, [](Device& d, const RecordReader&) { d.saveState(); }},
      {34, [](Device& d, const RecordReader& r) { d.restoreState(r.i32(0)); }},
      {35, [](Device& d, const RecordReader& r) { d.setWorldTransform(xform(r, 0)); }},
      {36, [](Device& d, const RecordReader& r) { d.modifyWorldTransform(xform(r, 0), r.u32(24)); }},
      {37, [](Device& d, const RecordReader& r) { d.selectObject(r.u32(0)); }},
      {38, [](Device& d, const RecordReader& r) { d.createObjectAt(r.u32(0), PenObject{makePen(r.u32(4), r.i32(8), r.u32(16))}); }},
      {39, [](Device& d, const RecordReader& r) { d.createObjectAt(r.u32(0), BrushObject{makeBrush(r.u32(4), r.u32(8), r.u32(12))}); }},
      {40, [](Device& d, const RecordReader& r) { d.deleteObject(r.u32(0)); }},
      {42, [](Device& d, const RecordReader& r) { d.ellipse(rectL(r, 0)); }},
      {43, [](Device& d, const RecordReader& r) { d.rectangle(rectL(r, 0)); }},
      {44, [](Device& d, const RecordReader& r) { d.roundRect(rectL(r, 0), sizeL(r, 16)); }},
      {54, [](Device& d, const RecordReader& r) { d.lineTo(pointL(r, 0)); }},
      {59, [](Device& d, const RecordReader&) { d.beginPath(); }},
      {60, [](Device& d, const RecordReader&) { d.endPath(); }},
      {61, [](Device& d, const RecordReader&) { d.closeFigure(); }},
      {62, [](Device& d, const RecordReader&) { d.fillPath(); }},
      {63, [](Device& d, const RecordReader&) { d.strokeAndFillPath(); }},
      {64, [](Device& d, const RecordReader&) { d.strokePath(); }},
      {67, [](Device& d, const RecordReader& r) { d.selectClipPath(r.u32(0)); }},
      {75, [](Device& d, const RecordReader& r) { if (r.u32(0) == 0 && r.u32(4) == 5) d.resetClip(); }},
      {81, stretchDibits},
      {82, font},
      {84, textOut},
      {85, [](Device& d, const RecordReader& r) { d.polyBezier(points(r, true, 16)); }},
      {86, [](Device& d, const RecordReader& r) { d.polygon(points(r, true, 16)); }},
      {87, [](Device& d, const RecordReader& r) { d.polyline(points(r, true, 16)); }},
      {88, [](Device& d, const RecordReader& r) { d.polyBezierTo(points(r, true, 16)); }},
      {89, [](Device& d, const RecordReader& r) { d.polylineTo(points(r, true, 16)); }},
      {91, [](Device& d, const RecordReader& r) { d.polyPolygon(polyPoints(r, true)); }},
      {95, [](Device& d, const RecordReader& r) {
         d.createObjectAt(r.u32(0), PenObject{makePen(r.u32(20), r.i32(24), r.u32(32))});
       }},
  };
  return table;
}

}  // namespace

void PlayEmf(std::string_view bytes, Device& device) {
  size_t at = 0;
  while (at + 8 <= bytes.size()) {
    const RecordReader header(bytes.substr(at, 8));
    const uint32_t type = header.u32(0), size = header.u32(4);
    if (size < 8 || size % 4 || size > bytes.size() - at) throw EInvalidGraphic("Invalid metafile: a record size is wrong");
    if (type == 14) return;  // end of file
    const auto handler = handlers().find(type);
    if (handler != handlers().end()) handler->second(device, RecordReader(bytes.substr(at + 8, size - 8)));
    at += size;
  }
}

}  // namespace metafile
