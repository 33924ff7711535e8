#include "platform/core/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <typeindex>

#include "platform/core/engine.h"

namespace ff {

Component::~Component() = default;

void Component::OnFrame() {
  noFrame_ = true;
  Engine::Current().HookMissing();
}
void Component::OnPhysicsStep() {
  noStep_ = true;
  Engine::Current().HookMissing();
}
void Component::OnGui(Gui&) {
  noGui_ = true;
  Engine::Current().HookMissing();
}

Transform& Component::GetTransform() const { return object_->GetTransform(); }

void Component::SetEnabled(bool enabled) { Engine::Current().SetComponentEnabled(*this, enabled); }

bool Component::IsActiveAndEnabled() const {
  return enabled_ && created_ && !removed_ && object_->ActiveInHierarchy();
}

std::string_view Component::TypeName() const {
  static std::map<std::type_index, std::string> names;
  std::type_index type(typeid(*this));
  auto it = names.find(type);
  if (it != names.end()) return it->second;
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // Drop namespaces: "ff::GameMain" -> "GameMain".
  if (auto pos = name.rfind("::"); pos != std::string::npos) name = name.substr(pos + 2);
  return names.emplace(type, std::move(name)).first->second;
}

RoutineId Component::StartRoutine(Routine routine) {
  return Engine::Current().StartRoutine(*object_, std::move(routine));
}
void Component::StopRoutine(RoutineId id) { Engine::Current().StopRoutine(id); }
void Component::StopAllRoutines() { Engine::Current().StopRoutinesOf(*object_); }

void Component::After(float seconds, std::function<void()> fn) {
  Engine::Current().AddTimer(object_->GetHandle(), seconds, 0, std::move(fn));
}
void Component::Repeat(float first, float interval, std::function<void()> fn) {
  Engine::Current().AddTimer(object_->GetHandle(), first, interval, std::move(fn));
}
void Component::CancelTimers() { Engine::Current().CancelTimersOf(object_->GetHandle()); }

}  // namespace ff
