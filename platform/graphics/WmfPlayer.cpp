// Playback of Windows metafile records: a size in 16-bit words (at least 3), a function number,
// then 16-bit parameters, most of them in reverse order (y before x, bottom before top).

#include <functional>
#include <unordered_map>

#include "platform/graphics/BmpReader.h"
#include "platform/graphics/MetafilePlayers.h"

namespace metafile {

namespace {

using Handler = std::function<void(Device&, const RecordReader&)>;

QPointF yx(const RecordReader& r, size_t at) { return QPointF(r.i16(at + 2), r.i16(at)); }
QSizeF yxSize(const RecordReader& r, size_t at) { return QSizeF(r.i16(at + 2), r.i16(at)); }
// bottom, right, top, left
QRectF rect(const RecordReader& r, size_t at) {
  // Words 40, 30, 20, 10 give the rectangle from (10, 20) to (30, 40).
  return QRectF(QPointF(r.i16(at + 6), r.i16(at + 4)), QPointF(r.i16(at + 2), r.i16(at)));
}

// Points in lists store x before y, unlike the single points read by yx. The whole list is checked
// against the record before memory is reserved for it.
std::vector<QPointF> xyPoints(const RecordReader& r, size_t at, uint32_t count) {
  r.need(at, size_t{count} * 4);
  std::vector<QPointF> points;
  points.reserve(count);
  for (uint32_t i = 0; i < count; ++i) points.emplace_back(r.i16(at + 4 * i), r.i16(at + 4 * i + 2));
  return points;
}

// The record holds the number of polygons, then the point counts of them all, then the points in
// one run. For two polygons of 3 and 4 points, the points start at byte 2 + 4 = 6 and the second
// polygon's at 6 + 12 = 18.
std::vector<std::vector<QPointF>> polyPolygon(const RecordReader& r) {
  const uint16_t polygons = r.u16(0);
  std::vector<std::vector<QPointF>> result;
  size_t at = 2 + size_t{polygons} * 2;
  for (uint16_t i = 0; i < polygons; ++i) {
    const uint16_t count = r.u16(2 + 2 * i);
    result.push_back(xyPoints(r, at, count));
    at += size_t{count} * 4;
  }
  return result;
}

QString latin1(std::string_view bytes) { return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())); }

void font(Device& d, const RecordReader& r) {
  // The face name takes up to 32 bytes from byte 18 and ends at the first zero, or at the end of
  // those bytes if there is none. A record that stops before it gives an empty name.
  const std::string_view face = r.bytes().size() > 18 ? r.bytes().substr(18, 32) : std::string_view();
  d.createObject(makeFont(r.i16(0), r.i16(4), r.i16(8), r.u8(10), r.u8(11), r.u8(12),
                          latin1(face.substr(0, face.find('\0')))));
}

void textOut(Device& d, const RecordReader& r) {
  const uint16_t count = r.u16(0);
  // The text is padded to an even length, and the position follows the padding. Both 5 and 6
  // characters take 6 bytes, which puts y at byte 8 and x at byte 10.
  const size_t padded = (count + 1u) & ~1u;
  d.text(yx(r, 2 + padded), latin1(r.slice(2, count)), std::nullopt);
}

void extTextOut(Device& d, const RecordReader& r) {
  const uint16_t count = r.u16(4), options = r.u16(6);
  size_t at = 8;
  std::optional<QRectF> opaque;
  // Either bit means that a rectangle sits between the options and the text, so at must move past
  // its 8 bytes even when only 0x4 is set. Only 0x2 hands the rectangle on to the device.
  if (options & 0x6) {
    // left, top, right, bottom here
    const QRectF box(QPointF(r.i16(8), r.i16(10)), QPointF(r.i16(12), r.i16(14)));
    if (options & 0x2) opaque = box;
    at += 8;
  }
  // The characters' advances follow the text (padded to a word) when the record holds them.
  const size_t dx = at + ((count + 1u) & ~1u);
  std::vector<double> advances;
  // The advances are taken all or not at all. A record too short for the full list passes an empty
  // one and still draws its text.
  if (count > 0 && r.has(dx, size_t{count} * 2))
    for (uint16_t i = 0; i < count; ++i) advances.push_back(r.i16(dx + 2 * i));
  d.text(yx(r, 0), latin1(r.slice(at, count)), opaque, advances);
}

