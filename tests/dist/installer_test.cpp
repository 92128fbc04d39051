// The installer as a user meets it, in the private Wine prefix: a silent install puts Velmora under
// Program Files with its shortcut and its Add/Remove Programs entry, the installed program starts,
// and the uninstaller that entry names takes the machine back to where it was, file for file and
// value for value. Argument: the installer, dist\velmora-<version>-setup.exe; velmora.exe must lie
// beside it.
#include <windows.h>

#include <gtest/gtest.h>
#include <shellapi.h>
#include <shlobj.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/unique_handle.h"

#include "../support/windows_probe.h"

namespace {

std::wstring g_installer;

const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora";

// What one step (an install, an uninstall, the program's window) may take: generous, since a busy
// machine may take many times as long as an idle one; a step that hangs is reported by name
// before ctest stops the whole run.
constexpr DWORD kStepMilliseconds = 120000;

class Handle {
public:
    explicit Handle(HANDLE h = nullptr) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    ~Handle() { reset(); }
    Handle(Handle&& other) noexcept : h_(other.release()) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    HANDLE release() {
        HANDLE h = h_;
        h_ = nullptr;
        return h;
    }
    void reset(HANDLE h = nullptr) {
        if (h_ != nullptr) CloseHandle(h_);
        h_ = h;
    }

private:
    HANDLE h_;
};

velmora::win32::UniqueHkey OpenKeyForReading(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) key = nullptr;
    return velmora::win32::UniqueHkey(key);
}

std::wstring FolderPath(int csidl) {
    wchar_t path[MAX_PATH] = {};
    return SUCCEEDED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)) ? path : L"";
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::optional<std::string> FileBytes(const std::wstring& path) {
    Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (file.get() == nullptr) return std::nullopt;
    std::string bytes;
    char chunk[65536];
    DWORD n = 0;
    while (ReadFile(file.get(), chunk, sizeof(chunk), &n, nullptr) && n > 0) bytes.append(chunk, n);
    return bytes;
}

std::optional<std::wstring> StringValue(HKEY key, const wchar_t* name) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) {
        return std::nullopt;
    }
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value.data()), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.resize(wcsnlen(value.c_str(), size / sizeof(wchar_t)));
    return value;
}

std::optional<DWORD> DwordValue(HKEY key, const wchar_t* name) {
    DWORD type = 0, value = 0, size = sizeof(value);
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD) {
        return std::nullopt;
    }
    return value;
}

