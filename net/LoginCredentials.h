// The answer of the last login dialog, and the Basic credentials built from
// it. The password stays in memory only.
#pragma once

#include "base/RefString.h"

extern RefString LoginUserId;
extern RefString LoginPassword;
extern int LoginAccepted;

// base64 of LoginUserId ":" LoginPassword, without line breaks.
RefString BasicCredentials();
// Splits decoded credentials at the first ':'; 0 (outputs untouched) without one.
int DecodeCredentials(const RefString& text, RefString& user, RefString& password);
// The dialog title: who asks (host and port) beside the server's realm text,
// so that a page cannot pose as another site.
RefString LoginTitle(const RefString& host, const RefString& port, const RefString& parameters);
