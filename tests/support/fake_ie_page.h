#pragma once
// The ie page's four boxes in memory, each with a text of its own to start from, so a test sees
// which boxes an operation set and which it left alone.
#include "ui_doubles.h"
#include "ie/ie_identity.h"

namespace velmora::test {

struct FakeIePage {
    FakeTextBox cb1{"initial cb1"};
    FakeChoiceList cb2;
    FakeTextBox cb3{"initial cb3"};
    FakeTextBox cb4{"initial cb4"};
    IePage page{cb1, cb2, cb3, cb4};
};

}  // namespace velmora::test