std::string Narrow(const std::wstring& wide) {
    std::string out;
    for (wchar_t c : wide) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

// Everything under a set of folders and registry keys, one line per file (with its size) or per
// value (with its type and data), so two snapshots compare as maps.
using Snapshot = std::map<std::wstring, std::wstring>;

bool SamePath(const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

// Where a file or folder really lies, as a DOS path without the "\\?\" prefix; empty when it cannot
// be opened. For a link or a junction that is where it leads; so it is for a Unix symbolic link
// under Wine, which then names the Z: drive and the Unix path it points to.
std::wstring RealPath(const std::wstring& path) {
    Handle item(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (item.get() == nullptr) return L"";
    std::wstring real(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetFinalPathNameByHandleW(item.get(), real.data(), static_cast<DWORD>(real.size()),
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return L"";
        if (n < real.size()) {
            real.resize(n);
            break;
        }
        real.resize(n + 1);
    }
    const std::wstring unc = L"\\\\?\\UNC\\", local = L"\\\\?\\";
    if (real.compare(0, unc.size(), unc) == 0) return L"\\\\" + real.substr(unc.size());
    if (real.compare(0, local.size(), local) == 0) return real.substr(local.size());
    return real;
}

// A folder's files and folders, without ever leaving it: an entry marked as a link or a reparse
// point is listed as one and not entered, and neither is a folder whose real path is not the one
// the walk reached it by (a link that is not marked as one). `real` is the folder's own real path.
// Temporary folders are listed but not entered: the uninstaller runs from a copy of itself there,
// which outlives it.
void AddFiles(const std::wstring& folder, const std::wstring& real, Snapshot& out) {
    WIN32_FIND_DATAW found;
    velmora::win32::UniqueFindHandle search(FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!search) return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        const std::wstring realPath = real + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            out[path] = L"<link>";
        } else if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            out[path] = std::to_wstring(found.nFileSizeLow);
        } else if (const std::wstring where = RealPath(path); !SamePath(where, realPath)) {
            out[path] = where.empty() ? L"<folder that does not open>" : L"<link>";
        } else {
            out[path] = L"<folder>";
            if (_wcsicmp(name.c_str(), L"Temp") != 0) AddFiles(path, realPath, out);
        }
    } while (FindNextFileW(search.get(), &found));
}

// A key's values and, depth first, its subkeys. A registry link is opened as itself, so that its
// one value, the key it names, is listed, and what it leads to is not walked through it.
void AddKeys(HKEY parent, const std::wstring& name, const std::wstring& label, Snapshot& out) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(parent, name.c_str(), REG_OPTION_OPEN_LINK, KEY_READ, &opened) != ERROR_SUCCESS) return;
    const velmora::win32::UniqueHkey key(opened);
    out[label] = L"<key>";
    std::vector<wchar_t> valueName(16384);
    std::vector<BYTE> data(1 << 16);
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = static_cast<DWORD>(valueName.size()), type = 0, size = static_cast<DWORD>(data.size());
        const LSTATUS status =
            RegEnumValueW(key.get(), i, valueName.data(), &nameLength, nullptr, &type, data.data(), &size);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status == ERROR_MORE_DATA) {
            data.resize(data.size() * 4);
            --i;
            continue;
        }
        if (status != ERROR_SUCCESS) break;
        std::wstring text = std::to_wstring(type) + L":";
        for (DWORD b = 0; b < size; ++b) {
            text += static_cast<wchar_t>(L'a' + (data[b] >> 4));
            text += static_cast<wchar_t>(L'a' + (data[b] & 15));
        }
        out[label + L" @" + std::wstring(valueName.data(), nameLength)] = text;
    }
    std::vector<std::wstring> subkeys;
    std::vector<wchar_t> subkey(256);
    for (DWORD i = 0;; ++i) {
        DWORD length = static_cast<DWORD>(subkey.size());
        if (RegEnumKeyExW(key.get(), i, subkey.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        subkeys.emplace_back(subkey.data(), length);
    }
    for (const auto& sub : subkeys) AddKeys(key.get(), sub, label + L"\\" + sub, out);
}

// The folders an install could reach in the prefix: the program folders, the Start menus, the
// desktops and the application-data folders (where the browsers keep their profiles). One inside
// another is walked once, with the outer one.
std::vector<std::wstring> InstallReach() {
    std::vector<std::wstring> folders;
    for (int csidl :
         {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86, CSIDL_COMMON_STARTMENU, CSIDL_STARTMENU, CSIDL_COMMON_APPDATA,
          CSIDL_APPDATA, CSIDL_LOCAL_APPDATA, CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_DESKTOPDIRECTORY}) {
        const std::wstring folder = FolderPath(csidl);
        if (!folder.empty()) folders.push_back(folder);
    }
    std::vector<std::wstring> outermost;
    for (const auto& folder : folders) {
        bool inside = false;
        for (const auto& other : folders) {
            const std::wstring head = other + L"\\";
            inside = inside || (folder.size() > head.size() && SamePath(folder.substr(0, head.size()), head));
        }
        bool listed = false;
        for (const auto& kept : outermost) listed = listed || SamePath(kept, folder);
        if (!inside && !listed) outermost.push_back(folder);
    }
    return outermost;
}

// Those folders and both software hives. A folder that is itself a link (in a prefix whose Desktop
// leads to the Linux home, say) is listed as one and not walked: the walk stays in the prefix.
Snapshot TakeSnapshot() {
    Snapshot s;
    for (const auto& folder : InstallReach()) {
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) continue;
        const std::wstring real = RealPath(folder);
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !SamePath(real, folder)) {
            s[folder] = L"<link>";
            static std::set<std::wstring> told;
            if (told.insert(folder).second)
                fprintf(stderr, "not walked, it leads out of the prefix: %s -> %s\n", Narrow(folder).c_str(),
                        Narrow(real).c_str());
            continue;
        }
        s[folder] = L"<folder>";
        AddFiles(folder, real, s);
    }
    AddKeys(HKEY_LOCAL_MACHINE, L"Software", L"HKLM\\Software", s);
    AddKeys(HKEY_CURRENT_USER, L"Software", L"HKCU\\Software", s);
    return s;
}

