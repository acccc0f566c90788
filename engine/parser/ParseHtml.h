// Entry points of the parser besides the view's own operations.
#pragma once

// Shows a message of the parse (a refused include) to the user; the default
// is a message box titled "Message". Tests replace it. Returns the old hook.
using ParserMessageHook = void (*)(const char* text);
ParserMessageHook SetParserMessageHook(ParserMessageHook hook);
void ShowParserMessage(const char* text);
