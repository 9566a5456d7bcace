/*
 * Turns the bytes of a Windows or enhanced metafile into a Layout and plays its records through a
 * painter. layoutOf picks the format from the leading bytes; the builder for that format works out
 * the size in pixels, the source rectangle and the view of the records. play then maps that source
 * onto a target rectangle and hands the records to the matching player. Loading runs this path
 * once as a trial before any member changes, and drawing runs it again from the stored bytes, as
 * no Layout is kept.
 */
#include "platform/graphics/Metafile.h"

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <cmath>
#include <optional>

#include "platform/graphics/BmpReader.h"
#include "platform/graphics/MetafilePlayers.h"

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr size_t kPlaceableSize = 22;
constexpr size_t kEmfHeaderMinimum = 88;
constexpr int kScreenDpi = 96;
constexpr int kHundredthMillimetresAnInch = 2540;

[[noreturn]] void refuse(const std::string& why) { throw EInvalidGraphic("Invalid metafile: " + why); }

// MulDiv: a * b / c rounded to the nearest.
int mulDiv(int64_t a, int64_t b, int64_t c) {
  // Half the divisor is added away from zero, so negative values round like positive ones: 1000 *
  // 96 / 1440 gives 96720 / 1440 = 67, and -1000 gives -67. `c` must be positive.
  const int64_t product = a * b;
  return static_cast<int>((product >= 0 ? product + c / 2 : product - c / 2) / c);
}

struct Layout {
  bool enhanced = false;
  int width = 0, height = 0;
  QRectF source;          // the picture in the coordinates its records start in
  QSizeF pixelsPerMillimetre{kScreenDpi / 25.4, kScreenDpi / 25.4};  // of the reference device
  // A view into the caller's bytes, so a Layout must not be used after they are moved or freed.
  std::string_view records;
};

Layout placeable(std::string_view bytes) {
  const metafile::RecordReader r(bytes);
  // Covers both headers, 40 bytes, so the fixed offsets below and the final substr stay in range.
  r.need(0, kPlaceableSize + 18);
  const QRectF box(QPointF(r.i16(6), r.i16(8)), QPointF(r.i16(10), r.i16(12)));
  const uint16_t inch = r.u16(14);
  if (inch == 0) refuse("the placeable header gives no units an inch");
  const uint16_t type = r.u16(kPlaceableSize), headerWords = r.u16(kPlaceableSize + 2);
  if ((type != 1 && type != 2) || headerWords != 9) refuse("the Windows metafile header is wrong");
  Layout layout;
  layout.width = mulDiv(static_cast<int64_t>(box.width()), kScreenDpi, inch);
  layout.height = mulDiv(static_cast<int64_t>(box.height()), kScreenDpi, inch);
  layout.source = box;
  layout.records = bytes.substr(kPlaceableSize + 18);
  return layout;
}

