// The Firefox rewrite as users run it: Apply pressed in velmora.exe's own window (bench/window.h),
// against the least a safe rewrite of the same file can cost, and velmora.exe's own memory.
//
// Time: for files of LF and of CR LF lines, of 400 B, 40 KiB and 1 MiB, with the override line
// first, last or nowhere, against two floors that copy the same file in 64 KiB ReadFile and
// WriteFile calls, as far as the size of the Apply's result (CopyAndFlush), and flush the copy
// with FlushFileBuffers. The safe floor (TimeSafeFloor, the rows held to the target) does it
// with the least calls that a copy nothing can steer takes:
// created new relative to the folder's handle, checked to be a plain file of one name in that
// folder, renamed into place through its own handle. The plain copy (the "-vs-plain-copy" rows,
// shown for reference) creates it with CREATE_ALWAYS, which writes through a link planted in its
// place, and puts it in place with MoveFileExW by name (REPLACE_EXISTING | WRITE_THROUGH); under
// Wine the checks of the one cost about what the other's opening and closing by name do. Every
// round writes the same input afresh (and flushes it) before each floor and before the Apply,
// which of them goes first changing from round to round. A floor starts as the Apply does, in a
// process idle in GetMessage that a message posted from another process wakes, and its end is
// seen by the same poller that watches for the Apply's result (FloorProcess).
// The Apply's time runs from the press until the new file has taken the old one's place (its
// size, which every input here changes, seen from outside); the success message comes after, and
// is checked. A row is the median of the rounds' own ratios, so a few rounds slowed by another
// program's disk traffic do not decide it. The last rewrite of each case is read back and compared
// byte for byte with the bytes the Apply is to make of the input.
//
// Memory: velmora.exe's peak working set, as it ships (stripped), read from outside its process
// after one Apply of a 4 KiB file in a fresh process, for reference.
//
// Prints one "name<TAB>measured<TAB>target" row per result for scripts/bench.sh (a target of "-"
// marks a row shown for reference), details to stderr.
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "../measure.h"
#include "../window.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide.h"

namespace {

using velmora::Text;
using velmora::bench::Median;
using velmora::bench::Row;
using velmora::bench::Seconds;
using velmora::e2e::Velmora;
using velmora::win32::UniqueFileHandle;

constexpr double kTimeTarget = 1.5;  // the Apply's time over its floor's
const Text kSuccess = "Даные успешно ИЗМЕНЕНЫ...";

// What the window is given, and the line it makes of it.
const Text kPrefix = "Mozilla/5.0", kSystem = "Windows XP", kBrowser = "MSIE 6.0";
const std::string kOverrideLine = "pref(\"general.useragent.override\", \"Mozilla/5.0 (MSIE 6.0; Windows NT 5.1)\");";
const std::string kFiveLines =
    "pref(\"general.useragent.vendor\", \"null\");\r\n"
    "pref(\"general.useragent.appName\", \"null\");\r\n"
    "pref(\"general.useragent.appVersion\", \"null\");\r\n"
    "pref(\"general.useragent.productSub\", \"null\");\r\n" +
    kOverrideLine + "\r\n";

// The scratch folder of this run, removed with the files a run leaves there whatever happens.
std::wstring scratch;

void RemoveScratch() {
    if (scratch.empty()) return;
    for (const wchar_t* file : {L"\\defaults\\pref\\firefox.js", L"\\defaults\\pref\\firefox.js.tmp",
                                L"\\defaults\\pref\\firefox.js.floor", L"\\input.js"})
        ::DeleteFileW((scratch + file).c_str());
    for (const wchar_t* sub : {L"\\defaults\\pref", L"\\defaults", L""}) ::RemoveDirectoryW((scratch + sub).c_str());
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "firefox_bench: %s failed (%lu)\n", what, ::GetLastError());
    RemoveScratch();
    std::exit(1);
}

UniqueFileHandle Open(const std::wstring& path, DWORD access, DWORD disposition) {
    UniqueFileHandle file(
        ::CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) Fail("CreateFileW");
    return file;
}

void WriteAll(HANDLE file, const char* data, std::size_t size) {
    DWORD written = 0;
    if (!::WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) || written != size) Fail("WriteFile");
}

