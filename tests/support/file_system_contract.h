#pragma once
// The contract of FileSystem, as typed tests over an environment: the file system under test
// and the means to set the scene behind its back. tests/unit instantiates it for the in-memory
// double and tests/win32 for Win32FileSystem on real files, so the double cannot drift from
// the real thing.
//
// An environment provides:
//   FileSystem& Files();
//   Text Path(const std::string& name);            // a name below a fresh, empty folder
//   void MakeFolder(const Text& path);
//   void MakeFile(const Text& path, const std::string& bytes);
//   std::optional<std::string> ContentOf(const Text& path);   // nullopt: no such file
//   void SetReadOnly(const Text& path, bool readOnly);
//   void SetWriteTime(const Text& path, int year, int month, int day);  // last write, midnight UTC
//   auto HoldOpenForWriting(const Text& path);      // another program's handle (write access,
//                                                  // sharing reading and writing, not deletion)
//                                                  // while the result lives
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "io_error_code.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace velmora::testing {

inline void WriteWhole(FileSystem& files, const Text& path, const std::string& bytes) {
    auto out = files.CreateForWriting(path);
    out->Write(bytes.data(), bytes.size());
    out->Close();
}

inline std::string ReadWhole(FileSystem& files, const Text& path, std::size_t chunk = 4096) {
    auto in = files.OpenForReading(path);
    std::string bytes;
    std::string buffer(chunk, '\0');
    while (const std::size_t n = in->Read(buffer.data(), buffer.size())) {
        EXPECT_LE(n, chunk);
        bytes.append(buffer.data(), n);
    }
    in->Close();
    return bytes;
}

template <typename Environment>
class FileSystemContract : public ::testing::Test {
protected:
    Environment environment;
    FileSystem& files = environment.Files();
};

TYPED_TEST_SUITE_P(FileSystemContract);

// Package stores set file times to 1970, and a clock gone wrong can set any: the time never
// makes a file missing.
TYPED_TEST_P(FileSystemContract, FileExistsForEveryFileWhateverItsTimeStamp) {
    auto& env = this->environment;
    env.MakeFile(env.Path("plain.js"), "x");
    env.MakeFolder(env.Path("firefox.js"));
    env.MakeFile(env.Path("epoch.js"), "x");
    env.SetWriteTime(env.Path("epoch.js"), 1970, 1, 1);
    env.MakeFile(env.Path("old.js"), "x");
    env.SetWriteTime(env.Path("old.js"), 1975, 6, 15);
    env.MakeFile(env.Path("late.js"), "x");
    env.SetWriteTime(env.Path("late.js"), 2150, 1, 1);
    env.MakeFile(env.Path("locked.js"), "x");
    env.SetReadOnly(env.Path("locked.js"), true);

    for (const char* name : {"plain.js", "epoch.js", "old.js", "late.js", "locked.js"})
        EXPECT_TRUE(this->files.FileExists(env.Path(name))) << name;
    EXPECT_FALSE(this->files.FileExists(env.Path("firefox.js"))) << "a folder is no file";
    EXPECT_FALSE(this->files.FileExists(env.Path("missing.js")));
    EXPECT_FALSE(this->files.FileExists(env.Path("missing\\plain.js")));
    EXPECT_FALSE(this->files.FileExists(env.Path("plain.js\\plain.js")));
}

TYPED_TEST_P(FileSystemContract, FolderExistsOnlyForFolders) {
    auto& env = this->environment;
    env.MakeFolder(env.Path("defaults"));
    env.MakeFolder(env.Path("defaults\\pref"));
    env.MakeFile(env.Path("omni.ja"), "x");
    env.MakeFile(env.Path("defaults\\pref\\channel-prefs.js"), "x");

    EXPECT_TRUE(this->files.FolderExists(env.Path("defaults")));
    EXPECT_TRUE(this->files.FolderExists(env.Path("defaults\\pref")));
    EXPECT_FALSE(this->files.FolderExists(env.Path("omni.ja"))) << "a file is no folder";
    EXPECT_FALSE(this->files.FolderExists(env.Path("defaults\\pref\\channel-prefs.js")));
    EXPECT_FALSE(this->files.FolderExists(env.Path("missing")));
    EXPECT_FALSE(this->files.FolderExists(env.Path("missing\\pref")));
    EXPECT_FALSE(this->files.FolderExists(env.Path("omni.ja\\pref")));
    EXPECT_FALSE(this->files.FolderExists(env.Path("def*"))) << "a wildcard names no folder";
    EXPECT_FALSE(this->files.FolderExists(env.Path("defaults\\pre?")));
}

TYPED_TEST_P(FileSystemContract, CreateForWritingCreatesOrEmptiesAndKeepsWhatIsWritten) {
    auto& env = this->environment;
    const Text path = env.Path("new.tmp");
    auto out = this->files.CreateForWriting(path);
    EXPECT_EQ(env.ContentOf(path), std::string()) << "exists and is empty once created";
    out->Write("ab\0c", 4);
    out->Write("\r\n", 2);
    out->Close();
    out->Close();
    EXPECT_EQ(env.ContentOf(path), std::string("ab\0c\r\n", 6));

    env.MakeFile(env.Path("old.tmp"), "old content");
    this->files.CreateForWriting(env.Path("old.tmp"))->Close();
    EXPECT_EQ(env.ContentOf(env.Path("old.tmp")), std::string());
}

