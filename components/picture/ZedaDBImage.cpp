/*
 * Shows a database BLOB field as a picture and writes new pictures into it. The field data link
 * drives both directions: its data change event redraws from the field, and its update event
 * stores the bytes waiting in storeBuffer_. Loading and pasting fill that buffer, start an edit
 * and have the link raise the update event. Showing and exporting share displayBuffer_, which
 * receives the converted bitmap. Code that touches the field first asks Bound.
 */
#include "components/picture/ZedaDBImage.h"

#include <functional>

#include "components/picture/PictureConversion.h"
#include "platform/db/BinaryFields.h"
#include "platform/db/DBErrors.h"
#include "platform/db/DataSet.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/Clipboard.h"

namespace {

constexpr const char* kReadOnlyMessage = "Control is in Read Only mode";

// Searching backwards from position 0 tests only the start of the string, so large pictures are
// not scanned.
bool isBitmapFile(const std::string& bytes) { return bytes.rfind("BM", 0) == 0; }

void clearBitmap(TPicture& picture) { picture.Bitmap().SetSize(0, 0); }

// Collects what the field's BLOB stream writes straight into a byte string: a picture of tens of
// megabytes is then copied once less on every record move.
class ByteStringSink : public TStream {
public:
  explicit ByteStringSink(std::string& bytes) : bytes_(bytes) {}
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* buffer, int64_t count) override {
    bytes_.append(static_cast<const char*>(buffer), static_cast<size_t>(count));
    return count;
  }
  // The position counts as the end at all times: a seek moves nothing and Write only appends, so
  // the data must arrive in order.
  int64_t Seek(int64_t, TSeekOrigin) override { return static_cast<int64_t>(bytes_.size()); }
  void SetSize(int64_t size) override { bytes_.resize(static_cast<size_t>(size)); }

private:
  // Refers to the caller's string, which must outlive the sink.
  std::string& bytes_;
};

}  // namespace

void TZedaDBImage::DeclarePublished(TPublished<TZedaDBImage>& p) {
  // The field alone decides what is shown: assigning a picture is accepted and ignored.
  p.Property("Picture", [](TZedaDBImage& image) -> TPicture& { return image.Picture(); },
             [](TZedaDBImage&, const TPicture&) {});
  p.Property("AddAccessHeader", &TZedaDBImage::AddAccessHeader, &TZedaDBImage::SetAddAccessHeader);
  p.Property("AddBDEHeader", &TZedaDBImage::AddBDEHeader, &TZedaDBImage::SetAddBDEHeader);
  p.Property("AutoDisplay", &TZedaDBImage::AutoDisplay, &TZedaDBImage::SetAutoDisplay);
  p.Property("AutoPost", &TZedaDBImage::AutoPost, &TZedaDBImage::SetAutoPost);
  p.Property("ContextMenu", &TZedaDBImage::ContextMenu, &TZedaDBImage::SetContextMenu);
  p.Property("StretchWithAspect", &TZedaDBImage::StretchWithAspect, &TZedaDBImage::SetStretchWithAspect);
  p.Property("DataField", &TZedaDBImage::DataField, &TZedaDBImage::SetDataField);
  p.Property("DataSource", &TZedaDBImage::DataSource, &TZedaDBImage::SetDataSource);
  p.Property("ReadOnly", &TZedaDBImage::ReadOnly, &TZedaDBImage::SetReadOnly);
}

TZedaDBImage::TZedaDBImage(TComponent* owner) : TImage(owner), link_(std::make_unique<TFieldDataLink>()) {
  SetVisible(true);
  SetCenter(true);
  SetColor(clWhite);
  link_->SetControl(this);
  link_->OnDataChange = [this](TObject*) { ShowFieldPicture(); };
  link_->OnEditingChange = [](TObject*) {};
  link_->OnUpdateData = [this](TObject*) { StorePendingPicture(); };
}

TZedaDBImage::~TZedaDBImage() {
  Destroying();
  // Detached while the members still exist, because the link's handlers capture this and use them.
  link_->SetDataSource(nullptr);
}

// ---- Properties ---------------------------------------------------------------------------------

void TZedaDBImage::SetAddAccessHeader(bool value) {
  addAccessHeader_ = value;
  // At most one header kind is active: switching one on switches the other off. With both off, the
  // bytes are stored as they came.
  if (value) addBDEHeader_ = false;
}

void TZedaDBImage::SetAddBDEHeader(bool value) {
  addBDEHeader_ = value;
  if (value) addAccessHeader_ = false;
}

void TZedaDBImage::SetAutoDisplay(bool value) {
  // Set before the redraw, since ShowFieldPicture reads the flag and only clears the image when it
  // is off.
  autoDisplay_ = value;
  if (value) {
    if (Bound()) ShowFieldPicture();
    return;
  }
  clearBitmap(Picture());
  ShowFieldPicture();
}

