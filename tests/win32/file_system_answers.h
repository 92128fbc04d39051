#pragma once
// Windows' answers where Wine answers otherwise, through the seam of platform/win32/entry_win32.h:
// while a FileSystemAnswers lives, every question (NtQueryInformationFile) and change
// (NtSetInformationFile) that the entry checks and the replacement make of an opened entry goes
// to it first, and what it does not answer itself goes on to the system. Each call is recorded.
#include <gtest/gtest.h>
#include <windows.h>
#include <winternl.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/entry_win32.h"

namespace velmora::testing {

inline constexpr long kStatusInvalidParameter = static_cast<long>(0xC000000D);
inline constexpr long kStatusInvalidInfoClass = static_cast<long>(0xC0000003);
inline constexpr long kStatusNotSupported = static_cast<long>(0xC00000BB);
inline constexpr long kStatusAccessDenied = static_cast<long>(0xC0000022);
inline constexpr long kStatusSharingViolation = static_cast<long>(0xC0000043);
inline constexpr int kFileIdInformation = 59;

// One call that reached the stand-in.
struct RecordedCall {
    bool set;  // a change; otherwise a question
    int informationClass;
    std::wstring entry;  // the full name of the handle it was made through
    // For a rename: the new name, and whether it was relative to a folder's handle.
    std::wstring newName;
    bool relative = false;
    long status = 0;  // what it answered
};

class FileSystemAnswers {
public:
    // Answers that a call of a class gets instead of the system's.
    std::map<int, long> queryAnswers;
    std::map<int, long> setAnswers;
    // Answers for renames (both classes) given relative to a folder's handle, and given as a full
    // name, instead of the system's; on top of setAnswers.
    std::optional<long> relativeRenameAnswer;
    std::optional<long> fullNameRenameAnswer;
    // Run just before a question or a change of this class goes on to the system, once each: what
    // a racing program does at that moment.
    std::map<int, std::function<void()>> beforeQuery;
    std::map<int, std::function<void()>> beforeSet;

    // Changes what the system answered a question before it goes back: what a question of this
    // class would find where something else has taken the entry's place since.
    std::function<void(int informationClass, void* information)> adjustQuery;

    std::vector<RecordedCall> calls;

    // The calls of `informationClass` that were changes, or questions.
    std::vector<RecordedCall> Calls(bool set, int informationClass) const {
        std::vector<RecordedCall> found;
        for (const auto& call : calls)
            if (call.set == set && call.informationClass == informationClass) found.push_back(call);
        return found;
    }

    // Back to the system's answers, with no call recorded.
    void Clear() {
        queryAnswers.clear();
        setAnswers.clear();
        relativeRenameAnswer.reset();
        fullNameRenameAnswer.reset();
        beforeQuery.clear();
        beforeSet.clear();
        adjustQuery = nullptr;
        calls.clear();
    }

    FileSystemAnswers() : previous_(current_), replaced_(&Query, &Set) { current_ = this; }
    ~FileSystemAnswers() { current_ = previous_; }
    FileSystemAnswers(const FileSystemAnswers&) = delete;
    FileSystemAnswers& operator=(const FileSystemAnswers&) = delete;

    // The answers of a FAT32 or exFAT volume on Windows 10 (the public FAT driver): no attribute
    // tag, no 128-bit file id, no POSIX deletion or rename.
    void AnswerAsFat() {
        for (const int informationClass : {win32::kFileAttributeTagInformation, kFileIdInformation})
            queryAnswers[informationClass] = kStatusInvalidParameter;
        for (const int informationClass : {win32::kFileDispositionInformationEx, win32::kFileRenameInformationEx})
            setAnswers[informationClass] = kStatusInvalidParameter;
    }

private:
    static std::wstring NameOf(HANDLE entry) {
        std::wstring name;
        std::vector<unsigned char> buffer;
        if (!win32::FullNameOf(entry, name, buffer)) return L"?";
        return name;
    }

    static void RunOnce(std::map<int, std::function<void()>>& races, int informationClass) {
        const auto it = races.find(informationClass);
        if (it == races.end()) return;
        const auto race = std::move(it->second);
        races.erase(it);
        race();
    }

    static long Query(HANDLE entry, void* io, void* information, unsigned long length, int informationClass) {
        FileSystemAnswers& self = *current_;
        RecordedCall call{false, informationClass, NameOf(entry)};
        const auto answer = self.queryAnswers.find(informationClass);
        if (answer == self.queryAnswers.end()) RunOnce(self.beforeQuery, informationClass);
        call.status = answer != self.queryAnswers.end()
                          ? answer->second
                          : win32::SystemQueryInformation(entry, io, information, length, informationClass);
        if (call.status >= 0 && self.adjustQuery) self.adjustQuery(informationClass, information);
        self.calls.push_back(call);
        return call.status;
    }

    static long Set(HANDLE entry, void* io, void* information, unsigned long length, int informationClass) {
        FileSystemAnswers& self = *current_;
        RecordedCall call{true, informationClass, NameOf(entry)};
        std::optional<long> answer;
        if (const auto it = self.setAnswers.find(informationClass); it != self.setAnswers.end()) answer = it->second;
        if (informationClass == win32::kFileRenameInformation || informationClass == win32::kFileRenameInformationEx) {
            const auto* rename = static_cast<const FILE_RENAME_INFORMATION*>(information);
            call.newName.assign(rename->FileName, rename->FileNameLength / sizeof(WCHAR));
            call.relative = rename->RootDirectory != nullptr;
            const auto& formAnswer = call.relative ? self.relativeRenameAnswer : self.fullNameRenameAnswer;
            if (!answer && formAnswer) answer = formAnswer;
        }
        if (!answer) RunOnce(self.beforeSet, informationClass);
        call.status = answer ? *answer : win32::SystemSetInformation(entry, io, information, length, informationClass);
        self.calls.push_back(call);
        return call.status;
    }

    static inline FileSystemAnswers* current_ = nullptr;
    FileSystemAnswers* previous_;
    win32::ReplaceInformationCallsForTesting replaced_;
};

// A contract test's environment whose entries answer as those of a FAT32 or exFAT volume do, for
// as long as it lives.
template <typename Environment>
class OnFat : public Environment {
public:
    OnFat() { answers_.AnswerAsFat(); }

private:
    FileSystemAnswers answers_;
};

}  // namespace velmora::testing
