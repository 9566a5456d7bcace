/*
 * Supplies the fallbacks of TPersistent. Assign hands over to the source's AssignTo, so a class
 * can support copying from either side.
 */
#include "platform/classes/Persistent.h"

#include "platform/rtl/Exceptions.h"

const TClassInfo& TPersistent::StaticClassInfo() {
  static const TClassInfo info("TPersistent", nullptr);
  return info;
}

void TPersistent::Assign(const TPersistent& source) { source.AssignTo(*this); }

void TPersistent::DefineProperties(TFiler&) {}

void TPersistent::AssignTo(TPersistent& target) const {
  throw EConvertError("Cannot assign a " + ClassName() + " to a " + target.ClassName());
}
