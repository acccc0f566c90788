// The sender of media commands for views and caches: the toolkit backend is
// set up on first use, with video parents looked up among the live views.
#pragma once

int SendViewMediaCommand(const char* command);
