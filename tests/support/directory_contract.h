#pragma once
// The contract of Directory and Folder, as typed tests over an environment: the directory under
// test and the means to set the scene behind its back. tests/unit instantiates it for the
// in-memory double and tests/win32 for the Win32 folders on real files, so the double cannot drift
// from the real thing.
//
// An environment provides, for a fresh, empty scratch folder and a folder beside it ("outside"):
//   Directory& Dir();
//   Text FolderPath();                        // the scratch folder, as the program's text
//   Text PathOf(const std::u16string& name);  // an entry of it
//   Text RootPath();                          // the root of a volume
//   void MakeFile(const std::u16string& name, const std::string& content, unsigned attributes);
//   void MakeFolder(const std::u16string& name, unsigned attributes);  // an empty subfolder
//   void MakeSubfolderFile(const std::u16string& folder, const std::u16string& name, const std::string& content);
//   void MakeParentFile(const std::u16string& name, const std::string& content);  // beside it
//   void MakeOutsideFile(const std::u16string& name, const std::string& content, unsigned attributes);
//   void LinkToOutsideFile(const std::u16string& link, const std::u16string& outsideName);
//   void LinkToOutsideFolder(const std::u16string& link);  // a folder outside holding "kept.txt"
//   bool Exists(const std::u16string& name);                   // any entry: file, folder or link
//   std::optional<std::string> ContentOf(const std::u16string& name);  // nullopt: no such file
//   std::optional<std::string> SubfolderContentOf(const std::u16string& folder, const std::u16string& name);
//   std::optional<std::string> ParentContentOf(const std::u16string& name);
//   std::optional<std::string> OutsideContentOf(const std::u16string& name);
//   std::optional<std::string> OutsideFolderContent();  // "kept.txt" of LinkToOutsideFolder's folder
//   unsigned AttributesOf(const std::u16string& name);         // read-only, hidden, system bits
//   unsigned OutsideAttributesOf(const std::u16string& name);
//   auto HoldWithoutDeleteSharing(const std::u16string& name); // another program's, while it lives
//   auto HoldSharingDeletion(const std::u16string& name);      // likewise, sharing deletion
// Attributes are MemoryDirectory's bits: kReadOnly, kHidden, kSystem.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "memory_directory.h"
#include "platform/directory.h"
#include "platform/text.h"

namespace velmora::testing {

inline constexpr unsigned kReadOnly = MemoryDirectory::kReadOnly;
inline constexpr unsigned kHidden = MemoryDirectory::kHidden;
inline constexpr unsigned kSystem = MemoryDirectory::kSystem;

// Names outside Windows-1251, and names that a best-fit conversion would turn into a path
// ("..\victim.txt") or into another file's name ("cafe.txt").
inline const std::vector<std::u16string> kHostileNames = {
    u"..＼victim.txt", u"．．＼victim.txt", u"クッキー.txt",        u"🍪.txt",
    u"café.txt",       u"ｃｏｏｋｉｅ.txt", u"Пётр@сайт.рф[2].txt", u"＂quoted＂.txt"};

// The environment's scratch folder, opened through the directory under test.
template <typename Environment>
std::unique_ptr<Folder> OpenScratchFolder(Environment& environment) {
    auto folder = environment.Dir().OpenFolder(environment.FolderPath());
    EXPECT_TRUE(folder) << "the scratch folder opens";
    return folder;
}

// Every name the listing gives, "." and ".." left out, sorted; the listing must then stay ended.
inline std::vector<std::u16string> ListedNames(Folder& folder) {
    std::vector<std::u16string> names;
    std::u16string name;
    while (folder.Next(name))
        if (name != u"." && name != u"..") names.push_back(name);
    name = u"unchanged";
    EXPECT_FALSE(folder.Next(name)) << "an ended listing stays ended";
    EXPECT_EQ(name, u"unchanged");
    std::sort(names.begin(), names.end());
    return names;
}

template <typename Environment>
class DirectoryContract : public ::testing::Test {
protected:
    std::unique_ptr<Folder> Open() { return OpenScratchFolder(environment); }
    static std::vector<std::u16string> Listed(Folder& folder) { return ListedNames(folder); }
    static Text Shown(const std::u16string& name) { return TextFromUtf16(name); }

