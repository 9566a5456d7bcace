#pragma once
// TPersistent: the root of every class that publishes properties and can be stored in a form
// description (components, fonts, pictures, collections).

#include <string>

#include "platform/classes/Filer.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/TObject.h"

class TPersistent : public TObject {
public:
  static const TClassInfo& StaticClassInfo();
  // The description of the object's own class (ZEDA_CLASS overrides it).
  virtual const TClassInfo& ClassInfo() const { return StaticClassInfo(); }
  const std::string& ClassName() const { return ClassInfo().Name(); }
  bool InheritsFrom(const TClassInfo& other) const { return ClassInfo().InheritsFrom(other); }

  // Copies the source's contents into this object. The default asks the source (AssignTo), whose
  // default raises EConvertError naming both classes.
  virtual void Assign(const TPersistent& source);

  // Names data stored besides the published properties; see TFiler. The default defines nothing.
  virtual void DefineProperties(TFiler& filer);

protected:
  virtual void AssignTo(TPersistent& target) const;
};
