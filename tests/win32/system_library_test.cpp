// Loading a system DLL from the system folder only, as Windows 8 and later (and Windows 7 with
// KB2533623) answer the search flag, and as Windows 7 without that update refuses it.
#include "platform/win32/user_agent_win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::win32 {
namespace {

struct LoadCall {
    std::wstring name;
    DWORD flags;
    bool operator==(const LoadCall&) const = default;
};
void PrintTo(const LoadCall& call, std::ostream* out) {
    *out << std::string(call.name.begin(), call.name.end()) << " flags 0x" << std::hex << call.flags;
}

std::vector<LoadCall> calls;
DWORD refusal = 0;  // the error the system gives for the search flag, or 0 where it knows it

HMODULE WINAPI RecordingLoader(LPCWSTR name, HANDLE file, DWORD flags) {
    calls.push_back({name, flags});
    if (refusal && (flags & LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        SetLastError(refusal);
        return nullptr;
    }
    return LoadLibraryExW(name, file, flags);
}

std::wstring SystemFolder() {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    return std::wstring(folder, length);
}

struct System {
    const char* name;
    DWORD refusal;
    bool loads;
    std::vector<LoadCall> expected;
};
void PrintTo(const System& system, std::ostream* out) { *out << system.name; }

class SystemLibrary : public ::testing::TestWithParam<System> {
protected:
    void SetUp() override {
        calls.clear();
        refusal = GetParam().refusal;
        previous_ = ReplaceLibraryLoader(&RecordingLoader);
    }
    void TearDown() override { ReplaceLibraryLoader(previous_); }

private:
    LibraryLoader previous_ = nullptr;
};

TEST_P(SystemLibrary, IsLoadedFromTheSystemFolderWithTheSearchTheSystemKnows) {
    const System& system = GetParam();
    const HMODULE module = LoadFromSystemFolder(L"urlmon.dll");
    const DWORD error = GetLastError();
    EXPECT_EQ(calls, system.expected);
    if (system.loads) {
        ASSERT_TRUE(module);
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(module, path, MAX_PATH);
        EXPECT_EQ(CompareStringOrdinal(path, -1, (SystemFolder() + L"\\urlmon.dll").c_str(), -1, TRUE), CSTR_EQUAL);
        FreeLibrary(module);
    } else {
        EXPECT_FALSE(module);
        EXPECT_EQ(error, system.refusal) << "the system's own error, for the message";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Systems, SystemLibrary,
    ::testing::Values(
        System{"KnowsTheSearchFlag", 0, true, {{L"urlmon.dll", LOAD_LIBRARY_SEARCH_SYSTEM32}}},
        System{"Windows7WithoutTheUpdate",
               ERROR_INVALID_PARAMETER,
               true,
               {{L"urlmon.dll", LOAD_LIBRARY_SEARCH_SYSTEM32},
                {SystemFolder() + L"\\urlmon.dll", LOAD_WITH_ALTERED_SEARCH_PATH}}},
        System{"RefusesForAnotherReason", ERROR_ACCESS_DENIED, false, {{L"urlmon.dll", LOAD_LIBRARY_SEARCH_SYSTEM32}}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace velmora::win32
