#pragma once
// TZedaDBMediaPlayer: the media player control bound to a BLOB field that holds media clips, and
// TZedaDBMediaPlayerPanel, a bevelled panel with a display, the player and an on/off check box.
//
// Whenever the current record changes, the player writes the clip of its field (see MediaBlob.h
// for the layout) to a temporary file named <temporary folder><tick count>_<stored name> and
// opens the device on it; the previous file is closed and deleted. The file is always made new:
// when the name is taken (by anything, a link included), another number from the system's random
// source takes the tick count's place. A field without media, an
// unplayable clip or any other failure shows nothing (Src empty) and raises nothing. Each
// temporary file lives until the next clip is shown, AutoDisplay goes off, any component
// notification reaches the player, or the player is freed.
//
// LoadMediaFile takes a file for storing: the clip waits in PendingMedia with its name, the
// dataset goes into edit state and the link is marked modified, so the next post writes the
// field (StorePendingMedia); with AutoPost the record is posted at once.
//
// "Bound" means: the link has a data source, is active, has a field name, and its field is a
// BLOB field.

#include <memory>
#include <string>

#include "platform/rtl/Streams.h"
#include "platform/ui/MediaPlayer.h"
#include "platform/ui/Panels.h"

class TCheckBox;
class TDataSource;
class TField;
class TFieldDataLink;

class TZedaDBMediaPlayer : public TMediaPlayer {
  ZEDA_CLASS(TZedaDBMediaPlayer, TMediaPlayer)

public:
  explicit TZedaDBMediaPlayer(TComponent* owner);
  ~TZedaDBMediaPlayer() override;

  bool AutoDisplay() const { return autoDisplay_; }
  void SetAutoDisplay(bool value);
  bool AutoPost() const { return autoPost_; }
  void SetAutoPost(bool value) { autoPost_ = value; }
  const std::string& DataField() const;
  void SetDataField(const std::string& value);
  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* value);
  // The player never writes the field.
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }

  // The temporary file being shown; empty when none.
  const std::string& Src() const { return src_; }
  // Src and the player's FileName := path.
  void SetMediaFile(const std::string& path);
  // Closes the device and deletes the file Src when it is the file the player has open.
  void DiscardMediaFile();
  // Shows the current record's clip (see above).
  void ShowFieldMedia();
  // Writes PendingMedia under PendingMediaName into the field, when bound and writable.
  void StorePendingMedia();
  // Takes the file at `path` for storing (see above). EDatabaseError when the player is read-only,
  // unbound or the record cannot be edited; the file's stream error when it cannot be read. Nothing
  // changes on failure.
  void LoadMediaFile(const std::string& path);

  TMemoryStream& PendingMedia() { return pendingMedia_; }
  const std::string& PendingMediaName() const { return pendingMediaName_; }
  void SetPendingMediaName(const std::string& value) { pendingMediaName_ = value; }
  TFieldDataLink& DataLink() const { return *link_; }

protected:
  void ComponentNotice(TComponent* component, TOperation operation) override;

private:
  static void DeclarePublished(TPublished<TZedaDBMediaPlayer>& p);

  bool bound() const;
  void showClip();
  // Writes PlayBuffer to a new temporary file for `name` and returns its path.
  std::string writeClipFile(const std::string& folder, const std::string& name);
  static std::string readBlobBytes(TField& field);
  void writeBlobBytes(TField& field, const std::string& bytes);

  std::unique_ptr<TFieldDataLink> link_;
  bool autoDisplay_ = true;
  bool autoPost_ = false;
  bool readOnly_ = false;
  std::string src_;
  TMemoryStream pendingMedia_;
  TMemoryStream playBuffer_;
  std::string pendingMediaName_;
};

class TZedaDBMediaPlayerPanel : public TPanel {
  ZEDA_CLASS(TZedaDBMediaPlayerPanel, TPanel)

public:
  explicit TZedaDBMediaPlayerPanel(TComponent* owner);
  ~TZedaDBMediaPlayerPanel() override;

  bool AutoDisplay() const { return player_->AutoDisplay(); }
  void SetAutoDisplay(bool value);
  bool AutoPost() const { return player_->AutoPost(); }
  void SetAutoPost(bool value) { player_->SetAutoPost(value); }
  const std::string& DataField() const { return player_->DataField(); }
  void SetDataField(const std::string& value) { player_->SetDataField(value); }
  TDataSource* DataSource() const { return player_->DataSource(); }
  void SetDataSource(TDataSource* value) { player_->SetDataSource(value); }
  bool ReadOnly() const { return player_->ReadOnly(); }
  void SetReadOnly(bool value) { player_->SetReadOnly(value); }
  void SetBevelWidth(int value);
  const std::string& Src() const { return player_->Src(); }
  void SetSrc(const std::string& value) { player_->SetMediaFile(value); }

  TZedaDBMediaPlayer& Player() const { return *player_; }
  TPanel& MediaDisplay() const { return *display_; }
  TCheckBox* ShowCheckBox = nullptr;

protected:
  void BoundsChanged() override;

private:
  static void DeclarePublished(TPublished<TZedaDBMediaPlayerPanel>& p);

  void layoutChildren(bool sizePlayer);
  void placeCheckBox();
  void checkBoxClick();

  TZedaDBMediaPlayer* player_ = nullptr;
  TPanel* display_ = nullptr;
};