TYPED_TEST_P(FileSystemContract, CreateForWritingRefusesWithTheSystemCode) {
    auto& env = this->environment;
    env.MakeFile(env.Path("locked.tmp"), "keep");
    env.SetReadOnly(env.Path("locked.tmp"), true);
    EXPECT_EQ(IoErrorCodeOf([&] { this->files.CreateForWriting(env.Path("locked.tmp")); }), 5u);
    EXPECT_EQ(env.ContentOf(env.Path("locked.tmp")), "keep");

    EXPECT_EQ(IoErrorCodeOf([&] { this->files.CreateForWriting(env.Path("missing\\new.tmp")); }), 3u);
    EXPECT_EQ(env.ContentOf(env.Path("missing\\new.tmp")), std::nullopt);

    env.MakeFolder(env.Path("folder"));
    EXPECT_EQ(IoErrorCodeOf([&] { this->files.CreateForWriting(env.Path("folder")); }), 5u);

    env.MakeFile(env.Path("held.tmp"), "keep");
    {
        auto holder = env.HoldOpenForWriting(env.Path("held.tmp"));
        EXPECT_EQ(IoErrorCodeOf([&] { this->files.CreateForWriting(env.Path("held.tmp")); }), 32u);
    }
    EXPECT_EQ(env.ContentOf(env.Path("held.tmp")), "keep");
}

TYPED_TEST_P(FileSystemContract, OpenForReadingReadsTheBytesThenZero) {
    auto& env = this->environment;
    std::string bytes;
    for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(i * 7);
    env.MakeFile(env.Path("data.js"), bytes);
    EXPECT_EQ(ReadWhole(this->files, env.Path("data.js"), 3), bytes);
    EXPECT_EQ(ReadWhole(this->files, env.Path("data.js"), 65536), bytes);

    env.MakeFile(env.Path("empty.js"), "");
    auto in = this->files.OpenForReading(env.Path("empty.js"));
    char c = 0;
    EXPECT_EQ(in->Read(&c, 1), 0u);
    EXPECT_EQ(in->Read(&c, 1), 0u);
}

// Reading goes on from wherever Seek put the position: back, forward, at the end and past it,
// also after the end was read, and at offsets beyond what 32 bits hold.
TYPED_TEST_P(FileSystemContract, SeekMovesTheReadPosition) {
    auto& env = this->environment;
    std::string bytes;
    for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i * 13 + i / 256);
    env.MakeFile(env.Path("data.js"), bytes);
    auto in = this->files.OpenForReading(env.Path("data.js"));
    const auto readAll = [&] {
        std::string read;
        std::string buffer(4096, '\0');
        while (const std::size_t n = in->Read(buffer.data(), buffer.size())) read.append(buffer.data(), n);
        return read;
    };
    std::string head(100, '\0');
    ASSERT_EQ(in->Read(head.data(), head.size()), head.size());
    in->Seek(66000);
    EXPECT_EQ(readAll(), bytes.substr(66000)) << "forward";
    in->Seek(3);
    EXPECT_EQ(readAll(), bytes.substr(3)) << "back, after the end was read";
    in->Seek(0);
    EXPECT_EQ(readAll(), bytes);
    char c = 0;
    in->Seek(bytes.size());
    EXPECT_EQ(in->Read(&c, 1), 0u) << "at the end";
    in->Seek(bytes.size() + 1000);
    EXPECT_EQ(in->Read(&c, 1), 0u) << "past the end";
    in->Seek((std::uint64_t{1} << 32) + 5);
    EXPECT_EQ(in->Read(&c, 1), 0u) << "an offset that 32 bits would cut to 5";
    in->Seek(5);
    ASSERT_EQ(in->Read(&c, 1), 1u);
    EXPECT_EQ(c, bytes[5]);
    in->Close();
}

TYPED_TEST_P(FileSystemContract, OpenForReadingRefusesWithTheSystemCode) {
    auto& env = this->environment;
    EXPECT_EQ(IoErrorCodeOf([&] { this->files.OpenForReading(env.Path("missing.js")); }), 2u);
    EXPECT_EQ(IoErrorCodeOf([&] { this->files.OpenForReading(env.Path("missing\\a.js")); }), 3u);
    env.MakeFile(env.Path("held.js"), "x");
    auto holder = env.HoldOpenForWriting(env.Path("held.js"));
    EXPECT_EQ(IoErrorCodeOf([&] { this->files.OpenForReading(env.Path("held.js")); }), 32u);
}

