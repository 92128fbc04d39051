// The in-memory double of the directory keeps the contract that the Win32 folders keep on real
// files (tests/win32/directory_win32_test.cpp runs the same suite).
#include "../support/directory_contract.h"
#include "../support/memory_directory.h"

namespace velmora::testing {
namespace {

// Adapts the in-memory directory to what the shared suite calls. There is no base class: the suite
// takes this type as a template parameter, so names and signatures here must match its calls or
// the build fails.
class MemoryEnvironment {
public:
    // The outside folder is a sibling of the cookie folder under one parent, so harm done through
    // a link shows apart from changes in the folder itself.
    MemoryEnvironment() {
        directory_.AddVolumeRoot("C:\\");
        directory_.AddFolder(kParent);
        directory_.AddFolder(kFolder);
        directory_.AddFolder(kOutside);
    }
    Directory& Dir() { return directory_; }
    Text FolderPath() { return kFolder; }
    // Also the path under which a subfolder's own contents are kept: MakeFolder registers it,
    // MakeSubfolderFile and SubfolderContentOf use it again, so u"sub" is C:\scratch\cookies\sub
    // in all three.
    Text PathOf(const std::u16string& name) { return kFolder + ("\\" + TextFromUtf16(name)); }
    Text RootPath() { return "C:\\"; }

    void MakeFile(const std::u16string& name, const std::string& content, unsigned attributes) {
        directory_.AddFile(kFolder, name, content, attributes);
    }
    void MakeFolder(const std::u16string& name, unsigned attributes) {
        directory_.AddSubfolder(kFolder, name, PathOf(name), attributes);
    }
    void MakeSubfolderFile(const std::u16string& folder, const std::u16string& name, const std::string& content) {
        directory_.AddFile(PathOf(folder), name, content);
    }
    void MakeParentFile(const std::u16string& name, const std::string& content) {
        directory_.AddFile(kParent, name, content);
    }
    void MakeOutsideFile(const std::u16string& name, const std::string& content, unsigned attributes) {
        directory_.AddFile(kOutside, name, content, attributes);
    }
    void LinkToOutsideFile(const std::u16string& link, const std::u16string& outsideName) {
        directory_.AddLink(kFolder, link, kOutside + ("\\" + TextFromUtf16(outsideName)));
    }
    // Builds the target before the link, together with the kept.txt that OutsideFolderContent
    // reads back; the constructor does not make this folder.
    void LinkToOutsideFolder(const std::u16string& link) {
        directory_.AddSubfolder(kOutside, u"folder", kOutsideFolder);
        directory_.AddFile(kOutsideFolder, u"kept.txt", "kept");
        directory_.AddLink(kFolder, link, kOutsideFolder);
    }

    // True for an entry of any kind, a link or folder included, whereas ContentOf gives nullopt
    // for those.
    bool Exists(const std::u16string& name) { return directory_.Find(kFolder, name) != nullptr; }
    std::optional<std::string> ContentOf(const std::u16string& name) { return Content(kFolder, name); }
    std::optional<std::string> SubfolderContentOf(const std::u16string& folder, const std::u16string& name) {
        return Content(PathOf(folder), name);
    }
    std::optional<std::string> ParentContentOf(const std::u16string& name) { return Content(kParent, name); }
    std::optional<std::string> OutsideContentOf(const std::u16string& name) { return Content(kOutside, name); }
    std::optional<std::string> OutsideFolderContent() { return Content(kOutsideFolder, u"kept.txt"); }
    // The entry must exist: Find gives null for an unknown name, and the result is dereferenced
    // here.
    unsigned AttributesOf(const std::u16string& name) { return directory_.Find(kFolder, name)->attributes; }
    unsigned OutsideAttributesOf(const std::u16string& name) { return directory_.Find(kOutside, name)->attributes; }
    // The caller must keep the returned holder for as long as the file should count as open.
    auto HoldWithoutDeleteSharing(const std::u16string& name) {
        return directory_.HoldWithoutDeleteSharing(kFolder, name);
    }
    auto HoldSharingDeletion(const std::u16string& name) { return directory_.HoldSharingDeletion(kFolder, name); }

private:
    // nullopt means no regular file of that name; an empty file gives an empty string, so the two
    // stay apart.
    std::optional<std::string> Content(const Text& folder, const std::u16string& name) const {
        const auto* entry = directory_.Find(folder, name);
        if (!entry || entry->kind != MemoryDirectory::Entry::Kind::File) return std::nullopt;
        return entry->content;
    }

    static inline const Text kParent = "C:\\scratch";
    static inline const Text kFolder = "C:\\scratch\\cookies";
    static inline const Text kOutside = "C:\\scratch\\outside";
    static inline const Text kOutsideFolder = "C:\\scratch\\outside\\folder";
    MemoryDirectory directory_;
};

// Runs each test of the suite with this environment; "Memory" becomes a prefix of their names.
INSTANTIATE_TYPED_TEST_SUITE_P(Memory, DirectoryContract, MemoryEnvironment);

}  // namespace
}  // namespace velmora::testing