// The offset is capped at the record's size because substr throws its own out_of_range exception
// beyond it. A record that is too short thus reaches DecodeDib as empty data.
QImage dibAt(const RecordReader& r, size_t at) { return DecodeDib(r.bytes().substr(std::min(at, r.bytes().size()))).image; }

// A bitmap drawn from a source rectangle (rows counted from the bottom) into a target one.
void drawDib(Device& d, uint32_t operation, const QImage& image, QRectF source, const QRectF& target) {
  // Turns a distance from the bottom into one from the top. In an image 100 rows high, a source at
  // y 10 with height 30 starts at row 100 - 10 - 30 = 60.
  source.moveTop(image.height() - source.y() - source.height());
  d.blit(target, operation, &image, source);
}

void stretchDib(Device& d, const RecordReader& r) {
  // After the operation and a skipped word come two groups, source and then target, each in the
  // order height, width, y, x. The DIB starts at byte 22.
  drawDib(d, r.u32(0), dibAt(r, 22), QRectF(r.i16(12), r.i16(10), r.i16(8), r.i16(6)),
          QRectF(r.i16(20), r.i16(18), r.i16(16), r.i16(14)));
}

// The bit block records come in two forms: with a DIB, or (exactly this long) with a reserved
// word in its place and no source.
void dibStretchBlt(Device& d, const RecordReader& r) {
  // The reserved word at byte 12 pushes the target's fields 2 bytes further than in the form with
  // a DIB. No picture is passed, so an operation that needs one draws nothing, and the result of
  // blit is dropped.
  if (r.bytes().size() == 22) return void(d.blit(QRectF(r.i16(20), r.i16(18), r.i16(16), r.i16(14)), r.u32(0)));
  drawDib(d, r.u32(0), dibAt(r, 20), QRectF(r.i16(10), r.i16(8), r.i16(6), r.i16(4)),
          QRectF(r.i16(18), r.i16(16), r.i16(14), r.i16(12)));
}

void dibBitBlt(Device& d, const RecordReader& r) {
  // The reserved word sits at byte 8 here, so the target again starts 2 bytes later than in the
  // form below.
  if (r.bytes().size() == 18) return void(d.blit(QRectF(r.i16(16), r.i16(14), r.i16(12), r.i16(10)), r.u32(0)));
  // The record has a single size for source and target, so this transfer does not scale in logical
  // units.
  const double width = r.i16(10), height = r.i16(8);
  drawDib(d, r.u32(0), dibAt(r, 16), QRectF(r.i16(6), r.i16(4), width, height),
          QRectF(r.i16(14), r.i16(12), width, height));
}

// Colour usage, scan count, first scan, the source's corner (from the bottom) and size, the
// target's corner, then the DIB.
void setDibToDevice(Device& d, const RecordReader& r) {
  const QRectF source(r.i16(8), r.i16(6), r.i16(12), r.i16(10));
  const std::string_view dib = r.bytes().substr(std::min<size_t>(18, r.bytes().size()));
  // The record stores the scan count before the first scan, while decodeDibScans takes them the
  // other way round. It gets its own copy of the DIB because it may rewrite the header.
  d.dibScans(yx(r, 14), source, decodeDibScans(std::string(dib), r.u16(4), r.u16(2)));
}

// The two points come before the rectangle in the record, and the one stored second is passed
// first.
void arcRecord(Device& d, const RecordReader& r, ArcKind kind) { d.arc(kind, rect(r, 8), yx(r, 4), yx(r, 0)); }