std::string Differences(const Snapshot& before, const Snapshot& after) {
    std::string text;
    for (const auto& [what, value] : before) {
        auto it = after.find(what);
        if (it == after.end())
            text += "  gone:    " + Narrow(what) + "\n";
        else if (it->second != value)
            text += "  changed: " + Narrow(what) + "\n";
    }
    for (const auto& [what, value] : after) {
        if (before.find(what) == before.end()) text += "  left:    " + Narrow(what) + "\n";
    }
    return text;
}

struct Outcome {
    bool finished = false;
    DWORD exitCode = 0;
};

// The process started; its main thread too when asked for (it is closed otherwise).
Handle Start(std::wstring commandLine, DWORD flags = 0, Handle* thread = nullptr) {
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &si, &pi)) {
        return Handle();
    }
    Handle mainThread(pi.hThread);
    if (thread != nullptr) *thread = std::move(mainThread);
    return Handle(pi.hProcess);
}

Outcome WaitFor(HANDLE process, DWORD milliseconds) {
    Outcome run;
    run.finished = WaitForSingleObject(process, milliseconds) == WAIT_OBJECT_0;
    if (run.finished) GetExitCodeProcess(process, &run.exitCode);
    return run;
}

// An NSIS uninstaller copies itself to the temporary folder, starts the copy and returns at once
// with 0; the work is done when every process of its job has ended, and its outcome is the exit
// code of the copy. So: finished when the job is empty, and the exit code the first one that is
// not 0, of the process started or of any it started.
Outcome RunWithDescendants(const std::wstring& commandLine, DWORD milliseconds) {
    Outcome run;
    Handle job(CreateJobObjectW(nullptr, nullptr));
    Handle port(CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1));
    if (job.get() == nullptr || port.get() == nullptr) return run;
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT association{};
    association.CompletionKey = job.get();
    association.CompletionPort = port.get();
    if (!SetInformationJobObject(job.get(), JobObjectAssociateCompletionPortInformation, &association,
                                 sizeof(association))) {
        return run;
    }
    // Suspended until it is in the job, so that nothing it starts can escape the job.
    Handle thread;
    std::vector<Handle> processes;
    processes.push_back(Start(commandLine, CREATE_SUSPENDED, &thread));
    if (processes[0].get() == nullptr) return run;
    if (!AssignProcessToJobObject(job.get(), processes[0].get())) {
        TerminateProcess(processes[0].get(), 1);
        return run;
    }
    ResumeThread(thread.get());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return run;
        DWORD message = 0;
        ULONG_PTR key = 0;
        LPOVERLAPPED detail = nullptr;
        if (!GetQueuedCompletionStatus(port.get(), &message, &key, &detail, static_cast<DWORD>(left.count()))) {
            return run;
        }
        if (key != reinterpret_cast<ULONG_PTR>(job.get())) continue;
        if (message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO) break;
        const auto pid = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(detail));
        if (message == JOB_OBJECT_MSG_NEW_PROCESS && pid != GetProcessId(processes[0].get())) {
            processes.emplace_back(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid));
        }
    }
    run.finished = true;
    for (const Handle& process : processes) {
        DWORD code = 0;
        if (process.get() != nullptr && GetExitCodeProcess(process.get(), &code) && code != 0) {
            run.exitCode = code;
            break;
        }
    }
    return run;
}

HWND WaitForMainWindow(DWORD pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (HWND window = velmora::probe::FindShownWindow(pid, L"TForm1")) return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return nullptr;
}

std::wstring ShortcutTarget(const std::wstring& link) {
    std::wstring target;
    IShellLinkW* shellLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&shellLink)))) {
        return L"<no shell link object>";
    }
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        if (SUCCEEDED(file->Load(link.c_str(), STGM_READ))) {
            wchar_t path[MAX_PATH] = {};
            if (SUCCEEDED(shellLink->GetPath(path, MAX_PATH, nullptr, 0))) target = path;
        }
        file->Release();
    }
    shellLink->Release();
    return target;
}

