// Finds and loads the window module: next to the program first (a copied bin/ folder), then
// where the build put it (tests and benchmarks run from other folders).
#include <dlfcn.h>
#include <unistd.h>

#include <climits>

#include "platform/host/window_module.h"

namespace ff {
namespace {

struct Loaded {
  const WindowModule* module = nullptr;
  std::string error;
};

std::string ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  std::string p(path, static_cast<size_t>(n));
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

Loaded Load() {
  Loaded out;
  const std::string beside = ProgramFolder() + "/" FF_WINDOW_MODULE_NAME;
  void* handle = nullptr;
  for (const std::string& path : {beside, std::string(FF_WINDOW_MODULE_PATH)}) {
    if (access(path.c_str(), R_OK) != 0) continue;
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle) break;
    const char* why = dlerror();
    out.error = why ? why : "can't load " + path;
    return out;  // found but broken: say so rather than try an older copy elsewhere
  }
  if (!handle) {
    out.error = "no " FF_WINDOW_MODULE_NAME " beside the program or in " FF_WINDOW_MODULE_PATH;
    return out;
  }
  auto entry = reinterpret_cast<WindowModuleEntry>(dlsym(handle, kWindowModuleEntry));
  if (!entry) {
    out.error = std::string(FF_WINDOW_MODULE_NAME " has no ") + kWindowModuleEntry;
    return out;
  }
  out.module = entry();
  return out;
}

}  // namespace

const WindowModule* LoadWindowModule(std::string* why) {
  static const Loaded loaded = Load();
  if (!loaded.module && why) *why = loaded.error;
  return loaded.module;
}

}  // namespace ff
