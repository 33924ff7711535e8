#pragma once
// libcurl, loaded on first use (the first web address read or request made) rather than at the
// program's start: curl brings its TLS, LDAP, Kerberos, SSH and HTTP/2 libraries with it, about
// 9 MB of mappings that a run which never goes online has no use for.
#include <curl/curl.h>

#include <string>

namespace ff {

// The entry points the web layer calls, named after curl's own (curl_easy_init -> easyInit).
struct CurlLibrary {
  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_easy_init) easyInit = nullptr;
  decltype(&curl_easy_setopt) easySetopt = nullptr;
  decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
  decltype(&curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&curl_easy_strerror) easyStrerror = nullptr;
  decltype(&curl_slist_append) slistAppend = nullptr;
  decltype(&curl_slist_free_all) slistFreeAll = nullptr;
  decltype(&curl_multi_init) multiInit = nullptr;
  decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
  decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
  decltype(&curl_multi_perform) multiPerform = nullptr;
  decltype(&curl_multi_poll) multiPoll = nullptr;
  decltype(&curl_multi_wakeup) multiWakeup = nullptr;
  decltype(&curl_multi_info_read) multiInfoRead = nullptr;
  decltype(&curl_multi_cleanup) multiCleanup = nullptr;
  decltype(&curl_url) url = nullptr;
  decltype(&curl_url_cleanup) urlCleanup = nullptr;
  decltype(&curl_url_set) urlSet = nullptr;
  decltype(&curl_url_get) urlGet = nullptr;
  decltype(&curl_free) free = nullptr;
};

// The library, loaded by the first call (from any thread); nullptr when it can't be, with the
// reason in *why. It stays loaded until the program ends.
const CurlLibrary* Curl(std::string* why = nullptr);

}  // namespace ff
