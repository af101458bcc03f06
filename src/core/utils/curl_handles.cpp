/*
 * Sets up libcurl once per process before a transfer handle is created, and reports failure by
 * throwing std::runtime_error. Certificate checking is a separate step applied to a handle.
 */
#include "core/utils/curl_handles.h"

#include <QtGlobal>

#include <mutex>
#include <stdexcept>

void ensureCurlInitialised()
{
    static std::once_flag once;
    // If the set-up throws, call_once leaves the flag unset and the next call tries again.
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("libcurl could not be initialised");
    });
}

CurlHandle startCurlTransfer()
{
    ensureCurlInitialised();
    CurlHandle handle(curl_easy_init());
    if (!handle)
        throw std::runtime_error("libcurl could not start a transfer");
    return handle;
}

void verifyServerCertificate(CURL* handle, const char* caFile)
{
    setCurlOption(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes libcurl require that the certificate matches the host name.
    setCurlOption(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (caFile && *caFile) {
        setCurlOption(handle, CURLOPT_CAINFO, caFile);
        return;
    }
#ifdef Q_OS_WIN
    setCurlOption(handle, CURLOPT_SSL_OPTIONS, long(CURLSSLOPT_NATIVE_CA));
#endif
}