// An open file shares reading only: what we write cannot be opened by us for reading, and
// what we read cannot be created anew, until it is closed or its owner dropped.
TYPED_TEST_P(FileSystemContract, OpenFilesShareReadingOnlyUntilClosed) {
    auto& env = this->environment;
    const Text path = env.Path("shared.js");
    auto out = this->files.CreateForWriting(path);
    EXPECT_EQ(IoErrorCodeOf([&] { this->files.OpenForReading(path); }), 32u);
    out->Close();
    auto in = this->files.OpenForReading(path);
    EXPECT_EQ(IoErrorCodeOf([&] { this->files.CreateForWriting(path); }), 32u);
    in.reset();
    out = this->files.CreateForWriting(path);
    out->Write("x", 1);
    out.reset();
    EXPECT_EQ(ReadWhole(this->files, path), "x") << "dropping the owner writes and closes";
}

TYPED_TEST_P(FileSystemContract, IsReadOnlyOnlyForReadOnlyEntries) {
    auto& env = this->environment;
    env.MakeFile(env.Path("a.js"), "x");
    EXPECT_FALSE(this->files.IsReadOnly(env.Path("a.js")));
    env.SetReadOnly(env.Path("a.js"), true);
    EXPECT_TRUE(this->files.IsReadOnly(env.Path("a.js")));
    EXPECT_FALSE(this->files.IsReadOnly(env.Path("missing.js")));
}

TYPED_TEST_P(FileSystemContract, ReplacePutsTheFileInPlaceInOneStep) {
    auto& env = this->environment;
    env.MakeFile(env.Path("firefox.js"), "old");
    env.MakeFile(env.Path("firefox.js.tmp"), "new");
    this->files.Replace(env.Path("firefox.js.tmp"), env.Path("firefox.js"));
    EXPECT_EQ(env.ContentOf(env.Path("firefox.js")), "new");
    EXPECT_EQ(env.ContentOf(env.Path("firefox.js.tmp")), std::nullopt);

    env.MakeFile(env.Path("b.tmp"), "b");
    this->files.Replace(env.Path("b.tmp"), env.Path("b.js"));
    EXPECT_EQ(env.ContentOf(env.Path("b.js")), "b") << "the target need not exist";
}

TYPED_TEST_P(FileSystemContract, ReplaceRefusedLeavesBothFilesAsTheyWere) {
    auto& env = this->environment;
    env.MakeFile(env.Path("firefox.js"), "old");
    EXPECT_EQ(IoErrorCodeOf([&] { this->files.Replace(env.Path("missing.tmp"), env.Path("firefox.js")); }), 2u);
    EXPECT_EQ(env.ContentOf(env.Path("firefox.js")), "old");

    env.MakeFile(env.Path("firefox.js.tmp"), "new");
    {
        auto holder = env.HoldOpenForWriting(env.Path("firefox.js"));
        EXPECT_EQ(IoErrorCodeOf([&] { this->files.Replace(env.Path("firefox.js.tmp"), env.Path("firefox.js")); }),
                  5u);
    }
    EXPECT_EQ(env.ContentOf(env.Path("firefox.js")), "old");
    EXPECT_EQ(env.ContentOf(env.Path("firefox.js.tmp")), "new");

    auto out = this->files.CreateForWriting(env.Path("open.tmp"));
    EXPECT_EQ(IoErrorCodeOf([&] { this->files.Replace(env.Path("open.tmp"), env.Path("firefox.js")); }), 32u);
    EXPECT_EQ(env.ContentOf(env.Path("firefox.js")), "old");
}

TYPED_TEST_P(FileSystemContract, DeleteRemovesWhatItCanAndNeverThrows) {
    auto& env = this->environment;
    env.MakeFile(env.Path("a.tmp"), "x");
    this->files.Delete(env.Path("a.tmp"));
    EXPECT_EQ(env.ContentOf(env.Path("a.tmp")), std::nullopt);
    EXPECT_NO_THROW(this->files.Delete(env.Path("a.tmp")));
    EXPECT_NO_THROW(this->files.Delete(env.Path("missing\\a.tmp")));

    env.MakeFile(env.Path("locked.tmp"), "x");
    env.SetReadOnly(env.Path("locked.tmp"), true);
    this->files.Delete(env.Path("locked.tmp"));
    EXPECT_EQ(env.ContentOf(env.Path("locked.tmp")), "x");

    env.MakeFile(env.Path("held.tmp"), "x");
    auto holder = env.HoldOpenForWriting(env.Path("held.tmp"));
    this->files.Delete(env.Path("held.tmp"));
    EXPECT_EQ(env.ContentOf(env.Path("held.tmp")), "x");
}

REGISTER_TYPED_TEST_SUITE_P(FileSystemContract, FileExistsForEveryFileWhateverItsTimeStamp, FolderExistsOnlyForFolders,
                            CreateForWritingCreatesOrEmptiesAndKeepsWhatIsWritten,
                            CreateForWritingRefusesWithTheSystemCode, OpenForReadingReadsTheBytesThenZero,
                            SeekMovesTheReadPosition, OpenForReadingRefusesWithTheSystemCode,
                            OpenFilesShareReadingOnlyUntilClosed, IsReadOnlyOnlyForReadOnlyEntries,
                            ReplacePutsTheFileInPlaceInOneStep, ReplaceRefusedLeavesBothFilesAsTheyWere,
                            DeleteRemovesWhatItCanAndNeverThrows);

}  // namespace velmora::testing
