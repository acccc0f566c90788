// The questions the mail commands ask with the toolkit's text-entry dialog.
#pragma once

#include <functional>
#include <string>

// False when the user cancelled; an empty answer is an answer. masked hides
// what is typed (the password).
bool AskMailText(const char* message, const char* caption, bool masked, std::string* answer);

// The profile's value of key in the TARPA section when it has one, else the
// user's answer to message; false when the user cancelled.
bool ProfileTextOrAsk(const char* key, const char* message, const char* caption, std::string* value);

// Replaces the dialog in tests; null asks the user.
extern std::function<bool(const char* message, const char* caption, bool masked, std::string* answer)> MailPrompt;

// Overwrites a secret before its memory goes.
void WipeText(std::string& text);
