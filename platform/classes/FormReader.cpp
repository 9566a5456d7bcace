/*
 * Applies a parsed description to live components. Loader creates or looks up a component for each
 * nested object and reads its properties before its own nested objects. References to other
 * components are put aside as fixups and assigned once the whole tree exists; then FinishLoading
 * runs for what was loaded. A failure before that last step deletes the created components and
 * clears the loading flags of the others, but values already assigned to the root or to inherited
 * components are not rolled back. Loader's lists serve a single load, so each load uses a fresh
 * one.
 */
#include "platform/classes/FormReader.h"

#include <vector>

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Collection.h"
#include "platform/classes/Errors.h"
#include "platform/classes/ExceptionHandler.h"
#include "platform/classes/FormParser.h"
#include "platform/classes/Identifiers.h"
#include "platform/classes/StreamingAccess.h"

namespace {

using classes::StreamingAccess;
using State = TComponentStateItem;

[[noreturn]] void fail(int line, const std::string& where, const std::string& what) {
  throw EParserError(line, where, what);
}

// The returned views point into the caller's text. There is at least one segment even for an empty
// name, so path[0] exists. 'Font.Name' has its dot at 4, which gives Font and, from 5 on, Name.
std::vector<std::string_view> splitPath(std::string_view name) {
  std::vector<std::string_view> segments;
  for (size_t start = 0;;) {
    size_t dot = name.find('.', start);
    segments.push_back(name.substr(start, dot - start));
    if (dot == std::string_view::npos) return segments;
    start = dot + 1;
  }
}

std::string label(const TComponent& component) {
  return component.Name().empty() ? component.ClassName() : component.Name();
}

// Hands one defined property's stored value to the reader its object defines for it.
class ReadingFiler : public TFiler {
public:
  // Keeps a view and a reference, so the name and the value have to outlive the filer.
  ReadingFiler(std::string_view name, const FormValue& value) : name_(name), value_(value) {}
  bool Found() const { return found_; }

  // The object announces its defined properties one after another; the reader runs for the first
  // whose name matches, and the writer and the flag are ignored.
  void DefineProperty(const std::string& name, const ValueReader& read, const ValueWriter&, bool) override {
    if (!claim(name)) return;
    read(value_);
  }
  void DefineBinaryProperty(const std::string& name, const StreamProc& read, const StreamProc&, bool) override {
    if (!claim(name)) return;
    TMemoryStream stream(value_.AsBinary());
    read(stream);
  }

private:
  bool claim(const std::string& name) {
    if (found_ || !SameName(name, name_)) return false;
    found_ = true;
    return true;
  }
  std::string_view name_;
  const FormValue& value_;
  bool found_ = false;
};

class Loader {
public:
  explicit Loader(TComponent& root) : root_(root) {}

  void Load(const FormObject& description) {
    checkRootClass(description);
    StreamingAccess::SetState(root_, State::csLoading, true);
    loaded_.push_back(&root_);
    try {
      if (!description.name.empty()) setName(root_, description);
      readComponent(root_, description);
      // Has to wait until here, because a property may name a component that stands later in the
      // text.
      resolveFixups();
    } catch (...) {
      abandon();
      throw;
    }
    // Stands outside the try block, so an exception from here on does not undo the load.
    finish();
  }

private:
  struct Fixup {
    TPersistent* target;
    const TPropInfo* property;
    std::string name;
    int line;
    std::string where;
  };

  void checkRootClass(const FormObject& description) const {
    // Goes up through the ancestors, so a description stored for a base class also loads into a
    // root of a derived class.
    for (const TClassInfo* info = &root_.ClassInfo(); info; info = info->Parent()) {
      if (SameName(info->Name(), description.className)) return;
    }
    fail(description.line, description.name,
         "the description is of class " + description.className + ", not of " + root_.ClassName());
  }

  void readComponent(TComponent& component, const FormObject& description) {
    // csReading covers a component's own properties and is off again before its children are read,
    // while csLoading stays on until the load ends.
    StreamingAccess::SetState(component, State::csReading, true);
    try {
      for (const FormProperty& property : description.properties) {
        applyProperty(component, label(component), property);
      }
    } catch (...) {
      StreamingAccess::SetState(component, State::csReading, false);
      throw;
    }
    StreamingAccess::SetState(component, State::csReading, false);
    for (const FormObject& child : description.children) readComponent(childFor(child, component), child);
  }

