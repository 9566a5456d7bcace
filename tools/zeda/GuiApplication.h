#pragma once
// Drawing text (metafiles) goes through Qt's font database, which needs a GUI application object;
// the commands that draw make one, once, on the offscreen platform the tool runs on.

namespace zedatool {

void EnsureGuiApplication();

}  // namespace zedatool