// Reads the file 64 KiB at a time into `out` (when given) or compares it with `expected`.
bool ReadAndCompare(const std::wstring& path, const std::string& expected) {
    const UniqueFileHandle file = Open(path, GENERIC_READ, OPEN_EXISTING);
    std::vector<char> buffer(1 << 20);
    std::size_t at = 0;
    DWORD read = 0;
    while (::ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) && read > 0) {
        if (at + read > expected.size() || expected.compare(at, read, buffer.data(), read) != 0) {
            std::fprintf(stderr, "firefox_bench: the rewritten file differs from the expected bytes near byte %zu\n",
                         at);
            return false;
        }
        at += read;
    }
    return at == expected.size();
}

enum class Ending { Lf, CrLf };
enum class KeyAt { Start, End, Absent };

// A defaults file of about `size` bytes of ordinary preference lines, and what the rewrite makes
// of it: the same lines ended by CR LF, the override line in place of the key's line, or the five
// lines added when there is none.
struct Input {
    std::string bytes;
    std::string expected;
};

Input MakeInput(std::size_t size, Ending ending, KeyAt keyAt) {
    const std::string end = ending == Ending::Lf ? "\n" : "\r\n";
    const std::string keyLine = "pref(\"general.useragent.override\", \"Opera/9.80 (Linux; U)\");";
    Input input;
    input.bytes.reserve(size + 256);
    input.expected.reserve(size + size / 16 + 512);
    if (keyAt == KeyAt::Start) {
        input.bytes += keyLine + end;
        input.expected += kOverrideLine + "\r\n";
    }
    const std::size_t room = size - (keyAt == KeyAt::End ? keyLine.size() + end.size() : 0);
    for (std::size_t n = 0;; ++n) {
        const std::string line =
            "pref(\"browser.velmora.setting." + std::to_string(n) + "\", \"" + std::string(n % 97, 'v') + "\");";
        if (input.bytes.size() + line.size() + end.size() > room) break;
        input.bytes += line + end;
        input.expected += line + "\r\n";
    }
    if (keyAt == KeyAt::End) {
        input.bytes += keyLine + end;
        input.expected += kOverrideLine + "\r\n";
    }
    if (keyAt == KeyAt::Absent) input.expected += kFiveLines;
    return input;
}

void WriteFresh(const std::wstring& path, const std::string& bytes) {
    const UniqueFileHandle file = Open(path, GENERIC_WRITE, CREATE_ALWAYS);
    for (std::size_t at = 0; at < bytes.size(); at += 1 << 16)
        WriteAll(file.get(), bytes.data() + at, std::min<std::size_t>(1 << 16, bytes.size() - at));
    if (!::FlushFileBuffers(file.get())) Fail("FlushFileBuffers");
}

// Both floors' copy: `in` read 64 KiB at a time and each piece written to `out`, then the last
// piece again as far as makes the copy `size` bytes, the size of the Apply's result, and the copy
// flushed to the disk. A floor writes as many bytes as the rewrite must: the cost of a flush
// jumps at some sizes (on this project's machines a file of 1 MiB and one byte takes 0.2 ms
// longer to flush than one of 1 MiB), and a floor that wrote only the input's bytes would be
// spared what the rewrite of a file just under such a size pays.
void CopyAndFlush(HANDLE in, HANDLE out, std::uint64_t size) {
    std::vector<char> buffer(64 * 1024);
    std::uint64_t written = 0;
    DWORD read = 0, last = 0;
    while (::ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) && read > 0) {
        WriteAll(out, buffer.data(), read);
        written += read;
        last = read;
    }
    if (written > size || (written < size && last == 0)) Fail("a floor's input of this size");
    while (written < size) {
        const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(last, size - written));
        WriteAll(out, buffer.data(), piece);
        written += piece;
    }
    if (!::FlushFileBuffers(out)) Fail("FlushFileBuffers");
}

// How far a floor has gone, for the poller that watches it.
enum FloorStage : long { kNothingYet = 0, kCopyMade = 1, kCopyInPlace = 2 };

