/*
 * Plays media files through QMediaPlayer behind a row of nine buttons, and shows video frames on
 * another control. Open picks a device kind, loads the file into a new Device and installs it only
 * when that worked; the playing operations then go through openDevice, which throws when nothing
 * is open. Player signals come back queued and may outlive their device, so the handlers that use
 * it compare its id first. A mouse press and release on the same button ends in ButtonClick, which
 * calls the matching operation. stopped_ tells a stop from a pause, as both leave the Qt player
 * paused.
 */
#include "platform/ui/MediaPlayer.h"

#include <QAudioOutput>
#include <QEventLoop>
#include <QImage>
#include <QMediaPlayer>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cctype>

#include "platform/os/Files.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Panels.h"

const TEnumInfo& TypeInfoOf(TMPBtnType) {
  // Open looks a type's name up by its enum value for an error message, and the buttons are
  // numbered the same way, so both lists must keep the enums' order.
  static const TEnumInfo info("TMPBtnType", {"btPlay", "btPause", "btStop", "btNext", "btPrev", "btStep", "btBack",
                                             "btRecord", "btEject"});
  return info;
}

const TEnumInfo& TypeInfoOf(TMPDeviceTypes) {
  static const TEnumInfo info("TMPDeviceTypes",
                              {"dtAutoSelect", "dtAVIVideo", "dtCDAudio", "dtDAT", "dtDigitalVideo", "dtMMMovie",
                               "dtOther", "dtOverlay", "dtScanner", "dtSequencer", "dtVCR", "dtVideodisc",
                               "dtWaveAudio"});
  return info;
}

