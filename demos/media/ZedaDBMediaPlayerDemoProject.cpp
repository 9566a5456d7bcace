// The media demonstration program: its main window and the message loop, nothing else.
#include "demos/ProgramRunTime.h"
#include "demos/media/ZedaDBMediaPlayerDemoUnit1.h"
#include "platform/ui/Application.h"

int main(int argc, char* argv[]) {
  return RunProgram([&] {
    InitializeZedaDBMediaPlayerDemoUnit1();
    Application->Initialize(&argc, argv);
    Application->CreateForm(Form1);
    Application->Run();
  });
}
