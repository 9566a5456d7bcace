/*
 * Joins a display panel, a database media player and a check box into one control. The data
 * properties forward to the player, which holds their state; the check box mirrors AutoDisplay and
 * changes it when clicked. Size and bevel changes both run layoutChildren and then placeCheckBox,
 * which needs the player's final position.
 */
#include "components/media/ZedaDBMediaPlayer.h"

#include "platform/db/DataSource.h"
#include "platform/ui/Buttons.h"

// The panel keeps, inside its bevels (b = BevelWidth): the display from (3b, 3b) over the whole
// width, then 2 pixels, the player, 2 pixels, the check box, and 3b to the bottom edge.

void TZedaDBMediaPlayerPanel::DeclarePublished(TPublished<TZedaDBMediaPlayerPanel>& p) {
  using T = TZedaDBMediaPlayerPanel;
  p.Property("AutoDisplay", &T::AutoDisplay, &T::SetAutoDisplay).Default(true);
  p.Property("AutoPost", &T::AutoPost, &T::SetAutoPost).Default(false);
  p.Property("DataField", &T::DataField, &T::SetDataField);
  p.Property("DataSource", &T::DataSource, &T::SetDataSource);
  p.Property("ReadOnly", &T::ReadOnly, &T::SetReadOnly).Default(false);
  p.Property("BevelWidth", &TPanel::BevelWidth, &T::SetBevelWidth).Default(1);
  p.Property("Src", &T::Src, &T::SetSrc);
  p.Property("BevelInner", &TPanel::BevelInner, &TPanel::SetBevelInner).Default(TBevelCut::bvLowered);
}

TZedaDBMediaPlayerPanel::TZedaDBMediaPlayerPanel(TComponent* owner) : TPanel(owner) {
  SetBevelInner(TBevelCut::bvLowered);
  SetBevelOuter(TBevelCut::bvRaised);
  player_ = new TZedaDBMediaPlayer(this);
  player_->SetParent(this);
  display_ = new TPanel(this);
  display_->SetParent(this);
  ShowCheckBox = new TCheckBox(this);
  ShowCheckBox->SetParent(this);
  int b = BevelWidth();
  // The bevel and control heights cancel out in layoutChildren, so the display starts at 262 by
  // 193 (197 less the two gaps of 2) for any bevel width.
  SetBounds(Left(), Top(), 6 * b + 262, 6 * b + player_->Height() + ShowCheckBox->Height() + 197);
  layoutChildren(true);
  player_->SetDisplay(display_);
  ShowCheckBox->SetCaption("&Display Multimedia");
  ShowCheckBox->SetChecked(player_->AutoDisplay());
  ShowCheckBox->OnClick = [this](TObject*) { checkBoxClick(); };
}

TZedaDBMediaPlayerPanel::~TZedaDBMediaPlayerPanel() {
  Destroying();
  // Unhooked before the player goes, as checkBoxClick uses player_. The player is then deleted
  // while the display it was given still exists.
  ShowCheckBox->OnClick = nullptr;
  delete player_;
  delete display_;
  delete ShowCheckBox;
}

void TZedaDBMediaPlayerPanel::layoutChildren(bool sizePlayer) {
  // The check box is created last, so once it exists player_ and display_ do too.
  if (!ShowCheckBox) return;  // still being built
  int b = BevelWidth();
  int displayWidth = Width() - 6 * b;
  display_->SetBounds(3 * b, 3 * b, displayWidth,
                      Height() - 6 * b - ShowCheckBox->Height() - player_->Height() - 4);
  player_->SetBounds(display_->Left(), display_->Top() + display_->Height() + 2,
                     sizePlayer ? displayWidth : player_->Width(), player_->Height());
}

void TZedaDBMediaPlayerPanel::placeCheckBox() {
  ShowCheckBox->SetBounds(display_->Left(), player_->Top() + player_->Height() + 2, display_->Width(),
                          ShowCheckBox->Height());
}

void TZedaDBMediaPlayerPanel::BoundsChanged() {
  TPanel::BoundsChanged();
  layoutChildren(false);
  if (ShowCheckBox) placeCheckBox();
}

// The base call comes first, as the layout reads BevelWidth. A player wider than the display
// shrinks to a multiple of 9: for a display of 250, 250 / 9 * 9 gives 243. A narrower player is
// not widened.
void TZedaDBMediaPlayerPanel::SetBevelWidth(int value) {
  TPanel::SetBevelWidth(value);
  layoutChildren(false);
  // The nine buttons keep equal widths.
  if (display_->Width() < player_->Width()) player_->SetWidth(display_->Width() / 9 * 9);
  placeCheckBox();
}

void TZedaDBMediaPlayerPanel::SetAutoDisplay(bool value) {
  // The player is set first; otherwise the check box's click would find the two different and call
  // this method again.
  player_->SetAutoDisplay(value);
  ShowCheckBox->SetChecked(value);
}

void TZedaDBMediaPlayerPanel::checkBoxClick() {
  // Setting the check box from SetAutoDisplay clicks it too; the player already has the value.
  if (ShowCheckBox->Checked() != player_->AutoDisplay()) SetAutoDisplay(ShowCheckBox->Checked());
}
