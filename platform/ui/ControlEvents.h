#pragma once
// The event filter that brings a control's Qt events to the control (TControl::HandleEvent).
// One is installed on the control's widget and on each inner widget the control watches.

#include <QObject>

class TControl;

namespace ui {

class ControlEvents : public QObject {
public:
  ControlEvents(TControl& control, QObject* parent) : QObject(parent), control_(control) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TControl& control_;
};

}  // namespace ui
