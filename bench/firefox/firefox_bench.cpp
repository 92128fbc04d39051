// How fast the Firefox rewrite is against the least a safe rewrite of the same file can cost, and
// how much memory it takes. The rewrite is the whole of ApplyFirefoxIdentity on real files
// (existence test, copy through the line model, flush, one-step replace). Its floor copies the
// same file in 64 KiB ReadFile and WriteFile calls, flushes the copy with FlushFileBuffers and
// puts it in the file's place with MoveFileExW (REPLACE_EXISTING | WRITE_THROUGH); the same copy
// in 128-byte writes is shown for reference. Each size is timed in rounds of floor and rewrite in
// turn, which of them goes first changing from round to round, and each one's median counts.
//
// Memory: a rewrite runs alone in a fresh process (this program started again with "peak"),
// which reports its peak working set: for a 4 KiB and a 64 MiB file of ordinary lines, and for a
// 1.5 GiB file that is one line, copied (read twice, as no line that long is kept back) and
// ending in the key (replaced). The results of the 1.5 GiB runs are read back and compared.
//
// Prints one "name<TAB>measured<TAB>target" row per result for scripts/bench.sh (a target of "-"
// marks a row shown for reference), details to stderr.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "../measure.h"
#include "firefox/firefox_identity.h"
#include "platform/errors.h"
#include "platform/win32/files_win32.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide.h"

namespace {

using velmora::Text;
using velmora::bench::Median;
using velmora::bench::Seconds;
using velmora::win32::UniqueFileHandle;

constexpr double kTimeTarget = 1.30;     // the rewrite's time over its floor's
constexpr double kMemoryTargetMiB = 16;  // peak working set of a process that rewrites

const std::string kOverrideLine =
    "pref(\"general.useragent.override\", \"Mozilla/5.0 (MSIE 6.0; Windows NT 5.1)\");\r\n";
const std::string kFiveLines =
    "pref(\"general.useragent.vendor\", \"null\");\r\n"
    "pref(\"general.useragent.appName\", \"null\");\r\n"
    "pref(\"general.useragent.appVersion\", \"null\");\r\n"
    "pref(\"general.useragent.productSub\", \"null\");\r\n" +
    kOverrideLine;

class Box : public velmora::TextBox {
public:
    explicit Box(Text text) : text_(std::move(text)) {}
    Text GetText() const override { return text_; }
    void SetText(const Text& text) override { text_ = text; }

private:
    Text text_;
};

class Messages : public velmora::Dialogs {
public:
    void ShowMessage(const Text& text) override { last = text; }
    bool Ask(const Text&, const Text&) override { return false; }
    Text last;
};

// The scratch folder of this run, removed with the files a run leaves there whatever happens:
// some of them are 1.5 GiB.
std::wstring scratch;

void RemoveScratch() {
    if (scratch.empty()) return;
    for (const wchar_t* file : {L"firefox.js", L"firefox.js.tmp", L"firefox.js.floor"})
        ::DeleteFileW((scratch + L"\\defaults\\pref\\" + file).c_str());
    for (const wchar_t* sub : {L"\\defaults\\pref", L"\\defaults", L""}) ::RemoveDirectoryW((scratch + sub).c_str());
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "firefox_bench: %s failed (%lu)\n", what, ::GetLastError());
    RemoveScratch();
    std::exit(1);
}

constexpr double kMiB = 1 << 20;

// The largest working set this process has had so far (Wine keeps no true peak of private
// bytes: its PeakPagefileUsage falls again when memory is freed).
double PeakWorkingSetMiB() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters))) Fail("GetProcessMemoryInfo");
    return static_cast<double>(counters.PeakWorkingSetSize) / kMiB;
}

std::wstring Wide(const Text& path) { return velmora::win32::WideFromUtf8(path); }

UniqueFileHandle Open(const Text& path, DWORD access, DWORD disposition) {
    UniqueFileHandle file(::CreateFileW(Wide(path).c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) Fail("CreateFileW");
    return file;
}

void WriteAll(HANDLE file, const char* data, std::size_t size) {
    DWORD written = 0;
    if (!::WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) || written != size) Fail("WriteFile");
}

