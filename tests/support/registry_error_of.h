#pragma once
// The message of the RegistryError an action raises, for comparing in one EXPECT_EQ.
#include "platform/errors.h"

namespace velmora::test {

// "<no error>" when the action raises none.
template <class Action>
Text RegistryErrorOf(Action action) {
    try {
        action();
    } catch (const RegistryError& error) {
        return error.Message();
    }
    return "<no error>";
}

}  // namespace velmora::test
