// What Windows reads from velmora.exe before a line of it runs: the version information shown in
// the file's properties and in the task manager, the manifest that picks comctl32 6 and the
// execution level, the icon Explorer shows, and the image header's flags. Read through the same calls Windows uses, from the
// velmora.exe built beside this test program.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/resource.h"
#include "../support/windows_probe.h"

namespace {

// Checks the resources of the built executable from two sides: as raw bytes, and as the system
// interprets them. The version tests query a block that the fixture reloads for each test. The
// manifest is searched as plain text and also turned into an activation context, so both its
// wording and its effect are covered. The icon tests walk from the group directory to the images
// it names, then ask LoadImageW for the same sizes. Small owner classes release the module and the
// context when a test ends, even after a failed ASSERT.
std::wstring VelmoraExePath() { return velmora::probe::ProgramFolder() + L"velmora.exe"; }

// Matches the layout of the Translation value, a row of WORD pairs of four bytes each, so the
// queried pointer can be read through it directly.
struct Translation {
    WORD language;
    WORD codePage;
};

class VersionResource : public ::testing::Test {
protected:
    void SetUp() override {
        block_ = velmora::probe::VersionBlock(VelmoraExePath());
        ASSERT_FALSE(block_.empty()) << "no version information in velmora.exe, error " << GetLastError();
    }

    std::wstring StringValue(const wchar_t* name) const { return velmora::probe::VersionString(block_, name); }

    // VerQueryValueW returns pointers into this block and copies nothing, so it must stay alive
    // and unchanged while a test uses them.
    std::vector<unsigned char> block_;
};

TEST_F(VersionResource, FixedPartNamesVersionOneFiveOfAReleaseApplication) {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block_.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // MAKELONG takes the low word first: MAKELONG(5, 1) is 0x00010005, major 1 in the high word
    // and minor 5 in the low one. The LS halves hold the last two parts, both 0, in step with the
    // "1.5.0" strings below.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(5, 1));
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(5, 1));
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
    // A release carries none of the debug, pre-release, patched or private-build marks.
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u);
}

TEST_F(VersionResource, TranslationIsRussianInWindows1251) {
    Translation* translations = nullptr;
    UINT length = 0;
    ASSERT_TRUE(
        VerQueryValueW(block_.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &length));
    // Exactly one pair: a second translation would make the length 8.
    ASSERT_EQ(length, sizeof(Translation));
    EXPECT_EQ(translations[0].language, 0x0419);
    EXPECT_EQ(translations[0].codePage, 1251);
}

TEST_F(VersionResource, StringsNameTheProductItsMakerAndItsLicenceHolder) {
    const struct {
        const wchar_t* name;
        const wchar_t* expected;
    } cases[] = {
        {L"ProductName", L"Velmora"},
        {L"CompanyName", L"Drovik"},
        {L"FileVersion", L"1.5.0"},
        {L"ProductVersion", L"1.5.0"},
        {L"OriginalFilename", L"velmora.exe"},
        {L"InternalName", L"velmora"},
        {L"LegalCopyright", L"Copyright (c) 2026 Drovik and the Velmora contributors"},
    };
    for (const auto& c : cases) {
        // A const wchar_t* would be streamed as an address, so the name goes through a
        // std::wstring to be readable in the failure message.
        EXPECT_EQ(StringValue(c.name), c.expected) << "value " << testing::PrintToString(std::wstring(c.name));
    }
    const std::wstring description = StringValue(L"FileDescription");
    EXPECT_NE(description, L"<missing>");
    // rfind with position 0 can match only at the very start, which makes it a prefix test.
    EXPECT_EQ(description.rfind(L"Velmora", 0), 0u) << "the task manager shows this as the program's name";
}