    Environment environment;
};

TYPED_TEST_SUITE_P(DirectoryContract);

TYPED_TEST_P(DirectoryContract, ListsEveryEntryByItsExactName) {
    auto& env = this->environment;
    std::vector<std::u16string> expected = kHostileNames;
    for (const auto& name : kHostileNames) env.MakeFile(name, "cookie", 0);
    env.MakeFile(u"locked", "x", kReadOnly | kHidden | kSystem);
    env.MakeFile(u"cafe.txt", "x", 0);
    env.MakeFolder(u"sub", kHidden);
    env.MakeOutsideFile(u"target.txt", "target", 0);
    env.LinkToOutsideFile(u"link.txt", u"target.txt");
    expected.insert(expected.end(), {u"locked", u"cafe.txt", u"sub", u"link.txt"});
    std::sort(expected.begin(), expected.end());
    const auto folder = this->Open();
    ASSERT_TRUE(folder);
    EXPECT_EQ(this->Listed(*folder), expected);
}

TYPED_TEST_P(DirectoryContract, OpensOnlyAFolderBelowAVolumeRoot) {
    auto& env = this->environment;
    env.MakeFile(u"file.txt", "x", 0);
    env.MakeFolder(u"sub", 0);
    Directory& directory = env.Dir();
    EXPECT_FALSE(directory.OpenFolder(env.PathOf(u"missing")));
    EXPECT_FALSE(directory.OpenFolder(env.PathOf(u"missing") + "\\deeper"));
    EXPECT_FALSE(directory.OpenFolder(env.PathOf(u"file.txt"))) << "a file is no folder";
    EXPECT_FALSE(directory.OpenFolder(env.RootPath()));
    EXPECT_FALSE(directory.OpenFolder(env.FolderPath() + std::string("\0x", 2)));
    EXPECT_TRUE(directory.OpenFolder(env.PathOf(u"sub")));
    const auto trailing = directory.OpenFolder(env.FolderPath() + "\\");
    ASSERT_TRUE(trailing) << "a trailing backslash names the same folder";
    EXPECT_EQ(this->Listed(*trailing), (std::vector<std::u16string>{u"file.txt", u"sub"}));
}

TYPED_TEST_P(DirectoryContract, RemoveFileRemovesTheNamedFileAndNothingElse) {
    auto& env = this->environment;
    for (const auto& name : kHostileNames) env.MakeFile(name, this->Shown(name), 0);
    env.MakeFile(u"cafe.txt", "cafe", 0);
    env.MakeFile(u"cookie.txt", "plain", 0);
    env.MakeParentFile(u"victim.txt", "victim");
    const auto folder = this->Open();
    ASSERT_TRUE(folder);
    for (std::size_t i = 0; i < kHostileNames.size(); ++i) {
        const std::u16string& name = kHostileNames[i];
        EXPECT_EQ(folder->RemoveFile(name), Removal::Removed) << this->Shown(name);
        EXPECT_EQ(env.ContentOf(name), std::nullopt) << this->Shown(name);
        for (std::size_t j = i + 1; j < kHostileNames.size(); ++j)
            EXPECT_EQ(env.ContentOf(kHostileNames[j]), this->Shown(kHostileNames[j])) << "after " << this->Shown(name);
        EXPECT_EQ(folder->RemoveFile(name), Removal::Missing) << this->Shown(name);
    }
    EXPECT_EQ(env.ContentOf(u"cafe.txt"), "cafe") << "café.txt is not cafe.txt";
    EXPECT_EQ(env.ContentOf(u"cookie.txt"), "plain") << "ｃｏｏｋｉｅ.txt is not cookie.txt";
    EXPECT_EQ(env.ParentContentOf(u"victim.txt"), "victim");
    EXPECT_EQ(folder->RemoveFile(u"cafe.txt"), Removal::Removed);
    EXPECT_EQ(env.ContentOf(u"cafe.txt"), std::nullopt);
}

TYPED_TEST_P(DirectoryContract, RemoveFileRemovesAFileWhateverItsAttributesAndLeavesWhatItMayNot) {
    auto& env = this->environment;
    env.MakeFile(u"read-only.txt", "x", kReadOnly | kHidden | kSystem);
    env.MakeFile(u"held read-only.txt", "kept", kReadOnly | kHidden);
    env.MakeFile(u"held.txt", "held", 0);
    env.MakeFolder(u"sub", kHidden);
    env.MakeSubfolderFile(u"sub", u"kept.txt", "kept");
    env.MakeFolder(u"empty", 0);
    const auto folder = this->Open();
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->RemoveFile(u"read-only.txt"), Removal::Removed);
    EXPECT_EQ(env.ContentOf(u"read-only.txt"), std::nullopt);
    {
        auto holder = env.HoldWithoutDeleteSharing(u"held read-only.txt");
        EXPECT_EQ(folder->RemoveFile(u"held read-only.txt"), Removal::Refused);
        EXPECT_EQ(env.ContentOf(u"held read-only.txt"), "kept");
        EXPECT_EQ(env.AttributesOf(u"held read-only.txt"), kReadOnly | kHidden) << "nothing changed";
    }
    EXPECT_EQ(folder->RemoveFile(u"sub"), Removal::Folder);
    EXPECT_EQ(env.SubfolderContentOf(u"sub", u"kept.txt"), "kept");
    EXPECT_EQ(env.AttributesOf(u"sub"), kHidden);
    EXPECT_EQ(folder->RemoveFile(u"empty"), Removal::Folder);
    EXPECT_TRUE(env.Exists(u"empty")) << "an empty subfolder is no file either";
    EXPECT_EQ(folder->RemoveFile(u"missing.txt"), Removal::Missing);
    {
        auto holder = env.HoldWithoutDeleteSharing(u"held.txt");
        EXPECT_EQ(folder->RemoveFile(u"held.txt"), Removal::Refused);
        EXPECT_EQ(env.ContentOf(u"held.txt"), "held");
    }
    EXPECT_EQ(folder->RemoveFile(u"held.txt"), Removal::Removed) << "once its holder has closed it";
    EXPECT_EQ(env.ContentOf(u"held.txt"), std::nullopt);
}

