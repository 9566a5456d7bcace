/*
 * Plays drawing calls onto a QPainter while keeping a GDI-like state beside it. Mapping and world
 * changes alter state_ and then go through updateTransform, so figures can be handed to the
 * painter in logical units. Line, curve and closed figures are built as a QPainterPath, which
 * joins path_ inside a path bracket and otherwise goes to drawShape with the selected pen and
 * brush; text and images are painted directly. Selecting an object copies it from the table into
 * the state. A path runs from beginPath through endPath to a call that paints it or clips with it,
 * and that call empties it. State saves and painter saves are made and undone in pairs.
 */
#include "platform/graphics/MetafileDevice.h"

#include <QFontMetricsF>
#include <QPainterPathStroker>
#include <QtMath>
#include <cmath>
#include <cstring>

namespace metafile {

namespace {

// The fixed modes run from 2 to 6 without a gap, so mode minus kMapLoMetric indexes the table
// below: mode 4 takes entry 2, 0.254 mm.
constexpr uint32_t kMapText = 1, kMapLoMetric = 2, kMapTwips = 6, kMapIsotropic = 7, kMapAnisotropic = 8;
// Millimetres in a logical unit of the fixed map modes, MM_LOMETRIC to MM_TWIPS.
constexpr double kMillimetresPerUnit[] = {0.1, 0.01, 0.254, 0.0254, 25.4 / 1440};
// kMoveTo (6) contains the bits of kLineTo and kBezierTo, so a type has to be compared as a whole
// once the close bit is masked off, not tested bit by bit.
constexpr uint8_t kCloseFigure = 1, kLineTo = 2, kBezierTo = 4, kMoveTo = 6;
// These values overlap: centre (6) contains the right bit (2), and baseline (24) contains the
// bottom bit (8). Test the wider value first and against its full mask.
constexpr uint32_t kAlignRight = 2, kAlignCenter = 6, kAlignBottom = 8, kAlignBaseline = 24;

Qt::PenStyle penStyle(uint32_t style) {
  static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine,       Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                             Qt::DashDotDotLine,  Qt::NoPen,    Qt::SolidLine};
  // The low four bits hold the line style; the cap and join bits above them are read in makePen.
  // Values past the table give a solid line.
  const uint32_t index = style & 0x0F;
  return index < std::size(kStyles) ? kStyles[index] : Qt::SolidLine;
}

Qt::BrushStyle hatchStyle(uint32_t hatch) {
  static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  return hatch < std::size(kHatches) ? kHatches[hatch] : Qt::SolidPattern;
}

// The parametric angle (degrees, counter-clockwise on the screen) at which the radial from the
// centre of `box` through `p` meets the ellipse: Qt's arcs take this angle, GDI gives radials.
double ellipseAngle(const QRectF& box, QPointF p) {
  // Dividing by the half axes turns the ellipse into a unit circle, and the y difference is
  // reversed because y grows downwards. In a 200 by 100 box at the origin, (200, 50) gives 0
  // degrees and (100, 0) gives 90.
  const double a = box.width() / 2, b = box.height() / 2;
  // A box without width or height has no usable radial, and the division below would be by zero.
  if (a == 0 || b == 0) return 0;
  return qRadiansToDegrees(std::atan2((box.center().y() - p.y()) / b, (p.x() - box.center().x()) / a));
}

// From one angle to the other in the arc direction; equal angles are the whole ellipse.
double sweepBetween(double from, double to, bool clockwise) {
  // Both angles come from atan2, so their difference is at least -360, and adding 720 keeps fmod's
  // result from being negative. Counter-clockwise from 350 to 10 is 380 mod 360, a sweep of 20;
  // clockwise from 90 to 0 gives 90, returned as -90.
  double sweep = std::fmod((clockwise ? from - to : to - from) + 720, 360);
  if (sweep == 0) sweep = 360;
  return clockwise ? -sweep : sweep;
}

// White, light grey, grey, dark grey, black and the null brush.
std::optional<QBrush> stockBrush(uint32_t index) {
  static const QColor kBrushes[] = {Qt::white, QColor(192, 192, 192), QColor(128, 128, 128), QColor(64, 64, 64), Qt::black};
  if (index < std::size(kBrushes)) return QBrush(kBrushes[index]);
  // The null brush is a real result that switches filling off; nullopt means the index is no stock
  // brush, which lets selectStockObject go on to the pens.
  if (index == 5) return QBrush(Qt::NoBrush);
  return std::nullopt;
}

bool finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

float RecordReader::f32(size_t at) const {
  // u32 checks the bounds and settles the byte order; memcpy then reinterprets the bits without
  // breaking the aliasing rules.
  const uint32_t bits = u32(at);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Red is in the low byte: 0x00336699 gives red 0x99, green 0x66 and blue 0x33. The top byte is
// ignored.
QColor colorRef(uint32_t value) { return QColor(value & 0xFF, value >> 8 & 0xFF, value >> 16 & 0xFF); }

QPen makePen(uint32_t style, int width, uint32_t color) {
  static constexpr Qt::PenCapStyle kCaps[] = {Qt::RoundCap, Qt::SquareCap, Qt::FlatCap};
  static constexpr Qt::PenJoinStyle kJoins[] = {Qt::RoundJoin, Qt::BevelJoin, Qt::MiterJoin};
  // Style 0x2100 gives cap 1 (square) and join 2 (miter). Values past either table fall back to
  // round.
  const uint32_t cap = style >> 8 & 0xF, join = style >> 12 & 0xF;
  // Width 0 is one device pixel whatever the mapping: Qt's cosmetic pen.
  QPen pen(colorRef(color), std::max(0, width), penStyle(style));
  pen.setCapStyle(cap < std::size(kCaps) ? kCaps[cap] : Qt::RoundCap);
  pen.setJoinStyle(join < std::size(kJoins) ? kJoins[join] : Qt::RoundJoin);
  return pen;
}

// Only style 2 uses the hatch; every style other than 1 and 2 becomes a solid brush of the given
// colour.
QBrush makeBrush(uint32_t style, uint32_t color, uint32_t hatch) {
  switch (style) {
    case 1: return QBrush(Qt::NoBrush);
    case 2: return QBrush(colorRef(color), hatchStyle(hatch));
    default: return QBrush(colorRef(color));
  }
}

FontObject makeFont(int height, int escapement, int weight, bool italic, bool underline, bool strikeOut,
                    const QString& face) {
  FontObject f;
  f.font.setFamily(face.isEmpty() ? QStringLiteral("DejaVu Sans") : face);
  f.font.setWeight(weight >= 600 ? QFont::Bold : QFont::Normal);
  f.font.setItalic(italic);
  f.font.setUnderline(underline);
  f.font.setStrikeOut(strikeOut);
  // Height and escapement stay outside the QFont because their signs and units matter: text()
  // derives the pixel size, scale and rotation from them when it draws.
  f.height = height;
  f.escapement = escapement;
  return f;
}

Device::Device(QPainter& painter, const QTransform& output) : painter_(painter), output_(output) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  state_.font = makeFont(-12, 0, 400, false, false, false, {});
  updateTransform();
}

Device::~Device() {
  for (size_t i = 0; i < saved_.size(); ++i) painter_.restore();
}

// Rebuilds the painter's transform from the state. Whatever changes a mapping field, the world
// transform or the reference resolution must call this, or later figures land by the old mapping.
// If no branch applies, as for mode 8 with a zero window extent, the page step stays the identity.
void Device::updateTransform() {
  QTransform page;
  const bool mapped = state_.mapMode == kMapIsotropic || state_.mapMode == kMapAnisotropic || windowFillsOutput_;
  if (mapped && state_.windowExt.width() != 0 && state_.windowExt.height() != 0) {
    // With no viewport extent set, the window maps onto a unit square, which output_ then has to
    // stretch over the target. With a 200 by 100 window at origin 0, the point (50, 25) becomes
    // (0.25, 0.25).
    const QSizeF viewport = windowFillsOutput_ && !state_.hasViewportExt ? QSizeF(1, 1) : state_.viewportExt;
    double sx = viewport.width() / state_.windowExt.width(), sy = viewport.height() / state_.windowExt.height();
    // Both axes take the smaller scale but keep their own signs, so a flipped axis stays flipped:
    // 2 and -3 become 2 and -2.
    if (state_.mapMode == kMapIsotropic) {
      const double s = std::min(std::abs(sx), std::abs(sy));
      sx = std::copysign(s, sx), sy = std::copysign(s, sy);
    }
    page = QTransform::fromTranslate(-state_.windowOrg.x(), -state_.windowOrg.y()) * QTransform::fromScale(sx, sy) *
           QTransform::fromTranslate(state_.viewportOrg.x(), state_.viewportOrg.y());
  } else if (state_.mapMode >= kMapLoMetric && state_.mapMode <= kMapTwips && !windowFillsOutput_) {
    page = fixedMapping();
  } else if (state_.mapMode == kMapText) {
    page = QTransform::fromTranslate(state_.viewportOrg.x() - state_.windowOrg.x(),
                                     state_.viewportOrg.y() - state_.windowOrg.y());
  }
  // QTransform products apply from left to right: world, page, then output. This replaces the
  // painter's transform instead of adding to it, so output_ must already hold any placement the
  // caller wants.
  painter_.setTransform(state_.world * page * output_);
}

// Fixed units of length, y growing upwards, on the reference device's resolution.
QTransform Device::fixedMapping() const {
  // At the default 96 / 25.4 pixels a millimetre, 254 units of mode 2 are 25.4 mm, or 96 pixels.
  // The negative y scale below makes larger y values lie higher up.
  const double millimetres = kMillimetresPerUnit[state_.mapMode - kMapLoMetric];
  return QTransform::fromTranslate(-state_.windowOrg.x(), -state_.windowOrg.y()) *
         QTransform::fromScale(pixelsPerMillimetre_.width() * millimetres, -pixelsPerMillimetre_.height() * millimetres) *
         QTransform::fromTranslate(state_.viewportOrg.x(), state_.viewportOrg.y());
}

// In mode 2 `t` acts on points before the existing world transform, in mode 3 after it. An unknown
// mode changes nothing.
void Device::modifyWorldTransform(const QTransform& t, uint32_t mode) {
  switch (mode) {
    case 1: state_.world = QTransform(); break;         // identity
    case 2: state_.world = t * state_.world; break;     // left multiply
    case 3: state_.world = state_.world * t; break;     // right multiply
    case 4: state_.world = t; break;                    // set
    default: return;
  }
  updateTransform();
}

// Later records name objects by slot number alone, so freed slots have to be reused in this order:
// with 0, 1 and 2 taken and 1 deleted, the next object becomes 1.
void Device::createObject(GdiObject object) {
  uint32_t index = 0;
  while (objects_.count(index)) ++index;
  objects_[index] = std::move(object);
}

// An object already in the slot is replaced. A pen, brush or font selected from it stays in use,
// since the state holds a copy.
void Device::createObjectAt(uint32_t index, GdiObject object) { objects_[index] = std::move(object); }

void Device::selectObject(uint32_t index) {
  // The high bit marks a stock object: 0x80000005 is the null brush and 0x80000007 the black pen.
  if (index & 0x80000000u) return selectStockObject(index & 0x7FFFFFFFu);
  const auto found = objects_.find(index);
  // Selecting an empty slot keeps the current selection, and so does a region or OtherObject,
  // which the visitor below passes over.
  if (found == objects_.end()) return;
  std::visit([this](const auto& o) {
    using T = std::decay_t<decltype(o)>;
    if constexpr (std::is_same_v<T, PenObject>) state_.pen = o.pen;
    else if constexpr (std::is_same_v<T, BrushObject>) state_.brush = o.brush;
    else if constexpr (std::is_same_v<T, FontObject>) state_.font = o;
  }, found->second);
}

void Device::selectStockObject(uint32_t index) {
  if (const std::optional<QBrush> brush = stockBrush(index)) state_.brush = *brush;
  else if (index == 6) state_.pen = QPen(QColor(Qt::white), 0);
  else if (index == 7) state_.pen = QPen(QColor(Qt::black), 0);
  else if (index == 8) state_.pen = QPen(Qt::NoPen);
}

void Device::deleteObject(uint32_t index) { objects_.erase(index); }

// Looks up a brush without selecting it. An empty slot or an object of another kind gives nullopt.
std::optional<QBrush> Device::brushAt(uint32_t index) const {
  if (index & 0x80000000u) return stockBrush(index & 0x7FFFFFFFu);
  const auto found = objects_.find(index);
  if (found == objects_.end()) return std::nullopt;
  if (const auto* brush = std::get_if<BrushObject>(&found->second)) return brush->brush;
  return std::nullopt;
}

// The pointer leads into the object table, so it holds only until that slot is replaced or
// deleted.
const QRegion* Device::regionAt(uint32_t index) const {
  const auto found = objects_.find(index);
  if (found == objects_.end()) return nullptr;
  const auto* region = std::get_if<RegionObject>(&found->second);
  return region ? &region->region : nullptr;
}

// The two saves belong together: the painter's own save carries the clip, which State does not
// hold, and restoreState and the destructor count on one painter save for each entry.
void Device::saveState() {
  saved_.push_back(state_);
  painter_.save();
}

void Device::restoreState(int relative) {
  // A negative number counts back from the newest save, a positive one names a saved level from
  // the oldest. With three saved, -1 pops one and 1 pops 3 - 1 + 1 = 3. The 64-bit type keeps the
  // negation of the smallest int from overflowing.
  const int64_t count = relative < 0 ? -int64_t{relative} : int64_t(saved_.size()) - relative + 1;
  // Zero, or a level that does not exist, leaves everything as it is: with three saved, 0 would
  // give a count of 4.
  if (count <= 0 || count > int64_t(saved_.size())) return;
  for (int64_t i = 0; i < count; ++i) {
    state_ = saved_.back();
    saved_.pop_back();
    painter_.restore();
  }
  // The window-fills-output flag and the device resolution are not part of State, so the transform
  // the painter restored may predate a change to them and is worked out again.
  updateTransform();
}

// Sets pen, brush and background afresh from the state for each shape, so nothing depends on what
// the painter was last given. The background colour shows in the gaps of hatches and dashed lines
// when the mode is opaque.
void Device::drawShape(const QPainterPath& shape, bool fill, bool stroke) {
  painter_.setBackgroundMode(state_.opaqueBackground ? Qt::OpaqueMode : Qt::TransparentMode);
  painter_.setBackground(state_.backgroundColor);
  painter_.setPen(stroke ? currentPen() : QPen(Qt::NoPen));
  QBrush brush = fill ? state_.brush : QBrush(Qt::NoBrush);
  // Pattern brushes tile device pixels from the device's origin, whatever the mapping.
  if (brush.style() == Qt::TexturePattern) brush.setTransform(painter_.transform().inverted());
  painter_.setBrush(brush);
  painter_.drawPath(shape);
}

QPen Device::currentPen() const {
  QPen pen = state_.pen;
  // GDI's limit is the miter's length over the line's width; Qt measures from the join point.
  pen.setMiterLimit(state_.miterLimit / 2);
  return pen;
}

void Device::addFigure(const QPainterPath& figure, bool fill, bool stroke) {
  // Inside a bracket `fill` and `stroke` are dropped, because the call that later paints the path
  // decides both.
  if (inPath_) path_.addPath(figure);
  else drawShape(figure, fill, stroke);
}

void Device::moveTo(QPointF p) {
  state_.position = p;
  if (inPath_) path_.moveTo(p);
}

void Device::lineTo(QPointF p) {
  if (inPath_) {
    path_.lineTo(p);
  } else {
    QPainterPath line(state_.position);
    line.lineTo(p);
    drawShape(line, false, true);
  }
  state_.position = p;
}

void Device::polyline(const std::vector<QPointF>& points) {
  if (points.empty()) return;
  QPainterPath line(points[0]);
  for (size_t i = 1; i < points.size(); ++i) line.lineTo(points[i]);
  if (inPath_) path_.addPath(line);
  else drawShape(line, false, true);
}

void Device::polylineTo(const std::vector<QPointF>& points) {
  for (const QPointF& p : points) lineTo(p);
}

void Device::polyBezier(const std::vector<QPointF>& points) {
  if (points.empty()) return;
  const QPointF start = points[0];
  moveTo(start);
  const std::vector<QPointF> rest(points.begin() + 1, points.end());
  if (inPath_) return polyBezierTo(rest);
  QPainterPath curve(start);
  // Each curve takes three points after the start, so 7 points make two curves; one or two points
  // left over are ignored.
  for (size_t i = 0; i + 2 < rest.size(); i += 3) curve.cubicTo(rest[i], rest[i + 1], rest[i + 2]);
  drawShape(curve, false, true);
}

void Device::polyBezierTo(const std::vector<QPointF>& points) {
  QPainterPath curve(state_.position);
  for (size_t i = 0; i + 2 < points.size(); i += 3) {
    curve.cubicTo(points[i], points[i + 1], points[i + 2]);
    state_.position = points[i + 2];
  }
  // connectPath carries on the open subpath, where addPath would start a separate one and break
  // the outline.
  if (inPath_) path_.connectPath(curve);
  else drawShape(curve, false, true);
}

void Device::polygon(const std::vector<QPointF>& points) { polyPolygon({points}); }

// The polygons share one path so that the fill rule works across them: under odd-even fill, a
// square inside another leaves a hole.
void Device::polyPolygon(const std::vector<std::vector<QPointF>>& polygons) {
  QPainterPath shape;
  shape.setFillRule(state_.fillRule);
  for (const auto& points : polygons) {
    if (points.empty()) continue;
    shape.moveTo(points[0]);
    for (size_t i = 1; i < points.size(); ++i) shape.lineTo(points[i]);
    shape.closeSubpath();
  }
  if (inPath_) path_.addPath(shape);
  else drawShape(shape, true, true);
}

void Device::rectangle(const QRectF& rect) {
  QPainterPath shape;
  // Corners may come in either order; normalizing turns a negative width or height into a positive
  // one.
  shape.addRect(rect.normalized());
  if (inPath_) path_.addPath(shape);
  else drawShape(shape, true, true);
}

void Device::roundRect(const QRectF& rect, QSizeF corner) {
  QPainterPath shape;
  // `corner` is the full width and height of the corner ellipse while Qt wants radii, so 20 by 10
  // becomes 10 and 5.
  shape.addRoundedRect(rect.normalized(), corner.width() / 2, corner.height() / 2);
  if (inPath_) path_.addPath(shape);
  else drawShape(shape, true, true);
}

void Device::ellipse(const QRectF& rect) {
  QPainterPath shape;
  shape.addEllipse(rect.normalized());
  if (inPath_) path_.addPath(shape);
  else drawShape(shape, true, true);
}

// Turns the two radials into a start angle and a signed sweep. From the right-hand side to the
// top, the sweep is 90 counter-clockwise or -270 clockwise.
void Device::arc(ArcKind kind, const QRectF& box, QPointF start, QPointF end) {
  const QRectF r = box.normalized();
  const double from = ellipseAngle(r, start);
  const double sweep = sweepBetween(from, ellipseAngle(r, end), state_.arcClockwise);
  QPainterPath figure;
  // Starting a pie at the centre makes arcTo add the first radial, and closing the figure adds the
  // second. A chord starts on the ellipse, so closing it draws the straight edge.
  if (kind == ArcKind::Pie) figure.moveTo(r.center());
  else if (kind == ArcKind::ArcTo) figure.moveTo(state_.position);
  else figure.arcMoveTo(r, from);
  figure.arcTo(r, from, sweep);  // a line from the current point to the arc's start first
  const bool closed = kind == ArcKind::Pie || kind == ArcKind::Chord;
  if (closed) figure.closeSubpath();
  // Only ArcTo starts from the current position and moves it; the other kinds leave it alone.
  if (kind == ArcKind::ArcTo) {
    state_.position = figure.currentPosition();
    if (inPath_) return path_.connectPath(figure);
  }
  addFigure(figure, closed, true);
}

void Device::angleArc(QPointF center, double radius, double startDegrees, double sweepDegrees) {
  // An infinite or NaN argument skips the arc and leaves the current position as it was.
  if (!finite({radius, startDegrees, sweepDegrees})) return;
  QPainterPath figure(state_.position);
  figure.arcTo(QRectF(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius), startDegrees, sweepDegrees);
  state_.position = figure.currentPosition();
  if (inPath_) path_.connectPath(figure);
  else drawShape(figure, false, true);
}

void Device::polyDraw(const std::vector<QPointF>& points, std::string_view types) {
  QPainterPath figure(state_.position);
  // The shorter of the two lists sets the limit. Types 6, 2, 3 with three points draw a closed
  // triangle: move, line, then line with the close bit.
  for (size_t i = 0; i < points.size() && i < types.size(); ++i) {
    const uint8_t type = static_cast<uint8_t>(types[i]) & ~kCloseFigure;
    if (type == kMoveTo) {
      figure.moveTo(points[i]);
    } else if (type == kLineTo) {
      figure.lineTo(points[i]);
    } else if (type == kBezierTo && i + 2 < points.size()) {
      figure.cubicTo(points[i], points[i + 1], points[i + 2]);
      i += 2;
    }
    // After a Bezier, `i` is already at its third point, so the close bit is read from the curve's
    // end point.
    if (static_cast<uint8_t>(types[i]) & kCloseFigure) figure.closeSubpath();
  }
  state_.position = figure.currentPosition();
  if (inPath_) path_.connectPath(figure);
  else drawShape(figure, false, true);
}

void Device::text(QPointF at, const QString& text, std::optional<QRectF> opaque, const std::vector<double>& advances) {
  if (opaque) painter_.fillRect(*opaque, state_.backgroundColor);
  QFont font = state_.font.font;
  // Heights are logical units; negative is the character height, positive the cell height.
  const double height = std::max<double>(1, std::abs(double(state_.font.height)));
  // QFont needs a whole pixel size above zero, so the height is held between 1 and 65536 and loses
  // its fraction.
  font.setPixelSize(static_cast<int>(std::min<double>(height, 1 << 16)));
  const QFontMetricsF metrics(font);
  // A positive height covers ascent and descent together, so the font is shrunk to fit: if a 20
  // pixel font measures 25 high, the scale is 0.8.
  const double scale = state_.font.height > 0 ? height / metrics.height() : 1.0;
  double width = metrics.horizontalAdvance(text) * scale;
  // Given advances are already in logical units, so their sum replaces the measured width without
  // scaling.
  if (!advances.empty()) {
    width = 0;
    for (double advance : advances) width += advance;
  }
  QPointF origin = at;
  if ((state_.textAlign & kAlignCenter) == kAlignCenter) origin.rx() -= width / 2;
  else if (state_.textAlign & kAlignRight) origin.rx() -= width;
  painter_.save();
  painter_.translate(origin);
  // Escapement is in tenths of a degree counter-clockwise, while Qt turns clockwise: 900 becomes
  // -90 and the text reads upwards.
  if (state_.font.escapement) painter_.rotate(-(state_.font.escapement / 10.0));  // -2^31 has no int negation
  painter_.scale(scale, scale);
  const uint32_t vertical = state_.textAlign & kAlignBaseline;
  // The distance from the reference point down to the baseline: none for baseline alignment, up by
  // the descent for bottom, down by the ascent for top.
  const double baseline = vertical == kAlignBaseline ? 0 : vertical == kAlignBottom ? -metrics.descent() : metrics.ascent();

  if (state_.opaqueBackground && !opaque)
    painter_.fillRect(QRectF(0, baseline - metrics.ascent(), width / scale, metrics.height()), state_.backgroundColor);
  // Glyphs go through their outlines: Qt's glyph cache fails on the huge or degenerate sizes a
  // metafile's mapping can give.
  QPainterPath glyphs;
  if (advances.empty()) {
    glyphs.addText(QPointF(0, baseline), font, text);
  } else {
    double x = 0;
    // `x` adds up in logical units and is divided by the scale because the painter is already
    // scaled. Advances 10, 12 and 8 place characters at 0, 10 and 22; characters without an
    // advance are not drawn.
    for (qsizetype i = 0; i < text.size() && size_t(i) < advances.size(); x += advances[size_t(i)], ++i)
      glyphs.addText(QPointF(x / scale, baseline), font, text.mid(i, 1));
  }
  painter_.fillPath(glyphs, state_.textColor);
  painter_.restore();
}

void Device::image(const QRectF& target, const QImage& image, const QRectF& source) {
  painter_.drawImage(target, image, source);
}

// Drops whatever path was there and starts at the current position, so a lineTo that comes first
// has its starting point.
void Device::beginPath() {
  path_ = QPainterPath();
  path_.moveTo(state_.position);
  inPath_ = true;
}

// The fill rule is taken when the path is filled, not when it was begun, so a change made in
// between counts.
void Device::fillPath() {
  path_.setFillRule(state_.fillRule);
  drawShape(path_, true, false);
  path_ = QPainterPath();
}

void Device::strokePath() {
  drawShape(path_, false, true);
  path_ = QPainterPath();
}

void Device::strokeAndFillPath() {
  path_.setFillRule(state_.fillRule);
  drawShape(path_, true, true);
  path_ = QPainterPath();
}

void Device::flattenPath() {
  QPainterPath flat;
  flat.setFillRule(path_.fillRule());
  // toSubpathPolygons replaces the curves with short straight lines; the fill rule is copied first
  // because a new path starts with odd-even.
  for (const QPolygonF& polygon : path_.toSubpathPolygons()) flat.addPolygon(polygon);
  path_ = flat;
}

void Device::widenPath() {
  QPen pen = currentPen();
  // A null pen covers nothing, so the path is left as it is.
  if (pen.style() == Qt::NoPen) return;
  // The stroker needs a real width, so a one-pixel cosmetic pen is widened as one logical unit.
  if (pen.widthF() <= 0) pen.setWidthF(1);
  // Merged into outlines that fill alike under either fill rule.
  path_ = QPainterPathStroker(pen).createStroke(path_).simplified();
}

void Device::selectClipPath(uint32_t mode) {
  // The path is in logical units and is placed by the transform in force now; later mapping
  // changes do not move the clip.
  painter_.setClipPath(path_, mode == 5 ? Qt::ReplaceClip : Qt::IntersectClip);
  path_ = QPainterPath();
}

// Can only narrow a clip that is in force. The wider one returns through restoreState, as the
// painter's save holds it.
void Device::intersectClipRect(const QRectF& rect) { painter_.setClipRect(rect.normalized(), Qt::IntersectClip); }

void Device::resetClip() { painter_.setClipping(false); }

}  // namespace metafile
