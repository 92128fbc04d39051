// Empties a folder of 2,000 cookie files under the same Wine three ways, on freshly made
// identical files each time: with the deletion loop of ClearIeCookies; with the system's own
// "cmd /c del /f /q /a"; and with the least a program can do, a plain FindFirstFileW /
// FindNextFileW loop that calls DeleteFileW on each file (and, for a read-only one, clears its
// attributes and deletes it again, as del /f does). The three take turns, which of them goes
// first changing from round to round, and each one's median counts.
//
// Prints one row per yardstick, "name<TAB>ratio<TAB>target", the ratio being the deletion loop's
// time over the yardstick's; the details go to stderr. Exits non-zero when any run leaves a
// file behind.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "../measure.h"
#include "ie/cookies.h"
#include "platform/win32/directory_win32.h"
#include "platform/win32/wide.h"

namespace {

using velmora::bench::Median;
using velmora::bench::Seconds;

// Making the files takes most of the run (several times as long as deleting them), so there are
// no more of them than give steady times. Usage: cookies_bench [files] [rounds]
int files = 2000;
int rounds = 7;
constexpr double kTargetAgainstDel = 1.2;
// The plain loop is below what the job may cost: under Wine its DeleteFileW deletes the target of
// a Unix link, and it would delete any name however it was converted. The cleaner opens each
// entry relative to the folder and asks for its full name before deleting it through that same
// handle, one open and one query more per file; the target holds the loop to that cost and no more.
constexpr double kTargetAgainstLoop = 1.5;

bool MakeCookies(const std::wstring& folder) {
    // Something like what Internet Explorer leaves: small text files, some of them read-only.
    const std::string content = "SESSIONID\nf3a9c1d2e4b5\nexample.com/\n1024\n3567587328\n30821234\n*\n";
    for (int i = 0; i < files; ++i) {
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

void RunPlainLoop(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const std::wstring path = folder + L"\\" + found.cFileName;
        if (DeleteFileW(path.c_str())) continue;
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc > 1) files = std::max(1, _wtoi(argv[1]));
    if (argc > 2) rounds = std::max(1, _wtoi(argv[2]));
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring folder =
        std::wstring(temp, length) + L"VelmoraBench-cookies-" + std::to_wstring(GetCurrentProcessId());
    if (!CreateDirectoryW(folder.c_str(), nullptr)) {
        std::fprintf(stderr, "cannot make the benchmark folder\n");
        return 2;
    }

    velmora::win32::Win32Directory directory;
    const velmora::Text folderText = velmora::win32::Utf8FromWide(folder);
    std::vector<double> ours, del, loop;
    bool complete = true;
    for (int round = 0; round < rounds && complete; ++round) {
        for (int k = 0; k < 3 && complete; ++k) {
            const int which = (round + k) % 3;
            complete = MakeCookies(folder);
            const double start = Seconds();
            switch (which) {
                case 0:
                    if (const auto opened = directory.OpenFolder(folderText))
                        complete = complete && velmora::EmptyCookieFolder(*opened).stayed == 0;
                    else
                        complete = false;
                    break;
                case 1: complete = complete && RunDel(folder); break;
                default: RunPlainLoop(folder); break;
            }
            const double elapsed = Seconds() - start;
            const int left = CountFiles(folder);
            if (left != 0) {
                std::fprintf(stderr, "cookies: %s left %d files\n",
                             which == 0   ? "the deletion loop"
                             : which == 1 ? "del"
                                          : "the plain loop",
                             left);
                complete = false;
            }
            (which == 0 ? ours : which == 1 ? del : loop).push_back(elapsed);
        }
    }
    RemoveDirectoryW(folder.c_str());
    if (!complete) {
        std::fprintf(stderr, "cookies: the runs did not all empty the folder\n");
        return 1;
    }

    std::fprintf(stderr,
                 "cookies: %d files, medians of %d rounds: deletion loop %.3f s, cmd /c del /f /q /a %.3f s, "
                 "plain FindFirstFileW/DeleteFileW loop %.3f s\n",
                 files, rounds, Median(ours), Median(del), Median(loop));
    std::printf("cookies-vs-del\t%.2f\t%.2f\n", Median(ours) / Median(del), kTargetAgainstDel);
    std::printf("cookies-vs-plain-loop\t%.2f\t%.2f\n", Median(ours) / Median(loop), kTargetAgainstLoop);
    return 0;
}
