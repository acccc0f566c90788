// The questions the mail commands ask with the toolkit's text-entry dialog.
#pragma once

#include <functional>
#include <string>

// False when the user cancelled; an empty answer is an answer. masked hides
// what is typed (the password).
bool AskMailText(const char* message, const char* caption, bool masked, std::string* answer);

// Replaces the dialog in tests; null asks the user.
extern std::function<bool(const char* message, const char* caption, bool masked, std::string* answer)> MailPrompt;

// Overwrites a secret before its memory goes.
void WipeText(std::string& text);
