/*
 * Exercises late-bound calls, where a member name is turned into an id and the id is invoked on
 * the object inside a Variant. The free functions Get, Put and Call look a name up for one call,
 * while com::Member keeps the id for repeated use. The objects come from TestObjects.h, whose
 * member tables fix the argument counts, defaults and errors expected here. Objects live as long
 * as something refers to them, which the last test measures through Item::live.
 */
#include <gtest/gtest.h>

#include "TestObjects.h"
#include "platform/com/Dispatch.h"

namespace {

using testobjects::Collection;
using testobjects::Item;

Variant makeCollection() {
  auto c = std::make_shared<Collection>();
  c->items.push_back(std::make_shared<Item>("ID"));
  c->items.push_back(std::make_shared<Item>("Name"));
  return c->AsVariant();
}

TEST(Dispatch, MembersByNameAreCaseInsensitive) {
  Variant c = makeCollection();
  EXPECT_EQ(com::Get(c, "count").AsInteger(), 2);
  Variant item = com::Get(c, "Item", {Variant("Name")});
  EXPECT_EQ(com::Get(item, "NAME").AsString(), "Name");
  com::Put(item, "Value", Variant(5));
  // Value is 5, so 5 + 2 + 3 gives 10. The call after it leaves out the second argument, which
  // counts as 0, and adds to the stored total: 10 + 1 = 11.
  EXPECT_EQ(com::Call(item, "Add", {Variant(2), Variant(3)}).AsInteger(), 10);
  EXPECT_EQ(com::Call(item, "Add", {Variant("1")}).AsInteger(), 11);  // texts convert
}

TEST(Dispatch, IndexedGetsGoThroughTheDefaultMember) {
  Variant c = makeCollection();
  // Item(1) on the collection, and DispId 0 (its default member) with the same argument:
  IDispatch& object = *c.AsDispatch();
  Variant args[] = {Variant(1)};
  Variant byDefault = object.Invoke(DISPID_VALUE, InvokeKind::PropertyGet, args);
  EXPECT_EQ(com::Get(byDefault, "Name").AsString(), "Name");
  // A property without index arguments read with one applies it to its result's default member.
  Variant viaItems = com::Get(c, "Items", {Variant(0)});  // Items(0) is Items.Item(0)
  EXPECT_EQ(com::Get(viaItems, "Name").AsString(), "ID");
  // Count yields the integer 2, which has no default member that could take the index.
  EXPECT_THROW(com::Get(c, "Count", {Variant(0)}), com::EOleSysError);  // no object to index
}

TEST(Dispatch, CachedIdsServeEveryObjectOfTheClass) {
  com::Member name("Name");
  Variant a = std::make_shared<Item>("a")->AsVariant();
  Variant b = std::make_shared<Item>("b")->AsVariant();
  EXPECT_EQ(name.Get(a).AsString(), "a");
  EXPECT_EQ(name.Get(b).AsString(), "b");
  EXPECT_EQ(name.IdFor(*a.AsDispatch()), a.AsDispatch()->GetIDOfName("name"));
  // The same name on another class is looked up again, not reused blindly.
  com::Member count("Count");
  EXPECT_EQ(count.Get(makeCollection()).AsInteger(), 2);
  EXPECT_THROW(count.Get(a), com::EOleSysError);
}

TEST(Dispatch, EachKindOfCallErrorIsDistinct) {
  Variant item = std::make_shared<Item>("x")->AsVariant();
  // Yields 0 when the call raises nothing, so a call that wrongly succeeds fails the comparison.
  // Exceptions of other types are not caught here and end the test.
  auto codeOf = [](auto&& call) -> com::HRESULT {
    try {
      call();
    } catch (const com::EOleSysError& e) {
      return e.ErrorCode();
    }
    return 0;
  };
  EXPECT_EQ(codeOf([&] { com::Get(item, "NoSuchMember"); }), com::DISP_E_UNKNOWNNAME);
  // Add accepts one or two arguments, so none and three are both refused.
  EXPECT_EQ(codeOf([&] { com::Call(item, "Add"); }), com::DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(codeOf([&] { com::Call(item, "Add", {1, 2, 3}); }), com::DISP_E_BADPARAMCOUNT);
  // The number of arguments is right in this call and the next, so what fails is the conversion to
  // an integer.
  EXPECT_EQ(codeOf([&] { com::Call(item, "Add", {Variant("abc")}); }), com::DISP_E_TYPEMISMATCH);
  EXPECT_EQ(codeOf([&] { com::Call(item, "Add", {Variant::Null()}); }), com::DISP_E_TYPEMISMATCH);
  // Name has a getter but no setter: the name resolves, yet there is nothing to invoke for a
  // write. That gives a different code from an unknown name.
  EXPECT_EQ(codeOf([&] { com::Put(item, "Name", Variant("y")); }), com::DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(codeOf([&] { item.AsDispatch()->Invoke(999, InvokeKind::Method, {}); }), com::DISP_E_MEMBERNOTFOUND);
  // A null Variant holds no object to ask, so the error comes from the Variant and not from the
  // dispatch layer.
  EXPECT_THROW(com::Get(Variant::Null(), "Name"), EVariantError);
  // The object's own errors pass through unchanged.
  try {
    com::Get(makeCollection(), "Item", {Variant("Nope")});
    FAIL();
  } catch (const EOleException& e) {
    EXPECT_EQ(e.Number(), 3265);
    EXPECT_EQ(e.Source(), "DAO.Fields");
  }
}

TEST(Dispatch, ReleasingTheLastVariantReleasesTheObject) {
  // The counter is shared by the Items in the whole program, so the test compares with a starting
  // value instead of assuming 0.
  int before = Item::live;
  {
    Variant c = makeCollection();
    EXPECT_EQ(Item::live, before + 2);
    Variant item = com::Get(c, "Item", {Variant(0)});
    c = Variant();  // the item outlives its collection while held
    EXPECT_EQ(Item::live, before + 1);
    EXPECT_EQ(com::Get(item, "Name").AsString(), "ID");
  }
  EXPECT_EQ(Item::live, before);
}

}  // namespace
