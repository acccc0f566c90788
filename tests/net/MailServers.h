// Real mail servers on loopback for the mail tests and the POP3 benchmark:
// a private dovecot serving one POP3 user, and an aiosmtpd that stores every
// message it receives as a file. Each lives in its own temporary directory
// and goes with it. Needs no test framework.
#pragma once

#include <string>
#include <vector>

namespace mailtest {

class Dovecot {
public:
    // A mailbox for user with password, holding the messages in this order
    // (texts with CR LF line ends, without dot-stuffing).
    Dovecot(const std::string& user, const std::string& password, const std::vector<std::string>& messages);
    ~Dovecot();
    bool Started() const { return pid > 0; }
    std::string Port() const { return std::to_string(port); }
    std::string Log() const;
    int port = 0;
    std::string dir;

private:
    bool Start(const std::string& user, const std::string& password, const std::vector<std::string>& messages);
    int pid = -1;
};

class SmtpSink {
public:
    SmtpSink();
    ~SmtpSink();
    bool Started() const { return pid > 0; }
    std::string Port() const { return std::to_string(port); }
    // The messages stored so far, in the order received: each the bytes
    // after DATA as the server took them (dots removed).
    std::vector<std::string> Messages() const;
    // The envelope of message i: the sender, then each recipient, a line each.
    std::string Envelope(size_t i) const;
    // Waits up to 10 seconds for count messages.
    bool WaitFor(size_t count) const;
    int port = 0;
    std::string dir;

private:
    int pid = -1;
};

// What follows the blank line that ends the headers ("" without one).
std::string BodyOf(const std::string& message);

// A leaf part of a MIME message as Python's own MIME parser decodes it
// (text comes back with its line ends as line feeds).
struct Part {
    std::string type, name, encoding, bytes;
};
std::vector<Part> MimeParts(const std::string& message);

// Runs a program and returns its exit status (-1 when it could not run).
int RunProgram(const std::vector<std::string>& args);

}  // namespace mailtest