// Asked to refuse read-only files, the removal leaves a file that is read-only by any other
// attribute as well, untouched, and removes the others as ever.
TYPED_TEST_P(DirectoryContract, RemoveFileRefusingReadOnlyFilesLeavesThemWhole) {
    auto& env = this->environment;
    const struct {
        const char16_t* name;
        unsigned attributes;
        Removal removal;
    } cases[] = {
        {u"read-only.txt", kReadOnly, Removal::Refused},
        {u"read-only hidden system.txt", kReadOnly | kHidden | kSystem, Removal::Refused},
        {u"hidden system.txt", kHidden | kSystem, Removal::Removed},
        {u"plain.txt", 0, Removal::Removed},
    };
    for (const auto& c : cases) env.MakeFile(c.name, "x", c.attributes);
    const auto folder = this->Open();
    ASSERT_TRUE(folder);
    for (const auto& c : cases) {
        EXPECT_EQ(folder->RemoveFile(c.name, ReadOnlyFiles::Refused), c.removal) << this->Shown(c.name);
        if (c.removal == Removal::Refused) {
            EXPECT_EQ(env.ContentOf(c.name), "x") << this->Shown(c.name);
            EXPECT_EQ(env.AttributesOf(c.name), c.attributes) << this->Shown(c.name);
        } else {
            EXPECT_EQ(env.ContentOf(c.name), std::nullopt) << this->Shown(c.name);
        }
    }
    env.MakeFolder(u"sub", 0);
    EXPECT_EQ(folder->RemoveFile(u"sub", ReadOnlyFiles::Refused), Removal::Folder);
}

