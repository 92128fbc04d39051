#pragma once
// The window as the operations see it, in memory: boxes that hold a text, and dialogs that
// record every message and answer questions from a script.
#include <deque>
#include <vector>

#include "platform/ui.h"

namespace velmora::testing {

class FakeTextBox : public TextBox {
public:
    explicit FakeTextBox(Text text = {}) : text_(std::move(text)) {}
    Text GetText() const override { return text_; }
    void SetText(const Text& text) override { text_ = text; }

private:
    Text text_;
};

class FakeDialogs : public Dialogs {
public:
    void ShowMessage(const Text& text) override { messages.push_back(text); }
    bool Ask(const Text& text, const Text&) override {
        questions.push_back(text);
        if (answers.empty()) return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<Text> messages;
    std::vector<Text> questions;
    std::deque<bool> answers;
};

}  // namespace velmora::testing
