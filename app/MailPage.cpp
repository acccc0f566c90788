#include "app/MailPage.h"

#include "app/MailBody.h"

#include "engine/view/wxHtmlNavigation.h"
#include "net/POP3Client.h"
#include "net/SMTPClient.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// "%g" keeps six significant digits: 999999 prints in full, but 1000000 becomes "1e+06".
std::string PageNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string BuildMailPage(POP3Client& client, const std::string& host, const char* service, const std::string& user,
                          const std::string& password) {
    std::string page = "Connect to mail server '" + EscapeHtmlText(host) + "'";
    auto error = [&](int r) {
        page += "Error = " + PageNumber(r) + "<BR>" + EscapeHtmlText(client.GetReply());
    };
    int r = client.Connect(host.c_str(), service);
    if (r <= 0) {
        error(r);
        return page;
    }
    page += " for '" + EscapeHtmlText(user) + "'<P>";
    r = client.Login(user.c_str(), password.c_str());
    if (r <= 0) {
        error(r);
        client.Disconnect();
        return page;
    }
    int n = client.Stat();
    page += "Messages = " + PageNumber(n) + "<OL>";
    // The newest messages, as many as one page can show; a count a server
    // made up (a billion, say) then costs no more than a real one.
    long first = n > kShownMessages ? static_cast<long>(n) - kShownMessages + 1 : 1;
    std::vector<char*> messages;
    long keptBytes = 0;
    for (long i = first; i <= n; ++i) {
        page += "<LI>";
        if (keptBytes >= kShownMailBytes) {
            page += "Error = Too much mail for one page";
            break;
        }
        if (client.Retrieve(static_cast<int>(i)) < 1) {
            page += "Error = " + EscapeHtmlText(client.GetReply());
            break;
        }
        char* copy = strdup(client.GetMessage());
        if (!copy) break;
        // The anchors count the messages as the list numbers them: for the
        // newest of a huge mailbox, "%g" of the message number would give
        // many the same name ("1e+09").
        messages.push_back(copy);
        keptBytes += client.GetMessageLength();
        page += "<A href=\"#msg_" + PageNumber(static_cast<double>(messages.size())) + "\">" +
                EscapeHtmlText(client.GetSubject()) + "</A>";
    }
    client.Disconnect();
    page += "</OL><P>";
    for (size_t k = 0; k < messages.size(); ++k) {
        client.SetMessage(messages[k]);
        std::string number = PageNumber(static_cast<double>(k + 1));
        std::string subject = EscapeHtmlText(client.GetSubject());
        std::string sender = client.GetSender();
        // Inside the tag an entity is taken as it stands: the link keeps the
        // address itself.
        page += "<HR><A name=\"msg_" + number + "\">" + subject + "</A> <A href=\"mailto:" +
                EscapeHtmlAttribute(sender) + "\">(" + EscapeHtmlText(sender) + ")</A><P><PRE>" +
                MailBodyHtml(client.GetBody()) + "</PRE><P>";
    }
    return page;
}

std::string SendMailPage(SMTPClient& client, const std::string& server, const char* service, const std::string& from,
                         const std::string& to, const std::string& subject, const std::string& text, int html,
                         const std::string& baseURL) {
    std::string body;
    if (!baseURL.empty()) body = "<BASE href=\"" + EscapeHtmlText(baseURL) + "\">\n";
    body += text;
    std::string page = "Connect to mail server '" + EscapeHtmlText(server) + "' ";
    auto error = [&](int r) {
        page += "Error = " + PageNumber(r) + "<BR>" + EscapeHtmlText(client.GetReply());
    };
    // Texts that hold a NUL would be cut short on the way; they are refused
    // before anything is sent.
    for (const std::string* t : {&from, &to, &subject, &baseURL}) {
        // The body is not checked here because it is passed with its length, while these four go
        // to SendMail as C strings.
        if (t->find('\0') != std::string::npos) {
            page += "Error = 0<BR>" + EscapeHtmlText(RefusedHeaderText(*t, false));
            return page;
        }
    }
    int r = client.Connect(server.c_str(), service);
    if (r <= 0) {
        error(r);
        return page;
    }
    page += "for '" + EscapeHtmlText(from) + "'<P>";
    r = client.SendMail(from.c_str(), "", to.c_str(), subject.c_str(), body.data(), body.size(), html, baseURL.c_str());
    // Success adds nothing to the page; only a failure is reported, before the connection is
    // closed.
    if (r <= 0) error(r);
    client.Disconnect();
    return page;
}
