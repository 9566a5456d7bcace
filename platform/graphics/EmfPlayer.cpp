// Playback of enhanced metafile records. Each record is a type, a byte size (a multiple of 4,
// at least 8) and its fields; records we do not draw are skipped by their size.

#include <algorithm>
#include <cmath>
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

// The DIB of a bitmap record: its header and palette, then its pixels elsewhere in the record.
std::string dibBytes(const RecordReader& r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits) {
  std::string bytes(r.slice(fieldOffset(offBmi), cbBmi));
  bytes += r.slice(fieldOffset(offBits), cbBits);
  return bytes;
}

QImage dib(const RecordReader& r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits) {
  return DecodeDib(dibBytes(r, offBmi, cbBmi, offBits, cbBits)).image;
}

// Bounds, then the start and end points of the radials (arc, chord, pie, arc to).
Handler arcRecord(ArcKind kind) {
  return [kind](Device& d, const RecordReader& r) { d.arc(kind, rectL(r, 0), pointL(r, 16), pointL(r, 24)); };
}

void angleArc(Device& d, const RecordReader& r) { d.angleArc(pointL(r, 0), r.u32(8), r.f32(12), r.f32(16)); }

// Bounds, count, the points, then one type byte for each.
void polyDraw(Device& d, const RecordReader& r, bool shortPoints) {
  const std::vector<QPointF> all = points(r, shortPoints, 16);
  d.polyDraw(all, r.slice(20 + all.size() * (shortPoints ? 4 : 8), all.size()));
}

// The limit is an integer in the format's description and a float in some writers' files: bits
// of a float of 1 or more read as an integer are far above any sensible limit.
void miterLimit(Device& d, const RecordReader& r) {
  const uint32_t bits = r.u32(0);
  const double limit = bits >= 0x3F800000u ? double(r.f32(0)) : double(bits);
  if (std::isfinite(limit) && limit >= 1) d.setMiterLimit(std::min(limit, 1e6));
}

// A region's data: a 32-byte header (its size, type, rectangle count, ...), then the rectangles.
QRegion regionData(const RecordReader& r, size_t at, uint32_t size) {
  r.need(at, size);
  if (size < 32) throw EInvalidGraphic("Invalid metafile: a region is shorter than its header");
  const uint32_t count = r.u32(at + 8);
  if (count > (size - 32) / 16) throw EInvalidGraphic("Invalid metafile: a region holds fewer rectangles than it counts");
  // Kept far inside the integers, so moving a region (framing it) cannot overflow.
  const auto clamped = [&](size_t field) { return std::clamp(r.i32(field), -(1 << 28), 1 << 28); };
  QRegion region;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t rect = at + 32 + size_t{i} * 16;
    const int left = clamped(rect), top = clamped(rect + 4), right = clamped(rect + 8), bottom = clamped(rect + 12);
    if (right > left && bottom > top) region += QRect(left, top, right - left, bottom - top);
  }
  return region;
}

void fillRegion(Device& d, const RecordReader& r) { d.fillRegion(regionData(r, 24, r.u32(16)), r.u32(20)); }
void frameRegion(Device& d, const RecordReader& r) {
  d.frameRegion(regionData(r, 32, r.u32(16)), r.u32(20), r.i32(24), r.i32(28));
}
void paintRegion(Device& d, const RecordReader& r) { d.paintRegion(regionData(r, 20, r.u32(16))); }
void invertRegion(Device& d, const RecordReader& r) { d.invertRegion(regionData(r, 20, r.u32(16))); }

void selectClipRegion(Device& d, const RecordReader& r) {
  const uint32_t size = r.u32(0), mode = r.u32(4);
  if (size == 0) {
    if (mode == 5) d.resetClip();
    return;
  }
  d.selectClipRegion(regionData(r, 8, size), mode);
}

// Bit block transfers: the target, the raster operation, the source's corner, its transform and
// colour, then its bitmap (none for operations without a source); a stretching one adds the
// source's size.
void bitBlt(Device& d, const RecordReader& r, bool stretch) {
  const QRectF target(r.i32(16), r.i32(20), r.i32(24), r.i32(28));
  const uint32_t operation = r.u32(32), cbBmi = r.u32(80);
  if (cbBmi == 0) {
    d.blit(target, operation);
    return;
  }
  const QImage image = dib(r, r.u32(76), cbBmi, r.u32(84), r.u32(88));
  const QSizeF size = stretch ? QSizeF(r.i32(92), r.i32(96)) : target.size();
  d.blit(target, operation, &image, QRectF(QPointF(r.i32(36), r.i32(40)), size));
}

