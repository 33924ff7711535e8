/*
 * Loads libcurl while the program runs, so the program can start without it. The first call to
 * Curl() opens the library and looks up each function by name into a table; the outcome, good or
 * bad, is kept for the life of the program, and a failure is not tried again. No libcurl function
 * is called here, so global initialisation is left to the caller.
 */
#include "platform/web/curl_library.h"

#include <dlfcn.h>

namespace ff {
namespace {

struct Loaded {
  CurlLibrary library;
  std::string error;  // empty when loaded
};

// F comes from the table's field and dlsym knows only the name, so the field's declared type must
// match the C function.
template <class F>
bool Bind(void* handle, const char* name, F& entry) {
  entry = reinterpret_cast<F>(dlsym(handle, name));
  return entry != nullptr;
}

Loaded Load() {
  Loaded out;
  // The soname of libcurl's ABI 4, which every curl since 7.16 keeps.
  void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    out.error = std::string("libcurl could not be loaded: ") + (why ? why : "unknown error");
    return out;
  }
  CurlLibrary& c = out.library;
  const char* missing = nullptr;
  // Stops at the first missing name, which is the one reported.
  auto need = [&](const char* name, auto& entry) {
    if (!missing && !Bind(handle, name, entry)) missing = name;
  };
  need("curl_global_init", c.globalInit);
  need("curl_easy_init", c.easyInit);
  need("curl_easy_setopt", c.easySetopt);
  need("curl_easy_getinfo", c.easyGetinfo);
  need("curl_easy_cleanup", c.easyCleanup);
  need("curl_easy_strerror", c.easyStrerror);
  need("curl_slist_append", c.slistAppend);
  need("curl_slist_free_all", c.slistFreeAll);
  need("curl_multi_init", c.multiInit);
  need("curl_multi_add_handle", c.multiAddHandle);
  need("curl_multi_remove_handle", c.multiRemoveHandle);
  need("curl_multi_perform", c.multiPerform);
  need("curl_multi_poll", c.multiPoll);
  need("curl_multi_wakeup", c.multiWakeup);
  need("curl_multi_info_read", c.multiInfoRead);
  need("curl_multi_cleanup", c.multiCleanup);
  need("curl_url", c.url);
  need("curl_url_cleanup", c.urlCleanup);
  need("curl_url_set", c.urlSet);
  need("curl_url_get", c.urlGet);
  need("curl_free", c.free);
  if (missing) {
    out.error = std::string("libcurl is too old: it has no ") + missing;
    // On success the handle stays open, because the table points into the library.
    dlclose(handle);
  }
  return out;
}

}  // namespace

const CurlLibrary* Curl(std::string* why) {
  static const Loaded loaded = Load();  // once, and safely when threads race to it
  if (!loaded.error.empty()) {
    if (why) *why = loaded.error;
    return nullptr;
  }
  return &loaded.library;
}

}  // namespace ff
