#pragma once
// TFont: a control's font as descriptions store it (Charset, Color, Height, Name, Style), and how
// it maps to a Qt font.
//
// Height is in pixels: a negative height is the character height without the internal leading
// (the em size), a positive one the cell height with it. Size is in points at PixelsPerInch 96
// and is derived from Height (Size 8 is Height -11), so it is not stored.
//
// Mapping to Qt. Descriptions name fonts of another desktop ("MS Sans Serif", "Tahoma", "Courier
// New"); such a name maps to an installed font of the same kind and the same pixel height (the
// condensed DejaVu faces where present, since their widths come closest to the originals), so
// layouts measured in pixels still fit. A name Qt knows is used as it is.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/classes/Persistent.h"
#include "platform/classes/Published.h"
#include "platform/classes/Set.h"
#include "platform/ui/Colors.h"

class QFont;

enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
const TEnumInfo& TypeInfoOf(TFontStyle);
using TFontStyles = TSet<TFontStyle>;

enum class TFontPitch { fpDefault, fpVariable, fpFixed };
const TEnumInfo& TypeInfoOf(TFontPitch);

using TFontCharset = uint8_t;
inline constexpr TFontCharset ANSI_CHARSET = 0;
inline constexpr TFontCharset DEFAULT_CHARSET = 1;
// DEFAULT_CHARSET, RUSSIAN_CHARSET, ...: the names descriptions use for character sets. Texts
// are Unicode here, so the character set is kept and stored but changes nothing.
const TIdentMap& CharsetIdents();

class TFont : public TPersistent {
  ZEDA_CLASS(TFont, TPersistent)

public:
  static constexpr int kPixelsPerInch = 96;

  // "MS Sans Serif", height -11 (8 points), clWindowText, DEFAULT_CHARSET, no style.
  TFont();
  TFont(const TFont& other);
  TFont& operator=(const TFont& other);

  TFontCharset Charset() const { return charset_; }
  void SetCharset(TFontCharset value);
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  int Height() const { return height_; }
  void SetHeight(int value);
  const std::string& Name() const { return name_; }
  void SetName(const std::string& value);
  TFontPitch Pitch() const { return pitch_; }
  void SetPitch(TFontPitch value);
  int Size() const;
  void SetSize(int points);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles value);

  void Assign(const TPersistent& source) override;
  bool operator==(const TFont& other) const;

  // Called after every change (an Assign that changes several properties calls it once).
  std::function<void()> OnChange;

private:
  static void DeclarePublished(TPublished<TFont>& p);
  template <typename T>
  void change(T& member, const T& value);

  TFontCharset charset_ = DEFAULT_CHARSET;
  TColor color_ = clWindowText;
  int height_ = -11;
  std::string name_ = "MS Sans Serif";
  TFontPitch pitch_ = TFontPitch::fpDefault;
  TFontStyles style_;
};

namespace ui {

// The Qt font for a TFont (family mapped as above, pixel size from Height).
QFont ToQFont(const TFont& font);
// The installed family a font name maps to.
std::string MappedFontFamily(const std::string& name, TFontPitch pitch = TFontPitch::fpDefault);

}  // namespace ui