// Reads the file 64 KiB at a time and writes each piece, flushes the copy to the disk and puts it
// in the place of `from` in one step, as the rewrite does.
// `stage` becomes kCopyMade once the copy `to` exists, and kCopyInPlace once the rename has
// returned; the poller sees the copy in place as soon as its name has gone, as it sees an
// Apply's new file in place as soon as it has the old one's name, whatever the system still
// does then (freeing the old file's space).
double TimeFloor(const std::wstring& from, const std::wstring& to, std::uint64_t size, std::atomic<long>& stage) {
    const double start = Seconds();
    UniqueFileHandle in = Open(from, GENERIC_READ, OPEN_EXISTING);
    UniqueFileHandle out = Open(to, GENERIC_WRITE, CREATE_ALWAYS);
    stage = kCopyMade;
    CopyAndFlush(in.get(), out.get(), size);
    if (!::CloseHandle(out.release())) Fail("CloseHandle");
    in.reset();
    if (!::MoveFileExW(to.c_str(), from.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Fail("MoveFileExW");
    stage = kCopyInPlace;
    return Seconds() - start;
}

NTSTATUS NtStatus(NTSTATUS status, const char* what) {
    if (!NT_SUCCESS(status)) {
        std::fprintf(stderr, "firefox_bench: %s answered 0x%08lx\n", what, static_cast<unsigned long>(status));
        Fail(what);
    }
    return status;
}

// The handle's full name in the object namespace.
std::wstring FullName(HANDLE handle) {
    alignas(OBJECT_NAME_INFORMATION) unsigned char buffer[4096];
    ULONG needed = 0;
    NtStatus(::NtQueryObject(handle, ObjectNameInformation, buffer, sizeof buffer, &needed), "NtQueryObject");
    const auto* info = reinterpret_cast<const OBJECT_NAME_INFORMATION*>(buffer);
    return std::wstring(info->Name.Buffer, info->Name.Length / sizeof(WCHAR));
}

// The same copy done as safely as the rewrite must do it, with the least calls that takes: the
// copy is created new (never an entry that was there, a planted link followed) relative to a
// handle of the folder; the full names of the folder and of the copy, the copy's attributes and
// its number of names show that it is a plain file in that folder and nothing else (under Wine a
// name relative to a handle is still looked up by the folder's path); it is flushed and renamed
// into `from`'s place through its own handle, relative to the folder's, once the target is known
// not to be read-only.
double TimeSafeFloor(const std::wstring& from, const std::wstring& to, std::uint64_t size,
                     std::atomic<long>& stage) {
    const double start = Seconds();
    const std::size_t slash = from.rfind(L'\\');
    const std::wstring folderPath = from.substr(0, slash);
    std::wstring copyName = to.substr(slash + 1), targetName = from.substr(slash + 1);
    UniqueFileHandle in = Open(from, GENERIC_READ, OPEN_EXISTING);
    UniqueFileHandle folder(::CreateFileW(folderPath.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder) Fail("CreateFileW of the folder");
    const std::wstring folderName = FullName(folder.get());

    UNICODE_STRING name{static_cast<USHORT>(copyName.size() * sizeof(WCHAR)),
                        static_cast<USHORT>(copyName.size() * sizeof(WCHAR)), copyName.data()};
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &name, 0, folder.get(), nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE created = nullptr;
    NtStatus(::NtCreateFile(&created, GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, &attributes, &io,
                            nullptr, FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ, FILE_CREATE,
                            FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr,
                            0),
             "NtCreateFile");
    UniqueFileHandle out(created);
    stage = kCopyMade;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    FILE_STANDARD_INFO standard{};
    if (!::GetFileInformationByHandleEx(out.get(), FileAttributeTagInfo, &tag, sizeof tag) ||
        (tag.FileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
        FullName(out.get()) != folderName + L"\\" + copyName ||
        !::GetFileInformationByHandleEx(out.get(), FileStandardInfo, &standard, sizeof standard) ||
        standard.NumberOfLinks != 1)
        Fail("the safe copy's checks");

    CopyAndFlush(in.get(), out.get(), size);
    in.reset();
    const DWORD targetAttributes = ::GetFileAttributesW(from.c_str());
    if (targetAttributes != INVALID_FILE_ATTRIBUTES && (targetAttributes & FILE_ATTRIBUTE_READONLY))
        Fail("a read-only target");
    std::vector<unsigned char> rename(sizeof(FILE_RENAME_INFORMATION) + targetName.size() * sizeof(WCHAR));
    auto* info = reinterpret_cast<FILE_RENAME_INFORMATION*>(rename.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = folder.get();
    info->FileNameLength = static_cast<ULONG>(targetName.size() * sizeof(WCHAR));
    std::copy(targetName.begin(), targetName.end(), info->FileName);
    NtStatus(::NtSetInformationFile(out.get(), &io, info, static_cast<ULONG>(rename.size()), FileRenameInformation),
             "NtSetInformationFile");
    stage = kCopyInPlace;
    return Seconds() - start;  // the copy's and the folder's handles are closed after that
}

// A velmora.exe on the Firefox page with the folder and the three texts in its boxes: the
// stripped copy that the start-up benchmark times, as velmora.exe ships. The build's own copy
// carries some 4 MB of debug information after its last loaded section; whether Wine maps that
// tail of the file or reads it into the process's memory depends on where the build's layout
// puts it, which changed the peak working set by 4.3 MiB from one build to the next.
Velmora StartOnFirefoxPage(const std::wstring& folder) {
    velmora::e2e::StartOptions options;
    options.program = Velmora::ProgramFolder() / L"startup" / L"velmora.exe";
    Velmora app = Velmora::Start(options);
    app.BringToFront();
    app.SelectPage(1);
    velmora::bench::SetBoxText(app, velmora::ids::Edit1, velmora::win32::Utf8FromWide(folder));
    velmora::bench::SetBoxText(app, velmora::ids::ffua, kPrefix);
    velmora::bench::SetBoxText(app, velmora::ids::ffos, kSystem);
    velmora::bench::SetBoxText(app, velmora::ids::ffbr, kBrowser);
    return app;
}

// The size of the file at `path`, -1 when there is none. Under Wine a question that the
// wineserver does not answer: asking it often does not slow the program down.
long long SizeOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return static_cast<long long>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

// Seconds from pressing Apply until the new defaults file, of `size` bytes (never the input's,
// which the benchmark's inputs see to), has taken the old one's place; the success message is
// then checked and closed.
double TimeApply(const Velmora& app, const std::wstring& defaults, std::size_t size) {
    std::optional<velmora::bench::Dialog> shown;
    const double seconds = velmora::bench::SecondsUntil(
        app, app.Control(velmora::ids::Button1),
        [&] { return SizeOf(defaults) == static_cast<long long>(size); }, shown);
    if (shown->Text() != kSuccess) Fail("the success message");
    shown->Press(IDOK);
    return seconds;
}

// The floors, by the number FloorProcess::Time is given.
using Floor = double (*)(const std::wstring&, const std::wstring&, std::uint64_t size, std::atomic<long>& stage);
constexpr Floor kFloors[] = {TimeSafeFloor, TimeFloor};
enum FloorKind { kSafeFloor = 0, kPlainCopy = 1 };

// What the benchmark and its floor process share. Atomics of this size need no lock, so they
// work in memory that two processes map.
struct FloorShared {
    std::atomic<long> stage, finished;
    std::atomic<HWND> window;  // the floor process's, once it is ready
    long kind;
    std::uint64_t size;  // what the floor writes
    wchar_t from[MAX_PATH], to[MAX_PATH];
};

std::wstring FloorMappingName(DWORD benchmark) { return L"velmora_firefox_bench_floor_" + std::to_wstring(benchmark); }

// The floor as the Apply is timed. Velmora's Apply starts in a process idle in GetMessage that
// the press, a message posted from another process, wakes: under Wine that alone takes a few
// tenths of a millisecond that no program can save (a tenth more than waking a thread of the
// same process). So each floor runs in a process of its own (this program started again, with
// "--floor"), idle in GetMessage until a message posted to its window wakes it. Its end is seen
// as the Apply's is, by this process polling every kPollSeconds (asking the copy's attributes
// by its name, as it asks the defaults file's during an Apply) until the copy has taken the
// defaults file's name, which keeps one processor busy the same way (on a virtual machine that
// changes how fast an idle one wakes for the disk's answer).
class FloorProcess {
public:
    FloorProcess() {
        mapping_ = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(FloorShared),
                                        FloorMappingName(::GetCurrentProcessId()).c_str());
        if (!mapping_) Fail("CreateFileMappingW");
        void* view = ::MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(FloorShared));
        if (!view) Fail("MapViewOfFile");
        shared_ = new (view) FloorShared{};
        wchar_t exe[MAX_PATH + 1] = {};
        if (!::GetModuleFileNameW(nullptr, exe, MAX_PATH + 1)) Fail("GetModuleFileNameW");
        std::wstring command = L"\"" + std::wstring(exe) + L"\" --floor " + std::to_wstring(::GetCurrentProcessId());
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                              &process_))
            Fail("CreateProcessW of the floor process");
        ::CloseHandle(process_.hThread);
        for (const double start = Seconds(); !shared_->window; ::Sleep(1))
            if (Seconds() - start > 60 || ::WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0)
                Fail("the floor process's start");
    }
    ~FloorProcess() {
        ::PostMessageW(shared_->window, WM_CLOSE, 0, 0);
        if (::WaitForSingleObject(process_.hProcess, 30000) != WAIT_OBJECT_0) ::TerminateProcess(process_.hProcess, 1);
        ::CloseHandle(process_.hProcess);
        ::UnmapViewOfFile(shared_);
        ::CloseHandle(mapping_);
    }
    FloorProcess(const FloorProcess&) = delete;
    FloorProcess& operator=(const FloorProcess&) = delete;

    // Seconds from waking the floor process until the floor `kind` has copied `from` into `to`
    // and put the copy in `from`'s place.
    double Time(FloorKind kind, const std::wstring& from, const std::wstring& to, std::uint64_t size) {
        if (from.size() >= MAX_PATH || to.size() >= MAX_PATH) Fail("a scratch path this long");
        shared_->kind = kind;
        shared_->size = size;
        from.copy(shared_->from, from.size());
        shared_->from[from.size()] = L'\0';
        to.copy(shared_->to, to.size());
        shared_->to[to.size()] = L'\0';
        shared_->stage = kNothingYet;
        shared_->finished = 0;
        const double start = Seconds();
        if (!::PostMessageW(shared_->window, WM_APP, 0, 0)) Fail("PostMessageW to the floor process");
        double poll = start;
        const auto inPlace = [&] {
            const long stage = shared_->stage;
            return stage == kCopyInPlace || (stage == kCopyMade && SizeOf(to) < 0);
        };
        for (; !inPlace(); velmora::bench::SpinUntil(poll, velmora::bench::kPollSeconds), poll = Seconds())
            if (poll - start > 600) Fail("the floor");
        const double seconds = Seconds() - start;
        // The handles it still holds are closed before the next round writes the file.
        for (const double wait = Seconds(); !shared_->finished; ::Sleep(0))
            if (Seconds() - wait > 600 || ::WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0)
                Fail("the floor process");
        return seconds;
    }

private:
    HANDLE mapping_ = nullptr;
    FloorShared* shared_ = nullptr;
    PROCESS_INFORMATION process_{};
};

FloorShared* floorShared = nullptr;

LRESULT CALLBACK FloorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_APP:
            kFloors[floorShared->kind](floorShared->from, floorShared->to, floorShared->size, floorShared->stage);
            floorShared->finished = 1;
            return 0;
        case WM_CLOSE: ::PostQuitMessage(0); return 0;
        default: return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

// The floor process of the benchmark whose process id is `benchmark`: a window that is never
// shown, and the floor of each WM_APP posted to it. Ends with the benchmark, whatever happens.
int RunFloorProcess(DWORD benchmark) {
    const HANDLE mapping = ::OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, FloorMappingName(benchmark).c_str());
    const HANDLE parent = ::OpenProcess(SYNCHRONIZE, FALSE, benchmark);
    if (!mapping || !parent) return 1;
    floorShared = static_cast<FloorShared*>(::MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(FloorShared)));
    if (!floorShared) return 1;
    std::thread([parent] {
        ::WaitForSingleObject(parent, INFINITE);
        ::ExitProcess(0);
    }).detach();
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = FloorWindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"VelmoraBenchFloor";
    if (!::RegisterClassW(&windowClass)) return 1;
    const HWND window = ::CreateWindowExW(0, windowClass.lpszClassName, L"", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                          CW_USEDEFAULT, 100, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window) return 1;
    floorShared->window = window;
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
    return 0;
}

