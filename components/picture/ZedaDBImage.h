#pragma once
// TZedaDBImage: a picture control bound to one BLOB field of a dataset.
//
// It shows the picture stored in the field for the current record (bitmap, JPEG, TIFF, icon,
// placeable or enhanced metafile, a bitmap possibly wrapped in the Access OLE header or the BDE
// header), always as a bitmap: shrunk to the control keeping its aspect ratio when
// StretchWithAspect is on, never enlarged, drawn centred. It stores new pictures into the field
// from a file, a stream or the clipboard, wrapping bitmaps in the Access or BDE header when asked,
// and copies or exports the stored picture. A right-button release opens the action menu
// (TDBImageDialog) when ContextMenu is on; a left double-click switches AutoDisplay.
//
// "Bound": the link has a data source, is active, names a field, and that field is a BLOB field.
// Operations on the field do nothing and return false unless the control is bound. Storing while
// ReadOnly is on raises EDatabaseError "Control is in Read Only mode" and changes nothing; every
// other failure is a false result or an empty picture, never a message.

#include <functional>
#include <memory>
#include <string>

#include "components/picture/PictureBlob.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDataLink.h"
#include "platform/rtl/Streams.h"
#include "platform/ui/Images.h"

class TZedaDBImage : public TImage {
  ZEDA_CLASS(TZedaDBImage, TImage)

public:
  explicit TZedaDBImage(TComponent* owner);
  ~TZedaDBImage() override;

  // Hides TImage's: only the field decides what is shown, so assigning a picture does nothing.
  void SetPicture(const TPicture&) {}

  // ---- Published properties -----------------------------------------------------------------
  // The two header flags exclude each other: setting one true sets the other false.
  bool AddAccessHeader() const { return addAccessHeader_; }
  void SetAddAccessHeader(bool value);
  bool AddBDEHeader() const { return addBDEHeader_; }
  void SetAddBDEHeader(bool value);
  bool AutoDisplay() const { return autoDisplay_; }
  void SetAutoDisplay(bool value);
  // Post the record at once after a new picture has been stored.
  bool AutoPost() const { return autoPost_; }
  void SetAutoPost(bool value) { autoPost_ = value; }
  bool ContextMenu() const { return contextMenu_; }
  void SetContextMenu(bool value) { contextMenu_ = value; }
  bool StretchWithAspect() const { return stretchWithAspect_; }
  void SetStretchWithAspect(bool value);
  std::string DataField() const { return link_->FieldName(); }
  void SetDataField(const std::string& value) { link_->SetFieldName(value); }
  TDataSource* DataSource() const { return link_->DataSource(); }
  void SetDataSource(TDataSource* source);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }

  // ---- Operations -----------------------------------------------------------------------------
  // Reads, converts, fits and shows the field's picture (the link's data-change handler). Any
  // failure leaves an empty bitmap.
  void ShowFieldPicture();
  // Writes a picture waiting in StoreBuffer into the field (the link's update-data handler).
  void StorePendingPicture();
  bool LoadPictureFromFile(const std::string& fileName);
  bool LoadPictureFromStream(TStream& stream);
  // The stored picture in its own format, headers removed.
  bool SavePictureToFile(const std::string& fileName);
  // The stored picture as a bitmap file at full size.
  bool SavePictureAsBitmap(const std::string& fileName);
  // The stored picture's bitmap file bytes at full size; an empty field gives none and true.
  bool CopyPictureToStream(TStream& stream);
  bool CopyPictureToClipboard();
  // Stores the clipboard's image as a bitmap; true whenever there was one.
  bool PastePictureFromClipboard();
  std::string PictureExtension() const { return ::PictureExtension(pictureKind_); }

  // ---- What the last pictures read were -----------------------------------------------------
  TPictureKind PictureKind() const { return pictureKind_; }
  // The Access header of the last wrapped picture read.
  const TAccessHeader& AccessHeader() const { return accessHeader_; }
  int32_t NativeSize() const { return accessHeader_.NativeSize; }
  const std::string& OleServerName() const { return accessHeader_.ServerName; }

  bool Bound() const;

protected:
  void ComponentNotice(TComponent* component, TOperation operation) override;
  void LeftButtonDoubleClick(TMouseMessage& message) override;
  void RightButtonUp(TMouseMessage& message) override;

private:
  static void DeclarePublished(TPublished<TZedaDBImage>& p);

  std::string readFieldBytes() const;
  void writeFieldBytes(const std::string& bytes);
  // Converts `bytes` to bitmap bytes in place and in DisplayBuffer; sets the picture kind.
  void convertToBitmap(std::string& bytes, bool fullSize);
  void fitToControl();
  void showDisplayBuffer();
  // Loads StoreBuffer with `fill`, has the link write it into the field, then posts or shows it.
  bool storePicture(const std::function<void(TMemoryStream&)>& fill);
  void showStoredPicture();
  void runActionMenu(const TMouseMessage& message);
  void actOnMenuChoice(int code);
  void saveWithDialog();
  void saveBitmapWithDialog();
  void loadWithDialog();
  void switchAutoDisplay();
  void copyAction();
  void pasteAction();
  void checkWritable() const;

  std::unique_ptr<TFieldDataLink> link_;
  bool autoDisplay_ = true;
  bool autoPost_ = false;
  bool contextMenu_ = true;
  bool readOnly_ = false;
  bool stretchWithAspect_ = true;
  bool addAccessHeader_ = true;
  bool addBDEHeader_ = false;
  TAccessHeader accessHeader_;
  TMemoryStream storeBuffer_;
  TMemoryStream displayBuffer_;
  TPictureKind pictureKind_ = TPictureKind::pkNone;
};
