#pragma once
// Colours as stored descriptions and components give them: a TColor is either an RGB value
// ($00BBGGRR, red in the low byte) or a system colour, a role such as "button face" whose value
// the user interface decides. System colours are clSystemColor + an index; descriptions written
// by older tools use $80000000 + the index, which means the same.
//
// System colours resolve against the palette of the Qt style in use (clBtnFace is the palette's
// button colour, clWindow its base, clActiveCaption its highlight, ...), so a form looks native
// and a test can ask ColorToRGB for the colour a control really paints.

#include <cstdint>
#include <string>

#include "platform/classes/TypeInfo.h"

class QColor;

using TColor = int32_t;

inline constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);

// System colours.
inline constexpr TColor clScrollBar = clSystemColor | 0;
inline constexpr TColor clBackground = clSystemColor | 1;
inline constexpr TColor clActiveCaption = clSystemColor | 2;
inline constexpr TColor clInactiveCaption = clSystemColor | 3;
inline constexpr TColor clMenu = clSystemColor | 4;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowFrame = clSystemColor | 6;
inline constexpr TColor clMenuText = clSystemColor | 7;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clCaptionText = clSystemColor | 9;
inline constexpr TColor clActiveBorder = clSystemColor | 10;
inline constexpr TColor clInactiveBorder = clSystemColor | 11;
inline constexpr TColor clAppWorkSpace = clSystemColor | 12;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clInactiveCaptionText = clSystemColor | 19;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
inline constexpr TColor cl3DDkShadow = clSystemColor | 21;
inline constexpr TColor cl3DLight = clSystemColor | 22;
inline constexpr TColor clInfoText = clSystemColor | 23;
inline constexpr TColor clInfoBk = clSystemColor | 24;

// Fixed colours.
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
// "No colour" (transparent) and "the control's own default".
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// The names descriptions use for colours (clBtnFace, clRed, ...), for the Idents of colour
// properties. Values written as $80000000 + index read as well; they are not renamed.
const TIdentMap& ColorIdents();

// The RGB value ($00BBGGRR) of a colour; system colours resolve against the current Qt palette
// (the layer brings Qt up for that). clNone and clDefault give white.
int32_t ColorToRGB(TColor color);
// RGB parts to a TColor.
constexpr TColor RGBColor(int red, int green, int blue) { return red | (green << 8) | (blue << 16); }

namespace ui {
QColor ToQColor(TColor color);
}