// A module whose resources can be read but whose code never runs.
class ResourceModule {
public:
    // Loaded as data, the file has no imports resolved and no entry point called. A failed load
    // leaves null, which the tests check through get().
    explicit ResourceModule(const std::wstring& path)
        : module_(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~ResourceModule() {
        if (module_ != nullptr) FreeLibrary(module_);
    }
    ResourceModule(const ResourceModule&) = delete;
    ResourceModule& operator=(const ResourceModule&) = delete;
    HMODULE get() const { return module_; }

private:
    HMODULE module_;
};

// Returns a copy that outlives the module, or an empty string when the resource is missing. The
// length comes from SizeofResource because resource data need not end in a NUL.
std::string ManifestOf(HMODULE module) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST, id 1
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(module, found);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    return bytes == nullptr ? std::string() : std::string(bytes, SizeofResource(module, found));
}

// The value of one attribute in the first element that starts with `tag` and carries `marker`.
std::string AttributeOf(const std::string& xml, const std::string& tag, const std::string& marker,
                        const std::string& attribute) {
    // This is a text search and no XML parser: it expects double quotes and no '>' inside an
    // attribute value. Starting again at `at + 1` moves past an element that lacks the marker,
    // such as an assemblyIdentity with another name.
    for (std::size_t at = xml.find("<" + tag); at != std::string::npos; at = xml.find("<" + tag, at + 1)) {
        const std::string element = xml.substr(at, xml.find('>', at) - at);
        if (element.find(marker) == std::string::npos) continue;
        // The leading space keeps a longer attribute from matching by its tail: "version" is not
        // found inside "manifestVersion".
        const std::size_t name = element.find(" " + attribute + "=\"");
        if (name == std::string::npos) return "<missing>";
        // The 3 stands for the space, the '=' and the opening quote. For "version" the value
        // starts 7 + 3 = 10 characters after the match.
        const std::size_t start = name + attribute.size() + 3;
        return element.substr(start, element.find('"', start) - start);
    }
    return "<no element>";
}

// highestAvailable: an administrator is asked once, at start, for the rights that the
// machine-wide values and Program Files need; a standard user starts the program as before.
TEST(Manifest, AsksForCommonControlsSixAndTheHighestAvailableLevel) {
    ResourceModule exe(VelmoraExePath());
    ASSERT_NE(exe.get(), nullptr) << "velmora.exe not found beside the test, error " << GetLastError();
    const std::string manifest = ManifestOf(exe.get());
    ASSERT_FALSE(manifest.empty()) << "velmora.exe has no RT_MANIFEST resource 1";
    const std::string controls = "Microsoft.Windows.Common-Controls";
    EXPECT_EQ(AttributeOf(manifest, "assemblyIdentity", controls, "version"), "6.0.0.0");
    EXPECT_EQ(AttributeOf(manifest, "assemblyIdentity", controls, "publicKeyToken"), "6595b64144ccf1df");
    EXPECT_EQ(AttributeOf(manifest, "assemblyIdentity", controls, "processorArchitecture"), "x86");
    // The marker is just the name of an attribute the element carries, so the first
    // requestedExecutionLevel having one is taken.
    EXPECT_EQ(AttributeOf(manifest, "requestedExecutionLevel", "level", "level"), "highestAvailable");
    EXPECT_EQ(AttributeOf(manifest, "requestedExecutionLevel", "level", "uiAccess"), "false");
}

// An activation context made from the executable's own manifest, as the loader makes it at start.
class ExecutableActivationContext {
public:
    explicit ExecutableActivationContext(const std::wstring& exe) {
        ACTCTXW request{};
        request.cbSize = sizeof(request);
        // Without this flag lpResourceName is ignored. The id 1 is the same resource that
        // ManifestOf reads.
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = exe.c_str();
        request.lpResourceName = MAKEINTRESOURCEW(1);
        context_ = CreateActCtxW(&request);
    }
    ~ExecutableActivationContext() {
        // CreateActCtxW reports failure with INVALID_HANDLE_VALUE and not with null, so that is
        // the value to test for.
        if (context_ != INVALID_HANDLE_VALUE) ReleaseActCtx(context_);
    }
    ExecutableActivationContext(const ExecutableActivationContext&) = delete;
    ExecutableActivationContext& operator=(const ExecutableActivationContext&) = delete;
    HANDLE get() const { return context_; }