namespace {

// What each kind of device is here. Devices for hardware this machine does not have (CD, tape,
// laser disc, overlay boards, scanners) and the old movie player are not installed; the others
// play through GStreamer. `extensions` chooses the device for dtAutoSelect ("" for none).
struct DeviceKind {
  TMPDeviceTypes type;
  const char* extensions;
  bool installed;
  bool showsVideo;
};

// The dtOther row must stay last, because kindOf falls back to the last row. Each extension
// belongs in one row only: deviceForFile takes the first match.
constexpr DeviceKind kDevices[] = {
    {TMPDeviceTypes::dtAVIVideo, ".avi", true, true},
    {TMPDeviceTypes::dtWaveAudio, ".wav", true, false},
    {TMPDeviceTypes::dtSequencer, ".mid.midi.rmi", true, false},
    {TMPDeviceTypes::dtDigitalVideo, ".mpg.mpeg.mp4.m4v.mov.mkv.webm.ogv.wmv", true, true},
    {TMPDeviceTypes::dtMMMovie, ".mmm", false, true},
    {TMPDeviceTypes::dtCDAudio, ".cda", false, false},
    {TMPDeviceTypes::dtDAT, "", false, false},
    {TMPDeviceTypes::dtOverlay, "", false, true},
    {TMPDeviceTypes::dtScanner, "", false, false},
    {TMPDeviceTypes::dtVCR, "", false, true},
    {TMPDeviceTypes::dtVideodisc, "", false, true},
    {TMPDeviceTypes::dtOther, "", true, true},  // whatever GStreamer plays, with its pictures
};

// A type without a row, such as dtAutoSelect, gets the last row, dtOther.
const DeviceKind& kindOf(TMPDeviceTypes type) {
  for (const DeviceKind& kind : kDevices) {
    if (kind.type == type) return kind;
  }
  return kDevices[std::size(kDevices) - 1];
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char may hold for non-ASCII letters.
std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

TMPDeviceTypes deviceForFile(const std::string& fileName) {
  std::string extension = lowerCase(os::ExtractFileExt(fileName));
  // An empty extension must stop here: the search below would look for "." alone and find it in
  // the first row, making the file an AVI video.
  if (extension.size() < 2) return TMPDeviceTypes::dtOther;
  for (const DeviceKind& kind : kDevices) {
    // Dots on both sides make the match a whole extension. "clip.MP4" gives ".mp4.", which is
    // found in the dtDigitalVideo list; ".mp" gives ".mp.", which is in none, so it becomes
    // dtOther. The type found need not be installed: ".cda" gives dtCDAudio, which Open then
    // refuses.
    std::string list = std::string(kind.extensions) + ".";
    if (list.find(extension + ".") != std::string::npos) return kind.type;
  }
  return TMPDeviceTypes::dtOther;
}

// The glyphs in a 12 x 12 box, in button order.
std::array<QPainterPath, 9> makeGlyphs() {
  // The first point is repeated at the end to close the outline.
  auto triangle = [](QPainterPath& path, QPointF a, QPointF b, QPointF c) { path.addPolygon(QPolygonF{a, b, c, a}); };
  std::array<QPainterPath, 9> g;
  triangle(g[0], {3, 1}, {10, 6}, {3, 11});                                  // play
  g[1].addRect(3, 1, 2, 10), g[1].addRect(7, 1, 2, 10);                      // pause
  g[2].addRect(2, 2, 8, 8);                                                  // stop
  triangle(g[3], {2, 1}, {8, 6}, {2, 11}), g[3].addRect(9, 1, 2, 10);        // next
  g[4].addRect(1, 1, 2, 10), triangle(g[4], {10, 1}, {4, 6}, {10, 11});      // previous
  triangle(g[5], {1, 1}, {6, 6}, {1, 11}), triangle(g[5], {6, 1}, {11, 6}, {6, 11});   // step
  triangle(g[6], {11, 1}, {6, 6}, {11, 11}), triangle(g[6], {6, 1}, {1, 6}, {6, 11});  // back
  g[7].addEllipse(2, 2, 8, 8);                                               // record
  triangle(g[8], {1, 7}, {6, 2}, {11, 7}), g[8].addRect(1, 9, 10, 2);        // eject
  return g;
}

// Glyph colours of coloured buttons, in button order ($00BBGGRR).
constexpr TColor kGlyphColors[] = {0x008000, 0x008080, 0x000080, 0x800000, 0x800000,
                                   0x800000, 0x800000, 0x0000FF, 0x800080};

// Paints the open device's latest frame over the Display control, at the frame's own size.
class FrameView : public QWidget {
public:
  // Keeps a reference to the device's frame, not a copy, so the view must be gone before that
  // image is. Mouse events pass through to the control underneath, and Qt need not clear the
  // background, since the view has the frame's size and the picture covers it.
  explicit FrameView(const QImage& frame) : frame_(frame) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  // Called after the frame or the parent has changed. Without a picture the view stays as it is,
  // hidden at first. It is shown only when it has a parent, because a QWidget without one would
  // open as a window of its own.
  void frameChanged() {
    if (frame_.isNull()) return;
    if (size() != frame_.size()) resize(frame_.size());
    if (!isVisible() && parentWidget()) show();
    update();
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(0, 0, frame_);
  }

private:
  const QImage& frame_;
};

// Starts at 1 because DeviceID returns 0 when no device is open. Each device takes a new number,
// which lets a late signal be told from one of the present device.
int nextDeviceId = 1;

}  // namespace

// ---- The device -------------------------------------------------------------------------------

class TMediaPlayer::Device {
public:
  // Members are built in the order of their declaration, so frame exists before the view takes its
  // reference. A device without video gets no sink and so delivers no frames.
  Device(bool showsVideo) : id(nextDeviceId++), view(new FrameView(frame)) {
    view->hide();
    player.setAudioOutput(&audio);
    if (showsVideo) player.setVideoSink(&sink);
  }
  // The view goes first, while the frame it refers to still exists. If its parent widget has
  // already deleted it, the QPointer is null and the delete does nothing.
  ~Device() {
    player.stop();
    delete view.data();
  }