void setDibitsToDevice(Device& d, const RecordReader& r) {
  const QRectF source(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
  const std::string bytes = dibBytes(r, r.u32(40), r.u32(44), r.u32(48), r.u32(52));
  d.dibScans(QPointF(r.i32(16), r.i32(20)), source, decodeDibScans(bytes, r.u32(60), r.u32(64)));
}

// The slot, the colour usage, then the pattern's DIB (a monochrome brush shows its own colours).
void patternBrush(Device& d, const RecordReader& r) {
  d.createObjectAt(r.u32(0), BrushObject{makePatternBrush(dib(r, r.u32(8), r.u32(12), r.u32(16), r.u32(20)))});
}

void stretchDibits(Device& d, const RecordReader& r) {
  const QRectF source(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
  const QImage image = dib(r, r.u32(40), r.u32(44), r.u32(48), r.u32(52));
  // DIB source rows count from the bottom.
  const QRectF flipped(source.x(), image.height() - source.y() - source.height(), source.width(), source.height());
  d.blit(QRectF(r.i32(16), r.i32(20), r.i32(64), r.i32(68)), r.u32(60), &image, flipped);
}

void textOut(Device& d, const RecordReader& r) {
  const size_t text = 28;  // after bounds, graphics mode and the two scales
  const uint32_t chars = r.u32(text + 8), offset = r.u32(text + 12), options = r.u32(text + 16);
  std::optional<QRectF> opaque;
  if (options & 2) opaque = rectL(r, text + 20);
  // The spacing: one advance for each character, or an x and a y advance with ETO_PDY.
  const uint32_t offDx = r.u32(text + 36);
  std::vector<double> advances;
  if (offDx != 0 && chars > 0) {
    const size_t step = options & 0x2000 ? 8 : 4, at = fieldOffset(offDx);
    r.need(at, size_t{chars} * step);
    for (uint32_t i = 0; i < chars; ++i) advances.push_back(r.i32(at + i * step));
  }
  d.text(pointL(r, text), utf16(r, fieldOffset(offset), chars), opaque, advances);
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
      {41, angleArc},
      {42, [](Device& d, const RecordReader& r) { d.ellipse(rectL(r, 0)); }},
      {43, [](Device& d, const RecordReader& r) { d.rectangle(rectL(r, 0)); }},
      {44, [](Device& d, const RecordReader& r) { d.roundRect(rectL(r, 0), sizeL(r, 16)); }},
      {45, arcRecord(ArcKind::Arc)},
      {46, arcRecord(ArcKind::Chord)},
      {47, arcRecord(ArcKind::Pie)},
      {54, [](Device& d, const RecordReader& r) { d.lineTo(pointL(r, 0)); }},
      {55, arcRecord(ArcKind::ArcTo)},
      {56, [](Device& d, const RecordReader& r) { polyDraw(d, r, false); }},
      {57, [](Device& d, const RecordReader& r) { d.setArcDirection(r.u32(0)); }},
      {58, miterLimit},
      {59, [](Device& d, const RecordReader&) { d.beginPath(); }},
      {60, [](Device& d, const RecordReader&) { d.endPath(); }},
      {61, [](Device& d, const RecordReader&) { d.closeFigure(); }},
      {62, [](Device& d, const RecordReader&) { d.fillPath(); }},
      {63, [](Device& d, const RecordReader&) { d.strokeAndFillPath(); }},
      {64, [](Device& d, const RecordReader&) { d.strokePath(); }},
      {65, [](Device& d, const RecordReader&) { d.flattenPath(); }},
      {66, [](Device& d, const RecordReader&) { d.widenPath(); }},
      {67, [](Device& d, const RecordReader& r) { d.selectClipPath(r.u32(0)); }},
      {71, fillRegion},
      {72, frameRegion},
      {73, invertRegion},
      {74, paintRegion},
      {75, selectClipRegion},
      {76, [](Device& d, const RecordReader& r) { bitBlt(d, r, false); }},
      {77, [](Device& d, const RecordReader& r) { bitBlt(d, r, true); }},
      {80, setDibitsToDevice},
      {81, stretchDibits},
      {82, font},
      {84, textOut},
      {85, [](Device& d, const RecordReader& r) { d.polyBezier(points(r, true, 16)); }},
      {86, [](Device& d, const RecordReader& r) { d.polygon(points(r, true, 16)); }},
      {87, [](Device& d, const RecordReader& r) { d.polyline(points(r, true, 16)); }},
      {88, [](Device& d, const RecordReader& r) { d.polyBezierTo(points(r, true, 16)); }},
      {89, [](Device& d, const RecordReader& r) { d.polylineTo(points(r, true, 16)); }},
      {91, [](Device& d, const RecordReader& r) { d.polyPolygon(polyPoints(r, true)); }},
      {92, [](Device& d, const RecordReader& r) { polyDraw(d, r, true); }},
      {93, patternBrush},
      {94, patternBrush},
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
