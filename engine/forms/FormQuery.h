// The application/x-www-form-urlencoded text of a submission.
#pragma once

#include <string>

// Letters, digits and the punctuation that means nothing in a query stay as
// they are; a blank becomes '+'; control bytes, bytes from 0x80 and the
// characters that would end or change a pair (& = # % + ?) become %XX with
// upper-case digits.
std::string FormEncode(const char* text, size_t length);
std::string FormEncode(const std::string& text);
// Appends name=value (both encoded), after a '&' unless the query is empty.
void AppendFormPair(std::string& query, const std::string& name, const std::string& value);
// What a GET submission loads: the action with the query after '?'.
std::string FormGetURL(const std::string& action, const std::string& query);
