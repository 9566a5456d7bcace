#pragma once
// The drawing state that metafile records change and use, shared by the WMF and EMF players:
// the object table, the selected pen, brush and font, text settings, the current position, the
// path being recorded, the window/viewport mapping and the world transform, all drawn through a
// QPainter whose own save and restore carry the clip with each saved state.
//
// Coordinates go logical -> (world transform) -> window/viewport -> `output`, where `output` maps
// the metafile's own device space onto the rectangle it is drawn into.

#include <QBrush>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRegion>
#include <QTransform>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/graphics/GraphicsErrors.h"

namespace metafile {

// Bounds-checked little-endian reads of one record's bytes.
class RecordReader {
public:
  explicit RecordReader(std::string_view bytes) : bytes_(bytes) {}
  std::string_view bytes() const { return bytes_; }
  bool has(size_t at, size_t count) const { return at <= bytes_.size() && count <= bytes_.size() - at; }
  uint32_t u32(size_t at) const { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; }
  int32_t i32(size_t at) const { return static_cast<int32_t>(u32(at)); }
  uint16_t u16(size_t at) const {
    need(at, 2);
    return static_cast<uint16_t>(uint8_t(bytes_[at]) | uint8_t(bytes_[at + 1]) << 8);
  }
  int16_t i16(size_t at) const { return static_cast<int16_t>(u16(at)); }
  uint8_t u8(size_t at) const {
    need(at, 1);
    return static_cast<uint8_t>(bytes_[at]);
  }
  float f32(size_t at) const;
  std::string_view slice(size_t at, size_t count) const {
    need(at, count);
    return bytes_.substr(at, count);
  }
  void need(size_t at, size_t count) const {
    if (!has(at, count)) throw EInvalidGraphic("Invalid metafile: a record is shorter than its contents");
  }

private:
  std::string_view bytes_;
};

QColor colorRef(uint32_t value);  // 0x00BBGGRR

struct PenObject { QPen pen; };
struct BrushObject { QBrush brush; };
// Regions of a WMF's object table, in logical units.
struct RegionObject { QRegion region; };
struct FontObject { QFont font; int height = 0; int escapement = 0; };
// Palettes and monochrome bitmap brushes: they take a slot of the table but draw nothing here.
struct OtherObject {};
using GdiObject = std::variant<PenObject, BrushObject, FontObject, RegionObject, OtherObject>;

QPen makePen(uint32_t style, int width, uint32_t color);
QBrush makeBrush(uint32_t style, uint32_t color, uint32_t hatch);
// A brush that tiles `pattern` from the device's origin, unscaled by the mapping; a null image
// gives no brush.
QBrush makePatternBrush(const QImage& pattern);

// The rows a DIB carries when it holds only `scans` scan lines, from `firstScan` up, of the
// picture its header describes; the whole picture (first scan 0) when it holds them all.
struct DibScans {
  QImage band;
  int64_t firstScan = 0;
};
DibScans decodeDibScans(std::string dib, uint32_t firstScan, uint32_t scans);

// The four figures drawn from an ellipse between two radials.
enum class ArcKind { Arc, ArcTo, Chord, Pie };

// The raster operations of bitmap records we play; others are skipped.
namespace rop {
constexpr uint32_t kSrcCopy = 0x00CC0020, kSrcAnd = 0x008800C6, kSrcPaint = 0x00EE0086, kSrcInvert = 0x00660046,
                   kNotSrcCopy = 0x00330008, kPatCopy = 0x00F00021, kPatInvert = 0x005A0049,
                   kDstInvert = 0x00550009, kBlackness = 0x00000042, kWhiteness = 0x00FF0062;
}
FontObject makeFont(int height, int escapement, int weight, bool italic, bool underline, bool strikeOut,
                    const QString& face);

class Device {
public:
  Device(QPainter& painter, const QTransform& output);
  // Undoes the states the records saved and never restored, so the painter's own saves still pair.
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  QPainter& painter() { return painter_; }

  // Objects: WMF fills the lowest free slot; EMF names the slot.
  void createObject(GdiObject object);
  void createObjectAt(uint32_t index, GdiObject object);
  void selectObject(uint32_t index);
  void selectStockObject(uint32_t index);
  void deleteObject(uint32_t index);

  void setWindowOrg(QPointF p) { state_.windowOrg = p; updateTransform(); }
  void setWindowExt(QSizeF s) { state_.windowExt = s; state_.hasWindowExt = true; updateTransform(); }
  void setViewportOrg(QPointF p) { state_.viewportOrg = p; updateTransform(); }
  void setViewportExt(QSizeF s) { state_.viewportExt = s; state_.hasViewportExt = true; updateTransform(); }
  void setMapMode(uint32_t mode) { state_.mapMode = mode; updateTransform(); }
  // The reference device's pixels per millimetre, for the fixed map modes (metric and English).
  void setDeviceResolution(QSizeF pixelsPerMillimetre) { pixelsPerMillimetre_ = pixelsPerMillimetre; updateTransform(); }
  void setWorldTransform(const QTransform& t) { state_.world = t; updateTransform(); }
  void modifyWorldTransform(const QTransform& t, uint32_t mode);
  // Without an explicit viewport, WMF maps its window onto the output (the viewport is the target).
  void setWindowFillsOutput(bool value) { windowFillsOutput_ = value; updateTransform(); }

