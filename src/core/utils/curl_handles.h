#pragma once

// The libcurl handles of one transfer, released by their owners, and libcurl's one-time global
// set-up, for every part of the program that talks to a server through libcurl.

#include <curl/curl.h>

#include <memory>
#include <stdexcept>

struct CurlEasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CurlListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, CurlEasyCleanup>;
using CurlList = std::unique_ptr<curl_slist, CurlListFree>;

// Runs curl_global_init once per process; older libcurl versions are not safe to race it with a
// first transfer. Throws std::runtime_error when libcurl cannot be set up.
void ensureCurlInitialised();

// A new transfer handle, libcurl set up first; throws std::runtime_error when none can be made.
CurlHandle startCurlTransfer();

// Sets one option of a transfer; throws std::runtime_error when libcurl refuses it (an option
// this libcurl was built without).
template <typename Value>
void setCurlOption(CURL* handle, CURLoption option, Value value)
{
    if (curl_easy_setopt(handle, option, value) != CURLE_OK)
        throw std::runtime_error("libcurl refused an option");
}

// Verifies the server's certificate and host name, always: against the certificates of the PEM
// file `caFile` when one is named (a company's own authority, a test's loopback server), else
// against the system's trusted certificates (on Windows, its own certificate store). There is
// no way to turn the checks off.
void verifyServerCertificate(CURL* handle, const char* caFile = nullptr);
