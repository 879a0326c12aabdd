// The libcurl functions the HTTP client calls, forwarded to libcurl opened on the first request: a
// run that sends nothing never loads libcurl and the TLS, Kerberos and LDAP libraries it needs.
#include "platform/module/system_library.h"

#include <curl/curl.h>

#include <cstdarg>

namespace {

// TW_CURL_SONAME: the run-time name of the libcurl the build found (OpenSSL or GnuTLS flavour).
tw::platform::SystemLibrary& Curl() {
    static tw::platform::SystemLibrary library(TW_CURL_SONAME);
    return library;
}

using SetOption = CURLcode (*)(CURL*, CURLoption, ...);
using AnyFunction = void (*)();

}  // namespace

#define TW_CURL(result, name, params, args, failed) \
    TW_FORWARD_TO_LIBRARY(Curl(), true, result, name, params, args, failed)

TW_CURL(CURLcode, curl_global_init, (long flags), (flags), CURLE_FAILED_INIT)
TW_CURL(CURL*, curl_easy_init, (void), (), nullptr)
TW_CURL(CURLcode, curl_easy_perform, (CURL * handle), (handle), CURLE_FAILED_INIT)
TW_CURL(void, curl_easy_cleanup, (CURL * handle), (handle), )
TW_CURL(curl_slist*, curl_slist_append, (curl_slist * list, const char* text), (list, text), nullptr)
TW_CURL(void, curl_slist_free_all, (curl_slist * list), (list), )
TW_CURL(void, curl_free, (void* memory), (memory), )
TW_CURL(CURLU*, curl_url, (void), (), nullptr)
TW_CURL(void, curl_url_cleanup, (CURLU * parts), (parts), )
TW_CURL(CURLUcode, curl_url_get, (CURLU * parts, CURLUPart what, char** text, unsigned int flags),
        (parts, what, text, flags), CURLUE_OUT_OF_MEMORY)
TW_CURL(CURLUcode, curl_url_set, (CURLU * parts, CURLUPart what, const char* text, unsigned int flags),
        (parts, what, text, flags), CURLUE_OUT_OF_MEMORY)

// The one variadic call: its value's type follows from the option's number, so it is read as that
// type and handed on as such.
extern "C" CURLcode(curl_easy_setopt)(CURL* handle, CURLoption option, ...) {
    static tw::platform::LibraryFunction function(Curl(), "curl_easy_setopt");
    const auto real = reinterpret_cast<SetOption>(function.Get(true));
    if (!real)
        return CURLE_FAILED_INIT;
    va_list values;
    // The last named parameter is libcurl's enum, int-sized, so it is passed as an int is; clang
    // warns about any enum there.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
    va_start(values, option);
#ifdef __clang__
#pragma clang diagnostic pop
#endif
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = real(handle, option, va_arg(values, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        result = real(handle, option, va_arg(values, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        result = real(handle, option, va_arg(values, AnyFunction));
    else if (option < CURLOPTTYPE_BLOB)
        result = real(handle, option, va_arg(values, curl_off_t));
    else
        result = real(handle, option, va_arg(values, void*));
    va_end(values);
    return result;
}
