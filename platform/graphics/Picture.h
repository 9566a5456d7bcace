#pragma once
// TPicture: holds at most one graphic of any graphic class.
//
// Asking for the bitmap of a picture that holds something else replaces it by an empty bitmap.
// LoadFromFile picks the class by the file's extension; a failed load keeps the picture as it
// was. The stored form of a picture (its "Data" property) is the class name as a text of one
// length byte and its characters, then the graphic's own data (see TGraphic::WriteData).

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Bitmap.h"

class TPicture : public TPersistent {
  ZEDA_CLASS(TPicture, TPersistent)

public:
  TPicture();
  ~TPicture() override;

  TGraphic* Graphic() const { return graphic_.get(); }
  // Holds a copy of `graphic` (nullptr empties the picture).
  void SetGraphic(const TGraphic* graphic);
  TBitmap& Bitmap();
  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }

  void LoadFromFile(const std::string& path);  // EInvalidGraphic for an unknown extension
  void SaveToFile(const std::string& path) const;

  // From another picture, a graphic, or nothing else.
  void Assign(const TPersistent& source) override;
  void DefineProperties(TFiler& filer) override;
  void ReadData(TStream& stream);
  void WriteData(TStream& stream) const;

  // Called after every change of the graphic held, or of its pixels (drawing on the bitmap's
  // canvas, loading the graphic itself).
  std::function<void()> OnChange;

private:
  void replace(std::unique_ptr<TGraphic> graphic);
  void changed() const;

  std::unique_ptr<TGraphic> graphic_;
};
