#pragma once
// The component states that only the form reader and writer switch. Not for other callers.

#include "platform/classes/Component.h"

namespace classes {

struct StreamingAccess {
  static void SetState(TComponent& component, TComponentStateItem item, bool on) {
    component.setState(item, on);
  }
};

}  // namespace classes
