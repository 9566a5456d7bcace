/*
 * Registers the player and its panel by class, after the table components' own registration.
 */
#include "components/media/Register.h"

#include "components/media/ZedaDBMediaPlayer.h"
#include "components/table/Register.h"
#include "platform/classes/ClassRegistry.h"

void RegisterMediaComponents() {
  RegisterTableComponents();
  RegisterClasses<TZedaDBMediaPlayer, TZedaDBMediaPlayerPanel>();
}
