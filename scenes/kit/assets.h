#pragma once
// One cache of the assets scene builders make in code (clips, sounds, pictures, meshes,
// templates), kept by the current engine and keyed by type and name: a scene built again in the
// same run (a restart, the next wave's zombie copies) reuses what the first build made, and
// nothing outlives the engine that made it (no function-local statics).
//
//   ClipRef walk = kit::Cached<ClipRef>("zombie.walk", [] { return MakeWalk(); });
//
// The name is the key: two assets of one type must not share a name.
#include <any>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "platform/core/service.h"

namespace ff::kit {

class AssetCache : public EngineService {
 public:
  // Looked up by name, then type: builders ask for assets at every copy, so no type-name compares
  // and no function object on the way.
  template <class T, class Make>
  const T& Get(const std::string& name, Make&& make) {
    const std::type_info& type = typeid(T);
    for (auto [it, end] = assets_.equal_range(name); it != end; ++it)
      if (*it->second.type == type) return *std::any_cast<T>(&it->second.value);
    // Made before it is stored: making it may ask for other assets.
    std::any made(T(std::forward<Make>(make)()));
    auto it = assets_.emplace(name, Entry{&type, std::move(made)});
    return *std::any_cast<T>(&it->second.value);
  }
  size_t Size() const { return assets_.size(); }

 private:
  struct Entry {
    const std::type_info* type;
    std::any value;
  };
  std::unordered_multimap<std::string, Entry> assets_;  // elements stay put as it grows
};

// The current engine's cache (attached on first use).
AssetCache& Assets();

template <class T, class Make>
const T& Cached(const std::string& name, Make&& make) {
  return Assets().Get<T>(name, std::forward<Make>(make));
}

}  // namespace ff::kit