// A listing started again shows what is still there: what was removed is gone, and a file that
// another program holds while sharing its deletion is there exactly as long as the system keeps it
// (under Wine until its last handle closes). Whether an entry made since shows is the system's
// (Wine lists again the names of the first listing that are still there).
TYPED_TEST_P(DirectoryContract, RestartListsWhatIsStillThere) {
    auto& env = this->environment;
    env.MakeFile(u"plain.txt", "plain", 0);
    env.MakeFile(u"shared.txt", "shared", kHidden);
    env.MakeFile(u"kept.txt", "kept", 0);
    const auto folder = this->Open();
    ASSERT_TRUE(folder);
    EXPECT_EQ(this->Listed(*folder), (std::vector<std::u16string>{u"kept.txt", u"plain.txt", u"shared.txt"}));
    const auto without = [](std::vector<std::u16string> names, const std::u16string& made) {
        names.erase(std::remove(names.begin(), names.end(), made), names.end());
        return names;
    };
    {
        auto holder = env.HoldSharingDeletion(u"shared.txt");
        EXPECT_EQ(folder->RemoveFile(u"plain.txt"), Removal::Removed);
        EXPECT_EQ(folder->RemoveFile(u"shared.txt"), Removal::Removed);
        env.MakeFile(u"new.txt", "new", 0);
        folder->Restart();
        std::vector<std::u16string> expected{u"kept.txt"};
        if (env.Exists(u"shared.txt")) expected.push_back(u"shared.txt");
        EXPECT_EQ(without(this->Listed(*folder), u"new.txt"), expected);
    }
    EXPECT_FALSE(env.Exists(u"shared.txt")) << "gone once its holder has closed it";
    folder->Restart();
    EXPECT_EQ(without(this->Listed(*folder), u"new.txt"), std::vector<std::u16string>{u"kept.txt"});
}

TYPED_TEST_P(DirectoryContract, ANameThatIsNoEntryByItselfIsRefusedUntouched) {
    auto& env = this->environment;
    env.MakeParentFile(u"victim.txt", "victim");
    env.MakeFolder(u"sub", 0);
    env.MakeSubfolderFile(u"sub", u"kept.txt", "kept");
    env.MakeFile(u"a", "a", kReadOnly);
    const auto folder = this->Open();
    ASSERT_TRUE(folder);
    const std::u16string names[] = {u"",
                                    u".",
                                    u"..",
                                    u"..\\victim.txt",
                                    u"../victim.txt",
                                    u"sub\\kept.txt",
                                    u"sub/kept.txt",
                                    std::u16string(u"a\0b", 3)};
    for (const auto& name : names) {
        EXPECT_EQ(folder->RemoveFile(name), Removal::Refused) << this->Shown(name);
        EXPECT_FALSE(folder->ClearAttributes(name)) << this->Shown(name);
    }
    EXPECT_EQ(env.ParentContentOf(u"victim.txt"), "victim");
    EXPECT_EQ(env.SubfolderContentOf(u"sub", u"kept.txt"), "kept");
    EXPECT_EQ(env.AttributesOf(u"a"), kReadOnly);
}

TYPED_TEST_P(DirectoryContract, ALinkIsNeverFollowed) {
    auto& env = this->environment;
    env.MakeOutsideFile(u"target.txt", "target", kReadOnly | kHidden);
    env.LinkToOutsideFile(u"link.txt", u"target.txt");
    env.LinkToOutsideFolder(u"folder-link");
    const auto folder = this->Open();
    ASSERT_TRUE(folder);
    for (const std::u16string name : {u"link.txt", u"folder-link"}) {
        EXPECT_EQ(folder->RemoveFile(name), Removal::Elsewhere) << this->Shown(name);
        EXPECT_FALSE(folder->ClearAttributes(name)) << this->Shown(name);
    }
    EXPECT_EQ(env.OutsideContentOf(u"target.txt"), "target");
    EXPECT_EQ(env.OutsideAttributesOf(u"target.txt"), kReadOnly | kHidden);
    EXPECT_EQ(env.OutsideFolderContent(), "kept");
    EXPECT_TRUE(env.Exists(u"link.txt")) << "the links stay too";
    EXPECT_TRUE(env.Exists(u"folder-link"));
}

