/*
 * Implements a control that has a widget and contains other controls: it destroys them, passes
 * colours and fonts down, lays out the aligned ones, keeps the tab order and routes keys and
 * focus. controls_ holds the children and tabList_ the windowed ones among them, whose tabOrder_
 * is renumbered to match their place in that list. While a form loads, layout and tab sorting are
 * held back, and FinishLoading does both. Qt events enter at HandleEvent; a key press then passes
 * the form's preview, the control's handlers, and the dialog keys and accelerators before the
 * widget gets what is left.
 */
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QWidget>
#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Guard.h"

void TWinControl::DeclarePublished(TPublished<TWinControl>& p) {
  p.Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder);
  p.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop);
  p.Property("OnEnter", &TWinControl::OnEnter);
  p.Property("OnExit", &TWinControl::OnExit);
  p.Property("OnKeyDown", &TWinControl::OnKeyDown);
  p.Property("OnKeyPress", &TWinControl::OnKeyPress);
  p.Property("OnKeyUp", &TWinControl::OnKeyUp);
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  // Each deleted child has to take itself out of controls_, or the loop below would delete the
  // same pointer again.
  Destroying();
  // The controls inside go first, while this control and its widget still exist.
  while (!controls_.empty()) delete controls_.back();
}

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount()) throw EListError("Control index out of bounds (" + std::to_string(index) + ")");
  return controls_[static_cast<size_t>(index)];
}

void TWinControl::insertControl(TControl* control) {
  controls_.push_back(control);
  if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
    // The size before the push is the new control's index, so the third windowed child gets 2.
    windowed->tabOrder_ = static_cast<int>(tabList_.size());
    tabList_.push_back(windowed);
  }
}

void TWinControl::removeControl(TControl* control) {
  std::erase(controls_, control);
  if (std::erase(tabList_, control) > 0) {
    // Closes the gap: with 0, 1, 2 and the middle one removed, the last becomes 1.
    for (size_t i = 0; i < tabList_.size(); ++i) tabList_[i]->tabOrder_ = static_cast<int>(i);
  }
}

void TWinControl::GetChildren(const ChildProc& proc, TComponent* root) {
  // Walks a copy so that proc may add or remove controls. It must not delete a later sibling,
  // whose pointer the copy still holds.
  for (TControl* control : std::vector<TControl*>(controls_)) {
    if (control->Owner() == root) proc(*control);
  }
}

void TWinControl::FinishLoading() {
  TControl::FinishLoading();
  // While the parent loads, SetTabOrder only stores the number, so the list can be sorted only now
  // that all children have theirs. Realign also returns early during loading.
  sortTabList();
  Realign();
}

// ---- Colours and fonts pass down to the controls that follow their parent ----------------------

void TWinControl::FontChanged() {
  TControl::FontChanged();
  for (TControl* control : controls_) {
    if (control->parentFont_) control->adoptParentFont();
  }
}

void TWinControl::ColorChanged() {
  TControl::ColorChanged();
  for (TControl* control : controls_) {
    if (control->parentColor_) control->adoptParentColor();
  }
}

void TWinControl::EnabledChanged() {
  TControl::EnabledChanged();
  // All children are told, not just those with parentColor_, because it is the enabled state above
  // them that changed and not a colour they follow.
  for (TControl* control : controls_) control->ColorChanged();
}

// ---- Alignment --------------------------------------------------------------------------------

namespace {

// Where an aligned control goes, and in which order controls of one alignment are placed.
struct AlignRule {
  TAlign align;
  // The lowest key is placed first. Bottom and right negate the far edge so that the control
  // nearest that edge comes first: bottoms ending at 100 and 80 have the keys -100 and -80.
  int (*order)(const TControl&);
  // Sets the bounds and cuts the space used off the rectangle, which is what the next control
  // gets. Client controls cut nothing, so several of them share the same area.
  void (*place)(TControl&, TRect&);
};

// The table's order is the order of placement. In 200 x 100 at the origin, a top control 20 high
// takes the full width, a left one 50 wide then gets 50 x 80 at (0, 20), and a client control the
// remaining 150 x 80 at (50, 20).
const AlignRule kAlignRules[] = {
    {TAlign::alTop, [](const TControl& c) { return c.Top(); },
     [](TControl& c, TRect& r) {
       c.SetBounds(r.left, r.top, r.Width(), c.Height());
       // The height is read after SetBounds, so if the control settled on another one, the next
       // still starts right below it.
       r.top += c.Height();
     }},
    {TAlign::alBottom, [](const TControl& c) { return -(c.Top() + c.Height()); },
     [](TControl& c, TRect& r) {
       c.SetBounds(r.left, r.bottom - c.Height(), r.Width(), c.Height());
       r.bottom -= c.Height();
     }},
    {TAlign::alLeft, [](const TControl& c) { return c.Left(); },
     [](TControl& c, TRect& r) {
       c.SetBounds(r.left, r.top, c.Width(), r.Height());
       r.left += c.Width();
     }},
    {TAlign::alRight, [](const TControl& c) { return -(c.Left() + c.Width()); },
     [](TControl& c, TRect& r) {
       c.SetBounds(r.right - c.Width(), r.top, c.Width(), r.Height());
       r.right -= c.Width();
     }},
    {TAlign::alClient, [](const TControl&) { return 0; },
     [](TControl& c, TRect& r) { c.SetBounds(r.left, r.top, r.Width(), r.Height()); }},
};

}  // namespace