// A defaults file as a rewrite leaves it (CR LF ends, the override line in place), so that
// every rewrite writes exactly the bytes it reads and all runs see the same file.
void MakeDefaultsFile(const Text& path, std::size_t size) {
    const UniqueFileHandle file = Open(path, GENERIC_WRITE, CREATE_ALWAYS);
    std::string chunk;
    std::size_t written = 0;
    for (std::size_t n = 0; written < size; ++n) {
        if (n == 100)
            chunk += kOverrideLine;
        else
            chunk += "pref(\"browser.velmora.setting." + std::to_string(n) + "\", \"" + std::string(n % 97, 'v') +
                     "\");\r\n";
        if (chunk.size() >= (1 << 16) || written + chunk.size() >= size) {
            WriteAll(file.get(), chunk.data(), chunk.size());
            written += chunk.size();
            chunk.clear();
        }
    }
}

// Byte `i` of the long single line: every position its own mix of 32 letters, none a line end,
// so that a piece copied to the wrong place shows.
char LongLineByte(std::uint64_t i) { return static_cast<char>('A' + ((i * 2654435761u + (i >> 20)) >> 27 & 31)); }

void MakeLongLineFile(const Text& path, std::uint64_t size, const std::string& end) {
    const UniqueFileHandle file = Open(path, GENERIC_WRITE, CREATE_ALWAYS);
    std::string chunk;
    for (std::uint64_t at = 0; at < size;) {
        chunk.clear();
        for (; chunk.size() < (1u << 20) && at < size; ++at) chunk += LongLineByte(at);
        if (at == size) chunk += end;
        WriteAll(file.get(), chunk.data(), chunk.size());
    }
}

// True when the file is `size` bytes of the long line followed by `end`.
bool HoldsLongLine(const Text& path, std::uint64_t size, const std::string& end) {
    const UniqueFileHandle file = Open(path, GENERIC_READ, OPEN_EXISTING);
    std::string chunk(1u << 20, '\0');
    std::uint64_t at = 0;
    DWORD read = 0;
    while (::ReadFile(file.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr) && read > 0) {
        for (DWORD i = 0; i < read; ++i, ++at) {
            if (at >= size + end.size()) return false;
            const char expected = at < size ? LongLineByte(at) : end[static_cast<std::size_t>(at - size)];
            if (chunk[i] != expected) {
                std::fprintf(stderr, "firefox_bench: the result differs at byte %llu\n",
                             static_cast<unsigned long long>(at));
                return false;
            }
        }
    }
    return at == size + end.size();
}

std::uint64_t SizeOf(const Text& path) {
    const UniqueFileHandle file = Open(path, GENERIC_READ, OPEN_EXISTING);
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) Fail("GetFileSizeEx");
    return static_cast<std::uint64_t>(size.QuadPart);
}

