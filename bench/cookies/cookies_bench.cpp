// Empties a folder of 10,000 cookie files twice under the same Wine: once with the deletion loop
// of ClearIeCookies, once with the system's own "cmd /c del /f /q /a", on freshly made identical
// files. Prints one row "cookies <ratio> <target>", the ratio being our time over del's; the
// details go to stderr. Exits non-zero when either run leaves a file behind.
#include <windows.h>

#include <cstdio>
#include <string>

#include "ie/cookies.h"
#include "platform/win32/directory_win32.h"
#include "platform/win32/wide.h"

namespace {

constexpr int kFiles = 10000;
constexpr double kTarget = 1.2;

double Now() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

bool MakeCookies(const std::wstring& folder) {
    // Something like what Internet Explorer leaves: small text files, some of them read-only.
    const std::string content = "SESSIONID\nf3a9c1d2e4b5\nexample.com/\n1024\n3567587328\n30821234\n*\n";
    for (int i = 0; i < kFiles; ++i) {
        const std::wstring path = folder + L"\\user@site" + std::to_wstring(i) + L"[1].txt";
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        i % 10 == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        DWORD written = 0;
        WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        CloseHandle(file);
    }
    return true;
}

int CountFiles(const std::wstring& folder) {
    int count = 0;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return count;
}

bool RunDel(const std::wstring& folder) {
    std::wstring command = L"cmd.exe /c del /f /q /a \"" + folder + L"\\*\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process))
        return false;
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace

int wmain() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring folder =
        std::wstring(temp, length) + L"VelmoraBench-cookies-" + std::to_wstring(GetCurrentProcessId());
    if (!CreateDirectoryW(folder.c_str(), nullptr)) {
        std::fprintf(stderr, "cannot make the benchmark folder\n");
        return 2;
    }

    velmora::win32::Win32Directory directory;
    bool complete = MakeCookies(folder);
    const double oursStart = Now();
    if (const auto opened = directory.OpenFolder(velmora::win32::Utf8FromWide(folder)))
        complete = complete && velmora::EmptyCookieFolder(*opened) == 0;
    else
        complete = false;
    const double ours = Now() - oursStart;
    const int oursLeft = CountFiles(folder);

    complete = complete && MakeCookies(folder);
    const double delStart = Now();
    complete = complete && RunDel(folder);
    const double del = Now() - delStart;
    const int delLeft = CountFiles(folder);
    RemoveDirectoryW(folder.c_str());

    std::fprintf(stderr, "cookies: %d files; deletion loop %.3f s (%d left), cmd /c del /f /q /a %.3f s (%d left)\n",
                 kFiles, ours, oursLeft, del, delLeft);
    if (!complete || oursLeft != 0 || delLeft != 0 || del <= 0) {
        std::fprintf(stderr, "cookies: the runs did not both empty the folder\n");
        return 1;
    }
    std::printf("cookies\t%.2f\t%.2f\n", ours / del, kTarget);
    return 0;
}