// A region object: chain and type words, object count, size, scan count, largest scan, bounds,
// then the scans: a count of x coordinates, top, bottom, the left/right pairs, the count again.
void createRegion(Device& d, const RecordReader& r) {
  const uint16_t scans = r.u16(10);
  QRegion region;
  // The scans start after the 22 bytes of fixed fields. Of those only the scan count is used; the
  // region's extent comes from the scans themselves.
  size_t at = 22;
  for (uint16_t s = 0; s < scans; ++s) {
    const uint16_t count = r.u16(at);
    const int top = r.i16(at + 2), bottom = r.i16(at + 4);
    // Covers the x coordinates and the repeated count behind them, so the loop below stays within
    // the record.
    r.need(at + 6, size_t{count} * 2 + 2);
    // count is the number of coordinates, not of pairs; an odd one left at the end is ignored.
    for (uint16_t k = 0; k + 1 < count; k += 2) {
      const int left = r.i16(at + 6 + 2 * k), right = r.i16(at + 8 + 2 * k);
      // Right and bottom are exclusive: left 10 and right 15 give a width of 5. Empty or reversed
      // spans add nothing.
      if (right > left && bottom > top) region += QRect(left, top, right - left, bottom - top);
    }
    // A scan with 4 coordinates takes 6 + 8 + 2 = 16 bytes.
    at += 6 + size_t{count} * 2 + 2;
  }
  d.createObject(RegionObject{region});
}

// Style, colour usage, then a DIB (an old-style bitmap for style 3, which we do not read).
void dibPatternBrush(Device& d, const RecordReader& r) {
  // A brush that is not read still creates an object. Later records refer to objects by number,
  // and leaving one out would shift the numbers of those that follow. The table's OtherObject
  // entries serve the same purpose.
  if (r.u16(0) == 3) return d.createObject(OtherObject{});
  d.createObject(BrushObject{makePatternBrush(dibAt(r, 4))});
}

