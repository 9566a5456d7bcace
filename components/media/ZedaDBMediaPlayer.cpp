#include "components/media/ZedaDBMediaPlayer.h"

#include <optional>

#include "components/media/MediaBlob.h"
#include "components/media/MediaMessages.h"
#include "platform/db/BinaryFields.h"
#include "platform/db/DBErrors.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDataLink.h"
#include "platform/os/Files.h"

void TZedaDBMediaPlayer::DeclarePublished(TPublished<TZedaDBMediaPlayer>& p) {
  // The defaults repeat the member initialisers and the constructor's empty button set, so the two
  // must change together.
  p.Property("AutoDisplay", &TZedaDBMediaPlayer::AutoDisplay, &TZedaDBMediaPlayer::SetAutoDisplay).Default(true);
  p.Property("AutoPost", &TZedaDBMediaPlayer::AutoPost, &TZedaDBMediaPlayer::SetAutoPost).Default(false);
  p.Property("DataField", &TZedaDBMediaPlayer::DataField, &TZedaDBMediaPlayer::SetDataField);
  p.Property("DataSource", &TZedaDBMediaPlayer::DataSource, &TZedaDBMediaPlayer::SetDataSource);
  p.Property("ReadOnly", &TZedaDBMediaPlayer::ReadOnly, &TZedaDBMediaPlayer::SetReadOnly).Default(false);
  p.Property("ColoredButtons", &TMediaPlayer::ColoredButtons, &TMediaPlayer::SetColoredButtons).Default(TButtonSet{});
}

TZedaDBMediaPlayer::TZedaDBMediaPlayer(TComponent* owner)
    : TMediaPlayer(owner), link_(std::make_unique<TFieldDataLink>()) {
  SetVisible(true);
  SetColoredButtons({});
  link_->SetControl(this);
  link_->OnDataChange = [this](TObject*) { ShowFieldMedia(); };
  link_->OnEditingChange = [](TObject*) {};
  link_->OnUpdateData = [this](TObject*) { StorePendingMedia(); };
}

TZedaDBMediaPlayer::~TZedaDBMediaPlayer() {
  Destroying();
  if (!src_.empty() && os::FileExists(src_)) os::DeleteFile(src_);
  // The handler goes before the data source, so detaching cannot call ShowFieldMedia on a player
  // being destroyed.
  link_->OnDataChange = nullptr;
  link_->SetDataSource(nullptr);
}

const std::string& TZedaDBMediaPlayer::DataField() const { return link_->FieldName(); }

void TZedaDBMediaPlayer::SetDataField(const std::string& value) { link_->SetFieldName(value); }

TDataSource* TZedaDBMediaPlayer::DataSource() const { return link_->DataSource(); }

void TZedaDBMediaPlayer::SetDataSource(TDataSource* value) {
  link_->SetDataSource(value);
  if (value) value->FreeNotification(this);
}

// readBlobBytes and writeBlobBytes cast the field to TBlobField unchecked, so their callers must
// pass this test first.
bool TZedaDBMediaPlayer::bound() const {
  return link_->DataSource() && link_->Active() && !link_->FieldName().empty() && link_->Field() &&
         link_->Field()->IsBlob();
}

void TZedaDBMediaPlayer::ComponentNotice(TComponent* component, TOperation operation) {
  TMediaPlayer::ComponentNotice(component, operation);
  if (!src_.empty() && os::FileExists(src_)) os::DeleteFile(src_);
  if (operation == TOperation::opRemove && link_ && component == link_->DataSource()) SetDataSource(nullptr);
}

// ---- Showing the field ------------------------------------------------------------------------

void TZedaDBMediaPlayer::SetMediaFile(const std::string& path) {
  src_ = path;
  SetFileName(path);
}

