/*
 * Turns colour values into RGB and into names. ColorToRGB sorts a value into no colour, plain RGB
 * or system colour, and looks the last kind up by index in a table of palette roles. ToQColor
 * builds on it, so painting and queries agree. Palette colours are read anew on each call and not
 * cached, so a change of style shows at the next lookup.
 */
#include "platform/ui/Colors.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <array>
#include <optional>

#include "platform/ui/QtPlatform.h"

// Pairs values with names for reading and writing descriptions. System colours appear here in
// their clSystemColor form only.
const TIdentMap& ColorIdents() {
  static const TIdentMap idents = {
      {clBlack, "clBlack"},
      {clMaroon, "clMaroon"},
      {clGreen, "clGreen"},
      {clOlive, "clOlive"},
      {clNavy, "clNavy"},
      {clPurple, "clPurple"},
      {clTeal, "clTeal"},
      {clGray, "clGray"},
      {clSilver, "clSilver"},
      {clRed, "clRed"},
      {clLime, "clLime"},
      {clYellow, "clYellow"},
      {clBlue, "clBlue"},
      {clFuchsia, "clFuchsia"},
      {clAqua, "clAqua"},
      {clWhite, "clWhite"},
      {clScrollBar, "clScrollBar"},
      {clBackground, "clBackground"},
      {clActiveCaption, "clActiveCaption"},
      {clInactiveCaption, "clInactiveCaption"},
      {clMenu, "clMenu"},
      {clWindow, "clWindow"},
      {clWindowFrame, "clWindowFrame"},
      {clMenuText, "clMenuText"},
      {clWindowText, "clWindowText"},
      {clCaptionText, "clCaptionText"},
      {clActiveBorder, "clActiveBorder"},
      {clInactiveBorder, "clInactiveBorder"},
      {clAppWorkSpace, "clAppWorkSpace"},
      {clHighlight, "clHighlight"},
      {clHighlightText, "clHighlightText"},
      {clBtnFace, "clBtnFace"},
      {clBtnShadow, "clBtnShadow"},
      {clGrayText, "clGrayText"},
      {clBtnText, "clBtnText"},
      {clInactiveCaptionText, "clInactiveCaptionText"},
      {clBtnHighlight, "clBtnHighlight"},
      {cl3DDkShadow, "cl3DDkShadow"},
      {cl3DLight, "cl3DLight"},
      {clInfoText, "clInfoText"},
      {clInfoBk, "clInfoBk"},
      {clNone, "clNone"},
      {clDefault, "clDefault"},
  };
  return idents;
}

namespace {

// Where each system colour comes from: a role of the style's palette (in the active colour
// group unless `disabled`), or a fixed value for roles the palette does not have.
struct SystemColor {
  // When this is empty, `fixed` is used and `disabled` has no effect.
  std::optional<QPalette::ColorRole> role;
  bool disabled = false;
  QRgb fixed = 0;
};

// The row number is the system colour's index, so rows must stay in the order of the constants in
// the header. For example, clBtnFace is clSystemColor | 15 and finds the sixteenth row, the Button
// role. A new colour needs a row at its own index and a larger array size.
const std::array<SystemColor, 25>& systemColors() {
  using R = QPalette::ColorRole;
  static const std::array<SystemColor, 25> table = {{
      {R::Button},                 // clScrollBar
      {{}, false, qRgb(58, 110, 165)},  // clBackground: the desktop
      {R::Highlight},              // clActiveCaption
      {R::Mid},                    // clInactiveCaption
      {R::Window},                 // clMenu
      {R::Base},                   // clWindow
      {R::Shadow},                 // clWindowFrame
      {R::WindowText},             // clMenuText
      {R::Text},                   // clWindowText
      {R::HighlightedText},        // clCaptionText
      {R::Window},                 // clActiveBorder
      {R::Window},                 // clInactiveBorder
      {R::Dark},                   // clAppWorkSpace
      {R::Highlight},              // clHighlight
      {R::HighlightedText},        // clHighlightText
      {R::Button},                 // clBtnFace
      {R::Dark},                   // clBtnShadow
      {R::Text, true},             // clGrayText
      {R::ButtonText},             // clBtnText
      {R::Window},                 // clInactiveCaptionText
      {R::Light},                  // clBtnHighlight
      {R::Shadow},                 // cl3DDkShadow
      {R::Midlight},               // cl3DLight
      {R::ToolTipText},            // clInfoText
      {R::ToolTipBase},            // clInfoBk
  }};
  return table;
}

// Only the top byte decides, so 0xFF00000F and 0x8000000F both count as system colours. clNone
// (top byte 0x1F) and clDefault (0x20) do not. The cast to unsigned matters because system colours
// are negative as a TColor.
bool isSystemColor(TColor color) {
  uint32_t high = static_cast<uint32_t>(color) & 0xFF000000u;
  return high == 0xFF000000u || high == 0x80000000u;
}

QRgb systemRgb(uint32_t index) {
  const auto& table = systemColors();
  // Indexes from 25 to 255 have no row and give white instead of reading past the table.
  if (index >= table.size()) return qRgb(255, 255, 255);
  const SystemColor& entry = table[index];
  // Fixed colours return before Qt is needed; the palette below requires the application object.
  if (!entry.role) return entry.fixed;
  ui::EnsureQt();
  QPalette palette = QApplication::palette();
  auto group = entry.disabled ? QPalette::Disabled : QPalette::Active;
  return palette.color(group, *entry.role).rgb();
}

}  // namespace

int32_t ColorToRGB(TColor color) {
  // Has to come before the masking below, which would turn clDefault (0x20000000) into 0, black.
  if (color == clNone || color == clDefault) return clWhite;
  if (!isSystemColor(color)) return color & 0xFFFFFF;
  // The low byte is the index: 0x8000000F gives 15, the same row as clBtnFace.
  QRgb rgb = systemRgb(static_cast<uint32_t>(color) & 0xFFu);
  // QRgb keeps red in the high part and TColor in the low byte, so the parts are repacked. The
  // desktop's 58, 110, 165 becomes 0xA56E3A.
  return RGBColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

namespace ui {

QColor ToQColor(TColor color) {
  int32_t rgb = ColorToRGB(color);
  // Unpacks from the low byte up, red first: clMaroon, 0x000080, gives red 128 with no green or
  // blue. The result is opaque, even for clNone, which comes out white.
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

}  // namespace ui
