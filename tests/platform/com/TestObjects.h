/*
 * Each class describes its members once, in a static table that maps names to lambdas, and Table()
 * hands that table to the AutoObject base. The lambdas receive the object as a parameter because
 * one table serves all instances. A Collection shares ownership of its Items with the Variants it
 * gives out, so an Item can outlive it.
 */
#pragma once
// Small automation objects for the dispatch tests: a collection with a default Item member and
// an item that counts its live instances.

#include <memory>
#include <vector>

#include "platform/com/AutoObject.h"

namespace testobjects {

class Item : public com::AutoObject {
public:
  static inline int live = 0;
  explicit Item(std::string name) : name_(std::move(name)) { ++live; }
  ~Item() override { --live; }
  std::string name_;
  int value_ = 0;

protected:
  const com::MemberTable& Table() const override {
    // Built on the first call and kept for the life of the program, so the lambdas must not
    // capture a particular object.
    static const com::MemberTable table =
        com::MemberTableBuilder<Item>("Item")
            .Property("Name", [](Item& i, const com::Args&) { return Variant(i.name_); })
            .Property("Value", [](Item& i, const com::Args&) { return Variant(i.value_); },
                      [](Item& i, const com::Args&, const Variant& v) { i.value_ = v.AsInteger(); })
            .Method("Add", [](Item& i, const com::Args& a) {
                      // The second argument falls back to 0 when omitted; the 1 and 2 after the
                      // lambda are the fewest and most arguments allowed.
                      i.value_ += a.Integer(0) + a.Integer(1, 0);
                      return Variant(i.value_);
                    }, 1, 2)
            .Default("Value")
            .Build();
    return table;
  }
};

class Collection : public com::AutoObject {
public:
  std::vector<std::shared_ptr<Item>> items;

protected:
  const com::MemberTable& Table() const override {
    static const com::MemberTable table =
        com::MemberTableBuilder<Collection>("Collection")
            .Property("Count", [](Collection& c, const com::Args&) { return Variant(static_cast<int32_t>(c.items.size())); })
            .Property("Item", [](Collection& c, const com::Args& a) -> Variant {
                        // A string selects the first item with exactly that name, case included,
                        // and raises the object's own error if there is none. Anything else is
                        // converted to a zero-based position, where at() throws std::out_of_range
                        // outside the list.
                        if (a[0].Type() == VarType::String) {
                          for (auto& i : c.items)
                            if (i->name_ == a.String(0)) return Variant(DispatchRef(i));
                          throw EOleException(3265, "DAO.Fields", "Item not found in this collection.");
                        }
                        return Variant(DispatchRef(c.items.at(a.Integer(0))));
                      }, {}, 1, 1)
            .Property("Items", [](Collection& c, const com::Args&) { return c.AsVariant(); })
            .Default("Item")
            .Build();
    return table;
  }
};

}  // namespace testobjects
