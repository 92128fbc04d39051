// How long Velmora takes from process start until its main window is shown and idle, as a ratio to
// a minimal Win32 window program started the same way in the same Wine session. The two are
// started in turn, so that whatever slows the machine down slows both; each gets its median.
//
// Prints one line to stdout: startup<TAB>ratio<TAB>target. Details go to stderr.
// Usage: startup_bench [repetitions]   (velmora.exe and minimal_window.exe lie beside it)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr double kTarget = 1.10;

std::wstring BesideThisProgram(const wchar_t* name) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L'\\') + 1) + name;
}

struct Candidate {
    std::wstring exe;
    const wchar_t* windowClass;
    std::vector<double> milliseconds;
};

struct Search {
    DWORD pid;
    const wchar_t* windowClass;
    HWND found;
};

BOOL CALLBACK TakeShownWindow(HWND window, LPARAM out) {
    auto* search = reinterpret_cast<Search*>(out);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (pid == search->pid && IsWindowVisible(window) && wcscmp(className, search->windowClass) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Milliseconds from CreateProcess until the program's window is visible and its thread has gone
// idle and answers a message; negative when it did not get there within 30 seconds.
double TimeOneStart(const Candidate& candidate) {
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    std::wstring commandLine = L"\"" + candidate.exe + L"\"";
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        return -1;
    }
    double result = -1;
    WaitForInputIdle(pi.hProcess, 30000);
    for (;;) {
        QueryPerformanceCounter(&end);
        if (Seconds(start, end) > 30 || WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) break;
        Search search{pi.dwProcessId, candidate.windowClass, nullptr};
        EnumWindows(TakeShownWindow, reinterpret_cast<LPARAM>(&search));
        DWORD_PTR answer = 0;
        if (search.found != nullptr &&
            SendMessageTimeoutW(search.found, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &answer) != 0) {
            QueryPerformanceCounter(&end);
            result = Seconds(start, end) * 1000;
            break;
        }
        Sleep(1);
    }
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return result;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    Candidate velmora{BesideThisProgram(L"velmora.exe"), L"TForm1", {}};
    Candidate minimal{BesideThisProgram(L"minimal_window.exe"), L"MinimalWindow", {}};
    // One unmeasured start each, so that neither pays for bringing its file into the cache.
    for (Candidate* c : {&velmora, &minimal}) {
        if (TimeOneStart(*c) < 0) {
            std::fprintf(stderr, "startup: %ls did not show an idle window\n", c->exe.c_str());
            return 1;
        }
    }
    for (int i = 0; i < repetitions; ++i) {
        // Alternate which goes first, so neither always runs right after the other's exit.
        Candidate* order[2] = {&velmora, &minimal};
        if (i % 2 == 1) std::swap(order[0], order[1]);
        for (Candidate* c : order) {
            const double ms = TimeOneStart(*c);
            if (ms < 0) {
                std::fprintf(stderr, "startup: %ls did not show an idle window\n", c->exe.c_str());
                return 1;
            }
            c->milliseconds.push_back(ms);
        }
    }
    const double velmoraMedian = Median(velmora.milliseconds);
    const double minimalMedian = Median(minimal.milliseconds);
    std::fprintf(stderr, "startup: median of %d starts: velmora.exe %.1f ms, minimal_window.exe %.1f ms\n", repetitions,
                 velmoraMedian, minimalMedian);
    std::printf("startup\t%.2f\t%.2f\n", velmoraMedian / minimalMedian, kTarget);
    return 0;
}
