#pragma once
// In-memory stand-ins for the window's boxes and dialogs: the operations read and set them as
// they would the real controls, and the tests see every message in the order it was shown.
#include <string>
#include <utility>
#include <vector>

#include "platform/ui.h"

namespace velmora::test {

class FakeTextBox final : public TextBox {
public:
    explicit FakeTextBox(Text text = {}) : text_(std::move(text)) {}
    Text GetText() const override {
        ++reads_;
        return text_;
    }
    void SetText(const Text& text) override { text_ = text; }
    // How often the box has been read: reading a real box under Wine is not free.
    int Reads() const { return reads_; }

private:
    Text text_;
    mutable int reads_ = 0;
};

class FakeChoiceList final : public ChoiceList {
public:
    FakeChoiceList() = default;
    FakeChoiceList(Text text, int index) : text_(std::move(text)), index_(index) {}
    Text GetText() const override { return text_; }
    int SelectedIndex() const override { return index_; }
    void Choose(Text text, int index) {
        text_ = std::move(text);
        index_ = index;
    }

private:
    Text text_;
    int index_ = -1;
};

// Records every message and question; answers each question with `answer`.
class RecordingDialogs final : public Dialogs {
public:
    struct Question {
        Text text;
        Text caption;
    };
    void ShowMessage(const Text& text) override { messages.push_back(text); }
    bool Ask(const Text& text, const Text& caption) override {
        questions.push_back({text, caption});
        return answer;
    }

    bool answer = true;
    std::vector<Text> messages;
    std::vector<Question> questions;
};

}  // namespace velmora::test