void TWinControl::Realign() {
  // realigning_ stops recursion, should the SetBounds calls made below lead back here.
  if (realigning_ || IsLoading() || IsDestroying()) return;
  realigning_ = true;
  TRect rect = AlignRect();
  for (const AlignRule& rule : kAlignRules) {
    std::vector<TControl*> aligned;
    for (TControl* control : controls_) {
      if (control->Align() == rule.align && control->Visible()) aligned.push_back(control);
    }
    // Sorted before anything is placed, since the keys read positions that placing changes.
    // Controls with equal keys keep their order in controls_.
    std::stable_sort(aligned.begin(), aligned.end(),
                     [&](const TControl* a, const TControl* b) { return rule.order(*a) < rule.order(*b); });
    for (TControl* control : aligned) rule.place(*control, rect);
  }
  realigning_ = false;
}

// ---- Tab order and focus ----------------------------------------------------------------------

int TWinControl::TabOrder() const { return Parent() ? tabOrder_ : -1; }

void TWinControl::SetTabOrder(int value) {
  tabOrder_ = value;
  TWinControl* parent = Parent();
  if (!parent || parent->IsLoading()) return;  // a loading parent sorts once all are read
  auto& list = parent->tabList_;
  std::erase(list, this);
  // The control is already out of the list, so the value is its final index: 9 among three others
  // becomes 3, and a negative value becomes 0.
  size_t position = static_cast<size_t>(std::clamp(value, 0, static_cast<int>(list.size())));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(position), this);
  for (size_t i = 0; i < list.size(); ++i) list[i]->tabOrder_ = static_cast<int>(i);
}

// Turns stored numbers, which may have gaps or repeat, into indexes; equal ones keep their order
// of insertion. Children with 5, 1, 1 end up with 2, 0, 1.
void TWinControl::sortTabList() {
  std::stable_sort(tabList_.begin(), tabList_.end(),
                   [](const TWinControl* a, const TWinControl* b) { return a->tabOrder_ < b->tabOrder_; });
  for (size_t i = 0; i < tabList_.size(); ++i) tabList_[i]->tabOrder_ = static_cast<int>(i);
}

void TWinControl::SetTabStop(bool value) {
  tabStop_ = value;
  // Without a tab stop the widget can still take the focus by a click.
  if (Widget()) Widget()->setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
}

bool TWinControl::CanFocus() const {
  for (const TControl* control = this; control; control = control->Parent()) {
    if (!control->Visible() || !control->Enabled()) return false;
  }
  return true;
}

void TWinControl::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  // The form is told directly because Qt sends no focus event while the window is inactive.
  // Otherwise focusChanged reports the same control again, so controlFocused must bear being
  // called twice.
  if (TCustomForm* form = ParentForm(); form && form != this) form->controlFocused(this);
  Widget()->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const { return Widget() && Widget()->hasFocus(); }

// Depth first: a control comes before those inside it. A hidden or disabled control drops out with
// everything inside it, while one without a tab stop drops only itself.
std::vector<TWinControl*> TWinControl::TabList() const {
  std::vector<TWinControl*> result;
  for (TWinControl* control : tabList_) {
    if (!control->Visible() || !control->Enabled()) continue;
    if (control->tabStop_) result.push_back(control);
    std::vector<TWinControl*> inner = control->TabList();
    result.insert(result.end(), inner.begin(), inner.end());
  }
  return result;
}

bool TWinControl::SelectNext(TWinControl* current, bool forward) {
  std::vector<TWinControl*> list = TabList();
  if (list.empty()) return false;
  auto at = std::find(list.begin(), list.end(), current);
  // A control not in the list starts so that forward reaches the first entry and backward the
  // last.
  ptrdiff_t index = at == list.end() ? (forward ? -1 : 0) : at - list.begin();
  ptrdiff_t count = static_cast<ptrdiff_t>(list.size());
  // The remainder of a negative number is negative in C++, hence the added count: backward from 0
  // among three gives (-1 + 3) % 3 = 2.
  ptrdiff_t next = ((index + (forward ? 1 : -1)) % count + count) % count;
  // TabList checked only the controls inside this one. CanFocus also looks at this control and its
  // parents, and SetFocus would throw where it fails.
  if (!list[static_cast<size_t>(next)]->CanFocus()) return false;
  list[static_cast<size_t>(next)]->SetFocus();
  return true;
}

