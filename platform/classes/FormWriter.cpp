/*
 * Walks a component tree and builds the matching tree of form objects, which the text function
 * then hands to the printer. Component handles one component and recurses into its children;
 * properties handles one object and is entered again, with a longer name prefix, for nested
 * objects and, with an empty one, for collection items. Each level appends to the output vector it
 * was given, so stored order is the order of the walk. Nothing in the components is altered except
 * the writing state, which is switched on and off around each one's properties.
 */
#include "platform/classes/FormWriter.h"

#include "platform/classes/Collection.h"
#include "platform/classes/FormParser.h"
#include "platform/classes/FormPrinter.h"
#include "platform/classes/StreamingAccess.h"

namespace {

using classes::StreamingAccess;

// Collects the data an object defines, under the object's property prefix.
class WritingFiler : public TFiler {
public:
  WritingFiler(const std::string& prefix, std::vector<FormProperty>& out) : prefix_(prefix), out_(out) {}

  void DefineProperty(const std::string& name, const ValueReader&, const ValueWriter& write, bool hasData) override {
    // The writer callback runs only when there is data, so an object may rely on that when it
    // supplies one.
    if (hasData) out_.push_back({prefix_ + name, write()});
  }
  void DefineBinaryProperty(const std::string& name, const StreamProc&, const StreamProc& write,
                            bool hasData) override {
    if (!hasData) return;
    // The data is gathered in memory first, because the tree holds it as one string of bytes.
    TMemoryStream stream;
    write(stream);
    out_.push_back({prefix_ + name, FormValue::Binary(stream.Bytes())});
  }

private:
  // Both members refer to the caller's variables, so the filer must not outlive the call to
  // properties that creates it.
  const std::string& prefix_;
  std::vector<FormProperty>& out_;
};

// The default must hold the same variant alternative as the value, otherwise std::get throws.
// Kinds that are neither ordinal, float nor string must therefore declare no default. Floats are
// compared exactly, without a tolerance.
bool equalsDefault(const TPropInfo& info, const PropValue& value) {
  const std::optional<PropValue>& fallback = info.Default();
  if (!fallback) return false;
  if (const auto* ordinal = std::get_if<int64_t>(&value)) return std::get<int64_t>(*fallback) == *ordinal;
  if (const auto* real = std::get_if<double>(&value)) return std::get<double>(*fallback) == *real;
  return std::get<std::string>(*fallback) == std::get<std::string>(value);
}

class Writer {
public:
  explicit Writer(TComponent& root) : root_(root) {}

  FormObject Component(TComponent& component, int depth) {
    // The root has depth 0, so exactly kMaxFormDepth levels pass and the next one throws. The test
    // also ends the recursion should the children ever form a cycle.
    if (depth >= kMaxFormDepth) {
      throw EWriteError("Components nest deeper than " + std::to_string(kMaxFormDepth) + " levels");
    }
    FormObject object;
    object.name = component.Name();
    object.className = component.ClassName();
    StreamingAccess::SetState(component, TComponentStateItem::csWriting, true);
    try {
      properties(component, "", object.properties);
    } catch (...) {
      // The state is cleared on failure too, so that an exception from a getter does not leave the
      // component marked as writing.
      StreamingAccess::SetState(component, TComponentStateItem::csWriting, false);
      throw;
    }
    StreamingAccess::SetState(component, TComponentStateItem::csWriting, false);
    // The same root is passed at every level, not the component being visited. The component's own
    // writing state is already off when its children are written.
    component.GetChildren([&](TComponent& child) { object.children.push_back(Component(child, depth + 1)); },
                          &root_);
    return object;
  }

private:
  // The prefix is empty for a component or collection item and "Font." for a nested object, so
  // Height is stored as "Font.Height".
  void properties(TPersistent& object, const std::string& prefix, std::vector<FormProperty>& out) {
    for (const TPropInfo* info : object.ClassInfo().Properties()) {
      if (info->IsStored(object)) property(object, *info, prefix, out);
    }
    WritingFiler filer(prefix, out);
    object.DefineProperties(filer);
  }