struct Timing {
    // Medians: seconds, and of the rounds' own ratios of the Apply to each floor.
    double safeFloor, plainFloor, apply, ratio, plainRatio;
};

Timing Measure(const Velmora& app, FloorProcess& floors, const Input& input, int rounds) {
    const std::wstring defaults = scratch + L"\\defaults\\pref\\firefox.js";
    const std::wstring copy = defaults + L".floor";
    if (input.expected.size() == input.bytes.size()) Fail("an input that the rewrite changes in size");
    std::vector<double> safeFloor, plainFloor, apply, ratio, plainRatio;
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < 3; ++k) {
            WriteFresh(defaults, input.bytes);
            switch ((round + k) % 3) {
                case 0: safeFloor.push_back(floors.Time(kSafeFloor, defaults, copy, input.expected.size())); break;
                case 1: plainFloor.push_back(floors.Time(kPlainCopy, defaults, copy, input.expected.size())); break;
                default: apply.push_back(TimeApply(app, defaults, input.expected.size())); break;
            }
        }
        ratio.push_back(apply.back() / safeFloor.back());
        plainRatio.push_back(apply.back() / plainFloor.back());
    }
    // The last Apply's result may have been overwritten since.
    WriteFresh(defaults, input.bytes);
    TimeApply(app, defaults, input.expected.size());
    if (!ReadAndCompare(defaults, input.expected)) Fail("the rewrite's result");
    return {Median(safeFloor), Median(plainFloor), Median(apply), Median(ratio), Median(plainRatio)};
}

