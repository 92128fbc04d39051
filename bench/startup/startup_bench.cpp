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

#include "../../tests/support/windows_probe.h"

namespace {

constexpr double kTarget = 1.10;

struct Candidate {
    std::wstring exe;
    const wchar_t* windowClass;
    std::vector<double> milliseconds;
};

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
        const HWND window = velmora::probe::FindShownWindow(pi.dwProcessId, candidate.windowClass);
        DWORD_PTR answer = 0;
        if (window != nullptr && SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &answer) != 0) {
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
    Candidate velmora{velmora::probe::ProgramFolder() + L"velmora.exe", L"TForm1", {}};
    Candidate minimal{velmora::probe::ProgramFolder() + L"minimal_window.exe", L"MinimalWindow", {}};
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
