#include "firefox/firefox_identity.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>
#include <optional>
#include <utility>

#include "catalogue/catalogue.h"
#include "firefox/defaults_file.h"
#include "firefox/line_model.h"
#include "firefox/preference_reader.h"
#include "platform/errors.h"

namespace velmora {

namespace {

constexpr std::uint32_t kAccessDenied = 5;
constexpr std::uint32_t kPathNotFound = 3;
constexpr char kBuiltIn[] = "встроенный в браузер";

// The three choices as typed. Each box is read once: under Wine every message to a box that
// completes typing takes round trips to the wineserver.
struct Choices {
    Text ffua, ffos, ffbr;
};

// The choices, read in the boxes' order up to the first one left empty, which is reported by its
// message (only emptiness counts); nothing then.
std::optional<Choices> ReadChoices(const FirefoxPage& page, Dialogs& dialogs) {
    Choices choices;
    choices.ffua = page.ffua.GetText();
    if (choices.ffua.empty()) {
        dialogs.ShowMessage("Вы забыли указать User-Agent");
        return std::nullopt;
    }
    choices.ffos = page.ffos.GetText();
    if (choices.ffos.empty()) {
        dialogs.ShowMessage("Вы забыли указать Операционную Систему");
        return std::nullopt;
    }
    choices.ffbr = page.ffbr.GetText();
    if (choices.ffbr.empty()) {
        dialogs.ShowMessage("Вы забыли указать версию браузера");
        return std::nullopt;
    }
    return choices;
}

// The first choice that the override line could not carry as typed: a control character (a line
// end would split the line, a Ctrl-Z would end the file for the next reader, DEL and the C1 set
// have no place in a User-Agent), or a half of a surrogate pair, which Firefox's preference
// reader refuses along with the whole line.
bool ReportUnwritableChoice(const Choices& choices, Dialogs& dialogs) {
    for (const auto& [text, name] : {std::pair<const Text*, const char*>{&choices.ffua, "User-Agent"},
                                     {&choices.ffos, "Операционная система"},
                                     {&choices.ffbr, "Версия Браузера"}}) {
        if (HoldsControlCharacter(*text) || HoldsUnpairedSurrogate(*text)) {
            dialogs.ShowMessage(Text("Недопустимый символ в поле «") + name + "»");
            return true;
        }
    }
    return false;
}

// The folder as Edit1 shows it from now on: with a final backslash.
Text NormaliseFirefoxFolder(TextBox& edit) {
    Text folder = edit.GetText();
    if (folder.empty() || folder.back() != '\\') {
        folder += '\\';
        edit.SetText(folder);
    }
    return folder;
}

// What stands in the temporary file's place and is not an old temporary file that the run may
// remove: a link, a folder, a file with another name besides.
Text ForeignTemporaryEntryMessage(const Text& temporaryFile) {
    return "На месте временного файла «" + temporaryFile +
           "» находится ссылка, папка или файл с несколькими именами. Ничего не изменено: удалите его и "
           "повторите попытку.";
}

// The new file went into another folder than the one it was made in: another program made the
// folder's path lead elsewhere while it moved into place.
Text MovedElsewhereMessage(const Text& defaultsFile) {
    return "Папку файла «" + defaultsFile +
           "» подменили во время записи: новый файл оказался в другой папке. Проверьте папку и повторите "
           "попытку.";
}

// Every Firefox since 4.0 keeps its own defaults in omni.ja and reads each *.js file of
// defaults\pref\ beside it; none ships a firefox.js there any more. A folder that holds the
// place of firefox.js still makes the path a wrong one.
bool IsFirefoxInstallationWithoutDefaultsFile(FileSystem& files, const Text& folder, const Text& defaultsFile) {
    return files.FileExists(folder + "omni.ja") && files.FolderExists(folder + "defaults\\pref") &&
           !files.FolderExists(defaultsFile);
}

// The defaults file of an installation that has none reads as an empty one, so it gets the
// five lines that any file without an override line gets.
class NoDefaultsFile final : public InputFile {
public:
    std::size_t Read(char*, std::size_t) override { return 0; }
    void Close() override {}
};

// The old file is read from the folder the temporary file was made in, whatever its path leads to
// by now.
std::unique_ptr<InputFile> OpenDefaults(ReplacementFile& output, bool exists) {
    if (exists) return output.OpenTarget();
    return std::make_unique<NoDefaultsFile>();
}

constexpr char kWrongFolder[] = "Неверный путь к Firefox";
constexpr char kSuccess[] = "Даные успешно ИЗМЕНЕНЫ...";

Text DefaultsFolderOf(const Text& folder) { return folder + "defaults\\pref"; }
Text DefaultsFileOf(const Text& folder) { return DefaultsFolderOf(folder) + "\\firefox.js"; }

// What the rewrite does to the lines, from the old file's to the new one's.
using LineRule = std::function<void(LineReader&, LineWriter&)>;

// Writes the defaults file anew through a temporary file beside it that is the program's own
// (FileSystem::CreateReplacement): `rule` copies the old file's lines (none when it does not
// exist) into it, and it takes the old file's place in one step. False, with the message shown,
// when something else stands in the temporary file's place (nothing is changed then), or when the
// new file went into another folder than the one it was made in.
bool RewriteDefaultsFile(FileSystem& files, Dialogs& dialogs, const Text& folder, bool defaultsExists,
                         const LineRule& rule) {
    const Text defaultsFile = DefaultsFileOf(folder);
    const Text temporaryFile = defaultsFile + ".tmp";
    // Whatever ends the run before the file is in place (a refused file, a full disk, memory), the
    // half-written copy goes with its owner: on a full disk it holds the very space the user needs
    // back. The input closes with its owner too, so a failed run leaves nothing open that would
    // make the next one fail.
    const std::unique_ptr<ReplacementFile> output = files.CreateReplacement(temporaryFile, defaultsFile);
    if (!output) {
        dialogs.ShowMessage(ForeignTemporaryEntryMessage(temporaryFile));
        return false;
    }
    const std::unique_ptr<InputFile> input = OpenDefaults(*output, defaultsExists);

    LineReader reader(*input);
    LineWriter writer(*output);
    rule(reader, writer);
    writer.Close();
    input->Close();

    // Only whole: a refusal leaves the defaults file as it was.
    if (output->PutInPlace()) return true;
    dialogs.ShowMessage(MovedElsewhereMessage(defaultsFile));
    return false;
}

// Writes nowhere: for reading the lines a rule would keep without writing them.
class NoOutput final : public OutputFile {
public:
    void Write(const char*, std::size_t) override {}
    void Close() override {}
};

// What taking the identity lines out of the file would do, without writing anything.
RemovedLines ScanIdentityLines(FileSystem& files, const Text& defaultsFile) {
    const std::unique_ptr<InputFile> input = files.OpenForReading(defaultsFile);
    NoOutput nowhere;
    LineReader reader(*input);
    LineWriter writer(nowhere);
    const RemovedLines found = RemoveIdentityLines(reader, writer);
    input->Close();
    return found;
}

// Removes the defaults file as the entry itself. False when it is no plain file (a link, a
// reparse point), which is then left for the rewrite to replace.
bool RemoveDefaultsFile(Directory& directory, const Text& folder) {
    const std::unique_ptr<Folder> pref = directory.OpenFolder(DefaultsFolderOf(folder));
    if (!pref) throw IoError(kPathNotFound);
    // Windows refuses to remove a read-only file, and so does this, as Apply refuses to replace it.
    switch (pref->RemoveFile(u"firefox.js", ReadOnlyFiles::Refused)) {
        case Removal::Removed:
        case Removal::Missing: return true;
        case Removal::Refused: throw IoError(kAccessDenied);
        case Removal::Folder:
        case Removal::Elsewhere: return false;
    }
    return false;
}

// The whole of a file's bytes.
std::string ReadWholeFile(FileSystem& files, const Text& path) {
    const std::unique_ptr<InputFile> input = files.OpenForReading(path);
    std::string bytes;
    std::vector<char> buffer(64 * 1024);
    while (const std::size_t read = input->Read(buffer.data(), buffer.size())) bytes.append(buffer.data(), read);
    input->Close();
    return bytes;
}

// firefox.js in any case: the name the file system gives the defaults file Velmora writes.
bool IsDefaultsFileName(std::string_view name) {
    constexpr std::string_view kName = "firefox.js";
    if (name.size() != kName.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
        if (c != kName[i]) return false;
    }
    return true;
}

// Every file of <folder>defaults\pref that Firefox reads: each entry whose name ends in .js and
// that is a file (Firefox cannot read a folder of such a name either), by its listed name.
std::vector<PreferenceFile> ReadPreferenceFolder(FileSystem& files, Directory& directory, const Text& folder) {
    std::vector<PreferenceFile> found;
    const std::unique_ptr<Folder> pref = directory.OpenFolder(DefaultsFolderOf(folder));
    if (!pref) return found;
    std::u16string name;
    while (pref->Next(name)) {
        Text text = TextFromUtf16(name);
        if (!IsPreferenceFileName(text)) continue;
        const Text path = DefaultsFolderOf(folder) + "\\" + text;
        if (!files.FileExists(path)) continue;
        found.push_back({std::move(text), ReadWholeFile(files, path)});
    }
    return found;
}

// What Показать User-Agent says of the override the files give Firefox: its text, with the
// file's name after it when that is not firefox.js.
Text OverrideShown(const std::vector<PreferenceFile>& prefFiles) {
    const std::optional<OverrideSetting> setting = OverrideFirefoxUses(prefFiles);
    if (!setting) return kBuiltIn;
    Text shown = PreferenceText(setting->value);
    if (!IsDefaultsFileName(setting->file)) shown += " (файл " + setting->file + ")";
    return shown;
}

}  // namespace

void ApplyFirefoxIdentity(FirefoxPage& page, FileSystem& files, Dialogs& dialogs) {
    const std::optional<Choices> choices = ReadChoices(page, dialogs);
    if (!choices || ReportUnwritableChoice(*choices, dialogs)) return;

    const Text folder = NormaliseFirefoxFolder(page.Edit1);
    const Text defaultsFile = DefaultsFileOf(folder);
    const bool defaultsExists = files.FileExists(defaultsFile);
    if (!defaultsExists && !IsFirefoxInstallationWithoutDefaultsFile(files, folder, defaultsFile))
        return dialogs.ShowMessage(kWrongFolder);

    // The line is made, in the file's encoding, before the first byte is written.
    const Text overrideLine = OverrideLineFor(choices->ffua, choices->ffbr, PlatformTokenFor(choices->ffos));
    const bool written = RewriteDefaultsFile(
        files, dialogs, folder, defaultsExists,
        [&](LineReader& reader, LineWriter& writer) { RewriteDefaultsLines(reader, writer, overrideLine); });
    if (written) dialogs.ShowMessage(kSuccess);
}

Text FirefoxUserAgentShown(const Text& typed, FileSystem& files, Directory& directory) {
    const Text folder = typed.empty() || typed.back() != '\\' ? typed + '\\' : typed;
    const Text defaultsFile = DefaultsFileOf(folder);
    if (!files.FileExists(defaultsFile) && !IsFirefoxInstallationWithoutDefaultsFile(files, folder, defaultsFile))
        return kWrongFolder;
    return OverrideShown(ReadPreferenceFolder(files, directory, folder));
}

void ResetFirefoxIdentity(TextBox& folderBox, FileSystem& files, Directory& directory, Dialogs& dialogs) {
    if (!dialogs.Ask("Вернуть Firefox его собственный User-Agent?", "Сбросить Firefox")) return;

    const Text folder = NormaliseFirefoxFolder(folderBox);
    const Text defaultsFile = DefaultsFileOf(folder);
    if (!files.FileExists(defaultsFile)) {
        if (!IsFirefoxInstallationWithoutDefaultsFile(files, folder, defaultsFile))
            return dialogs.ShowMessage(kWrongFolder);
        return dialogs.ShowMessage(kSuccess);  // nothing of Velmora's there
    }
    // Read first, so that a file without the lines is not written at all.
    const RemovedLines found = ScanIdentityLines(files, defaultsFile);
    if (found.removed == 0) return dialogs.ShowMessage(kSuccess);

    // Velmora made this file in an installation that ships none: with its lines gone, so goes
    // the file, and the installation is as it was found.
    const bool removeWhenEmpty = !found.kept && files.FileExists(folder + "omni.ja");
    if (!removeWhenEmpty || !RemoveDefaultsFile(directory, folder)) {
        const bool written =
            RewriteDefaultsFile(files, dialogs, folder, true,
                                [](LineReader& reader, LineWriter& writer) { RemoveIdentityLines(reader, writer); });
        if (!written) return;
    }
    dialogs.ShowMessage(kSuccess);
}

}  // namespace velmora
