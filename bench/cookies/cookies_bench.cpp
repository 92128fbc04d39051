// The cookie button as users run it, in velmora.exe's own window (bench/window.h), against the
// cleaner's own calls replayed directly by this program (the same safe opening, checks and removal
// of each entry, without the window and the operation's layers: the row measures what those add
// per file), and against the system's del.
//
// The cost per file is what matters, and each way has its own fixed cost (the question and the
// message, cmd's start): so each way empties a folder of kFewFiles and of kManyFiles freshly made
// files, and its cost per file is the difference of the two times over the difference of the
// counts, in which every fixed cost cancels. The window's time runs from the Yes in the question
// until the program has made its message dialog; the ways take turns, which of them goes first
// changing from round to round, and each round gives its own ratios, whose medians are the rows.
//
// Prints "name<TAB>ratio<TAB>target" rows (a target of "-" marks a row shown for reference),
// details to stderr. Exits non-zero when any run leaves a file behind.
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <bit>
#include <optional>
#include <cstdio>
#include <string>
#include <vector>

#include "../measure.h"
#include "../window.h"
#include "platform/win32/wide.h"
#include "registry.h"

namespace {

using velmora::bench::Fail;
using velmora::bench::Median;
using velmora::bench::Seconds;
using velmora::e2e::Velmora;

constexpr int kFewFiles = 500;
constexpr int kManyFiles = 4000;
constexpr int kRounds = 5;
constexpr double kTargetAgainstSafeCalls = 1.1;

// The cookie folder as the cleaner asks the shell for it: the user's "User Shell Folders"
// "Cookies" value (a REG_EXPAND_SZ), from which Wine answers the known folder. Set to `folder`
// while it lives, then put back as it was (or removed when there was none).
class KnownCookieFolder {
public:
    explicit KnownCookieFolder(const std::wstring& folder) {
        wchar_t value[MAX_PATH * 2] = {};
        DWORD size = sizeof value;
        if (RegGetValueW(HKEY_CURRENT_USER, kUserShellFolders, L"Cookies", RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr,
                         value, &size) == ERROR_SUCCESS)
            saved_ = value;
        Write(folder);
    }
    ~KnownCookieFolder() {
        if (saved_)
            Write(*saved_);
        else
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kUserShellFolders, L"Cookies");
    }
    KnownCookieFolder(const KnownCookieFolder&) = delete;
    KnownCookieFolder& operator=(const KnownCookieFolder&) = delete;

private:
    static constexpr const wchar_t* kUserShellFolders =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    static void Write(const std::wstring& value) {
        if (RegSetKeyValueW(HKEY_CURRENT_USER, kUserShellFolders, L"Cookies", REG_EXPAND_SZ, value.c_str(),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS)
            Fail("setting the known cookie folder");
    }
    std::optional<std::wstring> saved_;
};

bool MakeCookies(const std::wstring& folder, int files) {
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

// ---- The safe calls, done directly ----
// What the cookie cleaner asks of the system for a folder and for each file in it
// (platform/win32/directory_win32.cpp), call for call, and nothing else; when the cleaner's calls
// change, this list follows them:
//   the folder: CreateFileW (FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, backup semantics),
//     GetFileInformationByHandleEx (FileAttributeTagInfo), NtQueryObject (its full name),
//     GetFileInformationByHandleEx (FileNameInfo: not a volume's root);
//   the listing: GetFileInformationByHandleEx (FileFullDirectoryRestartInfo, then
//     FileFullDirectoryInfo) into 64 KiB;
//   each entry: NtCreateFile relative to the folder's handle (DELETE | FILE_READ_ATTRIBUTES |
//     FILE_WRITE_ATTRIBUTES, FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT), whatever the
//     listing said of it, NtQueryInformationFile (FileBasicInformation: no reparse point, no
//     folder), NtQueryObject (its full name, compared with the folder's and its own name), the
//     disposition (NtSetInformationFile with FileDispositionInformationEx and POSIX semantics,
//     and where the system does not know that class, SetFileInformationByHandle with
//     FileDispositionInfo), and for a read-only file SetFileInformationByHandle (FileBasicInfo,
//     attributes cleared) and the disposition again; the handle closed;
//   the check: the listing once more from its start through the same folder handle, each
//     name still there a file that stayed.
std::wstring FullName(HANDLE handle, std::vector<unsigned char>& buffer) {
    ULONG needed = 0;
    if (!NT_SUCCESS(NtQueryObject(handle, ObjectNameInformation, buffer.data(), static_cast<ULONG>(buffer.size()),
                                  &needed)))
        return {};
    const auto* info = reinterpret_cast<const OBJECT_NAME_INFORMATION*>(buffer.data());
    return std::wstring(info->Name.Buffer, info->Name.Length / sizeof(WCHAR));
}

bool MarkForDeletion(HANDLE entry) {
    constexpr ULONG kDeleteWithPosixSemantics = 0x1 | 0x2;
    static_assert(sizeof(FILE_INFORMATION_CLASS) == sizeof(int));
    ULONG flags = kDeleteWithPosixSemantics;
    IO_STATUS_BLOCK io{};
    const NTSTATUS status =
        NtSetInformationFile(entry, &io, &flags, sizeof flags, std::bit_cast<FILE_INFORMATION_CLASS>(64));
    if (NT_SUCCESS(status)) return true;
    const DWORD error = RtlNtStatusToDosError(status);
    if (error != ERROR_INVALID_FUNCTION && error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED)
        return false;
    FILE_DISPOSITION_INFO disposition{TRUE};
    return SetFileInformationByHandle(entry, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

// Calls `each` with every entry of the open folder, listed from its start into `listing`.
template <typename Each>
void ForEachListed(HANDLE folder, std::vector<unsigned long long>& listing, const Each& each) {
    for (bool first = true; GetFileInformationByHandleEx(folder, first ? FileFullDirectoryRestartInfo
                                                                      : FileFullDirectoryInfo,
                                                         listing.data(),
                                                         static_cast<DWORD>(listing.size() * sizeof listing[0]));
         first = false) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(listing.data());
        for (std::size_t at = 0;;) {
            const auto* record = reinterpret_cast<const FILE_FULL_DIR_INFO*>(bytes + at);
            each(*record);
            if (record->NextEntryOffset == 0) break;
            at += record->NextEntryOffset;
        }
    }
}

int DeleteWithSafeCalls(const std::wstring& path) {
    const HANDLE folder = CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) Fail("opening the cookie folder");
    FILE_ATTRIBUTE_TAG_INFO tag{};
    GetFileInformationByHandleEx(folder, FileAttributeTagInfo, &tag, sizeof tag);
    std::vector<unsigned char> nameBuffer(sizeof(OBJECT_NAME_INFORMATION) + 65536);
    const std::wstring folderName = FullName(folder, nameBuffer);
    alignas(FILE_NAME_INFO) unsigned char rootBuffer[sizeof(FILE_NAME_INFO) + 16 * sizeof(WCHAR)];
    GetFileInformationByHandleEx(folder, FileNameInfo, rootBuffer, sizeof rootBuffer);

    std::vector<unsigned long long> listing(64 * 1024 / sizeof(unsigned long long));
    int refused = 0;
    ForEachListed(folder, listing, [&](const FILE_FULL_DIR_INFO& record) {
        const std::wstring name(record.FileName, record.FileNameLength / sizeof(WCHAR));
        if (name != L"." && name != L"..") {
            UNICODE_STRING unicode{static_cast<USHORT>(name.size() * sizeof(WCHAR)),
                                   static_cast<USHORT>(name.size() * sizeof(WCHAR)),
                                   const_cast<PWSTR>(name.data())};
            OBJECT_ATTRIBUTES attributes;
            InitializeObjectAttributes(&attributes, &unicode, 0, folder, nullptr);
            IO_STATUS_BLOCK io{};
            HANDLE entry = nullptr;
            const NTSTATUS status = NtCreateFile(
                &entry, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE, &attributes, &io,
                nullptr, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
                FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
            if (NT_SUCCESS(status)) {
                FILE_BASIC_INFORMATION basicInformation{};
                const bool plain =
                    NT_SUCCESS(NtQueryInformationFile(entry, &io, &basicInformation, sizeof basicInformation,
                                                      FileBasicInformation)) &&
                    !(basicInformation.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
                const std::wstring full = plain ? FullName(entry, nameBuffer) : std::wstring();
                if (plain && full.size() == folderName.size() + 1 + name.size() &&
                    CompareStringOrdinal(full.data() + folderName.size() + 1, static_cast<int>(name.size()),
                                         name.data(), static_cast<int>(name.size()), TRUE) == CSTR_EQUAL) {
                    if (!MarkForDeletion(entry)) {
                        FILE_BASIC_INFO basic{};
                        basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
                        SetFileInformationByHandle(entry, FileBasicInfo, &basic, sizeof basic);
                        if (!MarkForDeletion(entry)) ++refused;
                    }
                }
                CloseHandle(entry);
            }
        }
    });
    ForEachListed(folder, listing, [&](const FILE_FULL_DIR_INFO& record) {
        if (!(record.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++refused;
    });
    CloseHandle(folder);
    return refused;
}
// ---- end of the safe calls ----

// Seconds that `cmd.exe /c <what>` takes, start to end.
double TimeCmd(const std::wstring& what) {
    std::wstring command = L"cmd.exe /c " + what;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    const double start = Seconds();
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process))
        Fail("starting cmd.exe");
    WaitForSingleObject(process.hProcess, INFINITE);
    const double seconds = Seconds() - start;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return seconds;
}

// The cookie button: Yes in its question, until the program has made its message dialog.
double TimeButton(const Velmora& app) {
    std::optional<velmora::bench::Dialog> question;
    velmora::bench::SecondsUntilDialog(app, app.Control(velmora::ids::Button4), question);
    if (question->Text() != "Вы действительно хотите очистить Cookies?") Fail("the cookie question");
    const HWND asked = question->AsWindow().Handle();
    const double start = Seconds();
    ::PostMessageW(asked, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
    // Any dialog but the question, which may still be on its way out.
    const auto answered = [&] {
        for (HWND window = ::FindWindowExW(nullptr, nullptr, L"#32770", nullptr); window != nullptr;
             window = ::FindWindowExW(nullptr, window, L"#32770", nullptr)) {
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner == app.ProcessId() && window != asked) return true;
        }
        return false;
    };
    for (double poll = start; !answered(); velmora::bench::SpinUntil(poll, velmora::bench::kPollSeconds),
                poll = Seconds())
        if (poll - start > 600) Fail("no message after the cookie question");
    const double seconds = Seconds() - start;
    const velmora::bench::Dialog message = app.WaitForDialog(std::chrono::milliseconds(30000));
    if (message.Text() != "Cookies успешно очищен") Fail("the cookies' success message: " + message.Text());
    message.Press(IDOK);
    return seconds;
}

}  // namespace

int wmain() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring folder =
        std::wstring(temp, length) + L"VelmoraBench-cookies-" + std::to_wstring(GetCurrentProcessId());
    if (!CreateDirectoryW(folder.c_str(), nullptr)) Fail("making the benchmark folder");

    const velmora::e2e::RegistryKey shellFolders{
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"};
    int status = 0;
    try {
        // Both values, as Windows keeps them; the cleaner asks for the known folder.
        const velmora::e2e::RegistryValuesRestorer restore(shellFolders, {L"Cookies"});
        velmora::e2e::WriteRegistryString(shellFolders, L"Cookies", velmora::win32::Utf8FromWide(folder));
        const KnownCookieFolder known(folder);
        const Velmora app = Velmora::Start();
        app.BringToFront();

        enum Way { kWindow, kSafeCalls, kDel, kWays };
        const char* const names[kWays] = {"velmora.exe", "the safe calls", "del"};
        std::vector<double> perFile[kWays], againstSafe, againstDel, cmdExit;
        for (int round = 0; round < kRounds; ++round) {
            double seconds[kWays][2] = {};
            for (int k = 0; k < kWays; ++k) {
                const int way = (round + k) % kWays;
                for (int size = 0; size < 2; ++size) {
                    const int files = size == 0 ? kFewFiles : kManyFiles;
                    if (!MakeCookies(folder, files)) Fail("making the cookie files");
                    switch (way) {
                        case kWindow: seconds[way][size] = TimeButton(app); break;
                        case kSafeCalls: {
                            const double start = Seconds();
                            const int refused = DeleteWithSafeCalls(folder);
                            seconds[way][size] = Seconds() - start;
                            if (refused != 0) Fail("the safe calls refused");
                            break;
                        }
                        default: seconds[way][size] = TimeCmd(L"del /f /q /a \"" + folder + L"\\*\""); break;
                    }
                    if (const int left = CountFiles(folder); left != 0)
                        Fail(std::string(names[way]) + " left " + std::to_string(left) + " files");
                }
            }
            cmdExit.push_back(TimeCmd(L"exit"));
            double cost[kWays];
            for (int way = 0; way < kWays; ++way) {
                cost[way] = (seconds[way][1] - seconds[way][0]) / (kManyFiles - kFewFiles);
                perFile[way].push_back(cost[way]);
            }
            againstSafe.push_back(cost[kWindow] / cost[kSafeCalls]);
            againstDel.push_back(cost[kWindow] / cost[kDel]);
            std::fprintf(stderr,
                         "cookies: round %d: %d files: velmora.exe %.1f ms, safe calls %.1f ms, del %.1f ms; %d "
                         "files: %.1f, %.1f, %.1f ms\n",
                         round + 1, kFewFiles, seconds[kWindow][0] * 1e3, seconds[kSafeCalls][0] * 1e3,
                         seconds[kDel][0] * 1e3, kManyFiles, seconds[kWindow][1] * 1e3, seconds[kSafeCalls][1] * 1e3,
                         seconds[kDel][1] * 1e3);
        }
        std::fprintf(stderr,
                     "cookies: medians of %d rounds, per file: velmora.exe %.1f us, the safe calls %.1f us, del %.1f "
                     "us (cmd /c exit %.1f ms, which the difference of two counts takes out)\n",
                     kRounds, Median(perFile[kWindow]) * 1e6, Median(perFile[kSafeCalls]) * 1e6,
                     Median(perFile[kDel]) * 1e6, Median(cmdExit) * 1e3);
        velmora::bench::Row("cookies-per-file-vs-its-calls-replayed", Median(againstSafe), kTargetAgainstSafeCalls);
        velmora::bench::Row("cookies-per-file-vs-del", Median(againstDel), -1);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cookies_bench: %s\n", error.what());
        status = 1;
        TimeCmd(L"del /f /q /a \"" + folder + L"\\*\"");
    }
    RemoveDirectoryW(folder.c_str());
    return status;
}
