/*
 * Hands the form, control and file dialog classes to the class registry in a single call; a new
 * component class needs both its header above and its name in the list below.
 */
#include "platform/ui/Register.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComboBoxes.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GroupBoxes.h"
#include "platform/ui/Images.h"
#include "platform/ui/Labels.h"
#include "platform/ui/MediaPlayer.h"
#include "platform/ui/Panels.h"

void RegisterUiComponents() {
  RegisterClasses<TForm, TPanel, TLabel, TStaticText, TEdit, TButton, TCheckBox, TGroupBox, TRadioGroup, TBevel,
                  TImage, TMediaPlayer, TComboBox, TStringGrid, TDBGrid, TOpenDialog, TSaveDialog>();
}
