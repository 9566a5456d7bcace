/*
 * Ties the form's component fields to their names and registers, at start-up, what is needed to
 * build the form from its description.
 */
#include "demos/image/ZedaDBImageDemoUnit1.h"

#include <mutex>

#include "components/picture/Register.h"
#include "dao/Registration.h"
#include "platform/classes/FormResources.h"

extern const char* const kZedaDBImageDemoUnit1Description;

TForm1* Form1 = nullptr;

void TForm1::DeclarePublished(TPublished<TForm1>& p) {
  p.Field("ZedaDatabase1", &TForm1::ZedaDatabase1);
  p.Field("ZedaTable1", &TForm1::ZedaTable1);
  p.Field("DataSource1", &TForm1::DataSource1);
  p.Field("DBGrid1", &TForm1::DBGrid1);
  p.Field("ZedaDBImage1", &TForm1::ZedaDBImage1);
  p.Field("Label1", &TForm1::Label1);
}

void InitializeZedaDBImageDemoUnit1() {
  static std::once_flag once;
  // If a registration throws, the flag stays unset and the next call runs the whole list again
  // from the start.
  std::call_once(once, [] {
    dao::RegisterEngine();
    RegisterPictureComponents();
    RegisterFormResource("TForm1", kZedaDBImageDemoUnit1Description);
  });
}