// Nine header words are the 18 bytes that plain skips. A bare WMF has no signature, so these three
// fields together identify it.
bool isWmfHeader(const metafile::RecordReader& r, size_t at) {
  const uint16_t type = r.u16(at), headerWords = r.u16(at + 2), version = r.u16(at + 4);
  return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

constexpr uint16_t kSetWindowOrg = 0x020B;
constexpr uint16_t kSetWindowExt = 0x020C;

// The first window origin and extent the records set, walking them by their sizes.
struct WindowRecords {
  std::optional<QPointF> origin;
  std::optional<QSizeF> extent;
};

WindowRecords windowRecords(std::string_view records) {
  WindowRecords window;
  const metafile::RecordReader r(records);
  // Ten bytes hold a size, a function and two 16-bit parameters. The walk ends at the first
  // extent, so an origin set after it is not seen.
  for (size_t at = 0; r.has(at, 10) && !window.extent; ) {
    const uint64_t size = uint64_t{r.u32(at)} * 2;
    const uint16_t function = r.u16(at + 4);
    // Sizes count 16-bit words and include the 6-byte record head; a size of zero would keep the
    // loop in place forever. Function 0 ends the records.
    if (size < 6 || function == 0) break;
    // The parameters are stored y first, hence x at 8 and y at 6.
    if (function == kSetWindowOrg && !window.origin) window.origin = QPointF(r.i16(at + 8), r.i16(at + 6));
    if (function == kSetWindowExt) window.extent = QSizeF(r.i16(at + 8), r.i16(at + 6));
    at += size;
  }
  return window;
}

// The extent of what the records draw, in their logical units, when they set no window.
QRectF drawnExtent(std::string_view records) {
  QPicture picture;
  QPainter painter(&picture);
  {
    // The inner scope destroys the device while the painter is still active, since its destructor
    // undoes saved states on that painter.
    metafile::Device device(painter, QTransform());
    metafile::PlayWmf(records, device);
  }
  painter.end();
  return picture.boundingRect();
}

// A metafile without the placeable header, as the clipboard and OLE presentations keep it: its
// bounds are the window its records set (origin and extent), or else the extent of what they
// draw, one logical unit a pixel.
Layout plain(std::string_view bytes) {
  const metafile::RecordReader r(bytes);
  r.need(0, 18);
  if (!isWmfHeader(r, 0)) refuse("the Windows metafile header is wrong");
  Layout layout;
  layout.records = bytes.substr(18);
  const WindowRecords window = windowRecords(layout.records);
  if (window.extent)
    layout.source = QRectF(window.origin.value_or(QPointF()), *window.extent);
  else
    layout.source = drawnExtent(layout.records);
  // A negative extent mirrors the picture: `source` keeps the sign while the reported size is
  // positive.
  layout.width = static_cast<int>(std::min(std::abs(layout.source.width()), double(INT32_MAX)));
  layout.height = static_cast<int>(std::min(std::abs(layout.source.height()), double(INT32_MAX)));
  return layout;
}

Layout enhanced(std::string_view bytes) {
  const metafile::RecordReader r(bytes);
  r.need(0, kEmfHeaderMinimum);
  const uint32_t headerSize = r.u32(4);
  if (headerSize < kEmfHeaderMinimum || headerSize > bytes.size()) refuse("the header size is wrong");
  const QRect frame(QPoint(r.i32(24), r.i32(28)), QPoint(r.i32(32), r.i32(36)));
  const double deviceX = r.i32(72), deviceY = r.i32(76), millimetresX = r.i32(80), millimetresY = r.i32(84);
  Layout layout;
  layout.enhanced = true;
  // QRect counts its right edge as inside, so width() would be one too large. Subtracting the
  // edges in 64 bits also avoids overflow: a frame from 0 to 5080 gives 192 pixels.
  layout.width = mulDiv(int64_t{frame.right()} - frame.left(), kScreenDpi, kHundredthMillimetresAnInch);
  layout.height = mulDiv(int64_t{frame.bottom()} - frame.top(), kScreenDpi, kHundredthMillimetresAnInch);
  // These values are divisors or scales. With 1920 pixels over 480 mm, sx is 0.04, and a frame
  // 2540 wide covers 101.6 device pixels.
  if (deviceX > 0 && deviceY > 0 && millimetresX > 0 && millimetresY > 0) {
    // The frame in the reference device's pixels, the space the records draw in.
    const double sx = deviceX / (millimetresX * 100), sy = deviceY / (millimetresY * 100);
    layout.source = QRectF(QPointF(frame.left() * sx, frame.top() * sy), QPointF(frame.right() * sx, frame.bottom() * sy));
    layout.pixelsPerMillimetre = QSizeF(deviceX / millimetresX, deviceY / millimetresY);
  } else {
    // Without a usable device size the header's bounds serve as source, and pixelsPerMillimetre
    // keeps its default.
    layout.source = QRectF(QPointF(r.i32(8), r.i32(12)), QPointF(r.i32(16), r.i32(20)));
  }
  layout.records = bytes;
  return layout;
}

Layout layoutOf(std::string_view bytes) {
  const metafile::RecordReader r(bytes);
  // The length tests come before the reads, so short or empty input reaches the refusal at the
  // end.
  if (bytes.size() >= 4 && r.u32(0) == kPlaceableKey) return placeable(bytes);
  if (bytes.size() >= 44 && r.u32(0) == 1 && r.u32(40) == kEmfSignature) return enhanced(bytes);
  if (bytes.size() >= 18 && isWmfHeader(r, 0)) return plain(bytes);
  refuse("neither a Windows metafile nor an enhanced metafile");
}

void play(const Layout& layout, QPainter& painter, const QRectF& target) {
  // The enhanced branch divides by both sides.
  if (layout.source.width() == 0 || layout.source.height() == 0) return;
  if (layout.enhanced) {
    // Qt applies the left factor first: with source left 100, width 200 and target left 10, width
    // 50, x = 150 becomes 50, then 12.5, then 22.5.
    const QTransform output = QTransform::fromTranslate(-layout.source.left(), -layout.source.top()) *
                              QTransform::fromScale(target.width() / layout.source.width(),
                                                    target.height() / layout.source.height()) *
                              QTransform::fromTranslate(target.left(), target.top());
    metafile::Device device(painter, output);
    device.setDeviceResolution(layout.pixelsPerMillimetre);
    metafile::PlayEmf(layout.records, device);
    return;
  }
  // Here `output` takes the unit square to the target, and the window set below is what fills it.
  // Records that set their own window replace these starting values.
  const QTransform output = QTransform::fromScale(target.width(), target.height()) *
                            QTransform::fromTranslate(target.left(), target.top());
  metafile::Device device(painter, output);
  device.setWindowFillsOutput(true);
  device.setWindowOrg(layout.source.topLeft());
  device.setWindowExt(layout.source.size());
  metafile::PlayWmf(layout.records, device);
}

}  // namespace

