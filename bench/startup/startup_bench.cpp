// How long Velmora takes from process start until its main window is shown and idle, as a ratio to
// its floor: a program that makes the same 25 controls with plain CreateWindowExW and nothing else
// (bare_controls.exe), started the same way in the same Wine session. The ratio to a minimal
// window program (minimal_window.exe) is shown for reference: the gap between the two floors is
// what the controls themselves cost under Wine.
//
// Velmora and its floor are started in pairs, one right after the other, each first as often as
// the other; the ratio is the median of the ratios of those pairs, which follows neither a
// machine that slows down nor one that speeds up during the run (other programs share it). The
// minimal window is started after every third pair.
//
// The programs timed are stripped copies in startup\ beside this program: velmora.exe as it
// ships, and its yardsticks the same way. Each start begins only once the one before it has been
// gone for a moment, so that the X server's and the wineserver's clean-up after one program is not
// charged to the next.
//
// Prints to stdout: startup<TAB>ratio<TAB>target, and the reference row with "-" for a target.
// Details go to stderr.
// Usage: startup_bench [repetitions]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../measure.h"
#include "../../tests/support/windows_probe.h"

namespace {

using velmora::bench::Median;
using velmora::bench::Seconds;

constexpr double kTarget = 1.10;
constexpr DWORD kSettleMilliseconds = 30;

struct Candidate {
    std::wstring exe;
    const wchar_t* windowClass;
    std::vector<double> milliseconds;
};

// Milliseconds from CreateProcess until the program's window is visible and its thread has gone
// idle and answers a message; negative when it did not get there within 30 seconds.
double TimeOneStart(const Candidate& candidate) {
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    std::wstring commandLine = L"\"" + candidate.exe + L"\"";
    const double start = Seconds();
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        return -1;
    }
    double result = -1;
    WaitForInputIdle(pi.hProcess, 30000);
    for (;;) {
        if (Seconds() - start > 30 || WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) break;
        const HWND window = velmora::probe::FindShownWindow(pi.dwProcessId, candidate.windowClass);
        DWORD_PTR answer = 0;
        if (window != nullptr && SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &answer) != 0) {
            result = (Seconds() - start) * 1000;
            break;
        }
        Sleep(1);
    }
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    Sleep(kSettleMilliseconds);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const std::wstring folder = velmora::probe::ProgramFolder() + L"startup\\";
    Candidate velmora{folder + L"velmora.exe", L"TForm1", {}};
    Candidate bare{folder + L"bare_controls.exe", L"BareControls", {}};
    Candidate minimal{folder + L"minimal_window.exe", L"MinimalWindow", {}};
    Candidate* const all[3] = {&velmora, &bare, &minimal};
    // One unmeasured start each, so that none pays for bringing its file into the cache.
    for (Candidate* c : all) {
        if (TimeOneStart(*c) < 0) {
            std::fprintf(stderr, "startup: %ls did not show an idle window\n", c->exe.c_str());
            return 1;
        }
    }
    const auto start = [](Candidate& c) {
        const double ms = TimeOneStart(c);
        if (ms < 0) {
            std::fprintf(stderr, "startup: %ls did not show an idle window\n", c.exe.c_str());
            std::exit(1);
        }
        c.milliseconds.push_back(ms);
        return ms;
    };
    std::vector<double> pairRatios;
    for (int i = 0; i < repetitions; ++i) {
        const bool velmoraFirst = i % 2 == 0;
        const double first = start(velmoraFirst ? velmora : bare);
        const double second = start(velmoraFirst ? bare : velmora);
        pairRatios.push_back(velmoraFirst ? first / second : second / first);
        if (i % 3 == 2) start(minimal);  // the reference needs fewer starts
    }
    const double velmoraMedian = Median(velmora.milliseconds);
    const double bareMedian = Median(bare.milliseconds);
    const double minimalMedian = Median(minimal.milliseconds);
    std::fprintf(stderr,
                 "startup: medians of %d starts: velmora.exe %.1f ms, bare_controls.exe %.1f ms; of %zu starts: "
                 "minimal_window.exe %.1f ms\n",
                 repetitions, velmoraMedian, bareMedian, minimal.milliseconds.size(), minimalMedian);
    std::fprintf(stderr, "startup: ratio of those medians %.3f, median of the %d paired ratios %.3f\n",
                 velmoraMedian / bareMedian, repetitions, Median(pairRatios));
    std::printf("startup\t%.2f\t%.2f\n", Median(pairRatios), kTarget);
    std::printf("startup-vs-bare-window\t%.2f\t-\n", velmoraMedian / minimalMedian);
    return 0;
}
