/*
 * Publishes the form's component fields by name and registers the engine, the component classes
 * and the form's description, which main does before it creates the form.
 */
#include "demos/media/ZedaDBMediaPlayerDemoUnit1.h"

#include <mutex>

#include "components/media/Register.h"
#include "dao/Registration.h"
#include "platform/classes/FormResources.h"
#include "platform/ui/Register.h"

extern const char* const kZedaDBMediaPlayerDemoUnit1Description;

// The image demonstration defines the same global names, Form1 and TForm1, so the two units cannot
// be linked into one program.
TForm1* Form1 = nullptr;

void TForm1::DeclarePublished(TPublished<TForm1>& p) {
  p.Field("ZedaDatabase1", &TForm1::ZedaDatabase1);
  p.Field("ZedaTable1", &TForm1::ZedaTable1);
  p.Field("DataSource1", &TForm1::DataSource1);
  p.Field("DBGrid1", &TForm1::DBGrid1);
  p.Field("ZedaDBMediaPlayerPanel1", &TForm1::ZedaDBMediaPlayerPanel1);
}

void InitializeZedaDBMediaPlayerDemoUnit1() {
  static std::once_flag once;
  std::call_once(once, [] {
    dao::RegisterEngine();
    RegisterUiComponents();
    RegisterMediaComponents();
    RegisterFormResource("TForm1", kZedaDBMediaPlayerDemoUnit1Description);
  });
}
