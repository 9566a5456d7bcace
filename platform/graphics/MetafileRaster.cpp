// The device's pixel-level drawing: bit block transfers with their raster operations, DIBs given
// scan line by scan line, regions (filled, painted, framed, inverted, selected for clipping) and
// pattern brushes.

#include <QPainterPath>
#include <algorithm>

#include "platform/graphics/BmpReader.h"
#include "platform/graphics/MetafileDevice.h"

namespace metafile {

namespace {

// Where an operation's colour comes from: the caller's picture, the current brush or a fixed
// colour. Only Image makes blit depend on a picture being passed in.
enum class BlitSource { Image, Brush, Black, White };

struct RasterOperation {
  uint32_t code;
  QPainter::CompositionMode mode;
  BlitSource source;
};

// A code missing from this table makes blit refuse the operation. NotDestination ignores its
// source, so White on the kDstInvert row only gives fillRect something to draw with. The copying
// rows use SourceOver, which amounts to a plain overwrite when the source is opaque.
constexpr RasterOperation kRasterOperations[] = {
    {rop::kSrcCopy, QPainter::CompositionMode_SourceOver, BlitSource::Image},
    {rop::kSrcAnd, QPainter::RasterOp_SourceAndDestination, BlitSource::Image},
    {rop::kSrcPaint, QPainter::RasterOp_SourceOrDestination, BlitSource::Image},
    {rop::kSrcInvert, QPainter::RasterOp_SourceXorDestination, BlitSource::Image},
    {rop::kNotSrcCopy, QPainter::RasterOp_NotSource, BlitSource::Image},
    {rop::kPatCopy, QPainter::CompositionMode_SourceOver, BlitSource::Brush},
    {rop::kPatInvert, QPainter::RasterOp_SourceXorDestination, BlitSource::Brush},
    {rop::kDstInvert, QPainter::RasterOp_NotDestination, BlitSource::White},
    {rop::kBlackness, QPainter::CompositionMode_SourceOver, BlitSource::Black},
    {rop::kWhiteness, QPainter::CompositionMode_SourceOver, BlitSource::White},
};

const RasterOperation* rasterOperation(uint32_t code) {
  for (const RasterOperation& operation : kRasterOperations)
    if (operation.code == code) return &operation;
  return nullptr;
}

// Far beyond any picture: the clip of a device that clips nothing.
const QRegion& everywhere() {
  // Runs from -2^28 up to 2^28 on both axes, so the edges stay well inside int. selectClipRegion
  // needs it as a starting area: subtracting from an empty region would leave an empty clip
  // instead of everything but the region.
  static const QRegion region(-(1 << 28), -(1 << 28), 1 << 29, 1 << 29);
  return region;
}

// Modes 1 to 4 combine with the current clip, and for mode 4 the order of the operands matters.
// The default is reached with mode 5, as selectClipRegion turns away other numbers, and drops the
// current clip.
QRegion combined(const QRegion& current, const QRegion& region, uint32_t mode) {
  switch (mode) {
    case 1: return current.intersected(region);
    case 2: return current.united(region);
    case 3: return current.xored(region);
    case 4: return current.subtracted(region);
    default: return region;
  }
}

// A path can be filled with a brush under the painter's transform and composition mode, so region
// coordinates are mapped like those of other shapes.
QPainterPath pathOf(const QRegion& region) {
  QPainterPath path;
  path.addRegion(region);
  return path;
}

}  // namespace

// A null pattern gives a brush that paints nothing. RGB32 carries no alpha, so a pattern covers
// what lies beneath it.
QBrush makePatternBrush(const QImage& pattern) {
  return pattern.isNull() ? QBrush(Qt::NoBrush) : QBrush(pattern.convertToFormat(QImage::Format_RGB32));
}

// Decodes a DIB that may hold only a band of its picture. The header still states the full height,
// so it is rewritten to the scans present before decoding; dib is taken by value for that reason.
// With height 100, scans 20 and firstScan 40, the result is a 20-row image standing for rows 40 to
// 59 from the bottom. In the other cases the band is placed at row 0.
DibScans decodeDibScans(std::string dib, uint32_t firstScan, uint32_t scans) {
  const RecordReader header(dib);
  // Only an info header or later has the 32-bit height to shorten; a top-down DIB is whole.
  if (header.has(0, 12) && header.u32(0) >= 40 && header.i32(8) > 0 && scans < uint32_t(header.i32(8))) {
    // Writes the height in little-endian order at bytes 8 to 11; the multiplication binds before
    // the shift. 300 becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i) dib[8 + i] = static_cast<char>(scans >> 8 * i);
    return {DecodeDib(dib).image, firstScan};
  }
  return {DecodeDib(dib).image, 0};
}

// Draws the part of the band that the source rectangle covers, unscaled. For a source of y 0 and
// height 100 and a 20-row band at 40, low is 40 and high is 60: from starts at band row 0, and to
// starts 100 - 60 = 40 below the target's top.
void Device::dibScans(QPointF target, const QRectF& source, const DibScans& scans) {
  const QImage& band = scans.band;
  const int64_t firstScan = scans.firstScan;
  // Rows counted from the picture's bottom: the source holds [y, y + h), the band
  // [firstScan, firstScan + band height).
  const double sourceBottom = source.y(), sourceTop = source.y() + source.height();
  const double low = std::max<double>(sourceBottom, double(firstScan));
  const double high = std::min<double>(sourceTop, double(firstScan) + band.height());
  // Also ends the work for an empty band, whose height of 0 can never put high above low.
  if (high <= low) return;
  const QRectF from(source.x(), double(firstScan) + band.height() - high, source.width(), high - low);
  const QRectF to(target.x(), target.y() + sourceTop - high, source.width(), high - low);
  painter_.drawImage(to, band, from);
}

// Returns false, with the painter untouched, for an unknown code or a missing picture that the
// operation needs. Otherwise the save and restore pair keeps the composition mode from leaking
// into later drawing.
bool Device::blit(const QRectF& target, uint32_t code, const QImage* image, const QRectF& source) {
  const RasterOperation* operation = rasterOperation(code);
  if (!operation || (operation->source == BlitSource::Image && (!image || image->isNull()))) return false;
  painter_.save();
  painter_.setCompositionMode(operation->mode);
  switch (operation->source) {
    case BlitSource::Image: painter_.drawImage(target, image->convertToFormat(QImage::Format_RGB32), source); break;
    case BlitSource::Brush: {
      QBrush brush = state_.brush;
      // Cancels the painter's own transform, so one pattern pixel covers one device pixel whatever
      // the mapping in force.
      if (brush.style() == Qt::TexturePattern) brush.setTransform(painter_.transform().inverted());
      painter_.fillRect(target, brush);
      break;
    }
    case BlitSource::Black: painter_.fillRect(target, Qt::black); break;
    case BlitSource::White: painter_.fillRect(target, Qt::white); break;
  }
  painter_.restore();
  return true;
}

void Device::fillRegionWith(const QRegion& region, const QBrush& brush) {
  QBrush shown = brush;
  if (shown.style() == Qt::TexturePattern) shown.setTransform(painter_.transform().inverted());
  painter_.fillPath(pathOf(region), shown);
}

void Device::fillRegion(const QRegion& region, uint32_t brushIndex) {
  if (const std::optional<QBrush> brush = brushAt(brushIndex)) fillRegionWith(region, *brush);
}

void Device::paintRegion(const QRegion& region) { fillRegionWith(region, state_.brush); }

// The frame is the region minus its inner part. For a 100 by 50 region at the origin with width 2
// and height 3, the inner part spans x 2 to 97 and y 3 to 46, leaving strips 2 wide at the sides
// and 3 high at top and bottom.
void Device::frameRegion(const QRegion& region, uint32_t brushIndex, int width, int height) {
  const std::optional<QBrush> brush = brushAt(brushIndex);
  if (!brush) return;
  // A size of 0 or less becomes 1; with a shift of 0 the inner part would equal the region and no
  // frame would be left.
  const int w = std::clamp(width, 1, 1 << 16), h = std::clamp(height, 1, 1 << 16);
  // What stays inside when the region is moved by the frame's width or height either way.
  const QRegion inner = region.intersected(region.translated(w, 0)).intersected(region.translated(-w, 0))
                            .intersected(region.translated(0, h)).intersected(region.translated(0, -h));
  fillRegionWith(region.subtracted(inner), *brush);
}

// Complements the pixels already there, so inverting the same region twice restores them. The
// white passed to fillPath has no effect in this mode.
void Device::invertRegion(const QRegion& region) {
  painter_.save();
  painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
  painter_.fillPath(pathOf(region), Qt::white);
  painter_.restore();
}

// Here the region is in the coordinates of output_, so that transform is in force both while the
// old clip is read and while the new one is set. The logical transform must come back afterwards,
// or later records would draw in the wrong place. A mode outside 1 to 5 changes nothing.
void Device::selectClipRegion(const QRegion& region, uint32_t mode) {
  if (mode < 1 || mode > 5) return;
  const QTransform logical = painter_.transform();
  painter_.setTransform(output_);
  const QRegion current = painter_.hasClipping() ? painter_.clipRegion() : everywhere();
  painter_.setClipRegion(combined(current, region, mode), Qt::ReplaceClip);
  painter_.setTransform(logical);
}

void Device::selectClipRegionObject(uint32_t index) {
  if (const QRegion* region = regionAt(index)) painter_.setClipRegion(*region, Qt::ReplaceClip);
}

void Device::fillRegionObject(uint32_t regionIndex, uint32_t brushIndex) {
  if (const QRegion* region = regionAt(regionIndex)) fillRegion(*region, brushIndex);
}

void Device::paintRegionObject(uint32_t regionIndex) {
  if (const QRegion* region = regionAt(regionIndex)) paintRegion(*region);
}

void Device::frameRegionObject(uint32_t regionIndex, uint32_t brushIndex, int width, int height) {
  if (const QRegion* region = regionAt(regionIndex)) frameRegion(*region, brushIndex, width, height);
}

void Device::invertRegionObject(uint32_t regionIndex) {
  if (const QRegion* region = regionAt(regionIndex)) invertRegion(*region);
}

}  // namespace metafile