  void setTextColor(uint32_t c) { state_.textColor = colorRef(c); }
  void setBackgroundColor(uint32_t c) { state_.backgroundColor = colorRef(c); }
  void setBackgroundMode(uint32_t mode) { state_.opaqueBackground = mode == 2; }
  void setTextAlign(uint32_t align) { state_.textAlign = align; }
  void setPolyFillMode(uint32_t mode) { state_.fillRule = mode == 2 ? Qt::WindingFill : Qt::OddEvenFill; }
  void setArcDirection(uint32_t direction) { state_.arcClockwise = direction == 2; }
  void setMiterLimit(double limit) { state_.miterLimit = limit; }

  void saveState();
  void restoreState(int relative);  // -1 is the last saved state

  // Drawing; in a path bracket the figures go into the path instead.
  void moveTo(QPointF p);
  void lineTo(QPointF p);
  void polyline(const std::vector<QPointF>& points);
  void polylineTo(const std::vector<QPointF>& points);
  void polyBezier(const std::vector<QPointF>& points);
  void polyBezierTo(const std::vector<QPointF>& points);
  void polygon(const std::vector<QPointF>& points);
  void polyPolygon(const std::vector<std::vector<QPointF>>& polygons);
  void rectangle(const QRectF& rect);
  void roundRect(const QRectF& rect, QSizeF corner);
  void ellipse(const QRectF& rect);
  // From the radial through `start` to the one through `end`, in the arc direction.
  void arc(ArcKind kind, const QRectF& box, QPointF start, QPointF end);
  void angleArc(QPointF center, double radius, double startDegrees, double sweepDegrees);
  // Points with their types: move to (6), line to (2), Bezier to (4), each may close the figure (| 1).
  void polyDraw(const std::vector<QPointF>& points, std::string_view types);
  // `advances`: the distance from each character to the next, in logical units (empty: the font's).
  void text(QPointF at, const QString& text, std::optional<QRectF> opaque, const std::vector<double>& advances = {});
  void image(const QRectF& target, const QImage& image, const QRectF& source);
  // Scan lines `firstScan` on of a picture (`band`, rows from the bottom), the part of `source`
  // they hold drawn unscaled with the source's top-left corner at `target`.
  void dibScans(QPointF target, const QRectF& source, const DibScans& scans);
  // A bit block transfer: the raster operation combines the source (when it has one), the brush
  // and the target. False when the operation is not one we play.
  bool blit(const QRectF& target, uint32_t rasterOperation, const QImage* image = nullptr, const QRectF& source = {});

  // Regions in logical units; the brush is an object of the table or a stock object.
  void fillRegion(const QRegion& region, uint32_t brushIndex);
  void paintRegion(const QRegion& region);
  void frameRegion(const QRegion& region, uint32_t brushIndex, int width, int height);
  void invertRegion(const QRegion& region);
  // Combines a region in device units with the clip (1 and, 2 or, 3 xor, 4 diff, 5 copy).
  void selectClipRegion(const QRegion& region, uint32_t mode);
  // The same for a region object of the table (WMF), whose region is in logical units.
  void selectClipRegionObject(uint32_t index);
  void fillRegionObject(uint32_t regionIndex, uint32_t brushIndex);
  void paintRegionObject(uint32_t regionIndex);
  void frameRegionObject(uint32_t regionIndex, uint32_t brushIndex, int width, int height);
  void invertRegionObject(uint32_t regionIndex);

  void beginPath();
  void endPath() { inPath_ = false; }
  void closeFigure() { path_.closeSubpath(); }
  void fillPath();
  void strokePath();
  void strokeAndFillPath();
  void flattenPath();
  // Replaces the path by the outline of what stroking it with the current pen would cover.
  void widenPath();
  void selectClipPath(uint32_t mode);
  void intersectClipRect(const QRectF& rect);
  void resetClip();

private:
  struct State {
    QPen pen{QColor(Qt::black), 0};
    QBrush brush{Qt::white};
    FontObject font;
    QColor textColor{Qt::black};
    QColor backgroundColor{Qt::white};
    bool opaqueBackground = true;
    uint32_t textAlign = 0;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    bool arcClockwise = false;
    double miterLimit = 10;
    QPointF position;
    QPointF windowOrg, viewportOrg;
    QSizeF windowExt{1, 1}, viewportExt{1, 1};
    bool hasWindowExt = false, hasViewportExt = false;
    uint32_t mapMode = 1;
    QTransform world;
  };

  void updateTransform();
  QTransform fixedMapping() const;
  void drawShape(const QPainterPath& shape, bool fill, bool stroke);
  void addFigure(const QPainterPath& figure, bool fill, bool stroke);
  QPen currentPen() const;
  std::optional<QBrush> brushAt(uint32_t index) const;
  const QRegion* regionAt(uint32_t index) const;
  void fillRegionWith(const QRegion& region, const QBrush& brush);

  QPainter& painter_;
  QTransform output_;
  State state_;
  std::vector<State> saved_;
  std::map<uint32_t, GdiObject> objects_;
  QPainterPath path_;
  bool inPath_ = false;
  bool windowFillsOutput_ = false;
  QSizeF pixelsPerMillimetre_{96 / 25.4, 96 / 25.4};
};

}  // namespace metafile