std::wstring Folder(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

std::wstring InstallFolder() { return FolderPath(CSIDL_PROGRAM_FILES) + L"\\Velmora"; }

Outcome InstallSilently() { return WaitFor(Start(L"\"" + g_installer + L"\" /S").get(), kStepMilliseconds); }

// What Add/Remove Programs runs for a silent uninstall, as the installer registered it.
std::wstring QuietUninstallCommand() {
    const auto key = OpenKeyForReading(HKEY_LOCAL_MACHINE, kUninstallKey);
    return key.get() == nullptr ? L"" : StringValue(key.get(), L"QuietUninstallString").value_or(L"");
}

// The installed program, started as the shortcut starts it, and ended with the test.
class RunningVelmora {
public:
    explicit RunningVelmora(const std::wstring& exe) : process_(Start(L"\"" + exe + L"\"")) {
        if (process_.get() != nullptr)
            window_ = WaitForMainWindow(GetProcessId(process_.get()), std::chrono::milliseconds(kStepMilliseconds));
    }
    ~RunningVelmora() {
        if (process_.get() == nullptr) return;
        TerminateProcess(process_.get(), 0);
        WaitForSingleObject(process_.get(), 10000);
    }
    RunningVelmora(const RunningVelmora&) = delete;
    RunningVelmora& operator=(const RunningVelmora&) = delete;
    bool started() const { return process_.get() != nullptr; }
    HWND window() const { return window_; }

private:
    Handle process_;
    HWND window_ = nullptr;
};

// Velmora's start opens its Internet Explorer key (HKLM) for writing, which creates the key where
// it is missing: the program's own doing, which the installer neither adds nor has to take away.
// So the key is there before the first snapshot, in a fresh prefix too, and the keys made for it
// go again when the test ends.
class ProgramsOwnKey {
public:
    ProgramsOwnKey() {
        std::wstring path;
        for (const wchar_t* part :
             {L"SOFTWARE", L"Microsoft", L"Windows", L"CurrentVersion", L"Internet Settings", L"5.0", L"User Agent"}) {
            path += (path.empty() ? L"" : L"\\") + std::wstring(part);
            if (OpenKeyForReading(HKEY_LOCAL_MACHINE, path).get() == nullptr) made_.insert(made_.begin(), path);
        }
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr) ==
            ERROR_SUCCESS)
            RegCloseKey(key);
    }
    // Deepest first; a key that has gained a subkey meanwhile stays.
    ~ProgramsOwnKey() {
        for (const auto& path : made_) RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str());
    }
    ProgramsOwnKey(const ProgramsOwnKey&) = delete;
    ProgramsOwnKey& operator=(const ProgramsOwnKey&) = delete;

private:
    std::vector<std::wstring> made_;
};

bool Lists(const Snapshot& snapshot, const std::wstring& what) {
    for (const auto& entry : snapshot)
        if (SamePath(entry.first, what)) return true;
    return false;
}

// Leaves the prefix without Velmora however the test ends, so one failed run does not fail the next.
struct UninstallOnExit {
    ~UninstallOnExit() {
        const std::wstring quiet = QuietUninstallCommand();
        if (!quiet.empty()) RunWithDescendants(quiet, kStepMilliseconds);
    }
};

