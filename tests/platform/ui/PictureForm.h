#pragma once
// A stored form with two images holding the same 4 x 2 bitmap in its stored Data form: Image1
// at its own size, Image2 stretched to 100 x 100 (each bitmap pixel becomes 25 x 50). Shared by
// the headless and the X11 tests, with the colours expected at points of the form's client area.

#include <QRgb>

namespace uitest {

// Top row red, green, blue, white; bottom row black, yellow, cyan, magenta (24-bit file).
constexpr const char* kPictureFormText = R"(object PictureForm: TForm
  Left = 200
  Top = 150
  BorderStyle = bsDialog
  Caption = 'Pictures'
  ClientHeight = 120
  ClientWidth = 170
  Color = clBtnFace
  object Image1: TImage
    Left = 8
    Top = 8
    Width = 40
    Height = 20
    Picture.Data = {
      07544269746D61704E000000424D4E0000000000000036000000280000000400
      000002000000010018000000000018000000130B0000130B0000000000000000
      000000000000FFFFFFFF00FF00FF0000FF00FF00FF0000FFFFFF}
  end
  object Image2: TImage
    Left = 60
    Top = 8
    Width = 100
    Height = 100
    Picture.Data = {
      07544269746D61704E000000424D4E0000000000000036000000280000000400
      000002000000010018000000000018000000130B0000130B0000000000000000
      000000000000FFFFFFFF00FF00FF0000FF00FF00FF0000FFFFFF}
    Stretch = True
  end
end
)";

struct PicturePoint {
  int x, y;  // in the form's client area
  QRgb color;
  bool background;  // true: the form shows through here, `color` is unused
};

constexpr PicturePoint kPicturePoints[] = {
    {8, 8, qRgb(255, 0, 0), false},        {9, 8, qRgb(0, 255, 0), false},
    {11, 8, qRgb(255, 255, 255), false},   {8, 9, qRgb(0, 0, 0), false},
    {11, 9, qRgb(255, 0, 255), false},     {18, 18, 0, true},
    {60 + 12, 8 + 25, qRgb(255, 0, 0), false},   {60 + 87, 8 + 25, qRgb(255, 255, 255), false},
    {60 + 37, 8 + 75, qRgb(255, 255, 0), false}, {60 + 62, 8 + 75, qRgb(0, 255, 255), false},
    {60 + 99, 8 + 99, qRgb(255, 0, 255), false}, {60 + 50, 8 + 49, qRgb(0, 0, 255), false},
    {60 + 50, 8 + 50, qRgb(0, 255, 255), false}, {165, 112, 0, true},
};

}  // namespace uitest
