#pragma once
// Recording of late-bound calls, for tests that must see which members a component called on an
// automation object and with which arguments (the connect text passed to OpenDatabase, a property
// that must never be written).
//
//   com::CallRecorder recorder;              // recording is on while it lives
//   database.SetConnected(true);
//   auto opens = recorder.CallsOf("OpenDatabase");
//   ASSERT_EQ(opens.size(), 1u);
//   EXPECT_EQ(opens[0].args[3].AsString(), ";UID=Admin;PWD=");
//
// Every call made through com::Get, com::Put, com::Call and com::Member on the recorder's thread
// is recorded before the member is looked up and run, so calls that fail are recorded too (a call
// on a variant without an object is not a call and is not recorded). Recorders nest: the
// innermost one records, and the previous one records again once it is gone. While no recorder
// lives, the dispatch layer pays one thread-local pointer test per call.
//
// The recorder keeps the arguments as they were passed, secrets included, in memory only; it
// writes nothing anywhere and offers no text form of its records.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Dispatch.h"

namespace com {

struct RecordedCall {
  std::string typeName;  // the object's class as it names itself ("Workspace")
  std::string member;    // the member as the caller named it
  InvokeKind kind = InvokeKind::Method;
  std::vector<Variant> args;  // for a property put, the new value comes last
};

class CallRecorder {
public:
  CallRecorder();
  ~CallRecorder();
  CallRecorder(const CallRecorder&) = delete;
  CallRecorder& operator=(const CallRecorder&) = delete;

  // The recorder that records this thread's calls, or null.
  static CallRecorder* Active() { return active_; }

  void Record(const IDispatch& object, std::string_view member, InvokeKind kind, std::span<const Variant> args);

  const std::vector<RecordedCall>& Calls() const { return calls_; }
  // The calls of one member (names compare without regard to case), in call order; with a
  // kind, only calls of that kind.
  std::vector<RecordedCall> CallsOf(std::string_view member) const;
  std::vector<RecordedCall> CallsOf(std::string_view member, InvokeKind kind) const;
  void Clear() { calls_.clear(); }

private:
  static constinit thread_local CallRecorder* active_;

  std::vector<RecordedCall> calls_;
  CallRecorder* previous_;
};

}  // namespace com
