#pragma once
// TCustomForm and TForm: top-level windows built from stored form descriptions.
//
// A form's widget is a top-level Qt window, hidden until Show or ShowModal; creating and loading
// a form needs no display. Its Left and Top are the window's position on the screen, its Width
// and Height the size of its client area, which is what Qt sizes (the window manager's frame, if
// any, comes on top). BorderStyle and BorderIcons choose the window's kind and buttons;
// Position poScreenCenter centres it on the screen each time it is shown.
//
// Creating a form from its description:
//
//   RegisterFormResource("TForm1", kForm1Text);   // once, in the program
//   TForm1* form = CreateForm<TForm1>(owner);     // or Application->CreateForm(Form1)
//
// Modal forms. ShowModal shows the form and runs a nested message loop until ModalResult becomes
// non-zero (a button with a ModalResult was clicked, a handler set it, or the window was closed:
// mrCancel) and OnCloseQuery allows it; it returns that result. In test mode (a ui::TUiScript is
// alive) the loop runs the script's next step instead of waiting for a person. Without a display
// and without a script nobody could answer, so ShowModal raises EInvalidOperation instead of
// waiting for ever.

#include <memory>
#include <string>

#include "platform/classes/FormResources.h"
#include "platform/ui/Controls.h"

class QEventLoop;
namespace ui {
class TUiScript;
}

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
const TEnumInfo& TypeInfoOf(TFormBorderStyle);

enum class TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
const TEnumInfo& TypeInfoOf(TBorderIcon);
using TBorderIcons = TSet<TBorderIcon>;

enum class TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
const TEnumInfo& TypeInfoOf(TPosition);

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = TEvent<TObject*, TCloseAction&>;
using TCloseQueryEvent = TEvent<TObject*, bool&>;

// A form class whose description is missing (CreateForm).
class EResNotFound : public Exception {
public:
  using Exception::Exception;
};

class TCustomForm : public TWinControl {
  ZEDA_CLASS(TCustomForm, TWinControl)

public:
  // An empty form; CreateForm<T> creates one and reads its description.
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;

  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle value);
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons value);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition value) { position_ = value; }
  // Forms publish Caption; it is the window title.

  // The control that has (or gets, when the form is shown) the keyboard focus. It must lie on
  // this form (EInvalidOperation otherwise).
  TWinControl* ActiveControl() const { return activeControl_; }
  void SetActiveControl(TWinControl* control);
  // Keys reach the form's OnKeyDown and OnKeyPress before the focused control's.
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool value) { keyPreview_ = value; }
  // Accepted and kept; the layer lays out in pixels as stored and does not rescale.
  int PixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(int value) { pixelsPerInch_ = value; }
  int TextHeight() const { return textHeight_; }
  void SetTextHeight(int value) { textHeight_ = value; }
  bool Scaled() const { return scaled_; }
  void SetScaled(bool value) { scaled_ = value; }
  bool OldCreateOrder() const { return oldCreateOrder_; }
  void SetOldCreateOrder(bool value) { oldCreateOrder_ = value; }

  // ---- Showing ----------------------------------------------------------------------------
  void SetVisible(bool value) override;
  // Shows the window (placed by Position, focus on ActiveControl or the first control in tab
  // order; OnShow first) and activates it.
  void ShowForm() { SetVisible(true); }
  void HideForm() { SetVisible(false); }
  // See "Modal forms" above. EInvalidOperation when the form is already showing.
  TModalResult ShowModal();
  bool Modal() const { return modal_; }
  TModalResult ModalResult() const { return modalResult_; }
  // While modal, a non-zero result ends the modal loop (subject to OnCloseQuery).
  void SetModalResult(TModalResult value);
  // Closes the form as its close button does: a modal form gets mrCancel; another asks
  // OnCloseQuery and OnClose, then hides (caHide), is deleted soon after (caFree) or stays
  // (caNone). Closing the application's main form ends the application.
  void Close();
  // OnCloseQuery's answer (true without a handler).
  bool CloseQuery();

  // Reads the descriptions registered for the form's class and its ancestors; EResNotFound
  // when there is none. CreateForm calls it.
  void LoadDescription();
  // Fires OnCreate; an exception goes to the application's exception handler.
  void DoCreate();

  // ---- Keys, for the controls on the form -----------------------------------------------------
  // Tab and Shift+Tab move the focus; Enter clicks the focused button or the default button;
  // Escape clicks the cancel button. True when the key did something.
  bool DialogKey(uint16_t key, TShiftState shift);
  // The accelerator `character`: the first visible, enabled control on the form that has it acts.
  bool DialogChar(char character);

  TNotifyEvent OnActivate;
  TNotifyEvent OnCreate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnHide;
  TNotifyEvent OnResize;
  TNotifyEvent OnShow;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

  void SetBounds(int left, int top, int width, int height) override;
  void GetChildren(const ChildProc& proc, TComponent* root) override;
  void FinishLoading() override;

protected:
  void TextChanged() override;
  void ColorChanged() override;
  void ComponentNotice(TComponent* component, TOperation operation) override;
  bool HandleEvent(QObject* target, QEvent& event) override;
  bool PaintsItself() const override { return false; }

private:
  friend class TWinControl;
  static void DeclarePublished(TPublished<TCustomForm>& p);

  void applyWindowKind();
  void applyPlacement();
  void showWindow();
  void hideWindow();
  void focusFirst();
  void runModalLoop(ui::TUiScript* script);
  bool allowsClose(TCloseAction& action);
  void controlFocused(TWinControl* control) { activeControl_ = control; }

  TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSizeable;
  TBorderIcons borderIcons_{TBorderIcon::biSystemMenu, TBorderIcon::biMinimize, TBorderIcon::biMaximize};
  TPosition position_ = TPosition::poDesigned;
  TWinControl* activeControl_ = nullptr;
  bool keyPreview_ = false;
  int pixelsPerInch_ = 96;
  int textHeight_ = 13;
  bool scaled_ = true;
  bool oldCreateOrder_ = false;
  bool modal_ = false;
  TModalResult modalResult_ = mrNone;
  QEventLoop* modalLoop_ = nullptr;
};

// The class descriptions name: publishes what forms store.
class TForm : public TCustomForm {
  ZEDA_CLASS(TForm, TCustomForm)

public:
  explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// Creates a form of class T owned by `owner`, reads its stored description and fires OnCreate.
// When reading fails the form is deleted and the error raised (EResNotFound without a
// description, EParserError for a bad one).
template <typename T>
T* CreateForm(TComponent* owner) {
  std::unique_ptr<T> form(new T(owner));
  form->LoadDescription();
  form->DoCreate();
  return form.release();
}