    // The identity of the assembly that the context loads `dll` from, empty when it loads it
    // from the system folder.
    std::wstring AssemblyServing(const wchar_t* dll) const {
        // The string lookup below searches the thread's active context, so this one has to be
        // activated first. The cookie identifies the activation to undo.
        ULONG_PTR cookie = 0;
        if (!ActivateActCtx(context_, &cookie)) return L"<not activated>";
        ACTCTX_SECTION_KEYED_DATA data{};
        data.cbSize = sizeof(data);
        const BOOL redirected =
            FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, dll, &data);
        // Undone before the result is looked at, so that no return path leaves the context active
        // on the test's thread.
        DeactivateActCtx(0, cookie);
        if (!redirected) return {};
        // The lookup gives the index of the assembly that serves the DLL, and the query below uses
        // it to choose which assembly to describe.
        DWORD index = data.ulAssemblyRosterIndex;
        SIZE_T needed = 0;
        // The first call has no buffer and is expected to fail; it is made only to learn the size.
        // The second call fills a buffer of that size.
        QueryActCtxW(0, context_, &index, AssemblyDetailedInformationInActivationContext, nullptr, 0, &needed);
        std::vector<unsigned char> buffer(needed);
        if (needed == 0 || !QueryActCtxW(0, context_, &index, AssemblyDetailedInformationInActivationContext,
                                         buffer.data(), buffer.size(), &needed)) {
            return L"<no assembly information>";
        }
        // The string pointers in this structure lead into the buffer, so the identity is copied
        // out before the buffer goes. Its length is in bytes, hence the division.
        const auto* info = reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(buffer.data());
        return std::wstring(info->lpAssemblyEncodedAssemblyIdentity,
                            info->ulEncodedAssemblyIdentityLength / sizeof(wchar_t));
    }

private:
    HANDLE context_ = INVALID_HANDLE_VALUE;
};

// The manifest as the loader takes it: without the redirection to the version 6 assembly the
// window would get the unthemed version 5 controls.
TEST(Manifest, ActivationContextLoadsCommonControlsFromTheVersionSixAssembly) {
    ExecutableActivationContext context(VelmoraExePath());
    ASSERT_NE(context.get(), INVALID_HANDLE_VALUE)
        << "the manifest makes no activation context, error " << GetLastError();
    const std::wstring identity = context.AssemblyServing(L"comctl32.dll");
    // The comma ends the assembly's name, so a longer name with the same beginning does not pass.
    EXPECT_EQ(identity.rfind(L"Microsoft.Windows.Common-Controls,", 0), 0u) << testing::PrintToString(identity);
    EXPECT_NE(identity.find(L"version=\"6."), std::wstring::npos) << testing::PrintToString(identity);
}

TEST(Manifest, LoaderReadsTheExecutionLevelAsHighestAvailable) {
    ExecutableActivationContext context(VelmoraExePath());
    ASSERT_NE(context.get(), INVALID_HANDLE_VALUE);
    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level{};
    // Here the system has parsed the manifest itself, so a level that the text search finds but
    // the loader does not accept would still fail.
    ASSERT_TRUE(QueryActCtxW(0, context.get(), nullptr, RunlevelInformationInActivationContext, &level, sizeof(level),
                             nullptr));
    EXPECT_EQ(level.RunLevel, ACTCTX_RUN_LEVEL_HIGHEST_AVAILABLE);
    EXPECT_EQ(level.UiAccess, 0u);
}

// Passes the first name out through the caller's pointer and stops the enumeration by returning
// FALSE. EnumResourceNamesW then returns FALSE as well, so its caller looks at the pointer instead
// of the result.
BOOL CALLBACK TakeFirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR out) {
    *reinterpret_cast<const wchar_t**>(out) = name;
    return FALSE;
}

