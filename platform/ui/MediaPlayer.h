#pragma once
// TMediaPlayer: a row of device buttons that drives a media device, on Qt Multimedia.
//
// The device is a QMediaPlayer (GStreamer backend). Open loads FileName and waits, at most
// kOpenTimeoutMs, until the file is loaded; a file that is missing, cannot be decoded or does not
// load in time raises EMCIDeviceError and leaves the device closed. DeviceType dtAutoSelect
// chooses the device from the file extension (OpenedDeviceType tells which); a device that shows
// pictures paints each frame into the Display control, at the clip's own size from its top-left
// corner. Without a Display, video frames are decoded and dropped; audio goes to the default
// output, when there is one.
//
// The nine buttons (play, pause, stop, next, previous, step, back, record, eject) share the
// control's width equally, in that order, as far as VisibleButtons shows them; a button acts when
// it is in EnabledButtons, the control is enabled and a device is open, and is drawn greyed
// otherwise. ColoredButtons draws the glyphs in colour, the others in the button text colour.
//
// Positions and lengths are milliseconds. Stop pauses where the clip stands (Play carries on from
// there); Pause toggles between pausing and playing; Next and Previous go to the end and the
// start; Step and Back move a tenth of the length. Play at the end starts again from the start
// when AutoRewind is on. OnNotify fires when a clip has played to its end. Record and Eject raise
// EMCIDeviceError: no device of this player records or ejects.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/classes/Set.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Controls.h"

class QImage;
class QRect;

enum class TMPBtnType { btPlay, btPause, btStop, btNext, btPrev, btStep, btBack, btRecord, btEject };
const TEnumInfo& TypeInfoOf(TMPBtnType);
using TButtonSet = TSet<TMPBtnType>;

enum class TMPDeviceTypes {
  dtAutoSelect,
  dtAVIVideo,
  dtCDAudio,
  dtDAT,
  dtDigitalVideo,
  dtMMMovie,
  dtOther,
  dtOverlay,
  dtScanner,
  dtSequencer,
  dtVCR,
  dtVideodisc,
  dtWaveAudio
};
const TEnumInfo& TypeInfoOf(TMPDeviceTypes);

enum class TMPModes { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };

// A device that cannot be opened or cannot do what was asked.
class EMCIDeviceError : public Exception {
public:
  using Exception::Exception;
};

class TMediaPlayer : public TCustomControl {
  ZEDA_CLASS(TMediaPlayer, TCustomControl)

public:
  static constexpr int kOpenTimeoutMs = 5000;
  static constexpr TButtonSet kAllButtons{TMPBtnType::btPlay, TMPBtnType::btPause, TMPBtnType::btStop,
                                          TMPBtnType::btNext, TMPBtnType::btPrev,  TMPBtnType::btStep,
                                          TMPBtnType::btBack, TMPBtnType::btRecord, TMPBtnType::btEject};

  explicit TMediaPlayer(TComponent* owner);
  ~TMediaPlayer() override;

  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& value) { fileName_ = value; }
  // The control that shows video; the player hears when it is freed.
  TWinControl* Display() const { return display_; }
  void SetDisplay(TWinControl* value);
  TMPDeviceTypes DeviceType() const { return deviceType_; }
  void SetDeviceType(TMPDeviceTypes value) { deviceType_ = value; }
  // Opens FileName when a stored description has loaded.
  bool AutoOpen() const { return autoOpen_; }
  void SetAutoOpen(bool value) { autoOpen_ = value; }
  bool AutoRewind() const { return autoRewind_; }
  void SetAutoRewind(bool value) { autoRewind_ = value; }
  // Kept and stored; every device here may be opened by several players at once.
  bool Shareable() const { return shareable_; }
  void SetShareable(bool value) { shareable_ = value; }
  TButtonSet VisibleButtons() const { return visibleButtons_; }
  void SetVisibleButtons(TButtonSet value);
  TButtonSet EnabledButtons() const { return enabledButtons_; }
  void SetEnabledButtons(TButtonSet value);
  TButtonSet ColoredButtons() const { return coloredButtons_; }
  void SetColoredButtons(TButtonSet value);

  // ---- The device ---------------------------------------------------------------------------
  // Closes an open device, then opens FileName (see above). EMCIDeviceError on failure.
  void Open();
  // Stops and releases the device; the Display shows no frame any more. Nothing when closed.
  void Close();
  void Play();
  void Pause();
  void Stop();
  void Next();
  void Previous();
  void Step();
  void Back();
  void StartRecording();
  void Eject();
  // Acts as a click on the button would (EMCIDeviceError when no device is open).
  void ButtonClick(TMPBtnType button);

  // Non-zero while a device is open.
  int DeviceID() const;
  // The device the open file got (dtAutoSelect while closed).
  TMPDeviceTypes OpenedDeviceType() const { return openedType_; }
  TMPModes Mode() const;
  int64_t Length() const;
  int64_t Position() const;
  void SetPosition(int64_t value);
  // The frame the Display shows (null when none has arrived).
  const QImage& CurrentFrame() const;

  TNotifyEvent OnNotify;

protected:
  void Paint(QPainter& painter) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void ComponentNotice(TComponent* component, TOperation operation) override;
  void FinishLoading() override;
  void EnabledChanged() override;

private:
  class Device;
  static void DeclarePublished(TPublished<TMediaPlayer>& p);

  Device& openDevice();
  // The visible button under x, or -1.
  int buttonAt(int x) const;
  bool buttonWorks(TMPBtnType button) const;
  void paintButton(QPainter& painter, QRect rect, TMPBtnType button, bool pressed) const;
  void playbackEnded();

  std::unique_ptr<Device> device_;
  std::string fileName_;
  TWinControl* display_ = nullptr;
  TMPDeviceTypes deviceType_ = TMPDeviceTypes::dtAutoSelect;
  TMPDeviceTypes openedType_ = TMPDeviceTypes::dtAutoSelect;
  bool autoOpen_ = false;
  bool autoRewind_ = true;
  bool shareable_ = false;
  bool stopped_ = false;
  TButtonSet visibleButtons_ = kAllButtons;
  TButtonSet enabledButtons_ = kAllButtons;
  TButtonSet coloredButtons_ = kAllButtons;
  int pressed_ = -1;  // ordinal of the button held down, or -1
};
