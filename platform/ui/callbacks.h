#pragma once
// A list of listeners that a widget calls on a change or a press (a button's click, a slider's new
// value). Listeners bound to a component hold a Ref: once the target is removed they do nothing.
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/ref.h"

namespace ff {

template <class... Args>
class Callbacks {
 public:
  using Fn = std::function<void(Args...)>;

  void AddListener(Fn fn) { listeners_.push_back(std::move(fn)); }
  // Calls target.*method with the event's arguments, or with none when the method takes none
  // (a drop-down's "OnValueChangeDrobList()" ignores the new entry).
  template <class T, class M>
  void AddListener(T& target, M method) {
    Ref<T> ref(target);
    listeners_.push_back([ref, method](Args... args) {
      T* t = ref.Get();
      if (!t) return;
      if constexpr (std::is_invocable_v<M, T*, Args...>) {
        std::invoke(method, t, args...);
      } else {
        std::invoke(method, t);
      }
    });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t ListenerCount() const { return listeners_.size(); }

  // A listener may add or remove listeners; this call runs the ones present when it began.
  void Invoke(Args... args) const {
    auto copy = listeners_;
    for (auto& fn : copy) fn(args...);
  }

 private:
  std::vector<Fn> listeners_;
};

}  // namespace ff
