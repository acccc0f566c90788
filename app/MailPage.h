// The page that Show mail makes of a mailbox: a numbered list of the
// subjects linking to the messages below it, each with its subject, its
// sender as a mailto link and its body as preformatted text. Mail is never
// deleted. The texts that come from the server are escaped, except the body,
// which keeps the tags that act within it (MailBody.h).
#pragma once

#include <string>

class POP3Client;

// The most messages one mail page shows (the newest), and the most bytes of
// mail it gathers: past that the list ends with an error.
constexpr int kShownMessages = 500;
constexpr long kShownMailBytes = 16L << 20;

// Connects client to host at service, logs in and reads every message (the
// newest kShownMessages of them).
std::string BuildMailPage(POP3Client& client, const std::string& host, const char* service, const std::string& user,
                          const std::string& password);

// "%g" of a whole number, as the page writes its numbers.
std::string PageNumber(double value);

class SMTPClient;

// Sends one message through client to server at service and returns the
// page that tells how it went. With a base URL, the body begins with a BASE
// element so that the mailed page's links keep working.
std::string SendMailPage(SMTPClient& client, const std::string& server, const char* service, const std::string& from,
                         const std::string& to, const std::string& subject, const std::string& text, int html,
                         const std::string& baseURL);