void TZedaDBImage::SetStretchWithAspect(bool value) {
  stretchWithAspect_ = value;
  // Fitting changes the pixels themselves, so the field is read and converted again.
  if (Bound()) ShowFieldPicture();
}

void TZedaDBImage::SetDataSource(TDataSource* source) {
  // Asks the source to announce its destruction; ComponentNotice then drops it, and the link keeps
  // no dangling pointer.
  if (source) source->FreeNotification(this);
  link_->SetDataSource(source);
}

void TZedaDBImage::ComponentNotice(TComponent* component, TOperation operation) {
  TImage::ComponentNotice(component, operation);
  if (operation == TOperation::opRemove && component == link_->DataSource()) link_->SetDataSource(nullptr);
}

// Precondition of readFieldBytes and writeFieldBytes: they dereference the field unchecked, and
// their reference cast throws for a field that is no BLOB.
bool TZedaDBImage::Bound() const {
  const TField* field = link_->Field();
  return link_->DataSource() && link_->Active() && !link_->FieldName().empty() && field && field->IsBlob();
}

// ---- The field ----------------------------------------------------------------------------------

std::string TZedaDBImage::readFieldBytes() const {
  std::string bytes;
  ByteStringSink sink(bytes);
  dynamic_cast<const TBlobField&>(*link_->Field()).SaveToStream(sink);
  return bytes;
}

void TZedaDBImage::writeFieldBytes(const std::string& bytes) {
  TMemoryStream source(bytes);
  dynamic_cast<TBlobField&>(*link_->Field()).LoadFromStream(source);
}

void TZedaDBImage::convertToBitmap(std::string& bytes, bool fullSize) {
  TConversionBounds bounds;
  // Bounds left at their defaults stand for a conversion at full size.
  if (!fullSize) bounds = {Width(), Height(), stretchWithAspect_};
  // The string is passed on by reference and looked at again afterwards: the showing methods take
  // an empty one to mean that there is no picture to fit.
  pictureKind_ = ConvertPictureToBitmap(bytes, displayBuffer_, accessHeader_, bounds);
}

void TZedaDBImage::fitToControl() {
  // The fitted copy is complete before the buffer is cleared, as the buffer is its source.
  const std::string fitted = FitBitmapToBounds(displayBuffer_.Bytes(), Width(), Height());
  displayBuffer_.Clear();
  displayBuffer_.Write(fitted.data(), static_cast<int64_t>(fitted.size()));
  displayBuffer_.SetPosition(0);
}

void TZedaDBImage::showDisplayBuffer() {
  // Writing leaves the position at the end, and loading starts from the current position.
  displayBuffer_.SetPosition(0);
  Picture().Bitmap().LoadFromStream(displayBuffer_);
}

// ---- Showing ------------------------------------------------------------------------------------

void TZedaDBImage::ShowFieldPicture() {
  if (!autoDisplay_ || !Bound()) {
    clearBitmap(Picture());
    return;
  }
  // Hidden during the conversion. The matching call comes after the catch block, so the control
  // reappears after a failed conversion as well.
  SetVisible(false);
  clearBitmap(Picture());
  try {
    std::string bytes = readFieldBytes();
    if (!bytes.empty()) convertToBitmap(bytes, false);
    // Tested again because the conversion may have changed the string; fitting and loading need a
    // picture.
    if (bytes.empty()) {
      pictureKind_ = TPictureKind::pkNone;
    } else {
      if (stretchWithAspect_) fitToControl();
      showDisplayBuffer();
    }
  } catch (const std::exception&) {
    // The exception ends here, so a damaged picture shows as an empty image and does not disturb
    // the record move that caused the redraw.
    clearBitmap(Picture());
  }
  SetVisible(true);
}

void TZedaDBImage::showStoredPicture() {
  // Works on a copy, so the conversion cannot alter storeBuffer_. An exception from here reaches
  // storePicture, which cancels the edit.
  std::string bytes = storeBuffer_.Bytes();
  convertToBitmap(bytes, false);
  if (stretchWithAspect_ && !bytes.empty()) fitToControl();
  showDisplayBuffer();
  displayBuffer_.Clear();
}

// ---- Storing ------------------------------------------------------------------------------------

void TZedaDBImage::StorePendingPicture() {
  // An empty buffer means that no new picture is waiting, so updates caused by other fields leave
  // the BLOB alone.
  if (storeBuffer_.Size() == 0 || !Bound() || link_->ReadOnly() || readOnly_) return;
  std::string data = storeBuffer_.Bytes();
  // Only bitmaps are given a header; other formats are stored unchanged.
  if (addAccessHeader_ && isBitmapFile(data)) data = WrapInAccessHeader(data);
  if (addBDEHeader_ && isBitmapFile(data)) data = WrapInBdeHeader(data);
  writeFieldBytes(data);
}