// Reads the file 64 KiB at a time and writes it in calls of `writeSize` bytes, flushes the copy
// to the disk and puts it in the place of `from` in one step, as the rewrite does.
double TimeFloor(const Text& from, const Text& to, std::size_t writeSize) {
    const double start = Seconds();
    UniqueFileHandle in = Open(from, GENERIC_READ, OPEN_EXISTING);
    UniqueFileHandle out = Open(to, GENERIC_WRITE, CREATE_ALWAYS);
    std::vector<char> buffer(64 * 1024 + writeSize);
    std::size_t pending = 0;  // bytes at the buffer's start not yet written
    DWORD read = 0;
    while (::ReadFile(in.get(), buffer.data() + pending, 64 * 1024, &read, nullptr) && read > 0) {
        const std::size_t available = pending + read;
        std::size_t offset = 0;
        for (; available - offset >= writeSize; offset += writeSize)
            WriteAll(out.get(), buffer.data() + offset, writeSize);
        pending = available - offset;
        std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(offset),
                  buffer.begin() + static_cast<std::ptrdiff_t>(available), buffer.begin());
    }
    if (pending) WriteAll(out.get(), buffer.data(), pending);
    if (!::FlushFileBuffers(out.get())) Fail("FlushFileBuffers");
    if (!::CloseHandle(out.release())) Fail("CloseHandle");
    in.reset();
    if (!::MoveFileExW(Wide(to).c_str(), Wide(from).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Fail("MoveFileExW");
    return Seconds() - start;
}

double TimeRewrite(const Text& folder) {
    Box edit1(folder), ffua("Mozilla/5.0"), ffos("Windows XP"), ffbr("MSIE 6.0");
    velmora::FirefoxPage page{edit1, ffua, ffos, ffbr};
    velmora::win32::Win32FileSystem files;
    Messages dialogs;
    const double start = Seconds();
    try {
        velmora::ApplyFirefoxIdentity(page, files, dialogs);
    } catch (const velmora::IoError& error) {
        std::fprintf(stderr, "firefox_bench: the rewrite failed: %s\n", error.Message().c_str());
        RemoveScratch();
        std::exit(1);
    }
    const double elapsed = Seconds() - start;
    if (dialogs.last != "Даные успешно ИЗМЕНЕНЫ...") Fail("the rewrite's success message");
    return elapsed;
}

struct Timing {
    double floor;     // median seconds, 64 KiB writes
    double floor128;  // median seconds, 128-byte writes
    double rewrite;   // median seconds
    double paired;    // median of each round's rewrite over its floor
};

Timing Measure(const Text& folder, std::size_t size, int rounds) {
    const Text defaults = folder + "\\defaults\\pref\\firefox.js";
    const Text copy = defaults + ".floor";
    MakeDefaultsFile(defaults, size);
    const std::uint64_t bytes = SizeOf(defaults);
    std::vector<double> floor, floor128, rewrite, paired;
    // Floor and rewrite in turn, each going first every other round: whatever one leaves the
    // disk to do falls on the other as often as the other way round.
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            if ((round + k) % 2 == 0)
                floor.push_back(TimeFloor(defaults, copy, 64 * 1024));
            else
                rewrite.push_back(TimeRewrite(folder));
        }
        paired.push_back(rewrite.back() / floor.back());
        if (SizeOf(defaults) != bytes) Fail("the rewrite keeping the file as it was");
    }
    // The copy in 128-byte writes, for reference only, after the others and fewer times.
    for (int round = 0; round < (rounds + 3) / 4; ++round) floor128.push_back(TimeFloor(defaults, copy, 128));
    ::DeleteFileW(Wide(defaults).c_str());
    return {Median(floor), Median(floor128), Median(rewrite), Median(paired)};
}

// Starts this program again to rewrite `folder`'s defaults file alone and returns the peak
// working set of that process in MiB, with the peak it had before the rewrite.
struct Peak {
    double peakMiB;
    double beforeMiB;
    double seconds;
};

Peak MeasureAlone(const Text& folder) {
    wchar_t self[MAX_PATH + 1] = {};
    if (!::GetModuleFileNameW(nullptr, self, MAX_PATH + 1)) Fail("GetModuleFileNameW");
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" peak \"" + Wide(folder) + L"\"";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) Fail("CreatePipe");
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        Fail("CreateProcessW");
    ::CloseHandle(writeEnd);
    std::string output;
    char buffer[256];
    DWORD read = 0;
    while (::ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read > 0) output.append(buffer, read);
    ::CloseHandle(readEnd);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    Peak peak{};
    if (status != 0 || std::sscanf(output.c_str(), "%lf %lf %lf", &peak.peakMiB, &peak.beforeMiB, &peak.seconds) != 3) {
        std::fprintf(stderr, "firefox_bench: the rewrite on its own failed (exit %lu)\n", status);
        RemoveScratch();
        std::exit(1);
    }
    return peak;
}

// The child's part: one rewrite, then its peak working set.
int RewriteAlone(const wchar_t* folder) {
    const double before = PeakWorkingSetMiB();
    const double seconds = TimeRewrite(velmora::win32::Utf8FromWide(folder));
    std::printf("%.2f %.2f %.3f\n", PeakWorkingSetMiB(), before, seconds);
    return 0;
}