// One Apply in a fresh velmora.exe, then its peak working set.
double PeakAfterOneApply() {
    const Velmora app = StartOnFirefoxPage(scratch);
    const double seconds = velmora::bench::TimePressUntilDialog(app, velmora::ids::Button1, kSuccess);
    const double peak = velmora::bench::PeakWorkingSetMiB(app);
    std::fprintf(stderr, "firefox: one Apply in %.2f s, peak working set %.1f MiB\n", seconds, peak);
    return peak;
}

void MakeScratch() {
    wchar_t temp[MAX_PATH + 1] = {};
    if (!::GetTempPathW(MAX_PATH + 1, temp)) Fail("GetTempPathW");
    ::CreateDirectoryW(temp, nullptr);
    const std::wstring folder = std::wstring(temp) + L"velmora_bench_" + std::to_wstring(::GetCurrentProcessId());
    // A run that was killed leaves its folder, and Wine gives its process ids out again.
    scratch = folder;
    RemoveScratch();
    for (const wchar_t* sub : {L"", L"\\defaults", L"\\defaults\\pref"})
        if (!::CreateDirectoryW((folder + sub).c_str(), nullptr)) Fail("CreateDirectoryW");
}

}  // namespace

// Usage: firefox_bench [part of a row's name]: only the rows whose names hold it (all by default).
int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wstring(argv[1]) == L"--floor") return RunFloorProcess(std::wcstoul(argv[2], nullptr, 10));
    const std::string only = argc > 1 ? velmora::win32::Utf8FromWide(argv[1]) : "";
    const auto wanted = [&](const std::string& name) { return name.find(only) != std::string::npos; };
    MakeScratch();
    try {
        {
            const Velmora app = StartOnFirefoxPage(scratch);
            FloorProcess floors;
            struct Size {
                const char* name;
                std::size_t bytes;
                int rounds;
            };
            for (const Size& size : {Size{"400B", 400, 41}, Size{"40KiB", 40u << 10, 41}, Size{"1MiB", 1u << 20, 41}}) {
                for (const Ending ending : {Ending::Lf, Ending::CrLf}) {
                    for (const KeyAt keyAt : {KeyAt::Start, KeyAt::End, KeyAt::Absent}) {
                        const std::string name = std::string("firefox-rewrite-") +
                                                 (ending == Ending::Lf ? "LF-" : "CRLF-") + size.name + "-key-" +
                                                 (keyAt == KeyAt::Start ? "start" : keyAt == KeyAt::End ? "end" : "absent");
                        if (!wanted(name)) continue;
                        const Input input = MakeInput(size.bytes, ending, keyAt);
                        const Timing t = Measure(app, floors, input, size.rounds);
                        std::fprintf(stderr,
                                     "%s: medians of %d rounds: safe floor %.2f ms, plain copy %.2f ms, Apply "
                                     "%.2f ms; of the rounds' own ratios %.3f and %.3f\n",
                                     name.c_str(), size.rounds, t.safeFloor * 1e3, t.plainFloor * 1e3,
                                     t.apply * 1e3, t.ratio, t.plainRatio);
                        Row(name, t.ratio, kTimeTarget);
                        Row(name + "-vs-plain-copy", t.plainRatio, -1);
                    }
                }
            }
        }

        const std::wstring defaults = scratch + L"\\defaults\\pref\\firefox.js";
        if (!wanted("firefox-peak")) {
            RemoveScratch();
            return 0;
        }
        WriteFresh(defaults, MakeInput(4u << 10, Ending::Lf, KeyAt::Absent).bytes);
        Row("firefox-peak-MiB-4KiB", PeakAfterOneApply(), -1);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "firefox_bench: %s\n", error.what());
        RemoveScratch();
        return 1;
    }
    RemoveScratch();
    return 0;
}
