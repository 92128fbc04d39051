// How fast the Firefox rewrite is against what its 128-byte output buffer allows at best: the
// floor reads the same defaults file and writes its bytes in WriteFile calls of 128 bytes. The
// rewrite is the whole of ApplyFirefoxIdentity on real files (existence test, copy through the
// line model, flush, one-step replace). Each size is timed several times, floor and rewrite in
// turn, and the fastest of each counts. Peak memory after each size shows whether memory
// follows the file's size.
//
// Prints one "name<TAB>ratio<TAB>target" row per result for scripts/bench.sh, details to stderr.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "firefox/firefox_identity.h"
#include "platform/errors.h"
#include "platform/win32/files_win32.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide.h"

namespace {

using velmora::Text;
using velmora::win32::UniqueFileHandle;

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

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "firefox_bench: %s failed (%lu)\n", what, ::GetLastError());
    std::exit(1);
}

double Seconds() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The working set at its peak so far, and private bytes (which Wine reports as they are now,
// not at their peak, so only the working set shows a peak there).
struct Peak {
    double privateMiB;
    double workingSetMiB;
};

Peak PeakMemory() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters))) Fail("GetProcessMemoryInfo");
    return {static_cast<double>(counters.PeakPagefileUsage) / (1 << 20),
            static_cast<double>(counters.PeakWorkingSetSize) / (1 << 20)};
}

UniqueFileHandle Open(const Text& path, DWORD access, DWORD disposition) {
    UniqueFileHandle file(::CreateFileW(velmora::win32::WideFromUtf8(path).c_str(), access, FILE_SHARE_READ, nullptr,
                                        disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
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
            chunk += "pref(\"general.useragent.override\", \"Mozilla/5.0 (MSIE 6.0; Windows NT 5.1)\");\r\n";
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

std::uint64_t SizeOf(const Text& path) {
    const UniqueFileHandle file = Open(path, GENERIC_READ, OPEN_EXISTING);
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) Fail("GetFileSizeEx");
    return static_cast<std::uint64_t>(size.QuadPart);
}

// Reads the file as the line reader does (64 KiB at a time) and writes it in 128-byte calls.
// `durable` adds what the rewrite does for safety beyond that, to show its share: the flush to
// the disk, and the one-step replace of `from` by the copy (which holds the same bytes).
double TimeFloor(const Text& from, const Text& to, bool durable) {
    const double start = Seconds();
    UniqueFileHandle in = Open(from, GENERIC_READ, OPEN_EXISTING);
    UniqueFileHandle out = Open(to, GENERIC_WRITE, CREATE_ALWAYS);
    std::vector<char> buffer(64 * 1024);
    std::size_t pending = 0;  // bytes of buffer not yet written
    DWORD read = 0;
    while (::ReadFile(in.get(), buffer.data() + pending, static_cast<DWORD>(buffer.size() - pending), &read, nullptr) &&
           read > 0) {
        const std::size_t available = pending + read;
        std::size_t offset = 0;
        for (; available - offset >= 128; offset += 128) WriteAll(out.get(), buffer.data() + offset, 128);
        pending = available - offset;
        std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(offset),
                  buffer.begin() + static_cast<std::ptrdiff_t>(available), buffer.begin());
    }
    if (pending) WriteAll(out.get(), buffer.data(), pending);
    if (durable && !::FlushFileBuffers(out.get())) Fail("FlushFileBuffers");
    if (!::CloseHandle(out.release())) Fail("CloseHandle");
    in.reset();
    if (durable && !::MoveFileExW(velmora::win32::WideFromUtf8(to).c_str(), velmora::win32::WideFromUtf8(from).c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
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
        std::exit(1);
    }
    const double elapsed = Seconds() - start;
    if (dialogs.last != "Даные успешно ИЗМЕНЕНЫ...") Fail("the rewrite's success message");
    return elapsed;
}

struct Result {
    double floor;
    double durableFloor;
    double rewrite;
    Peak peak;
};

Result Measure(const Text& folder, std::size_t size, int runs) {
    const Text defaults = folder + "\\defaults\\pref\\firefox.js";
    MakeDefaultsFile(defaults, size);
    const std::uint64_t bytes = SizeOf(defaults);
    double floor = 1e30;
    double durableFloor = 1e30;
    double rewrite = 1e30;
    for (int i = 0; i < runs; ++i) {
        floor = std::min(floor, TimeFloor(defaults, defaults + ".floor", false));
        durableFloor = std::min(durableFloor, TimeFloor(defaults, defaults + ".floor", true));
        rewrite = std::min(rewrite, TimeRewrite(folder));
        if (SizeOf(defaults) != bytes) Fail("the rewrite keeping the file as it was");
    }
    ::DeleteFileW(velmora::win32::WideFromUtf8(defaults + ".floor").c_str());
    ::DeleteFileW(velmora::win32::WideFromUtf8(defaults).c_str());
    return {floor, durableFloor, rewrite, PeakMemory()};
}

Text ScratchFolder() {
    wchar_t temp[MAX_PATH + 1] = {};
    if (!::GetTempPathW(MAX_PATH + 1, temp)) Fail("GetTempPathW");
    ::CreateDirectoryW(temp, nullptr);
    const std::wstring folder = std::wstring(temp) + L"velmora_bench_" + std::to_wstring(::GetCurrentProcessId());
    for (const wchar_t* sub : {L"", L"\\defaults", L"\\defaults\\pref"})
        if (!::CreateDirectoryW((folder + sub).c_str(), nullptr)) Fail("CreateDirectoryW");
    return velmora::win32::Utf8FromWide(folder);
}

}  // namespace

int main() {
    const Text folder = ScratchFolder();
    const Peak before = PeakMemory();
    const Result small = Measure(folder, 1u << 20, 15);
    const Result large = Measure(folder, 64u << 20, 3);
    for (const wchar_t* sub : {L"\\defaults\\pref", L"\\defaults", L""})
        ::RemoveDirectoryW((velmora::win32::WideFromUtf8(folder) + sub).c_str());

    std::printf("firefox: before the runs: peak working set %.1f MiB, private %.1f MiB\n", before.workingSetMiB,
                before.privateMiB);
    for (const auto& [name, r] : {std::pair{"1 MiB", small}, std::pair{"64 MiB", large}})
        std::printf("firefox: %s: floor %.1f ms (with flush and replace %.1f ms), rewrite %.1f ms = %.2fx the floor "
                    "with flush and replace; after it peak working set %.1f MiB, private %.1f MiB\n",
                    name, r.floor * 1e3, r.durableFloor * 1e3, r.rewrite * 1e3, r.rewrite / r.durableFloor,
                    r.peak.workingSetMiB, r.peak.privateMiB);
    std::fprintf(stderr, "firefox: peak working set %.1f MiB on 64 MiB, %.1f MiB on 1 MiB\n",
                 large.peak.workingSetMiB, small.peak.workingSetMiB);
    // Rows of the benchmark table: name, ratio, target (lower is better).
    std::printf("firefox-rewrite-1MiB\t%.2f\t1.50\n", small.rewrite / small.floor);
    std::printf("firefox-rewrite-64MiB\t%.2f\t1.50\n", large.rewrite / large.floor);
    // Memory bounded by the longest line: the 64 MiB run may not need more than the 1 MiB one.
    std::printf("firefox-peak-memory-64/1\t%.2f\t1.10\n", large.peak.workingSetMiB / small.peak.workingSetMiB);
    return 0;
}
