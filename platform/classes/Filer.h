#pragma once
// TFiler: how an object stores data that is not a published property (a picture's bytes, the
// designer position of a non-visual component). TPersistent::DefineProperties names such data
// with a reader and a writer; the form reader calls the reader of the one it meets, the form
// writer asks every one that has data for its value.
//
//   void TPicture::DefineProperties(TFiler& filer) {
//     TPersistent::DefineProperties(filer);
//     filer.DefineBinaryProperty("Data", [this](TStream& s) { readData(s); },
//                                [this](TStream& s) { writeData(s); }, Graphic() != nullptr);
//   }
//
// Readers may raise any Exception for data they cannot use; the form reader reports it with the
// line and the property.

#include <functional>
#include <string>

#include "platform/classes/FormTree.h"
#include "platform/rtl/Streams.h"

class TFiler {
public:
  using ValueReader = std::function<void(const FormValue&)>;
  using ValueWriter = std::function<FormValue()>;
  using StreamProc = std::function<void(TStream&)>;

  virtual ~TFiler() = default;

  // A value of any kind; `hasData` false means there is nothing to store.
  virtual void DefineProperty(const std::string& name, const ValueReader& read, const ValueWriter& write,
                              bool hasData) = 0;
  // Bytes, stored as binary data: `read` gets a stream positioned at the first byte, `write` fills
  // an empty stream.
  virtual void DefineBinaryProperty(const std::string& name, const StreamProc& read, const StreamProc& write,
                                    bool hasData) = 0;
};