TYPED_TEST_P(DirectoryContract, ClearAttributesClearsFilesAndSubfolders) {
    auto& env = this->environment;
    env.MakeFile(u"locked.txt", "x", kReadOnly | kHidden | kSystem);
    env.MakeFile(u"held.txt", "x", kHidden);
    env.MakeFile(u"クッキー.txt", "x", kReadOnly);
    env.MakeFolder(u"sub", kHidden | kSystem);
    env.MakeSubfolderFile(u"sub", u"kept.txt", "kept");
    const auto folder = this->Open();
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->ClearAttributes(u"locked.txt"));
    EXPECT_EQ(env.AttributesOf(u"locked.txt"), 0u);
    EXPECT_TRUE(folder->ClearAttributes(u"クッキー.txt"));
    EXPECT_EQ(env.AttributesOf(u"クッキー.txt"), 0u);
    EXPECT_TRUE(folder->ClearAttributes(u"sub"));
    EXPECT_EQ(env.AttributesOf(u"sub"), 0u);
    EXPECT_EQ(env.SubfolderContentOf(u"sub", u"kept.txt"), "kept");
    {
        auto holder = env.HoldWithoutDeleteSharing(u"held.txt");
        EXPECT_TRUE(folder->ClearAttributes(u"held.txt")) << "attributes change while another program holds it";
        EXPECT_EQ(env.AttributesOf(u"held.txt"), 0u);
    }
    EXPECT_FALSE(folder->ClearAttributes(u"missing.txt"));
    EXPECT_EQ(folder->RemoveFile(u"locked.txt"), Removal::Removed);
}

// The subfolder opens through the folder and is a folder of its own, which outlives the one it
// was opened through; anything but the subfolder itself does not open.
TYPED_TEST_P(DirectoryContract, OpenSubfolderOpensOnlyTheSubfolderItself) {
    auto& env = this->environment;
    env.MakeFolder(u"sub", kHidden);
    env.MakeSubfolderFile(u"sub", u"inner.txt", "inner");
    env.MakeSubfolderFile(u"sub", u"second.txt", "second");
    env.MakeFile(u"file.txt", "file", 0);
    env.MakeParentFile(u"victim.txt", "victim");
    env.LinkToOutsideFolder(u"folder-link");
    auto folder = this->Open();
    ASSERT_TRUE(folder);
    for (const std::u16string name : {u"file.txt", u"folder-link", u"missing", u"", u".", u"..", u"sub\\..",
                                      u"sub/..", u"..\\victim.txt"})
        EXPECT_FALSE(folder->OpenSubfolder(name)) << this->Shown(name);
    const auto sub = folder->OpenSubfolder(u"sub");
    ASSERT_TRUE(sub);
    EXPECT_EQ(this->Listed(*sub), (std::vector<std::u16string>{u"inner.txt", u"second.txt"}));
    EXPECT_EQ(sub->RemoveFile(u"file.txt"), Removal::Missing) << "the parent's file is not the subfolder's";
    EXPECT_EQ(sub->RemoveFile(u"inner.txt"), Removal::Removed);
    folder.reset();
    EXPECT_EQ(sub->RemoveFile(u"second.txt"), Removal::Removed) << "open still once the parent is released";
    EXPECT_EQ(env.SubfolderContentOf(u"sub", u"inner.txt"), std::nullopt);
    EXPECT_EQ(env.SubfolderContentOf(u"sub", u"second.txt"), std::nullopt);
    EXPECT_EQ(env.ContentOf(u"file.txt"), "file");
    EXPECT_EQ(env.ParentContentOf(u"victim.txt"), "victim");
    EXPECT_EQ(env.OutsideFolderContent(), "kept");
    EXPECT_EQ(env.AttributesOf(u"sub"), kHidden);
}

REGISTER_TYPED_TEST_SUITE_P(DirectoryContract, ListsEveryEntryByItsExactName, OpensOnlyAFolderBelowAVolumeRoot,
                            RemoveFileRemovesTheNamedFileAndNothingElse,
                            RemoveFileRemovesAFileWhateverItsAttributesAndLeavesWhatItMayNot,
                            RemoveFileRefusingReadOnlyFilesLeavesThemWhole, RestartListsWhatIsStillThere,
                            ANameThatIsNoEntryByItselfIsRefusedUntouched, ALinkIsNeverFollowed,
                            ClearAttributesClearsFilesAndSubfolders, OpenSubfolderOpensOnlyTheSubfolderItself);

}  // namespace velmora::testing