  void property(TPersistent& object, const TPropInfo& info, const std::string& prefix, std::vector<FormProperty>& out) {
    std::string name = prefix + info.Name();
    PropValue value = info.Get(object);
    switch (info.Kind()) {
      // Object and string list properties are handled before the writability test below, since a
      // read-only one can still have contents to store.
      case PropKind::Object: nested(std::get<TObject*>(value), name, out); return;
      case PropKind::Strings: {
        const auto* lines = static_cast<const TStrings*>(std::get<TObject*>(value));
        if (!lines || lines->Count() == 0) return;
        std::vector<FormValue> items;
        for (int i = 0; i < lines->Count(); ++i) items.push_back(FormValue::String(lines->Strings(i)));
        out.push_back({name + ".Strings", FormValue::List(std::move(items))});
        return;
      }
      default:
        if (!info.Writable() || equalsDefault(info, value)) return;
        if (auto stored = scalar(info, value)) out.push_back({name, std::move(*stored)});
    }
  }

  // A null pointer or an object that is not a TPersistent fails the cast and is left out. A
  // collection is stored through its items alone; other objects are flattened into prefixed
  // properties.
  void nested(TObject* value, const std::string& name, std::vector<FormProperty>& out) {
    auto* object = dynamic_cast<TPersistent*>(value);
    if (!object) return;
    auto* collection = dynamic_cast<TCollection*>(object);
    if (!collection) {
      properties(*object, name + ".", out);
      return;
    }
    if (collection->Count() == 0) return;
    std::vector<FormItem> items;
    for (int i = 0; i < collection->Count(); ++i) {
      FormItem item;
      properties(*collection->Items(i), "", item.properties);
      items.push_back(std::move(item));
    }
    out.push_back({name, FormValue::Collection(std::move(items))});
  }

  std::optional<FormValue> scalar(const TPropInfo& info, const PropValue& value) {
    switch (info.Kind()) {
      case PropKind::Integer: {
        int64_t number = std::get<int64_t>(value);
        const std::string* named = info.Idents() ? info.Idents()->NameOf(number) : nullptr;
        return named ? FormValue::Ident(*named) : FormValue::Integer(number);
      }
      case PropKind::Boolean:
      case PropKind::Enumeration: return FormValue::Ident(info.EnumType()->NameOf(std::get<int64_t>(value)));
      case PropKind::Set: return FormValue::Set(setNames(*info.EnumType(), std::get<int64_t>(value)));
      case PropKind::Float: return FormValue::Float(std::get<double>(value));
      case PropKind::String: {
        const std::string& text = std::get<std::string>(value);
        // An empty string that has a default gets here only when that default is not empty. It
        // must be stored, or reading back would leave the default in place.
        if (text.empty() && !info.Default()) return std::nullopt;
        return FormValue::String(text);
      }
      case PropKind::Component: {
        std::string path = reference(dynamic_cast<TComponent*>(std::get<TObject*>(value)));
        if (path.empty()) return std::nullopt;
        return FormValue::Ident(path);
      }
      case PropKind::Event: {
        const TMethod& method = std::get<TMethod>(value);
        if (!method || method.name.empty()) return std::nullopt;
        return FormValue::Ident(method.name);
      }
      default: return std::nullopt;
    }
  }

  static std::vector<std::string> setNames(const TEnumInfo& type, int64_t mask) {
    std::vector<std::string> names;
    // Bit i stands for the value with ordinal i, so mask 5 gives the names of 0 and 2. The limit
    // of 64 keeps the shift within the width of the mask.
    for (int i = 0; i < type.Count() && i < 64; ++i) {
      if (static_cast<uint64_t>(mask) & (uint64_t{1} << i)) names.push_back(type.NameOf(i));
    }
    return names;
  }

  // The name by which the reader finds `component` from the root; empty when it has none.
  std::string reference(const TComponent* component) const {
    if (!component) return {};
    // Handled apart because the loop below stops at once for the root and would give an empty
    // path.
    if (component == &root_) return root_.Name();
    std::string path;
    // Climbs the owners and puts each name in front: for Button1 owned by Frame1, owned by the
    // root, the path grows from "Button1" to "Frame1.Button1". One unnamed owner on the way makes
    // the component unreachable by name.
    for (const TComponent* c = component; c && c != &root_; c = c->Owner()) {
      if (c->Name().empty()) return {};
      path = path.empty() ? c->Name() : c->Name() + "." + path;
    }
    return path;
  }

  TComponent& root_;
};

}  // namespace

FormObject WriteComponentTree(TComponent& root) { return Writer(root).Component(root, 0); }

std::string WriteComponentText(TComponent& root) { return PrintFormText(WriteComponentTree(root)); }