void TZedaDBImage::checkWritable() const {
  // DatabaseError throws, so a read-only control answers a load with an exception and not with
  // false.
  if (readOnly_) DatabaseError(kReadOnlyMessage);
}

bool TZedaDBImage::LoadPictureFromFile(const std::string& fileName) {
  return storePicture([&](TMemoryStream& buffer) { buffer.LoadFromFile(fileName); });
}

bool TZedaDBImage::LoadPictureFromStream(TStream& stream) {
  return storePicture([&](TMemoryStream& buffer) { buffer.LoadFromStream(stream); });
}

// Common path of both loads; fill alone knows the source. False means that the control was not
// bound, the edit was refused or the source could not be read. True means that the source was
// read, not that the record was saved.
bool TZedaDBImage::storePicture(const std::function<void(TMemoryStream&)>& fill) {
  checkWritable();
  if (!Bound() || !link_->Edit()) return false;
  TDataSet& dataSet = *link_->DataSet();
  storeBuffer_.Clear();
  try {
    fill(storeBuffer_);
    storeBuffer_.SetPosition(0);
  } catch (const std::exception&) {
    // The edit began before the source was read, so it has to be ended here. Cancel also drops
    // other unposted changes to the record.
    dataSet.Cancel();
    storeBuffer_.Clear();
    return false;
  }
  try {
    // The link passes an update on only when marked as modified. UpdateRecord then raises the
    // event that runs StorePendingPicture, which takes its bytes from storeBuffer_.
    link_->Modified();
    link_->UpdateRecord();
    if (autoPost_)
      dataSet.Post();
    else
      showStoredPicture();
  } catch (const std::exception&) {
    // A failed write or post is not reported: the record goes back to what it was.
    dataSet.Cancel();
  }
  // Emptied so that a later update event does not write the same picture into another record.
  storeBuffer_.Clear();
  return true;
}

// ---- Reading the picture out --------------------------------------------------------------------

bool TZedaDBImage::SavePictureToFile(const std::string& fileName) {
  if (!Bound()) return false;
  std::string bytes = readFieldBytes();
  if (bytes.empty()) return false;
  DetectPictureKind(bytes, accessHeader_);
  try {
    TMemoryStream(bytes).SaveToFile(fileName);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool TZedaDBImage::SavePictureAsBitmap(const std::string& fileName) {
  if (!Bound()) return false;
  std::string bytes = readFieldBytes();
  if (bytes.empty()) return false;
  try {
    // Full size, so the saved file does not depend on the current size of the control.
    convertToBitmap(bytes, true);
    displayBuffer_.SaveToFile(fileName);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool TZedaDBImage::CopyPictureToStream(TStream& stream) {
  if (!Bound()) return false;
  std::string bytes = readFieldBytes();
  try {
    convertToBitmap(bytes, true);
  } catch (const std::exception&) {
    return false;
  }
  // An empty string writes nothing and still gives true, so a caller that needs content must check
  // the size, as CopyPictureToClipboard does.
  stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
  return true;
}

// ---- Clipboard ----------------------------------------------------------------------------------

bool TZedaDBImage::CopyPictureToClipboard() {
  TMemoryStream bytes;
  if (!CopyPictureToStream(bytes) || bytes.Size() == 0) return false;
  try {
    TBitmap bitmap;
    bytes.SetPosition(0);
    bitmap.LoadFromStream(bytes);
    unsigned format = 0;
    TClipboardData data;
    TPaletteHandle palette = 0;
    bitmap.SaveToClipboardFormat(format, data, palette);
    // Cleared only once the new data is ready, so a failed conversion leaves the old clipboard
    // content in place.
    Clipboard().Clear();
    Clipboard().SetAsHandle(format, data);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool TZedaDBImage::PastePictureFromClipboard() {
  if (!Clipboard().HasFormat(CF_BITMAP)) return false;
  TMemoryStream bytes;
  try {
    TBitmap bitmap;
    bitmap.LoadFromClipboardFormat(CF_BITMAP, Clipboard().GetAsHandle(CF_BITMAP), 0);
    bitmap.SaveToStream(bytes);
  } catch (const std::exception&) {
    return false;
  }
  // Called outside the try block, so the read-only error from checkWritable reaches the caller.
  LoadPictureFromStream(bytes);
  return true;
}

// ---- Mouse messages -----------------------------------------------------------------------------

void TZedaDBImage::switchAutoDisplay() {
  autoDisplay_ = !autoDisplay_;
  // Redraws the picture or clears it, depending on the flag just switched.
  ShowFieldPicture();
}

void TZedaDBImage::LeftButtonDoubleClick(TMouseMessage&) { switchAutoDisplay(); }

void TZedaDBImage::RightButtonUp(TMouseMessage& message) {
  if (contextMenu_ && Bound()) runActionMenu(message);
}
