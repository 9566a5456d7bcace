// Small generated metafiles, one for each group of records (arcs, fixed map modes, bit block
// transfers and their raster operations, regions, pattern brushes, spaced text, miter limits,
// path widening and flattening), played onto a white 100 x 50 bitmap and checked at known points.

#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/Metafile.h"

namespace {

using Bytes = std::string;

void put16(Bytes& out, uint32_t v) {
  out += static_cast<char>(v);
  out += static_cast<char>(v >> 8);
}
void put32(Bytes& out, uint32_t v) {
  put16(out, v);
  put16(out, v >> 16);
}

// A 24-bit DIB (info header, bottom-up rows) of `width` x `rows` pixels whose header says
// `height`; colour(x, y) counts y from the top of the whole picture.
Bytes dib(int width, int height, const std::function<QRgb(int, int)>& colour, int rows = -1) {
  if (rows < 0) rows = height;
  const int stride = (3 * width + 3) & ~3;
  Bytes out;
  for (uint32_t v : {40u, uint32_t(width), uint32_t(height)}) put32(out, v);
  put16(out, 1);
  put16(out, 24);
  for (uint32_t v : {0u, uint32_t(stride * rows), 2835u, 2835u, 0u, 0u}) put32(out, v);
  for (int row = 0; row < rows; ++row) {
    const int y = height - 1 - row;
    for (int x = 0; x < width; ++x) {
      const QRgb c = colour(x, y);
      out += static_cast<char>(qBlue(c));
      out += static_cast<char>(qGreen(c));
      out += static_cast<char>(qRed(c));
    }
    out.append(size_t(stride - 3 * width), '\0');
  }
  return out;
}

constexpr QRgb kRed = qRgb(255, 0, 0), kGreen = qRgb(0, 255, 0), kBlue = qRgb(0, 0, 255), kWhite = qRgb(255, 255, 255),
               kBlack = qRgb(0, 0, 0), kYellow = qRgb(255, 255, 0), kCyan = qRgb(0, 255, 255);

// 20 x 20: yellow, white over cyan, black, in 10 x 10 quarters.
QRgb quarters(int x, int y) { return y < 10 ? (x < 10 ? kYellow : kWhite) : (x < 10 ? kCyan : kBlack); }

// --- enhanced metafiles ---

struct Emf {
  Bytes records;
  Emf& add(uint32_t type, std::initializer_list<uint32_t> fields, const Bytes& tail = {}) {
    put32(records, type);
    put32(records, static_cast<uint32_t>(8 + 4 * fields.size() + tail.size()));
    for (uint32_t f : fields) put32(records, f);
    records += tail;
    return *this;
  }
  // The frame is 100 x 50 screen pixels, recorded on a device of 1000 x 500 pixels over 264 x 132 mm.
  Bytes file() const {
    Emf whole;
    whole.add(1, {0, 0, 99, 49, 0, 0, 2646, 1323, 0x464D4520, 0x10000, 0, 0, 0, 0, 0, 0, 1000, 500, 264, 132});
    whole.records += records;
    whole.add(14, {0, 16, 20});
    return whole.records;
  }
};

uint32_t i(int v) { return static_cast<uint32_t>(v); }
uint32_t f(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return bits;
}

// Brush `slot` of solid `colour` (0x00BBGGRR) selected, no pen.
Emf& solidBrush(Emf& e, uint32_t slot, uint32_t colour) {
  return e.add(39, {slot, 0, colour, 0}).add(37, {slot}).add(37, {0x80000008});
}
// A black cosmetic-style pen of `width` selected.
Emf& blackPen(Emf& e, uint32_t slot, int width, uint32_t style = 0) {
  return e.add(38, {slot, style, i(width), 0, 0}).add(37, {slot});
}

// A bit block transfer record: target, operation, source corner, identity transform, colour,
// usage, then the DIB behind the fixed fields (none when `bitmap` is empty).
Emf& blt(Emf& e, bool stretch, QRect target, uint32_t operation, const Bytes& bitmap = {}, QSize source = {}) {
  const uint32_t fixed = stretch ? 108 : 100;
  const bool has = !bitmap.empty();
  std::vector<uint32_t> fields = {0, 0, 0, 0, i(target.x()), i(target.y()), i(target.width()), i(target.height()), operation, 0, 0,
                                  f(1), 0, 0, f(1), 0, 0, 0, 0, has ? fixed : 0, has ? 40u : 0, has ? fixed + 40 : 0,
                                  has ? uint32_t(bitmap.size() - 40) : 0};
  if (stretch) fields.insert(fields.end(), {i(source.width()), i(source.height())});
  Bytes tail;
  for (uint32_t v : fields) put32(tail, v);
  put32(e.records, stretch ? 77 : 76);
  put32(e.records, static_cast<uint32_t>(8 + tail.size() + bitmap.size()));
  e.records += tail + bitmap;
  return e;
}

// A region's data: header, then rectangles (left, top, right, bottom).
Bytes region(std::initializer_list<QRect> rects) {
  Bytes out;
  for (uint32_t v : {32u, 1u, uint32_t(rects.size()), uint32_t(16 * rects.size()), 0u, 0u, 0u, 0u}) put32(out, v);
  for (const QRect& r : rects)
    for (int v : {r.left(), r.top(), r.right() + 1, r.bottom() + 1}) put32(out, i(v));
  return out;
}

Bytes utf16(const std::string& text) {
  Bytes out;
  for (char c : text) put16(out, uint8_t(c));
  if (out.size() % 4) put16(out, 0);
  return out;
}

// A LOGFONTW of `height` in slot `slot`, selected.
Emf& font(Emf& e, uint32_t slot, int height) {
  Bytes face = utf16("DejaVu Sans");
  face.resize(64, '\0');
  return e.add(82, {slot, i(height), 0, 0, 0, 400, 0, 0}, face).add(37, {slot});
}

// EXTTEXTOUTW of `text` at (x, y) with the text's top at y, optional advances.
Emf& spacedText(Emf& e, int x, int y, const std::string& text, const std::vector<int>& advances) {
  const uint32_t stringAt = 8 + 68;  // after the record header and the fixed fields
  const Bytes characters = utf16(text);
  const uint32_t dxAt = advances.empty() ? 0 : stringAt + uint32_t(characters.size());
  Bytes tail = characters;
  for (int a : advances) put32(tail, i(a));
  return e.add(84, {0, 0, 0, 0, 1, f(1), f(1), i(x), i(y), uint32_t(text.size()), stringAt, 0, 0, 0, 0, 0, dxAt}, tail);
}

// --- placeable Windows metafiles, 100 x 50 units at 96 an inch ---

struct Wmf {
  Bytes records;
  Wmf& add(uint16_t function, std::initializer_list<int> params, const Bytes& tail = {}) {
    put32(records, static_cast<uint32_t>(3 + params.size() + tail.size() / 2));
    put16(records, function);
    for (int p : params) put16(records, static_cast<uint32_t>(p));
    records += tail;
    return *this;
  }
  Bytes file() const {
    Bytes out;
    put32(out, 0x9AC6CDD7);
    for (int v : {0, 0, 0, 100, 50, 96, 0, 0, 0}) put16(out, static_cast<uint32_t>(v));
    const Bytes body = records + Bytes("\x03\0\0\0\0\0", 6);
    for (int v : {1, 9, 0x300}) put16(out, v);
    put32(out, static_cast<uint32_t>(9 + body.size() / 2));
    put16(out, 4);
    put32(out, 100);
    put16(out, 0);
    return out + body;
  }
};

// A region object of one scan holding the rectangles' left/right pairs between top and bottom.
Bytes wmfRegion(int top, int bottom, std::initializer_list<std::pair<int, int>> spans) {
  Bytes scan;
  put16(scan, uint32_t(2 * spans.size()));
  put16(scan, top);
  put16(scan, bottom);
  for (auto [left, right] : spans) {
    put16(scan, left);
    put16(scan, right);
  }
  put16(scan, uint32_t(2 * spans.size()));
  Bytes out;
  for (int v : {0, 6}) put16(out, v);
  put32(out, 0);
  for (int v : {int(22 + scan.size()), 1, int(scan.size()), 0, top, 100, bottom}) put16(out, uint32_t(v));
  return out + scan;
}

// --- the cases ---

struct Check {
  QRect area;
  QRgb colour;
  bool every;  // every pixel of the area has the colour; otherwise some pixel has it
};
Check at(int x, int y, QRgb colour) { return {QRect(x, y, 1, 1), colour, true}; }

struct Case {
  const char* name;
  Bytes file;
  std::vector<Check> checks;
};

std::vector<Case> cases() {
  std::vector<Case> all;
  {
    Emf e;
    solidBrush(e, 1, 0x0000FF);
    e.add(47, {0, 0, 40, 40, 40, 20, 20, 0});   // pie: the top-right quarter
    e.add(46, {50, 0, 90, 40, 90, 20, 50, 20});  // chord: the top half
    all.push_back({"pie and chord", e.file(), {at(28, 12, kRed), at(12, 28, kWhite), at(12, 12, kWhite), at(70, 10, kRed), at(70, 30, kWhite)}});
  }
  {
    Emf e;
    blackPen(e, 1, 3);
    e.add(45, {0, 0, 40, 40, 40, 20, 20, 0});  // arc: the top-right quarter
    e.add(27, {50, 45}).add(41, {70, 25, 15, f(0), f(90)}).add(54, {70, 45});
    all.push_back({"arc and angle arc", e.file(),
                   {at(34, 6, kBlack), at(6, 34, kWhite), at(80, 15, kBlack), at(70, 35, kBlack), at(60, 45, kWhite)}});
  }
  {
    Emf e;
    blackPen(e, 1, 3);
    e.add(57, {2});                                                         // clockwise
    e.add(27, {5, 48}).add(55, {0, 0, 40, 40, 20, 40, 0, 20});             // from 270 degrees to 180
    e.add(54, {95, 20});
    Bytes types("\x06\x02\x03", 3);
    types += '\0';
    e.add(56, {0, 0, 0, 0, 3, 50, 5, 90, 5, 90, 15}, types);  // move, line, line and close
    all.push_back({"arc to, arc direction and poly draw", e.file(),
                   {at(6, 34, kBlack), at(34, 6, kWhite), at(60, 20, kBlack), at(70, 5, kBlack), at(70, 9, kBlack), at(70, 13, kWhite)}});
  }
  {
    Emf e;
    solidBrush(e, 1, 0x0000FF);
    e.add(17, {2}).add(43, {0, 0, 100, i(-100)});  // MM_LOMETRIC: 0.1 mm, y up: 37.9 pixels
    all.push_back({"MM_LOMETRIC", e.file(), {at(30, 30, kRed), at(45, 20, kWhite), at(30, 45, kWhite)}});
  }
  {
    Emf e;
    solidBrush(e, 1, 0x0000FF);
    e.add(17, {6}).add(43, {750, i(-150), 1200, i(-600)});  // MM_TWIPS: 50..80 x 10..40 pixels
    all.push_back({"MM_TWIPS", e.file(), {at(65, 25, kRed), at(45, 25, kWhite), at(65, 45, kWhite)}});
  }
  {
    Emf e;
    solidBrush(e, 1, 0x0000FF);
    e.add(43, {0, 0, 100, 50});
    const Bytes picture = dib(20, 20, quarters);
    blt(e, true, QRect(0, 0, 20, 20), 0x00CC0020, picture, QSize(20, 20));
    blt(e, true, QRect(25, 0, 20, 20), 0x008800C6, picture, QSize(20, 20));
    blt(e, false, QRect(50, 0, 20, 20), 0x00EE0086, picture);
    blt(e, false, QRect(75, 0, 20, 20), 0x00660046, picture);
    e.add(39, {2, 0, 0xFF0000, 0}).add(37, {2});
    blt(e, false, QRect(0, 30, 8, 8), 0x00F00021);
    blt(e, false, QRect(10, 30, 8, 8), 0x00000042);
    blt(e, false, QRect(20, 30, 8, 8), 0x00FF0062);
    blt(e, false, QRect(30, 30, 8, 8), 0x00550009);
    blt(e, false, QRect(40, 30, 8, 8), 0x00BB0226);  // an operation we skip
    // Scan lines 0-9 (the bottom half) of the 20 x 20 picture, then the whole picture.
    const Bytes half = dib(20, 20, quarters, 10);
    e.add(80, {0, 0, 0, 0, 55, 28, 0, 0, 20, 20, 76, 40, 116, uint32_t(half.size() - 40), 0, 0, 10}, half);
    e.add(80, {0, 0, 0, 0, 78, 28, 0, 0, 20, 20, 76, 40, 116, uint32_t(picture.size() - 40), 0, 0, 20}, picture);
    all.push_back({"bit blocks and raster operations", e.file(),
                   {at(5, 5, kYellow), at(15, 5, kWhite), at(5, 15, kCyan), at(15, 15, kBlack),
                    at(30, 5, kRed), at(40, 5, kRed), at(30, 15, kBlack), at(40, 15, kBlack),
                    at(55, 5, kYellow), at(65, 5, kWhite), at(55, 15, kWhite), at(65, 15, kRed),
                    at(80, 5, kGreen), at(90, 5, kCyan), at(80, 15, kWhite), at(90, 15, kRed),
                    at(4, 34, kBlue), at(14, 34, kBlack), at(24, 34, kWhite), at(34, 34, kCyan), at(44, 34, kRed),
                    at(60, 43, kCyan), at(70, 43, kBlack), at(60, 33, kRed),
                    at(83, 33, kYellow), at(93, 43, kBlack)}});
  }
  {
    Emf e;
    e.add(39, {2, 0, 0xFF0000, 0}).add(39, {3, 0, 0x00FF00, 0});
    solidBrush(e, 1, 0x0000FF);
    const Bytes two = region({QRect(0, 0, 20, 20), QRect(30, 0, 20, 20)});
    e.add(71, {0, 0, 0, 0, uint32_t(two.size()), 2}, two);
    const Bytes left = region({QRect(0, 25, 20, 20)});
    e.add(74, {0, 0, 0, 0, uint32_t(left.size())}, left);
    const Bytes framed = region({QRect(30, 25, 40, 24)});
    e.add(72, {0, 0, 0, 0, uint32_t(framed.size()), 3, 3, 3}, framed);
    const Bytes inverted = region({QRect(75, 0, 20, 20)});
    e.add(73, {0, 0, 0, 0, uint32_t(inverted.size())}, inverted);
    const Bytes clip = region({QRect(75, 25, 25, 25)});
    e.add(75, {uint32_t(clip.size()), 5}, clip).add(43, {0, 0, 100, 50});
    all.push_back({"regions", e.file(),
                   {at(10, 10, kBlue), at(25, 10, kWhite), at(40, 10, kBlue), at(10, 35, kRed), at(31, 35, kGreen),
                    at(50, 26, kGreen), at(50, 35, kWhite), at(85, 10, kBlack), at(85, 40, kRed), at(72, 40, kWhite)}});
  }
  {
    Emf e;
    const Bytes checker = dib(2, 2, [](int x, int y) { return (x + y) % 2 ? kWhite : kBlack; });
    e.add(94, {1, 0, 32, 40, 72, uint32_t(checker.size() - 40)}, checker).add(37, {1}).add(37, {0x80000008});
    e.add(43, {0, 0, 40, 40});
    all.push_back({"DIB pattern brush", e.file(),
                   {{QRect(0, 0, 40, 40), kBlack, false}, {QRect(0, 0, 40, 40), kWhite, false}, at(60, 20, kWhite)}});
  }
  {
    Emf e;
    font(e, 1, -20);
    e.add(24, {0}).add(18, {1});  // black, transparent
    spacedText(e, 5, 5, "II", {40, 0});
    spacedText(e, 5, 28, "II", {});
    all.push_back({"text with character spacing", e.file(),
                   {{QRect(43, 5, 10, 20), kBlack, false}, {QRect(43, 28, 10, 20), kWhite, true}, {QRect(5, 28, 10, 20), kBlack, false}}});
  }
  {
    Emf mitered;
    mitered.add(95, {1, 0, 0, 0, 0, 0x00012000, 10, 0, 0, 0, 0}).add(37, {1});
    Emf beveled = mitered;
    beveled.add(58, {1});
    for (Emf* e : {&mitered, &beveled}) e->add(87, {0, 0, 0, 0, 3, 10 | 49u << 16, 30 | 15u << 16, 50 | 49u << 16});
    all.push_back({"miter join within the default limit", mitered.file(), {at(30, 7, kBlack)}});
    all.push_back({"miter limit of 1 bevels", beveled.file(), {at(30, 7, kWhite), at(30, 16, kBlack)}});
  }
  {
    Emf e;
    blackPen(e, 1, 6);
    solidBrush(e, 2, 0x0000FF);
    e.add(37, {1});
    e.add(59, {}).add(43, {20, 10, 80, 40}).add(60, {}).add(66, {}).add(62, {0, 0, 0, 0});
    all.push_back({"widened path", e.file(), {at(20, 25, kRed), at(50, 25, kWhite), at(50, 8, kRed)}});
  }
  {
    Emf e;
    solidBrush(e, 1, 0x0000FF);
    e.add(59, {}).add(42, {10, 5, 90, 45}).add(60, {}).add(65, {}).add(62, {0, 0, 0, 0});
    all.push_back({"flattened path", e.file(), {at(50, 25, kRed), at(12, 7, kWhite), at(88, 25, kRed)}});
  }
  {
    Wmf w;
    w.add(0x02FC, {0, 0x00FF, 0, 0}).add(0x012D, {0});  // red brush in slot 0
    w.add(0x02FA, {5, 0, 0, 0, 0}).add(0x012D, {1});      // null pen in slot 1
    w.add(0x081A, {0, 20, 20, 40, 40, 40, 0, 0});        // pie: top-right quarter
    w.add(0x0830, {20, 50, 20, 90, 40, 90, 0, 50});      // chord: the top half
    all.push_back({"WMF pie and chord", w.file(), {at(28, 12, kRed), at(12, 28, kWhite), at(70, 10, kRed), at(70, 30, kWhite)}});
  }
  {
    Wmf w;
    w.add(0x02FC, {0, 0, 0xFF, 0});                           // slot 0: blue brush
    w.add(0x06FF, {}, wmfRegion(0, 20, {{0, 20}, {30, 50}}));  // slot 1
    w.add(0x0228, {1, 0});
    w.add(0x06FF, {}, wmfRegion(25, 49, {{30, 70}}));  // slot 2
    w.add(0x0429, {2, 0, 3, 3});
    w.add(0x06FF, {}, wmfRegion(25, 50, {{75, 100}}));  // slot 3
    w.add(0x012C, {3}).add(0x061D, {0x0042, 0x0000, 50, 100, 0, 0});  // BLACKNESS over everything, clipped
    all.push_back({"WMF regions and PATBLT", w.file(),
                   {at(10, 10, kBlue), at(25, 10, kWhite), at(40, 10, kBlue), at(31, 35, kBlue), at(50, 35, kWhite),
                    at(85, 40, kBlack), at(60, 10, kWhite)}});
  }
  {
    Wmf w;
    const Bytes checker = dib(2, 2, [](int x, int y) { return (x + y) % 2 ? kWhite : kBlack; });
    w.add(0x0142, {5, 0}, checker).add(0x012D, {0});
    w.add(0x02FA, {5, 0, 0, 0, 0}).add(0x012D, {1});
    w.add(0x041B, {40, 40, 0, 0});
    const Bytes picture = dib(20, 20, quarters);
    w.add(0x0D33, {0, 20, 0, 0, 0, 20, 20, 28, 55}, picture);
    all.push_back({"WMF DIB pattern brush and SETDIBTODEV", w.file(),
                   {{QRect(0, 0, 39, 39), kBlack, false}, {QRect(0, 0, 39, 39), kWhite, false}, at(60, 33, kYellow), at(70, 43, kBlack)}});
  }
  return all;
}

QImage play(const Bytes& file) {
  TMetafile metafile;
  TMemoryStream stream(file);
  metafile.LoadFromStream(stream);
  TBitmap bitmap;
  bitmap.Assign(metafile);
  return bitmap.Image().convertToFormat(QImage::Format_RGB32);
}

std::string hex(QRgb c) {
  char text[16];
  std::snprintf(text, sizeof text, "%06x", c & 0xFFFFFF);
  return text;
}

TEST(MetafileRecords, PlayedAtKnownPoints) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    QImage shown;
    ASSERT_NO_THROW(shown = play(c.file));
    ASSERT_EQ(shown.size(), QSize(100, 50));
    for (const Check& check : c.checks) {
      int matching = 0;
      for (int y = check.area.top(); y <= check.area.bottom(); ++y)
        for (int x = check.area.left(); x <= check.area.right(); ++x) matching += (shown.pixel(x, y) & 0xFFFFFF) == (check.colour & 0xFFFFFF);
      const int area = check.area.width() * check.area.height();
      EXPECT_TRUE(check.every ? matching == area : matching > 0)
          << (check.every ? "every" : "some") << " pixel of (" << check.area.x() << "," << check.area.y() << ") "
          << check.area.width() << "x" << check.area.height() << " should be " << hex(check.colour) << "; at the corner "
          << hex(shown.pixel(check.area.topLeft()));
    }
  }
}