Text ScratchFolder() {
    wchar_t temp[MAX_PATH + 1] = {};
    if (!::GetTempPathW(MAX_PATH + 1, temp)) Fail("GetTempPathW");
    ::CreateDirectoryW(temp, nullptr);
    const std::wstring folder = std::wstring(temp) + L"velmora_bench_" + std::to_wstring(::GetCurrentProcessId());
    for (const wchar_t* sub : {L"", L"\\defaults", L"\\defaults\\pref"})
        if (!::CreateDirectoryW((folder + sub).c_str(), nullptr)) Fail("CreateDirectoryW");
    scratch = folder;
    return velmora::win32::Utf8FromWide(folder);
}

void Row(const std::string& name, double measured, double target) {
    std::printf("%s\t%.2f\t%.2f\n", name.c_str(), measured, target);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wcscmp(argv[1], L"peak") == 0) return RewriteAlone(argv[2]);

    const Text folder = ScratchFolder();
    const Text defaults = folder + "\\defaults\\pref\\firefox.js";

    struct Size {
        const char* name;
        std::size_t bytes;
        int rounds;
    };
    for (const Size& size : {Size{"1MiB", 1u << 20, 41}, Size{"16MiB", 16u << 20, 25}, Size{"64MiB", 64u << 20, 11}}) {
        const Timing t = Measure(folder, size.bytes, size.rounds);
        std::fprintf(stderr,
                     "firefox: %s, medians of %d rounds: floor %.1f ms, floor in 128-byte writes %.1f ms, "
                     "rewrite %.1f ms (median of the rounds' own ratios %.2f)\n",
                     size.name, size.rounds, t.floor * 1e3, t.floor128 * 1e3, t.rewrite * 1e3, t.paired);
        Row(std::string("firefox-rewrite-") + size.name, t.rewrite / t.floor, kTimeTarget);
        std::printf("firefox-rewrite-%s-vs-128B\t%.2f\t-\n", size.name, t.rewrite / t.floor128);
    }

    for (const Size& size : {Size{"4KiB", 4u << 10, 1}, Size{"64MiB", 64u << 20, 1}}) {
        MakeDefaultsFile(defaults, size.bytes);
        const Peak peak = MeasureAlone(folder);
        std::fprintf(stderr, "firefox: %s of lines: peak working set %.1f MiB (%.1f MiB before the rewrite)\n",
                     size.name, peak.peakMiB, peak.beforeMiB);
        Row(std::string("firefox-peak-MiB-") + size.name, peak.peakMiB, kMemoryTargetMiB);
    }

    // One line of 1.5 GiB: copied, then (another file) ending in the key and so replaced.
    const std::uint64_t longLine = 1536ull << 20;
    MakeLongLineFile(defaults, longLine, "");
    const Peak copied = MeasureAlone(folder);
    if (!HoldsLongLine(defaults, longLine, "\r\n" + kFiveLines)) Fail("the 1.5 GiB line's copy");
    std::fprintf(stderr, "firefox: 1.5 GiB single line copied in %.1f s: peak working set %.1f MiB (%.1f before)\n",
                 copied.seconds, copied.peakMiB, copied.beforeMiB);
    Row("firefox-peak-MiB-1.5GiB-line", copied.peakMiB, kMemoryTargetMiB);

    MakeLongLineFile(defaults, longLine, "\"general.useragent.override\"\nlast");
    const Peak replaced = MeasureAlone(folder);
    if (!HoldsLongLine(defaults, 0, kOverrideLine + "last\r\n")) Fail("the 1.5 GiB line's replacement");
    std::fprintf(stderr, "firefox: 1.5 GiB line ending in the key replaced in %.1f s: peak working set %.1f MiB\n",
                 replaced.seconds, replaced.peakMiB);
    Row("firefox-peak-MiB-1.5GiB-key", replaced.peakMiB, kMemoryTargetMiB);

    RemoveScratch();
    return 0;
}