TEST(Icon, FirstIconGroupIsTheProgramsIconAndLoadsAtBothShellSizes) {
    ResourceModule exe(VelmoraExePath());
    ASSERT_NE(exe.get(), nullptr);
    // Explorer shows the first icon group of the file; it must be ours.
    const wchar_t* first = nullptr;
    EnumResourceNamesW(exe.get(), RT_GROUP_ICON, TakeFirstName, reinterpret_cast<LONG_PTR>(&first));
    ASSERT_NE(first, nullptr) << "velmora.exe has no icon";
    // An integer id is carried in the pointer value itself and stays valid after the callback. A
    // string name would not compare as a number, so this is checked first.
    ASSERT_TRUE(IS_INTRESOURCE(first));
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(first), static_cast<ULONG_PTR>(IDI_VELMORA));
    for (int size : {16, 32}) {
        HANDLE icon = LoadImageW(exe.get(), MAKEINTRESOURCEW(IDI_VELMORA), IMAGE_ICON, size, size, 0);
        EXPECT_NE(icon, nullptr) << size << " x " << size;
        // Loaded without LR_SHARED, the icon belongs to the test and has to be destroyed.
        if (icon != nullptr) DestroyIcon(static_cast<HICON>(icon));
    }
}

#pragma pack(push, 2)
// Two-byte packing makes this 4 + 4 + 4 + 2 = 14 bytes, as stored. Default alignment would pad it
// to 16, and the entries after the first would be read from the wrong offsets.
struct GroupIconEntry {  // GRPICONDIRENTRY, as an RT_GROUP_ICON resource holds it
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// A missing resource gives an empty vector, which the size checks in the caller turn into a
// failure.
std::vector<unsigned char> ResourceBytes(HMODULE module, const wchar_t* name, const wchar_t* type) {
    const HRSRC found = FindResourceW(module, name, type);
    if (!found) return {};
    const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
    return data ? std::vector<unsigned char>(data, data + SizeofResource(module, found)) : std::vector<unsigned char>{};
}

// A fingerprint that stands in for a stored copy of the image. The xor comes before the
// multiplication, as FNV-1a requires, and the unsigned product wraps modulo 2^64 by design.
std::uint64_t Fnv1a(const std::vector<unsigned char>& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char b : bytes) hash = (hash ^ b) * 0x100000001b3ull;
    return hash;
}

