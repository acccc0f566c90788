// Stands in for the mail commands' questions: each question is noted as
// "caption: message" (with " (masked)" when the answer is hidden) and given
// the next of the answers; with none left the user cancels.
#pragma once

#include "app/MailPrompt.h"

#include <string>
#include <vector>

class PromptAnswers {
public:
    PromptAnswers() {
        MailPrompt = [this](const char* message, const char* caption, bool masked, std::string* answer) {
            asked.push_back(std::string(caption) + ": " + message + (masked ? " (masked)" : ""));
            if (answers.empty()) return false;
            *answer = answers.front();
            answers.erase(answers.begin());
            return true;
        };
    }
    ~PromptAnswers() { MailPrompt = nullptr; }
    PromptAnswers(const PromptAnswers&) = delete;
    PromptAnswers& operator=(const PromptAnswers&) = delete;

    std::vector<std::string> asked, answers;
};
