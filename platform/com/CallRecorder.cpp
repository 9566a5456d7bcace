/*
 * Keeps a per-thread chain of recorders, linked through previous_, in which the newest one
 * collects copies of the calls reported to it.
 */
#include "platform/com/CallRecorder.h"

#include <algorithm>
#include <cctype>

namespace com {

namespace {

bool sameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

// constinit guarantees constant initialisation, so reading the pointer needs no run-time set-up on
// each thread.
constinit thread_local CallRecorder* CallRecorder::active_ = nullptr;

CallRecorder::CallRecorder() : previous_(active_) { active_ = this; }

// Restores what the constructor saved, so recorders must end in reverse order of creation, on the
// thread that created them.
CallRecorder::~CallRecorder() { active_ = previous_; }

void CallRecorder::Record(const IDispatch& object, std::string_view member, InvokeKind kind,
                          std::span<const Variant> args) {
  calls_.push_back({object.TypeName(), std::string(member), kind, {args.begin(), args.end()}});
}

std::vector<RecordedCall> CallRecorder::CallsOf(std::string_view member) const {
  std::vector<RecordedCall> found;
  std::ranges::copy_if(calls_, std::back_inserter(found), [&](const RecordedCall& c) { return sameName(c.member, member); });
  return found;
}

// Filters the copies made by the other overload; calls_ itself stays unchanged.
std::vector<RecordedCall> CallRecorder::CallsOf(std::string_view member, InvokeKind kind) const {
  std::vector<RecordedCall> found = CallsOf(member);
  std::erase_if(found, [kind](const RecordedCall& c) { return c.kind != kind; });
  return found;
}

}  // namespace com
