/*
 * One call runs the user interface, data and table registrations in turn, then adds the picture
 * control's own class last.
 */
#include "components/picture/Register.h"

#include "components/picture/ZedaDBImage.h"
#include "components/table/Register.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/db/Register.h"
#include "platform/ui/Register.h"

void RegisterPictureComponents() {
  RegisterUiComponents();
  RegisterDataComponents();
  RegisterTableComponents();
  RegisterClasses<TZedaDBImage>();
}