  TComponent& childFor(const FormObject& description, TComponent& parent) {
    if (description.flavor == FormObject::Flavor::Inherited) return inheritedChild(description);
    const TClassInfo* info = FindClass(description.className);
    if (!info) info = root_.ClassInfo().FindFieldClass(description.className);
    std::string where = description.name.empty() ? description.className : description.name;
    if (!info) fail(description.line, where, "unknown class " + description.className);
    if (!info->InheritsFrom(TComponent::StaticClassInfo()) || !info->CanCreateComponent()) {
      fail(description.line, where, "class " + info->Name() + " is not a component class that can be created");
    }
    // The root becomes the owner whatever the parent is, so FindComponent on the root and the
    // ownership test in abandon cover deeply nested components too.
    TComponent* component = info->CreateComponent(&root_);
    // Recorded at once, so that abandon can delete the component if setName or SetParentComponent
    // throws.
    created_.push_back(component);
    StreamingAccess::SetState(*component, State::csLoading, true);
    loaded_.push_back(component);
    setName(*component, description);
    component->SetParentComponent(&parent);
    return *component;
  }

  TComponent& inheritedChild(const FormObject& description) {
    // An inherited component exists in the root already. It keeps its parent and is not put into
    // created_, so a failed load does not delete it.
    TComponent* component = root_.FindComponent(description.name);
    if (!component) fail(description.line, description.name, "no inherited component of that name");
    bool fits = false;
    for (const TClassInfo* info = &component->ClassInfo(); info && !fits; info = info->Parent()) {
      fits = SameName(info->Name(), description.className);
    }
    if (!fits) fail(description.line, description.name, "the component is a " + component->ClassName() +
                                                            ", not a " + description.className);
    StreamingAccess::SetState(*component, State::csLoading, true);
    loaded_.push_back(component);
    return *component;
  }

  void setName(TComponent& component, const FormObject& description) {
    try {
      component.SetName(description.name);
    } catch (const EComponentError& e) {
      fail(description.line, description.name, e.Message());
    }
  }

  // Follows a dotted name from object to object. For Font.Height the first pass finds Font, of
  // kind Object, and steps into it; the second finds Height as the last segment and hands the
  // value to applyValue.
  void applyProperty(TPersistent& object, const std::string& owner, const FormProperty& property) {
    std::string where = owner + "." + property.name;
    std::vector<std::string_view> path = splitPath(property.name);
    TPersistent* target = &object;
    for (size_t i = 0; i < path.size(); ++i) {
      bool last = i + 1 == path.size();
      const TPropInfo* info = target->ClassInfo().FindProperty(path[i]);
      if (!info) {
        // A last segment that FindProperty does not know may still be one the target reads through
        // DefineProperties; an unknown earlier segment is an error.
        if (last && applyDefined(*target, path[i], property, where)) return;
        fail(property.line, where, target->ClassName() + " has no property " + std::string(path[i]));
      }
      // Items.Strings = (...) is applied to Items itself: with two segments, i = 0 gives 0 + 2 ==
      // 2, so the list reaches applyStrings without a step into the object.
      bool stringsItems = info->Kind() == PropKind::Strings && i + 2 == path.size() && SameName(path[i + 1], "Strings");
      if (last || stringsItems) {
        applyValue(*target, *info, property.value, where, property.line);
        return;
      }
      if (info->Kind() != PropKind::Object) {
        fail(property.line, where, info->Name() + " is " + PropKindName(info->Kind()) + ", not an object");
      }
      // The cast yields null both for an empty property and for an object that is not a
      // TPersistent.
      target = dynamic_cast<TPersistent*>(std::get<TObject*>(info->Get(*target)));
      if (!target) fail(property.line, where, info->Name() + " holds no object");
    }
  }

  bool applyDefined(TPersistent& target, std::string_view name, const FormProperty& property,
                    const std::string& where) {
    ReadingFiler filer(name, property.value);
    try {
      target.DefineProperties(filer);
    } catch (const EParserError&) {
      throw;
    } catch (const Exception& e) {
      fail(property.line, where, e.Message());
    }
    return filer.Found();
  }

