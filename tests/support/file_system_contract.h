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
//   void MakeSymlink(const Text& path, const Text& target);   // a symbolic link as Unix makes it
//   void MakeHardLink(const Text& path, const Text& existing); // a second name of a file
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "io_error_code.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace velmora::testing {

// A replacement of `target` by way of `temporary`, holding `bytes`, put in place.
inline void ReplaceWhole(FileSystem& files, const Text& temporary, const Text& target, const std::string& bytes) {
    auto out = files.CreateReplacement(temporary, target);
    ASSERT_TRUE(out) << "no replacement file";
    out->Write(bytes.data(), bytes.size());
    EXPECT_TRUE(out->PutInPlace()) << "in the folder it was made in";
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

TYPED_TEST_P(FileSystemContract, AReplacementIsANewFileThatTakesTheTargetsPlaceWhole) {
    auto& env = this->environment;
    const Text temporary = env.Path("firefox.js.tmp");
    const Text target = env.Path("firefox.js");
    env.MakeFile(target, "old");
    auto out = this->files.CreateReplacement(temporary, target);
    ASSERT_TRUE(out);
    EXPECT_EQ(env.ContentOf(temporary), std::string()) << "exists and is empty once created";
    out->Write("ab\0c", 4);
    out->Write("\r\n", 2);
    out->Close();
    out->Close();
    EXPECT_EQ(env.ContentOf(target), "old") << "nothing in place before PutInPlace";
    EXPECT_TRUE(out->PutInPlace());
    EXPECT_EQ(env.ContentOf(target), std::string("ab\0c\r\n", 6));
    EXPECT_EQ(env.ContentOf(temporary), std::nullopt);
    out.reset();
    EXPECT_EQ(env.ContentOf(target), std::string("ab\0c\r\n", 6)) << "dropping it once in place changes nothing";

    ReplaceWhole(this->files, env.Path("b.tmp"), env.Path("b.js"), "b");
    EXPECT_EQ(env.ContentOf(env.Path("b.js")), "b") << "the target need not exist";
}

// Dropped before it is in place, whether written, closed or refused, the file goes and the target
// stays as it was.
TYPED_TEST_P(FileSystemContract, AReplacementDroppedBeforeItIsInPlaceGoes) {
    auto& env = this->environment;
    const Text temporary = env.Path("firefox.js.tmp");
    const Text target = env.Path("firefox.js");
    env.MakeFile(target, "old");
    for (const bool close : {false, true}) {
        auto out = this->files.CreateReplacement(temporary, target);
        ASSERT_TRUE(out);
        out->Write("new", 3);
        if (close) out->Close();
        out.reset();
        EXPECT_EQ(env.ContentOf(temporary), std::nullopt) << close;
        EXPECT_EQ(env.ContentOf(target), "old") << close;
    }
    {
        auto holder = env.HoldOpenForWriting(target);
        auto out = this->files.CreateReplacement(temporary, target);
        ASSERT_TRUE(out);
        EXPECT_EQ(IoErrorCodeOf([&] { static_cast<void>(out->PutInPlace()); }), 32u)
            << "a target held open is not replaced";
        EXPECT_EQ(env.ContentOf(target), "old");
    }
    EXPECT_EQ(env.ContentOf(temporary), std::nullopt);
    env.MakeFolder(env.Path("folder"));
    auto out = this->files.CreateReplacement(env.Path("folder.tmp"), env.Path("folder"));
    ASSERT_TRUE(out);
    EXPECT_EQ(IoErrorCodeOf([&] { static_cast<void>(out->PutInPlace()); }), 5u) << "a folder is not replaced";
    out.reset();
    EXPECT_EQ(env.ContentOf(env.Path("folder.tmp")), std::nullopt);
}

// An old temporary file (of a run that was killed) is removed as itself and made anew; one that
// cannot be removed is refused with the system's code and stays as it was.
TYPED_TEST_P(FileSystemContract, AnOldTemporaryFileIsRemovedFirstOrRefusedWithTheSystemCode) {
    auto& env = this->environment;
    const Text temporary = env.Path("firefox.js.tmp");
    const Text target = env.Path("firefox.js");
    env.MakeFile(temporary, "left by a killed run");
    ReplaceWhole(this->files, temporary, target, "new");
    EXPECT_EQ(env.ContentOf(target), "new");
    EXPECT_EQ(env.ContentOf(temporary), std::nullopt);

    env.MakeFile(temporary, "keep");
    env.SetReadOnly(temporary, true);
    EXPECT_EQ(IoErrorCodeOf([&] { this->files.CreateReplacement(temporary, target); }), 5u);
    EXPECT_EQ(env.ContentOf(temporary), "keep");
    env.SetReadOnly(temporary, false);
    {
        auto holder = env.HoldOpenForWriting(temporary);
        EXPECT_EQ(IoErrorCodeOf([&] { this->files.CreateReplacement(temporary, target); }), 32u);
    }
    EXPECT_EQ(env.ContentOf(temporary), "keep");
    EXPECT_EQ(env.ContentOf(target), "new");

    EXPECT_EQ(IoErrorCodeOf([&] {
                  this->files.CreateReplacement(env.Path("missing\\firefox.js.tmp"), env.Path("missing\\firefox.js"));
              }),
              3u);
    env.MakeFile(env.Path("plain"), "x");
    EXPECT_EQ(IoErrorCodeOf([&] {
                  this->files.CreateReplacement(env.Path("plain\\firefox.js.tmp"), env.Path("plain\\firefox.js"));
              }),
              3u)
        << "a file where the folder should be";
    EXPECT_EQ(env.ContentOf(env.Path("plain")), "x");
}

// Whatever else stands in the temporary file's place is never written, followed or removed, and
// neither is what it leads to.
TYPED_TEST_P(FileSystemContract, ATemporaryPlaceHeldByALinkOrFolderIsRefusedWithNothingChanged) {
    auto& env = this->environment;
    const Text outside = env.Path("outside.txt");
    const struct {
        const char* name;
        void (*plant)(TypeParam& fs, const Text& temporary, const Text& target, const Text& outside);
    } cases[] = {
        {"symbolic link to an outside file", [](auto& fs, auto& t, auto&, auto& o) { fs.MakeSymlink(t, o); }},
        {"symbolic link to the target", [](auto& fs, auto& t, auto& target, auto&) { fs.MakeSymlink(t, target); }},
        {"dangling symbolic link", [](auto& fs, auto& t, auto&, auto& o) { fs.MakeSymlink(t, o + ".missing"); }},
        {"hard link to an outside file", [](auto& fs, auto& t, auto&, auto& o) { fs.MakeHardLink(t, o); }},
        {"hard link to the target", [](auto& fs, auto& t, auto& target, auto&) { fs.MakeHardLink(t, target); }},
        {"folder", [](auto& fs, auto& t, auto&, auto&) { fs.MakeFolder(t); }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Text folder = env.Path("case" + std::to_string(++n));
        env.MakeFolder(folder);
        const Text target = folder + "\\firefox.js";
        const Text temporary = target + ".tmp";
        env.MakeFile(outside, "outside");
        env.MakeFile(target, "old");
        c.plant(env, temporary, target, outside);
        EXPECT_EQ(this->files.CreateReplacement(temporary, target), nullptr);
        EXPECT_EQ(env.ContentOf(outside), "outside");
        EXPECT_EQ(env.ContentOf(target), "old");
    }
}

// A target that is a link is replaced as itself: what it leads to keeps its content.
TYPED_TEST_P(FileSystemContract, PutInPlaceReplacesALinkAndNotWhatItLeadsTo) {
    auto& env = this->environment;
    const Text outside = env.Path("outside.txt");
    env.MakeFile(outside, "outside");
    env.MakeFolder(env.Path("symbolic"));
    env.MakeSymlink(env.Path("symbolic\\firefox.js"), outside);
    ReplaceWhole(this->files, env.Path("symbolic\\firefox.js.tmp"), env.Path("symbolic\\firefox.js"), "new");
    EXPECT_EQ(env.ContentOf(env.Path("symbolic\\firefox.js")), "new");
    EXPECT_EQ(env.ContentOf(outside), "outside");

    env.MakeFolder(env.Path("hard"));
    env.MakeHardLink(env.Path("hard\\firefox.js"), outside);
    ReplaceWhole(this->files, env.Path("hard\\firefox.js.tmp"), env.Path("hard\\firefox.js"), "new");
    EXPECT_EQ(env.ContentOf(env.Path("hard\\firefox.js")), "new");
    EXPECT_EQ(env.ContentOf(outside), "outside");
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

TYPED_TEST_P(FileSystemContract, OpenForReadingRefusesWithTheSystemCode) {
    auto& env = this->environment;
    EXPECT_EQ(IoErrorCodeOf([&] { this->files.OpenForReading(env.Path("missing.js")); }), 2u);
    EXPECT_EQ(IoErrorCodeOf([&] { this->files.OpenForReading(env.Path("missing\\a.js")); }), 3u);
    env.MakeFile(env.Path("held.js"), "x");
    auto holder = env.HoldOpenForWriting(env.Path("held.js"));
    EXPECT_EQ(IoErrorCodeOf([&] { this->files.OpenForReading(env.Path("held.js")); }), 32u);
}

// An open file shares reading only: the replacement being written cannot be opened by us for
// reading, and what we read cannot be replaced, until it is closed or its owner dropped.
TYPED_TEST_P(FileSystemContract, OpenFilesShareReadingOnlyUntilClosed) {
    auto& env = this->environment;
    const Text path = env.Path("shared.js");
    auto out = this->files.CreateReplacement(path + ".tmp", path);
    ASSERT_TRUE(out);
    EXPECT_EQ(IoErrorCodeOf([&] { this->files.OpenForReading(path + ".tmp"); }), 32u);
    out->Write("x", 1);
    EXPECT_TRUE(out->PutInPlace());
    auto in = this->files.OpenForReading(path);
    out = this->files.CreateReplacement(path + ".tmp", path);
    ASSERT_TRUE(out);
    EXPECT_EQ(IoErrorCodeOf([&] { static_cast<void>(out->PutInPlace()); }), 32u) << "a file being read is not replaced";
    in.reset();
    out.reset();
    EXPECT_EQ(ReadWhole(this->files, path), "x");
}

// A read-only target is refused as Windows refuses it, with the system's code, and stays as it was;
// the replacement goes when dropped, and one made once the attribute is gone takes its place.
TYPED_TEST_P(FileSystemContract, AReadOnlyTargetIsRefusedAndStays) {
    auto& env = this->environment;
    const Text temporary = env.Path("firefox.js.tmp");
    const Text target = env.Path("firefox.js");
    env.MakeFile(target, "old");
    env.SetReadOnly(target, true);
    {
        auto out = this->files.CreateReplacement(temporary, target);
        ASSERT_TRUE(out);
        out->Write("new", 3);
        EXPECT_EQ(IoErrorCodeOf([&] { static_cast<void>(out->PutInPlace()); }), 5u);
        EXPECT_EQ(env.ContentOf(target), "old");
    }
    EXPECT_EQ(env.ContentOf(temporary), std::nullopt);
    env.SetReadOnly(target, false);
    ReplaceWhole(this->files, temporary, target, "new");
    EXPECT_EQ(env.ContentOf(target), "new");
}

// The replacement reads its target as it was before anything was put in place: the bytes, through
// a link to what it leads to, and the system's code for a missing one or one held for writing.
TYPED_TEST_P(FileSystemContract, OpenTargetReadsTheTargetOrRefusesWithTheSystemCode) {
    auto& env = this->environment;
    const auto readTarget = [&](const Text& target) {
        auto out = this->files.CreateReplacement(target + ".tmp", target);
        EXPECT_TRUE(out);
        if (!out) return std::string();
        auto in = out->OpenTarget();
        std::string bytes(100, '\0');
        bytes.resize(in->Read(bytes.data(), bytes.size()));
        in->Close();
        return bytes;
    };
    env.MakeFile(env.Path("firefox.js"), std::string("old\0bytes", 9));
    EXPECT_EQ(readTarget(env.Path("firefox.js")), std::string("old\0bytes", 9));
    env.MakeFile(env.Path("outside.txt"), "outside");
    env.MakeFolder(env.Path("linked"));
    env.MakeSymlink(env.Path("linked\\firefox.js"), env.Path("outside.txt"));
    EXPECT_EQ(readTarget(env.Path("linked\\firefox.js")), "outside");
    EXPECT_EQ(env.ContentOf(env.Path("outside.txt")), "outside");

    auto out = this->files.CreateReplacement(env.Path("missing.js.tmp"), env.Path("missing.js"));
    ASSERT_TRUE(out);
    EXPECT_EQ(IoErrorCodeOf([&] { out->OpenTarget(); }), 2u);
    env.MakeFile(env.Path("held.js"), "held");
    auto holder = env.HoldOpenForWriting(env.Path("held.js"));
    out = this->files.CreateReplacement(env.Path("held.js.tmp"), env.Path("held.js"));
    ASSERT_TRUE(out);
    EXPECT_EQ(IoErrorCodeOf([&] { out->OpenTarget(); }), 32u);
}

REGISTER_TYPED_TEST_SUITE_P(FileSystemContract, FileExistsForEveryFileWhateverItsTimeStamp, FolderExistsOnlyForFolders,
                            AReplacementIsANewFileThatTakesTheTargetsPlaceWhole,
                            AReplacementDroppedBeforeItIsInPlaceGoes,
                            AnOldTemporaryFileIsRemovedFirstOrRefusedWithTheSystemCode,
                            ATemporaryPlaceHeldByALinkOrFolderIsRefusedWithNothingChanged,
                            PutInPlaceReplacesALinkAndNotWhatItLeadsTo, OpenForReadingReadsTheBytesThenZero,
                            OpenForReadingRefusesWithTheSystemCode,
                            OpenFilesShareReadingOnlyUntilClosed, AReadOnlyTargetIsRefusedAndStays,
                            OpenTargetReadsTheTargetOrRefusesWithTheSystemCode);

}  // namespace velmora::testing