TEST(Installer, SilentInstallRunsVelmoraAndSilentUninstallLeavesNothingBehind) {
    ASSERT_TRUE(Exists(g_installer)) << "no installer: " << Narrow(g_installer);
    const std::optional<std::string> builtExe = FileBytes(Folder(g_installer) + L"\\velmora.exe");
    ASSERT_TRUE(builtExe) << "no velmora.exe beside the installer";
    ASSERT_EQ(OpenKeyForReading(HKEY_LOCAL_MACHINE, kUninstallKey).get(), nullptr)
        << "Velmora is already installed in this prefix; uninstall it first";
    const ProgramsOwnKey programsOwnKey;
    const Snapshot before = TakeSnapshot();
    UninstallOnExit uninstallOnExit;

    const Outcome install = InstallSilently();
    ASSERT_TRUE(install.finished) << "the silent install did not end in time";
    ASSERT_EQ(install.exitCode, 0u);

    const std::wstring dir = InstallFolder();
    const std::wstring exe = dir + L"\\velmora.exe";
    EXPECT_EQ(FileBytes(exe), builtExe) << "the installed program is not the one built";
    std::uint64_t installedBytes = 0;
    for (const wchar_t* name : {L"velmora.exe", L"Readme.txt", L"LICENSE", L"uninstall.exe"}) {
        const auto bytes = FileBytes(dir + L"\\" + name);
        EXPECT_TRUE(bytes) << "not installed: " << Narrow(name);
        if (bytes) installedBytes += bytes->size();
    }
    // The readme as Notepad reads it: UTF-8 by its byte order mark, every line ended by CR LF.
    if (const auto readme = FileBytes(dir + L"\\Readme.txt")) {
        EXPECT_EQ(readme->substr(0, 3), "\xEF\xBB\xBF") << "Readme.txt has no byte order mark";
        EXPECT_NE(readme->substr(3, 3), "\xEF\xBB\xBF") << "Readme.txt has two byte order marks";
        for (std::size_t i = 0; i < readme->size(); ++i) {
            if ((*readme)[i] == '\n') {
                ASSERT_TRUE(i > 0 && (*readme)[i - 1] == '\r') << "a bare LF at byte " << i;
            }
            if ((*readme)[i] == '\r') {
                ASSERT_TRUE(i + 1 < readme->size() && (*readme)[i + 1] == '\n') << "a bare CR at byte " << i;
            }
        }
    }
    EXPECT_FALSE(Exists(dir + L"\\README.md")) << "the developers' README is installed";

    {
        const auto key = OpenKeyForReading(HKEY_LOCAL_MACHINE, kUninstallKey);
        ASSERT_NE(key.get(), nullptr) << "no Add/Remove Programs entry";
        const struct {
            const wchar_t* name;
            std::wstring expected;
        } strings[] = {
            {L"DisplayName", L"Velmora"},
            {L"DisplayVersion", L"1.5.0"},
            {L"Publisher", L"Drovik"},
            {L"DisplayIcon", exe + L",0"},
            {L"InstallLocation", dir},
            {L"UninstallString", L"\"" + dir + L"\\uninstall.exe\""},
            {L"QuietUninstallString", L"\"" + dir + L"\\uninstall.exe\" /S"},
        };
        for (const auto& s : strings) {
            EXPECT_EQ(StringValue(key.get(), s.name).value_or(L"<missing>"), s.expected) << Narrow(s.name);
        }
        EXPECT_EQ(DwordValue(key.get(), L"NoModify"), 1u);
        EXPECT_EQ(DwordValue(key.get(), L"NoRepair"), 1u);
        // Add/Remove Programs shows the size in kilobytes.
        const DWORD size = DwordValue(key.get(), L"EstimatedSize").value_or(0);
        EXPECT_GE(size, installedBytes / 1024) << "installed " << installedBytes << " bytes";
        EXPECT_LE(size, installedBytes / 1024 + 8) << "installed " << installedBytes << " bytes";
    }

    const std::wstring shortcut = FolderPath(CSIDL_COMMON_PROGRAMS) + L"\\Velmora.lnk";
    ASSERT_TRUE(Exists(shortcut)) << "no Start menu shortcut " << Narrow(shortcut);
    EXPECT_EQ(_wcsicmp(ShortcutTarget(shortcut).c_str(), exe.c_str()), 0) << Narrow(ShortcutTarget(shortcut));

    // The snapshot reaches what the install put down; a walk that missed it would find nothing
    // left behind, whatever the uninstaller did.
    {
        const Snapshot installed = TakeSnapshot();
        for (const std::wstring& what : {exe, shortcut, L"HKLM\\" + std::wstring(kUninstallKey) + L" @DisplayName"}) {
            EXPECT_TRUE(Lists(installed, what) && !Lists(before, what)) << "the snapshot does not see " << Narrow(what);
        }
    }

    {
        RunningVelmora velmora(exe);
        ASSERT_TRUE(velmora.started()) << "the installed program does not start, error " << GetLastError();
        EXPECT_NE(velmora.window(), nullptr) << "the installed program shows no TForm1 window";
    }

    const Outcome uninstall = RunWithDescendants(QuietUninstallCommand(), kStepMilliseconds);
    ASSERT_TRUE(uninstall.finished) << "the silent uninstall did not end in time";
    EXPECT_EQ(uninstall.exitCode, 0u);
    EXPECT_FALSE(Exists(dir)) << "the install folder is still there";
    EXPECT_FALSE(Exists(shortcut)) << "the shortcut is still there";
    EXPECT_EQ(OpenKeyForReading(HKEY_LOCAL_MACHINE, kUninstallKey).get(), nullptr) << "the Uninstall key is still there";
    const std::string differences = Differences(before, TakeSnapshot());
    EXPECT_TRUE(differences.empty()) << "install and uninstall changed the machine:\n" << differences;
}