  void applyValue(TPersistent& target, const TPropInfo& info, const FormValue& value, const std::string& where,
                  int line) {
    // Does not return, because fail throws; the cases below rely on that.
    auto mismatch = [&] {
      fail(line, where, "expected " + PropKindName(info.Kind()) + ", found " + FormValue::KindName(value.GetKind()));
    };
    auto is = [&](FormValue::Kind kind) { return value.GetKind() == kind; };
    // Subobjects and string lists can be filled in place, so they do not need a setter.
    bool readOnlyObject = info.Kind() == PropKind::Object || info.Kind() == PropKind::Strings;
    if (!info.Writable() && !readOnlyObject) fail(line, where, "the property is read-only");
    switch (info.Kind()) {
      case PropKind::Integer:
        // An identifier passes only when the property has a table for it; integerValue uses that
        // table without a null test.
        if (!is(FormValue::Kind::Integer) && !(is(FormValue::Kind::Ident) && info.Idents())) mismatch();
        assign(target, info, integerValue(info, value, where, line), where, line);
        return;
      case PropKind::Boolean:
      case PropKind::Enumeration:
        if (!is(FormValue::Kind::Ident)) mismatch();
        assign(target, info, int64_t{ordinal(*info.EnumType(), value.AsIdent(), where, line)}, where, line);
        return;
      case PropKind::Set: {
        if (!is(FormValue::Kind::Set)) mismatch();
        uint64_t mask = 0;
        // Ordinals 0 and 2 give 1 | 4 = 5, and a repeated name changes nothing. ordinal keeps the
        // shift below 64.
        for (const std::string& name : value.AsSet()) mask |= uint64_t{1} << ordinal(*info.EnumType(), name, where, line);
        assign(target, info, static_cast<int64_t>(mask), where, line);
        return;
      }
      case PropKind::Float:
        if (!is(FormValue::Kind::Float) && !is(FormValue::Kind::Integer)) mismatch();
        assign(target, info, value.AsFloat(), where, line);
        return;
      case PropKind::String:
        if (!is(FormValue::Kind::String)) mismatch();
        assign(target, info, value.AsString(), where, line);
        return;
      case PropKind::Strings:
        if (!is(FormValue::Kind::List)) mismatch();
        applyStrings(target, info, value, where, line);
        return;
      case PropKind::Object:
        // A plain subobject has no value of its own; its properties arrive as dotted names through
        // applyProperty. A collection is the one kind of value accepted here.
        if (!is(FormValue::Kind::Collection)) {
          fail(line, where, "expected the object's own properties (" + info.Name() + ".Name = ...), found " +
                                FormValue::KindName(value.GetKind()));
        }
        applyCollection(target, info, value, where, line);
        return;
      case PropKind::Component:
        if (!is(FormValue::Kind::Ident)) mismatch();
        // nil needs no lookup and is assigned at once; any other name waits for resolveFixups.
        if (SameName(value.AsIdent(), "nil")) {
          assign(target, info, static_cast<TObject*>(nullptr), where, line);
        } else {
          fixups_.push_back({&target, &info, value.AsIdent(), line, where});
        }
        return;
      case PropKind::Event:
        if (!is(FormValue::Kind::Ident)) mismatch();
        assign(target, info, handler(value.AsIdent(), where, line), where, line);
        return;
    }
  }

  static int64_t integerValue(const TPropInfo& info, const FormValue& value, const std::string& where, int line) {
    int64_t result = 0;
    if (value.GetKind() == FormValue::Kind::Integer) {
      result = value.AsInteger();
    } else if (auto named = info.Idents()->ValueOf(value.AsIdent())) {
      result = *named;
    } else {
      fail(line, where, "unknown identifier " + value.AsIdent());
    }
    // Named values are checked as well, and both bounds are themselves allowed.
    if (result < info.MinValue() || result > info.MaxValue()) {
      fail(line, where, std::to_string(result) + " is out of range (" + std::to_string(info.MinValue()) + " to " +
                            std::to_string(info.MaxValue()) + ")");
    }
    return result;
  }

  static int ordinal(const TEnumInfo& type, const std::string& name, const std::string& where, int line) {
    int result = type.OrdinalOf(name);
    // Sets need the upper limit, since their values become bits of a 64-bit mask; enumerations
    // share it.
    if (result < 0 || result >= 64) fail(line, where, name + " is not a value of " + type.TypeName());
    return result;
  }

  TMethod handler(const std::string& name, const std::string& where, int line) {
    if (SameName(name, "nil")) return TMethod{};
    // Handlers are looked up in the root's class, so an event of a nested component is bound to a
    // method of the root.
    const TMethodInfo* method = root_.ClassInfo().FindMethod(name);
    if (!method) fail(line, where, root_.ClassName() + " has no handler method " + name);
    return TMethod{method->name, &root_, method->bind(root_)};
  }

  static void assign(TPersistent& target, const TPropInfo& info, const PropValue& value, const std::string& where,
                     int line) {
    try {
      info.Set(target, value);
    } catch (const EPropertyError& e) {
      fail(line, where, e.Message());
    } catch (const EComponentError& e) {  // a stored Name that clashes
      fail(line, where, e.Message());
    }
  }

  static void applyStrings(TPersistent& target, const TPropInfo& info, const FormValue& value,
                           const std::string& where, int line) {
    TStringList lines;
    // The whole list is built before the target is touched, so an item of the wrong kind leaves
    // the old strings in place.
    for (const FormValue& item : value.AsList()) {
      if (item.GetKind() != FormValue::Kind::String) {
        fail(item.Line(), where, "expected strings in the list, found " + FormValue::KindName(item.GetKind()));
      }
      lines.Add(item.AsString());
    }
    if (info.Writable()) {
      // The setter is given a list that is destroyed when this method returns, so it has to copy
      // the strings.
      assign(target, info, static_cast<TObject*>(&lines), where, line);
    } else {
      static_cast<TStrings*>(std::get<TObject*>(info.Get(target)))->Assign(lines);
    }
  }

