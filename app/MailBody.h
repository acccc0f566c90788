// A message body as the mail page writes it: it keeps its tags, but nothing
// in it may reach beyond it. Every message shares one page, so a body that
// opened a comment or a raw-text element and never closed it would swallow
// the messages after it, a refresh, base, frameset or body tag would act on
// the whole page, a WSML block would make the page a project whose includes
// pull in other documents, and a named anchor could take over the jump of
// another message's link. Such a tag (or comment) keeps its text but loses its "<".
#pragma once

#include <string>

std::string MailBodyHtml(const char* body);