  // Loads the file and waits until it is loaded or fails, at most kOpenTimeoutMs.
  void load(const std::string& path) {
    // A local event loop turns Qt's asynchronous loading into a blocking call. The connections and
    // the timer have the loop as their context, so they end with it when this function returns or
    // throws.
    QEventLoop loop;
    auto settled = [this] {
      QMediaPlayer::MediaStatus status = player.mediaStatus();
      return player.error() != QMediaPlayer::NoError || status == QMediaPlayer::InvalidMedia ||
             status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia;
    };
    QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &loop, [&] {
      if (settled()) loop.quit();
    });
    QObject::connect(&player, &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(kOpenTimeoutMs, &loop, &QEventLoop::quit);
    player.setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    // The file may have settled during setSource already; a quit sent before exec is lost, and the
    // loop would then wait for the whole timeout. User input is held back while waiting, but
    // timers, repaints and queued calls still run.
    if (!settled()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop ends alike for success, failure and timeout, so the outcome is read from the
    // player: first an error, then, if still unsettled, the timeout.
    if (player.error() != QMediaPlayer::NoError || player.mediaStatus() == QMediaPlayer::InvalidMedia) {
      std::string reason = player.errorString().toStdString();
      throw EMCIDeviceError("The file " + path + " cannot be played" + (reason.empty() ? "" : ": " + reason));
    }
    if (!settled()) throw EMCIDeviceError("The file " + path + " did not load in time");
  }

  // The position is checked as well as the status, because Next can move to the end without
  // playing there. A duration of 0 means the length is not known; without that test position 0
  // would already count as the end.
  bool atEnd() const {
    return player.mediaStatus() == QMediaPlayer::EndOfMedia ||
           (player.duration() > 0 && player.position() >= player.duration());
  }

  const int id;
  QMediaPlayer player;
  QAudioOutput audio;
  QVideoSink sink;
  QImage frame;
  // A QPointer, because the view becomes a child of the Display's widget, and a Qt parent deletes
  // its children.
  QPointer<FrameView> view;
};

// ---- TMediaPlayer -----------------------------------------------------------------------------

void TMediaPlayer::DeclarePublished(TPublished<TMediaPlayer>& p) {
  p.Property("ColoredButtons", &TMediaPlayer::ColoredButtons, &TMediaPlayer::SetColoredButtons).Default(kAllButtons);
  p.Property("EnabledButtons", &TMediaPlayer::EnabledButtons, &TMediaPlayer::SetEnabledButtons).Default(kAllButtons);
  p.Property("VisibleButtons", &TMediaPlayer::VisibleButtons, &TMediaPlayer::SetVisibleButtons).Default(kAllButtons);
  p.Property("AutoOpen", &TMediaPlayer::AutoOpen, &TMediaPlayer::SetAutoOpen).Default(false);
  p.Property("AutoRewind", &TMediaPlayer::AutoRewind, &TMediaPlayer::SetAutoRewind).Default(true);
  p.Property("DeviceType", &TMediaPlayer::DeviceType, &TMediaPlayer::SetDeviceType)
      .Default(TMPDeviceTypes::dtAutoSelect);
  p.Property("Display", &TMediaPlayer::Display, &TMediaPlayer::SetDisplay);
  p.Property("FileName", &TMediaPlayer::FileName, &TMediaPlayer::SetFileName);
  p.Property("Shareable", &TMediaPlayer::Shareable, &TMediaPlayer::SetShareable).Default(false);
  // The default matches the SetTabStop(true) in the constructor.
  p.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
  p.Property("OnNotify", &TMediaPlayer::OnNotify);
}

TMediaPlayer::TMediaPlayer(TComponent* owner) : TCustomControl(owner) {
  SetTabStop(true);
  SetBounds(0, 0, 253, 30);
}

// The device is released explicitly, while the player's other members still exist.
TMediaPlayer::~TMediaPlayer() {
  Destroying();
  device_.reset();
}

// Links the new control for removal notices and moves an open device's view over to it. The view
// is hidden after the move, and frameChanged shows it again if there is both a frame and a parent;
// with null it stays hidden and playback goes on.
void TMediaPlayer::SetDisplay(TWinControl* value) {
  if (value == display_) return;
  if (display_) display_->RemoveFreeNotification(this);
  display_ = value;
  if (display_) display_->FreeNotification(this);
  if (!device_ || !device_->view) return;
  device_->view->setParent(display_ ? display_->Widget() : nullptr);
  device_->view->hide();
  device_->view->frameChanged();
}

void TMediaPlayer::SetVisibleButtons(TButtonSet value) {
  visibleButtons_ = value;
  Invalidate();
}

void TMediaPlayer::SetEnabledButtons(TButtonSet value) {
  enabledButtons_ = value;
  Invalidate();
}

void TMediaPlayer::SetColoredButtons(TButtonSet value) {
  coloredButtons_ = value;
  Invalidate();
}

void TMediaPlayer::ComponentNotice(TComponent* component, TOperation operation) {
  TCustomControl::ComponentNotice(component, operation);
  // Going through SetDisplay also takes the view off the departing control's widget, so an open
  // device keeps its view for the next Display.
  if (operation == TOperation::opRemove && component == display_) SetDisplay(nullptr);
}

void TMediaPlayer::FinishLoading() {
  TCustomControl::FinishLoading();
  // Waits until loading is done, so that FileName, DeviceType and Display no longer depend on the
  // order they were read in. An EMCIDeviceError from Open passes on to the caller.
  if (autoOpen_ && !fileName_.empty()) Open();
}

// buttonWorks depends on Enabled(), so the glyphs' colours change.
void TMediaPlayer::EnabledChanged() {
  TCustomControl::EnabledChanged();
  Invalidate();
}

// ---- The device's operations ------------------------------------------------------------------

void TMediaPlayer::Open() {
  // The old device is closed before anything is checked, so an Open that throws leaves none open.
  Close();
  TMPDeviceTypes type = deviceType_ == TMPDeviceTypes::dtAutoSelect ? deviceForFile(fileName_) : deviceType_;
  const DeviceKind& kind = kindOf(type);
  if (!kind.installed) throw EMCIDeviceError("No device of type " + TypeInfoOf(type).NameOf(static_cast<int>(type)) +
                                             " is installed");
  if (fileName_.empty()) throw EMCIDeviceError("No file name is given to open");
  std::string path = os::NativePath(fileName_);
  if (!os::FileExists(path)) throw EMCIDeviceError("Cannot find the file " + fileName_);
  // Held locally until it has loaded: if load throws, the device is destroyed here and device_
  // stays empty. The signals are connected only afterwards, so status changes during loading do
  // not reach the handlers below.
  auto device = std::make_unique<Device>(kind.showsVideo);
  device->load(path);
  int id = device->id;
  // Queued, so a handler that closes the device never runs inside the device's own signal.
  QObject::connect(&device->player, &QMediaPlayer::mediaStatusChanged, Widget(), [this, id] {
    // A queued call can arrive after its device was closed or replaced; the id keeps it from
    // ending the new one's playback. The status is read again, since it may have changed since the
    // signal was sent.
    if (device_ && device_->id == id && device_->player.mediaStatus() == QMediaPlayer::EndOfMedia) playbackEnded();
  }, Qt::QueuedConnection);
  QObject::connect(&device->player, &QMediaPlayer::playbackStateChanged, Widget(), [this] { Invalidate(); },
                   Qt::QueuedConnection);
  QObject::connect(&device->sink, &QVideoSink::videoFrameChanged, Widget(), [this, id](const QVideoFrame& frame) {
    if (!device_ || device_->id != id) return;
    device_->frame = frame.toImage();
    if (device_->view) device_->view->frameChanged();
  }, Qt::QueuedConnection);
  device_ = std::move(device);
  openedType_ = type;
  stopped_ = false;
  // The view only gets its parent here; it appears with the first frame.
  if (display_) device_->view->setParent(display_->Widget());
  Invalidate();
}

void TMediaPlayer::Close() {
  if (!device_) return;
  device_.reset();
  openedType_ = TMPDeviceTypes::dtAutoSelect;
  // The view that covered the display is gone, so the area beneath it is repainted.
  if (display_) display_->Invalidate();
  Invalidate();
}

TMediaPlayer::Device& TMediaPlayer::openDevice() {
  if (!device_) throw EMCIDeviceError("No device is open");
  return *device_;
}

// At the end of the media it starts again from 0 if AutoRewind is on, and otherwise does nothing.
// Clearing stopped_ makes a later pause count as mpPaused.
void TMediaPlayer::Play() {
  Device& device = openDevice();
  if (device.atEnd()) {
    if (!autoRewind_) return;
    device.player.setPosition(0);
  }
  stopped_ = false;
  device.player.play();
}

// Toggles: a paused device plays on and a playing one pauses. After Stop, Mode() gives mpStopped,
// so Pause does nothing.
void TMediaPlayer::Pause() {
  Device& device = openDevice();
  if (Mode() == TMPModes::mpPaused) {
    Play();
  } else if (Mode() == TMPModes::mpPlaying) {
    device.player.pause();
  }
}

void TMediaPlayer::Stop() {
  Device& device = openDevice();
  // Pauses rather than stops the Qt player, because QMediaPlayer::stop would go back to the start;
  // the position is kept and stopped_ makes Mode() report mpStopped.
  if (device.player.playbackState() == QMediaPlayer::PlayingState) device.player.pause();
  stopped_ = true;
}

// Next and Previous go to the end and the start of the file. Step and Back move by a tenth of its
// length and stay within it: with a length of 60000 ms, Step from 57000 gives 63000, cut to 60000,
// and Back from 4000 gives -2000, raised to 0.
void TMediaPlayer::Next() { SetPosition(Length()); }
void TMediaPlayer::Previous() { SetPosition(0); }
void TMediaPlayer::Step() { SetPosition(std::min(Length(), Position() + Length() / 10)); }
void TMediaPlayer::Back() { SetPosition(std::max<int64_t>(0, Position() - Length() / 10)); }

void TMediaPlayer::StartRecording() {
  // Called for its check alone: without a device the error is that none is open, not that it
  // cannot record. Eject does the same.
  openDevice();
  throw EMCIDeviceError("The device cannot record");
}

void TMediaPlayer::Eject() {
  openDevice();
  throw EMCIDeviceError("The device cannot eject");
}

// Calls the operation at the button's enum value, so kActions must keep the enum's order; at()
// throws for a value outside it. EnabledButtons is not looked at here, only in the mouse handling,
// and errors of the operation reach the caller.
void TMediaPlayer::ButtonClick(TMPBtnType button) {
  // std::array rather than a built-in array: GCC's bounds check misreads the index of a static
  // built-in array of member pointers and stops the sanitizer build.
  static constexpr std::array<void (TMediaPlayer::*)(), 9> kActions = {
      &TMediaPlayer::Play, &TMediaPlayer::Pause, &TMediaPlayer::Stop,           &TMediaPlayer::Next, &TMediaPlayer::Previous,
      &TMediaPlayer::Step, &TMediaPlayer::Back,  &TMediaPlayer::StartRecording, &TMediaPlayer::Eject};
  (this->*kActions.at(static_cast<size_t>(button)))();
}

int TMediaPlayer::DeviceID() const { return device_ ? device_->id : 0; }

TMPModes TMediaPlayer::Mode() const {
  if (!device_) return TMPModes::mpNotReady;
  switch (device_->player.playbackState()) {
    case QMediaPlayer::PlayingState:
      return TMPModes::mpPlaying;
    case QMediaPlayer::PausedState:
      return stopped_ ? TMPModes::mpStopped : TMPModes::mpPaused;
    default:
      return TMPModes::mpStopped;
  }
}

int64_t TMediaPlayer::Length() const { return device_ ? device_->player.duration() : 0; }

int64_t TMediaPlayer::Position() const { return device_ ? device_->player.position() : 0; }

void TMediaPlayer::SetPosition(int64_t value) { openDevice().player.setPosition(value); }

// The reference is to the device's own image, so it must not be kept past Close; without a device
// it is a shared null image.
const QImage& TMediaPlayer::CurrentFrame() const {
  static const QImage none;
  return device_ ? device_->frame : none;
}

void TMediaPlayer::playbackEnded() {
  // The state is updated before OnNotify runs, so a handler that calls Play to repeat the file
  // does not have its change overwritten afterwards.
  stopped_ = true;
  Invalidate();
  ui::Guarded(this, [this] { OnNotify(this); });
}

// ---- Buttons ----------------------------------------------------------------------------------

int TMediaPlayer::buttonAt(int x) const {
  std::vector<int> shown;
  for (int b = 0; b < 9; ++b) {
    if (visibleButtons_.Contains(static_cast<TMPBtnType>(b))) shown.push_back(b);
  }
  if (shown.empty() || x < 0) return -1;
  // Must divide as Paint does, or clicks would miss the drawn buttons. At width 253 with nine
  // buttons each is 28 wide: x = 100 is slot 3, while x = 252 gives slot 9, past the last, and so
  // -1. If the control has fewer pixels than buttons, width is 0 and nothing is hit.
  int width = Width() / static_cast<int>(shown.size());
  int slot = width > 0 ? x / width : -1;
  return slot >= 0 && slot < static_cast<int>(shown.size()) ? shown[slot] : -1;
}

bool TMediaPlayer::buttonWorks(TMPBtnType button) const {
  return device_ && Enabled() && enabledButtons_.Contains(button);
}

void TMediaPlayer::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  int at = buttonAt(x);
  if (button == TMouseButton::mbLeft && at >= 0 && buttonWorks(static_cast<TMPBtnType>(at))) {
    pressed_ = at;
    Invalidate();
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

// Clicks only if the left button is released over the button it pressed, so dragging off cancels.
// Releasing any mouse button clears the press. ButtonClick comes last because it can throw; by
// then the press is cleared and the base class has handled the release.
void TMediaPlayer::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  int pressed = std::exchange(pressed_, -1);
  if (pressed >= 0) Invalidate();
  TCustomControl::MouseUp(button, shift, x, y);
  if (button == TMouseButton::mbLeft && pressed >= 0 && pressed == buttonAt(x) && y >= 0 && y < Height()) {
    ButtonClick(static_cast<TMPBtnType>(pressed));
  }
}

void TMediaPlayer::Paint(QPainter& painter) {
  painter.fillRect(QRect(0, 0, Width(), Height()), ui::ToQColor(clBtnFace));
  int count = 0;
  for (int b = 0; b < 9; ++b) count += visibleButtons_.Contains(static_cast<TMPBtnType>(b)) ? 1 : 0;
  if (count == 0) return;
  // Hidden buttons leave no gap. The remainder of the division stays as bare face colour at the
  // right: 253 - 9 * 28 = 1 pixel.
  int width = Width() / count;
  int left = 0;
  for (int b = 0; b < 9; ++b) {
    if (!visibleButtons_.Contains(static_cast<TMPBtnType>(b))) continue;
    paintButton(painter, QRect(left, 0, width, Height()), static_cast<TMPBtnType>(b), b == pressed_);
    left += width;
  }
}

// Draws an outer frame, a bevel inside it and the centred glyph. A pressed button swaps the
// bevel's colours and moves the glyph 1 pixel right and down. A button that does not work is grey,
// whatever ColoredButtons says.
void TMediaPlayer::paintButton(QPainter& painter, QRect rect, TMPBtnType button, bool pressed) const {
  static const std::array<QPainterPath, 9> glyphs = makeGlyphs();
  ui::DrawFrame3D(painter, rect, clWindowFrame, clWindowFrame, 1);
  QRect face = rect.adjusted(1, 1, -1, -1);
  ui::DrawFrame3D(painter, face, pressed ? clBtnShadow : clBtnHighlight, pressed ? clBtnHighlight : clBtnShadow, 1);
  int index = static_cast<int>(button);
  TColor color = !buttonWorks(button)                ? clGrayText
                 : coloredButtons_.Contains(button) ? kGlyphColors[index]
                                                     : clBtnText;
  int shift = pressed ? 1 : 0;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Centres the 12 x 12 glyph: in a 28 x 30 button it starts 8 pixels from the left and 9 from the
  // top. The surrounding save and restore keep the offset from adding up over the buttons.
  painter.translate(rect.left() + (rect.width() - 12) / 2 + shift, rect.top() + (rect.height() - 12) / 2 + shift);
  painter.fillPath(glyphs[index], ui::ToQColor(color));
  painter.restore();
}
