// The cookie list kept as a browser keeps it: one cookie per host, name and
// path, and a bounded number of them, so that a site that sets its session
// cookie on every answer neither grows the list nor the Cookie line.
#pragma once

#include "net/TransferRecords.h"

constexpr int kCookiesPerHost = 50;
constexpr int kCookiesInAll = 1000;
// The Cookie line, "Cookie: " to its line feed, fits the request buffer.
constexpr int kCookieLineLimit = 4096;

// Puts the cookie at the front of URLTransfer::CookieList in place of an
// older one with the same host, name and path; drops the oldest past the
// limits.
void StoreCookie(const CookieEntry& cookie);