std::uint32_t BigEndian32(const unsigned char* p) {
    // PNG stores numbers high byte first: 00 00 01 00 gives 256. Each byte is widened before its
    // shift, because a byte promoted to int could overflow when shifted by 24.
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Every size Windows asks for, from the taskbar's 16 to Explorer's 256 (PNG there), each image
// as large as its entry says; the 32 x 32 image is the one the icon has always had.
TEST(Icon, HasAnImageForEverySizeWindowsAsksForAndThe32PixelOneAsItWas) {
    ResourceModule exe(VelmoraExePath());
    ASSERT_NE(exe.get(), nullptr);
    const std::vector<unsigned char> group = ResourceBytes(exe.get(), MAKEINTRESOURCEW(IDI_VELMORA), RT_GROUP_ICON);
    ASSERT_GE(group.size(), 6u);
    // The six-byte header ends with the image count, low byte first at offset 4. For the eight
    // sizes expected below, the whole group is 6 + 8 * 14 = 118 bytes.
    const WORD count = static_cast<WORD>(group[4] | group[5] << 8);
    ASSERT_EQ(group.size(), 6 + count * sizeof(GroupIconEntry));
    std::vector<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        GroupIconEntry entry{};
        // Copied out because the byte vector promises no alignment for the structure's wider
        // fields.
        memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
        // The width is one byte and cannot hold 256, so the format writes 0 for it.
        const int size = entry.width == 0 ? 256 : entry.width;
        SCOPED_TRACE(std::to_string(size) + " pixels");
        sizes.push_back(size);
        EXPECT_EQ(entry.height, entry.width);
        EXPECT_EQ(entry.bitCount, 32);
        const std::vector<unsigned char> image = ResourceBytes(exe.get(), MAKEINTRESOURCEW(entry.id), RT_ICON);
        ASSERT_EQ(image.size(), entry.bytes);
        if (size == 256) {
            // The fields read below end at byte 24: signature 8, chunk length 4, "IHDR" 4, width 4
            // and height 4.
            ASSERT_GE(image.size(), 24u);
            EXPECT_EQ(std::string(image.begin(), image.begin() + 8), "\x89PNG\r\n\x1A\n");
            EXPECT_EQ(std::string(image.begin() + 12, image.begin() + 16), "IHDR");
            EXPECT_EQ(BigEndian32(&image[16]), 256u);
            EXPECT_EQ(BigEndian32(&image[20]), 256u);
        } else {
            ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
            BITMAPINFOHEADER header{};
            memcpy(&header, image.data(), sizeof header);
            EXPECT_EQ(header.biWidth, size);
            EXPECT_EQ(header.biHeight, 2 * size) << "colour image and mask";
            EXPECT_EQ(header.biBitCount, 32);
            // The mask has one bit per pixel, with rows padded to 32 bits: 20 pixels take 4 bytes
            // a row, 48 pixels take 8.
            const std::size_t maskStride = (static_cast<std::size_t>(size) + 31) / 32 * 4;
            // For 32 pixels this is 40 + 4096 + 4 * 32 = 4264, the size checked again below.
            EXPECT_EQ(image.size(), sizeof header + 4u * size * size + maskStride * size);
        }
        if (size == 32) {
            EXPECT_EQ(image.size(), 4264u);
            // A deliberate redraw of this image needs a new hash here; the size would stay the
            // same.
            EXPECT_EQ(Fnv1a(image), 0xbc1c361cc8c2c304ull) << "the 32 x 32 image changed";
        }
        // Windows picks this very image when asked for its size.
        const HANDLE icon = LoadImageW(exe.get(), MAKEINTRESOURCEW(IDI_VELMORA), IMAGE_ICON, size, size, 0);
        ASSERT_NE(icon, nullptr);
        ICONINFO info{};
        // GetIconInfo creates new bitmaps for the caller, so both are deleted below in addition to
        // the icon.
        ASSERT_TRUE(GetIconInfo(static_cast<HICON>(icon), &info));
        BITMAP colour{};
        GetObjectW(info.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(colour.bmWidth, size);
        EXPECT_EQ(colour.bmHeight, size);
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
        DestroyIcon(static_cast<HICON>(icon));
    }
    // The vectors are compared in order, so the entries must also stand in the group from smallest
    // to largest.
    EXPECT_EQ(sizes, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 256}));
}

// IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE: without it, Windows gives a program started in a
// Remote Desktop session its compatibility shims for old programs (a per-user copy of the Windows
// folder, INI files mapped there). The loader reads the flag from the optional header.
TEST(ImageHeader, SaysTheProgramIsTerminalServerAware) {
    std::ifstream file(std::filesystem::path(VelmoraExePath()), std::ios::binary);
    const std::vector<char> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GE(image.size(), sizeof(IMAGE_DOS_HEADER));
    IMAGE_DOS_HEADER dos;
    std::memcpy(&dos, image.data(), sizeof dos);
    ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
    ASSERT_GE(dos.e_lfanew, 0);
    ASSERT_LE(static_cast<std::size_t>(dos.e_lfanew) + sizeof(IMAGE_NT_HEADERS32), image.size());
    IMAGE_NT_HEADERS32 nt;
    std::memcpy(&nt, image.data() + dos.e_lfanew, sizeof nt);
    ASSERT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
    ASSERT_EQ(nt.OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
    EXPECT_EQ(nt.OptionalHeader.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE, 0x8000);
    EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

}  // namespace