const std::unordered_map<uint16_t, Handler>& handlers() {
  // Built on the first call and shared by later ones. Offsets are in bytes from the start of the
  // parameters, after the size and function number. The entries also put parameters into the
  // device's order: 0x0429 stores height at 4 and width at 6, but frameRegionObject takes width
  // first.
  static const std::unordered_map<uint16_t, Handler> table = {
      {0x001E, [](Device& d, const RecordReader&) { d.saveState(); }},
      {0x0102, [](Device& d, const RecordReader& r) { d.setBackgroundMode(r.u16(0)); }},
      {0x0103, [](Device& d, const RecordReader& r) { d.setMapMode(r.u16(0)); }},
      {0x0106, [](Device& d, const RecordReader& r) { d.setPolyFillMode(r.u16(0)); }},
      {0x0127, [](Device& d, const RecordReader& r) { d.restoreState(r.i16(0)); }},
      {0x012D, [](Device& d, const RecordReader& r) { d.selectObject(r.u16(0)); }},
      {0x012E, [](Device& d, const RecordReader& r) { d.setTextAlign(r.u16(0)); }},
      {0x01F0, [](Device& d, const RecordReader& r) { d.deleteObject(r.u16(0)); }},
      {0x0201, [](Device& d, const RecordReader& r) { d.setBackgroundColor(r.u32(0)); }},
      {0x0209, [](Device& d, const RecordReader& r) { d.setTextColor(r.u32(0)); }},
      {0x020B, [](Device& d, const RecordReader& r) { d.setWindowOrg(yx(r, 0)); }},
      {0x020C, [](Device& d, const RecordReader& r) { d.setWindowExt(yxSize(r, 0)); }},
      {0x020D, [](Device& d, const RecordReader& r) { d.setViewportOrg(yx(r, 0)); }},
      {0x020E, [](Device& d, const RecordReader& r) { d.setViewportExt(yxSize(r, 0)); }},
      {0x0213, [](Device& d, const RecordReader& r) { d.lineTo(yx(r, 0)); }},
      {0x0214, [](Device& d, const RecordReader& r) { d.moveTo(yx(r, 0)); }},
      {0x02FA, [](Device& d, const RecordReader& r) { d.createObject(PenObject{makePen(r.u16(0), r.i16(2), r.u32(6))}); }},
      {0x02FB, font},
      {0x02FC, [](Device& d, const RecordReader& r) { d.createObject(BrushObject{makeBrush(r.u16(0), r.u32(2), r.u16(6))}); }},
      {0x00F7, [](Device& d, const RecordReader&) { d.createObject(OtherObject{}); }},
      {0x01F9, [](Device& d, const RecordReader&) { d.createObject(OtherObject{}); }},
      {0x0142, dibPatternBrush},
      {0x06FF, createRegion},
      {0x0228, [](Device& d, const RecordReader& r) { d.fillRegionObject(r.u16(0), r.u16(2)); }},
      {0x012B, [](Device& d, const RecordReader& r) { d.paintRegionObject(r.u16(0)); }},
      {0x0429, [](Device& d, const RecordReader& r) { d.frameRegionObject(r.u16(0), r.u16(2), r.i16(6), r.i16(4)); }},
      {0x012A, [](Device& d, const RecordReader& r) { d.invertRegionObject(r.u16(0)); }},
      {0x012C, [](Device& d, const RecordReader& r) { d.selectClipRegionObject(r.u16(0)); }},
      {0x0817, [](Device& d, const RecordReader& r) { arcRecord(d, r, ArcKind::Arc); }},
      {0x081A, [](Device& d, const RecordReader& r) { arcRecord(d, r, ArcKind::Pie); }},
      {0x0830, [](Device& d, const RecordReader& r) { arcRecord(d, r, ArcKind::Chord); }},
      {0x061D, [](Device& d, const RecordReader& r) { d.blit(QRectF(r.i16(10), r.i16(8), r.i16(6), r.i16(4)), r.u32(0)); }},
      {0x0D33, setDibToDevice},
      {0x0324, [](Device& d, const RecordReader& r) { d.polygon(xyPoints(r, 2, r.u16(0))); }},
      {0x0325, [](Device& d, const RecordReader& r) { d.polyline(xyPoints(r, 2, r.u16(0))); }},
      {0x0538, [](Device& d, const RecordReader& r) { d.polyPolygon(polyPolygon(r)); }},
      {0x0416, [](Device& d, const RecordReader& r) { d.intersectClipRect(rect(r, 0)); }},
      {0x0418, [](Device& d, const RecordReader& r) { d.ellipse(rect(r, 0)); }},
      {0x041B, [](Device& d, const RecordReader& r) { d.rectangle(rect(r, 0)); }},
      {0x061C, [](Device& d, const RecordReader& r) { d.roundRect(rect(r, 4), yxSize(r, 0)); }},
      {0x0521, textOut},
      {0x0A32, extTextOut},
      {0x0940, dibBitBlt},
      {0x0B41, dibStretchBlt},
      {0x0F43, stretchDib},
  };
  return table;
}

}  // namespace

// Walks the records by their stated sizes and hands each known one to its handler. Playback ends
// at function 0 or when fewer than 6 bytes remain, so a missing end record is not an error.
void PlayWmf(std::string_view records, Device& device) {
  size_t at = 0;
  while (at + 6 <= records.size()) {
    const RecordReader header(records.substr(at, 6));
    // Doubled in 64 bits, because a count of 0x80000000 words would wrap to 0 in 32.
    const uint64_t size = uint64_t{header.u32(0)} * 2;
    const uint16_t function = header.u16(4);
    // The lower limit keeps size - 6 from wrapping below and makes at move forward each time
    // round. The upper one is compared with the bytes left, so no sum can overflow.
    if (size < 6 || size > records.size() - at) throw EInvalidGraphic("Invalid metafile: a record size is wrong");
    if (function == 0) return;  // end of file
    const auto handler = handlers().find(function);
    // The reader covers this record's parameters alone, so its bounds are those of the record and
    // not of the whole file.
    if (handler != handlers().end()) handler->second(device, RecordReader(records.substr(at + 6, size - 6)));
    at += size;
  }
}

}  // namespace metafile