  void applyCollection(TPersistent& target, const TPropInfo& info, const FormValue& value, const std::string& where,
                       int line) {
    auto* collection = dynamic_cast<TCollection*>(std::get<TObject*>(info.Get(target)));
    if (!collection) fail(line, where, info.Name() + " is not a collection");
    // EndUpdate follows on both the normal and the failing path, so the collection is not left in
    // the middle of an update.
    collection->BeginUpdate();
    try {
      collection->Clear();
      const std::vector<FormItem>& items = value.AsCollection();
      for (size_t i = 0; i < items.size(); ++i) {
        TCollectionItem* item = collection->Add();
        for (const FormProperty& property : items[i].properties) {
          // Items take the same route as components, so dotted names and inner collections work in
          // them too; the context becomes, for example, Grid1.Columns[1].Width.
          applyProperty(*item, where + "[" + std::to_string(i) + "]", property);
        }
      }
    } catch (...) {
      collection->EndUpdate();
      throw;
    }
    collection->EndUpdate();
  }

  void resolveFixups() {
    for (const Fixup& fixup : fixups_) {
      TComponent* component = findReference(fixup.name);
      if (!component) fail(fixup.line, fixup.where, "no component named " + fixup.name);
      if (!fixup.property->Accepts(component)) {
        fail(fixup.line, fixup.where,
             fixup.name + " is a " + component->ClassName() + ", not a " + fixup.property->ObjectClassName());
      }
      assign(*fixup.target, *fixup.property, static_cast<TObject*>(component), fixup.where, fixup.line);
    }
  }

  // "Name", "Owner.Name", ...: from the root's components, or from the root itself by its name.
  TComponent* findReference(std::string_view name) const {
    std::vector<std::string_view> path = splitPath(name);
    TComponent* component = root_.FindComponent(path[0]);
    // A component of that name takes precedence over the root itself.
    if (!component && SameName(path[0], root_.Name())) component = &root_;
    for (size_t i = 1; component && i < path.size(); ++i) component = component->FindComponent(path[i]);
    return component;
  }

  bool ownedByRoot(const TComponent* component) const {
    // Compares addresses without looking into the component, so it also works for a pointer whose
    // object is gone.
    for (int i = 0; i < root_.ComponentCount(); ++i) {
      if (root_.Components(i) == component) return true;
    }
    return false;
  }

  bool wasCreated(const TComponent* component) const {
    return std::find(created_.begin(), created_.end(), component) != created_.end();
  }

  void finish() {
    for (TComponent* component : loaded_) {
      if (component != &root_ && !ownedByRoot(component)) continue;  // deleted while others loaded
      try {
        component->FinishLoading();
      } catch (...) {
        // A failure in one component is reported and the rest still finish; the flag below is
        // cleared in both cases.
        HandleApplicationException(std::current_exception(), component);
      }
      StreamingAccess::SetState(*component, State::csLoading, false);
    }
  }

  void abandon() {
    for (TComponent* component : loaded_) {
      if (wasCreated(component)) continue;
      StreamingAccess::SetState(*component, State::csLoading, false);
      StreamingAccess::SetState(*component, State::csReading, false);
    }
    // Goes newest first, so nested components are deleted before created parents. The ownership
    // test skips those that already went away with another one; the root itself is not in
    // created_.
    for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
      if (ownedByRoot(*it)) delete *it;
    }
  }

  TComponent& root_;
  std::vector<TComponent*> created_;
  std::vector<TComponent*> loaded_;  // the root, then every component read, in creation order
  std::vector<Fixup> fixups_;
};

}  // namespace

void ReadRootComponent(TComponent& root, const FormObject& description) { Loader(root).Load(description); }

// Parsing completes before the root is touched, so a syntax error leaves it as it was.
void ReadRootComponent(TComponent& root, std::string_view text) { ReadRootComponent(root, ParseFormText(text)); }

std::unique_ptr<TComponent> CreateComponentFromText(std::string_view text) {
  FormObject description = ParseFormText(text);
  // There is no root yet whose field classes could be searched, so the class has to be in the
  // registry.
  const TClassInfo* info = FindClass(description.className);
  if (!info || !info->InheritsFrom(TComponent::StaticClassInfo()) || !info->CanCreateComponent()) {
    fail(description.line, description.name, "unknown component class " + description.className);
  }
  // The new root has no owner; the unique_ptr deletes it if reading throws.
  std::unique_ptr<TComponent> root(info->CreateComponent(nullptr));
  ReadRootComponent(*root, description);
  return root;
}