// The bytes of the icon image that the shell shows at 32 x 32 for a file: its first icon group's
// best match.
std::string ShellIconImage(const std::wstring& file) {
    HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) return {};
    std::string image;
    const wchar_t* group = nullptr;
    EnumResourceNamesW(
        module, RT_GROUP_ICON,
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR out) WINAPI -> BOOL {
            *reinterpret_cast<const wchar_t**>(out) = name;
            return FALSE;
        },
        reinterpret_cast<LONG_PTR>(&group));
    auto bytesOf = [module](HRSRC found) {
        const auto* data = found ? static_cast<const char*>(LockResource(LoadResource(module, found))) : nullptr;
        return data ? std::string(data, SizeofResource(module, found)) : std::string();
    };
    std::string directory = group ? bytesOf(FindResourceW(module, group, RT_GROUP_ICON)) : std::string();
    if (!directory.empty()) {
        const int id = LookupIconIdFromDirectoryEx(reinterpret_cast<BYTE*>(directory.data()), TRUE, 32, 32, 0);
        if (id != 0) image = bytesOf(FindResourceW(module, MAKEINTRESOURCEW(id), RT_ICON));
    }
    FreeLibrary(module);
    return image;
}

TEST(Installer, CarriesTheProductsVersionInformationAndIcon) {
    const std::wstring exe = Folder(g_installer) + L"\\velmora.exe";
    for (const wchar_t* name : {L"ProductName", L"CompanyName", L"ProductVersion", L"LegalCopyright"}) {
        EXPECT_EQ(velmora::probe::VersionString(velmora::probe::VersionBlock(g_installer), name),
                  velmora::probe::VersionString(velmora::probe::VersionBlock(exe), name))
            << Narrow(name);
    }
    const std::string icon = ShellIconImage(exe);
    ASSERT_FALSE(icon.empty()) << "velmora.exe shows no icon";
    EXPECT_TRUE(ShellIconImage(g_installer) == icon) << "the installer shows another icon than the program's";
}

// While Velmora runs its file cannot be removed; the uninstaller must then remove nothing at all,
// rather than drop the Add/Remove Programs entry and leave the program behind, unlisted.
TEST(Installer, SilentUninstallWhileVelmoraRunsKeepsTheInstallWhole) {
    ASSERT_EQ(OpenKeyForReading(HKEY_LOCAL_MACHINE, kUninstallKey).get(), nullptr)
        << "Velmora is already installed in this prefix; uninstall it first";
    UninstallOnExit uninstallOnExit;
    const Outcome install = InstallSilently();
    ASSERT_TRUE(install.finished && install.exitCode == 0);
    const std::wstring dir = InstallFolder();
    const std::wstring shortcut = FolderPath(CSIDL_COMMON_PROGRAMS) + L"\\Velmora.lnk";
    {
        RunningVelmora velmora(dir + L"\\velmora.exe");
        ASSERT_NE(velmora.window(), nullptr);
        const Outcome refused = RunWithDescendants(QuietUninstallCommand(), kStepMilliseconds);
        ASSERT_TRUE(refused.finished);
        EXPECT_NE(refused.exitCode, 0u) << "the uninstaller reports success with the program still there";
        for (const wchar_t* name : {L"velmora.exe", L"Readme.txt", L"LICENSE", L"uninstall.exe"}) {
            EXPECT_TRUE(Exists(dir + L"\\" + name)) << "removed while Velmora ran: " << Narrow(name);
        }
        EXPECT_TRUE(Exists(shortcut)) << "the shortcut was removed while Velmora ran";
        EXPECT_NE(OpenKeyForReading(HKEY_LOCAL_MACHINE, kUninstallKey).get(), nullptr) << "the entry was removed while Velmora ran";
    }
    const Outcome uninstall = RunWithDescendants(QuietUninstallCommand(), kStepMilliseconds);
    ASSERT_TRUE(uninstall.finished);
    EXPECT_EQ(uninstall.exitCode, 0u);
    EXPECT_FALSE(Exists(dir)) << "once Velmora has ended, the uninstall goes through";
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    int wargc = 0;
    wchar_t** wargv = CommandLineToArgvW(GetCommandLineW(), &wargc);
    if (wargc < 2) {
        fprintf(stderr, "usage: installer_test <velmora-setup.exe>\n");
        return 2;
    }
    g_installer = wargv[wargc - 1];
    LocalFree(wargv);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int result = RUN_ALL_TESTS();
    CoUninitialize();
    return result;
}