// Records whose counts, offsets or region sizes do not fit them refuse the file.
TEST(MetafileRecords, DamagedRecordsAreRefused) {
  const Bytes oneRect = region({QRect(0, 0, 10, 10)});
  Bytes claimsMore = oneRect;
  claimsMore[8] = 50;  // fifty rectangles in room for one
  const Bytes picture = dib(4, 4, quarters);
  struct Damaged {
    const char* name;
    Emf emf;
  };
  std::vector<Damaged> damaged;
  damaged.push_back({"region count", Emf().add(74, {0, 0, 0, 0, uint32_t(claimsMore.size())}, claimsMore)});
  damaged.push_back({"region size", Emf().add(74, {0, 0, 0, 0, 4000}, oneRect)});
  damaged.push_back({"poly draw types", Emf().add(56, {0, 0, 0, 0, 3, 1, 1, 2, 2, 3, 3})});
  damaged.push_back({"blit bitmap offset", Emf()});
  blt(damaged.back().emf, false, QRect(0, 0, 4, 4), 0x00CC0020, picture);
  damaged.back().emf.records[8 + 76] = char(0xF0);  // the header's offset far beyond the record
  damaged.push_back({"text advances", Emf()});
  spacedText(damaged.back().emf, 0, 0, "AB", {});
  damaged.back().emf.records[8 + 64] = char(0x70);  // advances at offset 112, past the record
  for (const Damaged& d : damaged) {
    SCOPED_TRACE(d.name);
    EXPECT_THROW(play(d.emf.file()), EInvalidGraphic);
  }
}

}  // namespace
