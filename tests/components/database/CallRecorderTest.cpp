// The dispatch layer's call recorder: what it records, when, and for whom.

#include "platform/com/CallRecorder.h"

#include <gtest/gtest.h>

#include "platform/com/AutoObject.h"

namespace {

class Counter : public com::AutoObject {
public:
  int value = 0;

protected:
  const com::MemberTable& Table() const override {
    // Built once and shared by all counters, which is why the handlers take the object as a
    // parameter instead of capturing one.
    static const com::MemberTable table =
        com::MemberTableBuilder<Counter>("Counter")
            .Property("Value", [](Counter& c, const com::Args&) { return Variant(c.value); },
                      [](Counter& c, const com::Args&, const Variant& v) { c.value = v.AsInteger(); })
            .Method("Add", [](Counter& c, const com::Args& a) {
                      c.value += a.Integer(0);
                      return Variant(c.value);
                    }, 1, 1)
            .Build();
    return table;
  }
};

Variant NewCounter() { return Variant(DispatchRef(std::make_shared<Counter>())); }

TEST(CallRecorder, RecordsEveryKindOfCallWithItsArguments) {
  Variant counter = NewCounter();
  // Written in capitals on purpose: the call finds Add all the same, and the recorder keeps the
  // caller's spelling.
  com::Member add("ADD");
  com::CallRecorder recorder;
  com::Put(counter, "Value", 5);
  add.Call(counter, {Variant(2)});
  // 5 was put and 2 added, so the recorded calls really reached the object.
  EXPECT_EQ(com::Get(counter, "value").AsInteger(), 7);
  EXPECT_THROW(com::Call(counter, "Add", {Variant("x")}), com::EOleSysError);  // failed calls count too
  EXPECT_THROW(com::Call(counter, "Missing"), com::EOleSysError);

  const auto& calls = recorder.Calls();
  // The put, the Add, the get and the two failures, in the order they were made.
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].typeName, "Counter");
  EXPECT_EQ(calls[0].member, "Value");
  EXPECT_EQ(calls[0].kind, InvokeKind::PropertyPut);
  EXPECT_EQ(calls[0].args, std::vector<Variant>{Variant(5)});
  EXPECT_EQ(calls[1].member, "ADD");
  EXPECT_EQ(calls[1].kind, InvokeKind::Method);
  EXPECT_EQ(calls[2].kind, InvokeKind::PropertyGet);
  EXPECT_TRUE(calls[2].args.empty());
  EXPECT_EQ(calls[4].member, "Missing");

  // Names are matched without regard to case, so both "ADD" and the failed "Add" count.
  EXPECT_EQ(recorder.CallsOf("add").size(), 2u);
  EXPECT_EQ(recorder.CallsOf("Value", InvokeKind::PropertyPut).size(), 1u);
  EXPECT_TRUE(recorder.CallsOf("Value", InvokeKind::Method).empty());
  recorder.Clear();
  EXPECT_TRUE(recorder.Calls().empty());
}

TEST(CallRecorder, OnlyWhileAliveAndOnlyTheInnermost) {
  Variant counter = NewCounter();
  // Made with no recorder alive, so it must not turn up in one created later.
  com::Put(counter, "Value", 1);
  EXPECT_EQ(com::CallRecorder::Active(), nullptr);
  com::CallRecorder outer;
  {
    com::CallRecorder inner;
    EXPECT_EQ(com::CallRecorder::Active(), &inner);
    com::Get(counter, "Value");
    EXPECT_EQ(inner.Calls().size(), 1u);
  }
  // The get above went to the inner recorder alone and was not passed on.
  EXPECT_TRUE(outer.Calls().empty());
  // With the inner recorder gone, the outer one is active again and takes this call.
  com::Get(counter, "Value");
  EXPECT_EQ(outer.Calls().size(), 1u);
  EXPECT_THROW(com::Get(Variant::Null(), "Value"), EVariantError);  // no object, no call
  EXPECT_EQ(outer.Calls().size(), 1u);
}

}  // namespace