// Callers run this before SetMediaFile, which overwrites the path to delete. The device is closed
// first, as Windows can refuse to delete an open file.
void TZedaDBMediaPlayer::DiscardMediaFile() {
  if (src_.empty() || !os::FileExists(src_) || FileName() != src_) return;
  Close();
  if (Display()) Display()->Repaint();
  os::DeleteFile(src_);
}

void TZedaDBMediaPlayer::ShowFieldMedia() {
  try {
    showClip();
  } catch (...) {
    // A broken field, a file that cannot be written or a clip the device refuses: the record
    // simply shows no media.
    DiscardMediaFile();
    SetMediaFile("");
  }
}

void TZedaDBMediaPlayer::showClip() {
  if (!autoDisplay_ || !bound()) {
    DiscardMediaFile();
    SetMediaFile("");
    return;
  }
  std::optional<media::MediaClip> clip = media::ParseMediaBlob(readBlobBytes(*link_->Field()));
  if (!clip) {
    DiscardMediaFile();
    src_.clear();
    return;
  }
  playBuffer_.Clear();
  playBuffer_.WriteString(clip->bytes);
  playBuffer_.SetPosition(0);
  std::string folder = os::GetTempPathA(900);
  if (folder.empty()) return;
  DiscardMediaFile();
  const std::string path = writeClipFile(folder, media::SafeMediaFileName(clip->fileName));
  SetMediaFile("");
  SetMediaFile(path);
  Open();
  playBuffer_.Clear();
}

// The tick count makes the name, so that the device picks its type by the stored extension; the
// file is made new, and a name that is taken (perhaps by a link someone planted there) is passed
// over for another number.
std::string TZedaDBMediaPlayer::writeClipFile(const std::string& folder, const std::string& name) {
  std::unique_ptr<TFileStream> file =
      os::CreateTempFile([&](uint32_t number) { return folder + std::to_string(number) + "_" + name; },
                         os::GetTickCount());
  playBuffer_.SaveToStream(*file);
  return file->FileName();
}

std::string TZedaDBMediaPlayer::readBlobBytes(TField& field) {
  TMemoryStream bytes;
  static_cast<TBlobField&>(field).SaveToStream(bytes);
  return bytes.Bytes();
}

void TZedaDBMediaPlayer::writeBlobBytes(TField& field, const std::string& bytes) {
  TMemoryStream stream(bytes);
  stream.SetPosition(0);
  static_cast<TBlobField&>(field).LoadFromStream(stream);
}

void TZedaDBMediaPlayer::SetAutoDisplay(bool value) {
  // Set first because showClip reads it: with false it takes the branch that discards the file.
  autoDisplay_ = value;
  if (!value) {
    ShowFieldMedia();
    SetMediaFile("");
  } else if (bound()) {
    ShowFieldMedia();
  }
}

// ---- Storing a clip ---------------------------------------------------------------------------

void TZedaDBMediaPlayer::StorePendingMedia() {
  if (pendingMedia_.Size() == 0 || !bound() || link_->ReadOnly() || readOnly_) return;
  writeBlobBytes(*link_->Field(), media::BuildMediaBlob(pendingMediaName_, pendingMedia_.Bytes()));
}

void TZedaDBMediaPlayer::LoadMediaFile(const std::string& path) {
  if (readOnly_) DatabaseError(media::messages::kReadOnly);
  if (!bound()) DatabaseError(media::messages::kNotBound);
  TMemoryStream bytes;
  // Read into a local stream before Edit, so an unreadable file leaves the dataset's state and the
  // pending clip alone.
  bytes.LoadFromFile(path);
  if (!link_->Edit()) DatabaseError(media::messages::kCannotEdit);
  pendingMedia_.Clear();
  pendingMedia_.WriteString(bytes.Bytes());
  pendingMediaName_ = media::SafeMediaFileName(path);
  link_->Modified();
  // Comes last, because posting makes the link call StorePendingMedia, which needs the clip and
  // its name complete.
  if (autoPost_) link_->DataSet()->Post();
}
