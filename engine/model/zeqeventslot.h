// An event member that costs one pointer while no handler is set: the lists
// a document holds by the million (paragraph lists of table cells) rarely
// get one. Set, test and call it as the std::function it holds.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace zeq {

template <class TFunction>
class TEventSlot {
 public:
  TEventSlot() = default;
  TEventSlot(std::nullptr_t) {}
  TEventSlot(const TEventSlot& AOther) { *this = AOther.Function(); }
  TEventSlot(TEventSlot&&) noexcept = default;
  TEventSlot& operator=(const TEventSlot& AOther) {
    if (this != &AOther) *this = AOther.Function();
    return *this;
  }
  TEventSlot& operator=(TEventSlot&&) noexcept = default;
  TEventSlot& operator=(std::nullptr_t) {
    FFunction.reset();
    return *this;
  }
  // Anything a TFunction is made from; an empty function clears the slot.
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TEventSlot> &&
                                              std::is_constructible_v<TFunction, F&&>>>
  TEventSlot& operator=(F&& AHandler) {
    TFunction f(std::forward<F>(AHandler));
    if (f) FFunction = std::make_unique<TFunction>(std::move(f));
    else FFunction.reset();
    return *this;
  }

  explicit operator bool() const { return FFunction != nullptr; }
  // Raises std::bad_function_call without a handler, as the function would.
  template <class... A>
  decltype(auto) operator()(A&&... AArgs) const {
    return Function()(std::forward<A>(AArgs)...);
  }
  // The handler; an empty function without one.
  const TFunction& Function() const {
    static const TFunction empty;
    return FFunction ? *FFunction : empty;
  }

 private:
  std::unique_ptr<TFunction> FFunction;
};

}  // namespace zeq
