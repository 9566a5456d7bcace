#pragma once
// Events: a component's hook that a handler fills, the way a method pointer does in the class
// library. A handler bound from a stored form description keeps the name of the method it was
// bound to (so a writer can store it again) and the object that method belongs to; a handler set
// in code is a plain callable with no name.
//
//   using TNotifyEvent = TEvent<TObject*>;
//   TNotifyEvent OnClick;
//   ...
//   OnClick(this);  // calls the handler, if any

#include <any>
#include <functional>
#include <string>
#include <utility>

#include "platform/rtl/TObject.h"

// An event value with its type erased: what reading or writing an event property by name moves.
// `function` holds the std::function<void(Args...)> of the event's own type.
struct TMethod {
  std::string name;          // the handler's method name; empty for a handler set in code
  TObject* target = nullptr; // the object whose method it is (the root form), if known
  std::any function;

  explicit operator bool() const { return function.has_value(); }
};

template <typename... Args>
class TEvent {
public:
  using Function = std::function<void(Args...)>;

  TEvent() = default;
  TEvent(Function function) : function_(std::move(function)) {}
  TEvent& operator=(Function function) {
    function_ = std::move(function);
    name_.clear();
    target_ = nullptr;
    return *this;
  }

  // Binds a named method of `target`.
  void Bind(std::string name, TObject* target, Function function) {
    function_ = std::move(function);
    name_ = function_ ? std::move(name) : std::string();
    target_ = function_ ? target : nullptr;
  }
  void Clear() { Bind({}, nullptr, nullptr); }

  explicit operator bool() const { return static_cast<bool>(function_); }
  const std::string& HandlerName() const { return name_; }
  TObject* Target() const { return target_; }
  const Function& Handler() const { return function_; }

  // Calls the handler; does nothing without one.
  void operator()(Args... args) const {
    if (function_) function_(std::forward<Args>(args)...);
  }

private:
  Function function_;
  std::string name_;
  TObject* target_ = nullptr;
};

using TNotifyEvent = TEvent<TObject*>;
