#pragma once
// Waiting for a shown window under Xvfb before its screen is photographed.

class QWidget;

namespace uitest {

// Processes events until the widget's window is exposed (a minute at most), then for half a
// second more, so that its first paints have reached the server; then syncs with the server.
// A loaded machine only makes the wait longer. False when the window never became exposed.
bool WaitUntilShown(QWidget* widget);

}  // namespace uitest