void TMetafile::LoadFromStream(TStream& stream) {
  std::string data = stream.ReadString(stream.Size() - stream.Position());
  const Layout layout = layoutOf(data);
  // Reversed bounds give negative sides, which are refused here too; the product is taken in 64
  // bits so that it cannot overflow.
  if (layout.width < 0 || layout.height < 0 || int64_t{layout.width} * layout.height > kMaxBitmapPixels)
    refuse("the picture is too large");
  QImage scratch(1, 1, QImage::Format_RGB32);
  QPainter painter(&scratch);
  play(layout, painter, QRectF(0, 0, 1, 1));
  painter.end();
  enhanced_ = layout.enhanced;
  width_ = layout.width;
  height_ = layout.height;
  // Moved only after the trial play, because layout.records points into `data`.
  data_ = std::move(data);
  Changed();
}

void TMetafile::SaveToStream(TStream& stream) const { stream.WriteString(data_); }

void TMetafile::Draw(QPainter& painter, const QRect& rect) const {
  // layoutOf would refuse empty bytes.
  if (data_.empty()) return;
  painter.save();
  painter.setClipRect(rect, Qt::IntersectClip);
  // For a WMF with neither placeable header nor window, layoutOf plays the records to measure
  // them, so each draw plays them twice.
  play(layoutOf(data_), painter, rect);
  painter.restore();
}

void TMetafile::Assign(const TPersistent& source) {
  if (const auto* metafile = dynamic_cast<const TMetafile*>(&source)) {
    // The source's bytes passed their checks when loaded, so they are copied with their derived
    // size and not played again.
    data_ = metafile->data_;
    enhanced_ = metafile->enhanced_;
    width_ = metafile->width_;
    height_ = metafile->height_;
    Changed();
    return;
  }
  TGraphic::Assign(source);
}