void TWinControl::focusChanged(bool in) {
  if (in) {
    if (TCustomForm* form = ParentForm(); form && form != this) form->controlFocused(this);
    DoEnter();
  } else {
    DoExit();
  }
}

// ---- Keys -------------------------------------------------------------------------------------

namespace {

bool isDialogKey(uint16_t key) {
  return key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE;
}

bool isAccelCandidate(char character) {
  unsigned char c = static_cast<unsigned char>(character);
  return std::isalnum(c) != 0;
}

// The character a key event types, when it is ASCII (control characters included: Enter is
// 13, Escape 27); 0 otherwise.
char asciiOf(const QKeyEvent& event) {
  QString text = event.text();
  if (text.size() != 1 || text[0].unicode() > 0x7F) return 0;
  return static_cast<char>(text[0].unicode());
}

}  // namespace

// Returns true when the key is used up. Handlers get it by reference: setting it to 0 ends the
// steps, and any other change is what the later steps see.
bool TWinControl::keyDownSteps(uint16_t& key, TShiftState shift) {
  TCustomForm* form = ParentForm();
  TWinControl* preview = form && form != this && form->KeyPreview() ? form : nullptr;
  if (preview) {
    preview->KeyDown(key, shift);
    if (key == 0) return true;
  }
  KeyDown(key, shift);
  if (key == 0) return true;
  return isDialogKey(key) && !WantsKey(key, shift) && form && form->DialogKey(key, shift);
}

bool TWinControl::characterSteps(char& character, TShiftState shift) {
  TCustomForm* form = ParentForm();
  // Ctrl and Alt together are neither alt nor plain, so characters typed with AltGr, which Windows
  // reports that way, skip the accelerators and still reach KeyPress.
  bool alt = shift.Contains(TShiftStateItem::ssAlt) && !shift.Contains(TShiftStateItem::ssCtrl);
  bool plain = !shift.Contains(TShiftStateItem::ssAlt) && !shift.Contains(TShiftStateItem::ssCtrl);
  // A plain letter works as an accelerator only where the control does not want characters;
  // elsewhere it takes Alt.
  bool accelerator = isAccelCandidate(character) && (alt || (plain && !WantsCharacters()));
  if (accelerator && form && form->DialogChar(character)) return true;
  // Alt with a character that was no accelerator is not typing: KeyPress is skipped, but the
  // widget still gets the key.
  if (alt) return false;
  TWinControl* preview = form && form != this && form->KeyPreview() ? form : nullptr;
  if (preview) {
    preview->KeyPress(character);
    if (character == 0) return true;
  }
  KeyPress(character);
  return character == 0;
}

void TWinControl::ProcessKey(QObject* target, QKeyEvent& event) {
  uint16_t key = ui::VirtualKey(event);
  TShiftState shift = ui::ShiftStateOf(event);
  char original = asciiOf(event);
  char character = original;
  bool consumed = false;
  ui::Guarded(this, [&] {
    consumed = key != 0 && keyDownSteps(key, shift);
    // A key used up on the way down types nothing, so KeyPress never sees it.
    if (!consumed && character != 0) consumed = characterSteps(character, shift);
  });
  if (consumed || !target) return;
  // The widget gets the key directly, past the filters.
  if (character != original) {
    // A KeyPress handler replaced the character, for example 'a' by 'A'. Only the text changes;
    // key code and modifiers stay those of the real key.
    QKeyEvent changed(event.type(), event.key(), event.modifiers(), QString(QChar(character)));
    static_cast<QObject*>(target)->event(&changed);
  } else {
    static_cast<QObject*>(target)->event(&event);
  }
}

bool TWinControl::HandleEvent(QObject* target, QEvent& event) {
  switch (event.type()) {
    case QEvent::KeyPress:
      ProcessKey(target, static_cast<QKeyEvent&>(event));
      // Taken, whatever the widget made of it: Qt hands an event that is not accepted on to the
      // parent widgets, whose controls would see it again.
      event.accept();
      return true;
    case QEvent::KeyRelease: {
      auto& keyEvent = static_cast<QKeyEvent&>(event);
      uint16_t key = ui::VirtualKey(keyEvent);
      if (key != 0) ui::Guarded(this, [&] { KeyUp(key, ui::ShiftStateOf(keyEvent)); });
      return key == 0;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      // Focus moves of other widgets inside the control are not its own enter or exit. Returning
      // false leaves the event to Qt, which does its own focus work.
      if (target == Widget() || target == Widget()->focusProxy()) {
        ui::Guarded(this, [&] { focusChanged(event.type() == QEvent::FocusIn); });
      }
      return false;
    default:
      return TControl::HandleEvent(target, event);
  }
}
