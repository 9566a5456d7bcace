/*
 * Keeps the values of a control's font and converts them into a QFont. Setters and Assign write
 * the fields and call OnChange only when something really differs, so an owner can refresh itself
 * from that one callback. ToQFont picks the family through MappedFontFamily, which tries the
 * substitute table, then the installed families, then a default, and afterwards works out the
 * pixel size from Height.
 */
#include "platform/ui/Font.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/classes/Identifiers.h"
#include "platform/ui/QtPlatform.h"

const TEnumInfo& TypeInfoOf(TFontStyle) {
  static const TEnumInfo info("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
  return info;
}

const TEnumInfo& TypeInfoOf(TFontPitch) {
  static const TEnumInfo info("TFontPitch", {"fpDefault", "fpVariable", "fpFixed"});
  return info;
}

const TIdentMap& CharsetIdents() {
  static const TIdentMap idents = {
      {0, "ANSI_CHARSET"},       {1, "DEFAULT_CHARSET"},    {2, "SYMBOL_CHARSET"},
      {77, "MAC_CHARSET"},       {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"},
      {130, "JOHAB_CHARSET"},    {134, "GB2312_CHARSET"},   {136, "CHINESEBIG5_CHARSET"},
      {161, "GREEK_CHARSET"},    {162, "TURKISH_CHARSET"},  {163, "VIETNAMESE_CHARSET"},
      {177, "HEBREW_CHARSET"},   {178, "ARABIC_CHARSET"},   {186, "BALTIC_CHARSET"},
      {204, "RUSSIAN_CHARSET"},  {222, "THAI_CHARSET"},     {238, "EASTEUROPE_CHARSET"},
      {255, "OEM_CHARSET"},
  };
  return idents;
}

void TFont::DeclarePublished(TPublished<TFont>& p) {
  p.Property("Charset", &TFont::Charset, &TFont::SetCharset).Idents(CharsetIdents());
  p.Property("Color", &TFont::Color, &TFont::SetColor).Idents(ColorIdents());
  p.Property("Height", &TFont::Height, &TFont::SetHeight);
  p.Property("Name", &TFont::Name, &TFont::SetName);
  p.Property("Pitch", &TFont::Pitch, &TFont::SetPitch).Default(TFontPitch::fpDefault);
  p.Property("Size", &TFont::Size, &TFont::SetSize).NotStored();
  p.Property("Style", &TFont::Style, &TFont::SetStyle);
}

TFont::TFont() = default;

// OnChange is left out on purpose of the copied fields: the copy starts without a callback and
// does not notify the owner of the source font.
TFont::TFont(const TFont& other)
    : TPersistent(other),
      charset_(other.charset_),
      color_(other.color_),
      height_(other.height_),
      name_(other.name_),
      pitch_(other.pitch_),
      style_(other.style_) {}

// Goes through Assign, so the target keeps its own OnChange and is notified once if its values
// change.
TFont& TFont::operator=(const TFont& other) {
  Assign(other);
  return *this;
}

template <typename T>
void TFont::change(T& member, const T& value) {
  // Setting the present value again is silent, which also ends any loop of a callback that writes
  // the same value back.
  if (member == value) return;
  member = value;
  if (OnChange) OnChange();
}

void TFont::SetCharset(TFontCharset value) { change(charset_, value); }
void TFont::SetColor(TColor value) { change(color_, value); }
void TFont::SetHeight(int value) { change(height_, value); }
void TFont::SetName(const std::string& value) { change(name_, value); }
void TFont::SetPitch(TFontPitch value) { change(pitch_, value); }
void TFont::SetStyle(TFontStyles value) { change(style_, value); }

// Height -11 gives 11 * 72 / 96 = 8.25, so 8 points. A positive cell height gives a negative size.
int TFont::Size() const {
  return static_cast<int>(std::lround(-height_ * 72.0 / kPixelsPerInch));
}

void TFont::SetSize(int points) {
  // 8 points give 8 * 96 / 72 = 10.67, rounded to 11 and stored as height -11, which Size reads
  // back as 8.
  SetHeight(-static_cast<int>(std::lround(points * static_cast<double>(kPixelsPerInch) / 72.0)));
}

bool TFont::operator==(const TFont& other) const {
  return charset_ == other.charset_ && color_ == other.color_ && height_ == other.height_ &&
         name_ == other.name_ && pitch_ == other.pitch_ && style_ == other.style_;
}

void TFont::Assign(const TPersistent& source) {
  const auto* font = dynamic_cast<const TFont*>(&source);
  if (!font) {
    // A source that is not a font is left to the base class to deal with.
    TPersistent::Assign(source);
    return;
  }
  // Also covers assigning a font to itself.
  if (*this == *font) return;
  charset_ = font->charset_;
  color_ = font->color_;
  height_ = font->height_;
  name_ = font->name_;
  pitch_ = font->pitch_;
  style_ = font->style_;
  if (OnChange) OnChange();
}

namespace ui {

namespace {

// Families of another desktop and the installed families that stand in for them, best first.
struct Substitute {
  std::vector<std::string_view> names;
  std::vector<const char*> candidates;
};

const std::vector<Substitute>& substitutes() {
  // MappedFontFamily uses rows 0 and 1 by index as its sans serif and fixed-pitch defaults, so new
  // rows belong after them.
  static const std::vector<Substitute> table = {
      {{"MS Sans Serif", "Microsoft Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2", "Tahoma", "Arial",
        "Segoe UI", "Verdana", "Helvetica", "System", "Small Fonts"},
       {"DejaVu Sans Condensed", "DejaVu Sans", "Liberation Sans", "Sans Serif"}},
      {{"Courier New", "Courier", "Fixedsys", "Terminal", "Lucida Console", "Consolas"},
       {"DejaVu Sans Mono", "Liberation Mono", "Monospace"}},
      {{"Times New Roman", "MS Serif", "Times", "Georgia"},
       {"DejaVu Serif Condensed", "DejaVu Serif", "Liberation Serif", "Serif"}},
  };
  return table;
}

bool installed(const QString& family) { return QFontDatabase::families().contains(family, Qt::CaseInsensitive); }

std::string firstInstalled(const std::vector<const char*>& candidates) {
  for (const char* candidate : candidates) {
    if (installed(QString::fromUtf8(candidate))) return candidate;
  }
  // With no candidate installed, the last one, a generic name, is returned for Qt to resolve. The
  // list must not be empty.
  return candidates.back();
}

// The pixel size whose line height (ascent + descent) is `cellHeight`.
int pixelSizeForCell(QFont font, int cellHeight) {
  constexpr int kReference = 100;
  font.setPixelSize(kReference);
  QFontMetrics metrics(font);
  int line = std::max(1, metrics.ascent() + metrics.descent());
  // Scales from the reference size: if 100 pixels give a line of 116, a cell height of 20 gives
  // 17.24, so 17. Both lower limits of 1 matter: one prevents a division by zero, the other a
  // pixel size of 0, which Qt rejects.
  return std::max(1, static_cast<int>(std::lround(cellHeight * double(kReference) / line)));
}

}  // namespace

std::string MappedFontFamily(const std::string& name, TFontPitch pitch) {
  // The font database can be asked only once the Qt application exists.
  EnsureQt();
  const auto& table = substitutes();
  for (const Substitute& entry : table) {
    bool known = std::any_of(entry.names.begin(), entry.names.end(),
                             [&](std::string_view candidate) { return SameName(candidate, name); });
    // The table comes first, so a listed name such as "Arial" is substituted even where that
    // family is installed.
    if (known) return firstInstalled(entry.candidates);
  }
  if (!name.empty() && installed(QString::fromStdString(name))) return name;
  return firstInstalled(pitch == TFontPitch::fpFixed ? table[1].candidates : table[0].candidates);
}

QFont ToQFont(const TFont& font) {
  QFont result(QString::fromStdString(MappedFontFamily(font.Name(), font.Pitch())));
  result.setStyleHint(font.Pitch() == TFontPitch::fpFixed ? QFont::TypeWriter : QFont::SansSerif);
  // Height 0 is read as the default height of -11.
  int height = font.Height() == 0 ? -11 : font.Height();
  // A negative height is already the em size in pixels. A positive one is measured with the family
  // chosen above, so the family has to be set first.
  result.setPixelSize(height < 0 ? -height : pixelSizeForCell(result, height));
  TFontStyles style = font.Style();
  result.setBold(style.Contains(TFontStyle::fsBold));
  result.setItalic(style.Contains(TFontStyle::fsItalic));
  result.setUnderline(style.Contains(TFontStyle::fsUnderline));
  result.setStrikeOut(style.Contains(TFontStyle::fsStrikeOut));
  return result;
}

}  // namespace ui
