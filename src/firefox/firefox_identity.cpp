#include "firefox/firefox_identity.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>
#include <optional>
#include <utility>

#include "catalogue/catalogue.h"
#include "firefox/defaults_file.h"
#include "firefox/override_rewrite.h"
#include "firefox/preference_reader.h"
#include "platform/errors.h"

namespace velmora {

namespace {

constexpr std::uint32_t kAccessDenied = 5;
constexpr std::uint32_t kPathNotFound = 3;
constexpr char kBuiltIn[] = "встроенный в браузер";

// The three choices as typed. Each box is read once: under Wine every message to a box that
// completes typing costs a few round trips to the wineserver, a large part of a small rewrite.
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

// The temporary file takes the defaults file's place only whole: a refusal leaves the defaults
// file as it was. Windows will not replace a read-only file but some file systems would, so the
// attribute is asked first and answered the way Windows does.
void PutInPlace(FileSystem& files, ReplacementFile& temporaryFile, const Text& defaultsFile) {
    if (files.IsReadOnly(defaultsFile)) throw IoError(kAccessDenied);
    temporaryFile.PutInPlace();
}

// What stands in the temporary file's place and is not an old temporary file that the run may
// remove: a link, a folder, a file with another name besides.
Text ForeignTemporaryEntryMessage(const Text& temporaryFile) {
    return "На месте временного файла «" + temporaryFile +
           "» находится ссылка, папка или файл с несколькими именами. Ничего не изменено: удалите его и "
           "повторите попытку.";
}

// Every Firefox since 4.0 keeps its own defaults in omni.ja and reads each *.js file of
// defaults\pref\ beside it; none ships a firefox.js there any more. A folder that holds the
// place of firefox.js still makes the path a wrong one.
bool IsFirefoxInstallationWithoutDefaultsFile(FileSystem& files, const Text& folder, const Text& defaultsFile) {
    return files.FileExists(folder + "omni.ja") && files.FolderExists(folder + "defaults\\pref") &&
           !files.FolderExists(defaultsFile);
}

constexpr char kWrongFolder[] = "Неверный путь к Firefox";
constexpr char kSuccess[] = "Даные успешно ИЗМЕНЕНЫ...";

Text DefaultsFolderOf(const Text& folder) { return folder + "defaults\\pref"; }
Text DefaultsFileOf(const Text& folder) { return DefaultsFolderOf(folder) + "\\firefox.js"; }

// Writes the defaults file anew with `bytes` through a temporary file beside it that is the
// program's own (FileSystem::CreateReplacement), which takes the old file's place in one step.
// False, with the message shown and nothing changed, when something else stands in the temporary
// file's place.
bool WriteDefaultsFile(FileSystem& files, Dialogs& dialogs, const Text& folder, const std::string& bytes) {
    const Text defaultsFile = DefaultsFileOf(folder);
    const Text temporaryFile = defaultsFile + ".tmp";
    // Whatever ends the run before the file is in place (a refused file, a full disk), the
    // half-written copy goes with its owner: on a full disk it holds the very space the user needs
    // back.
    const std::unique_ptr<ReplacementFile> output = files.CreateReplacement(temporaryFile, defaultsFile);
    if (!output) {
        dialogs.ShowMessage(ForeignTemporaryEntryMessage(temporaryFile));
        return false;
    }
    output->Write(bytes.data(), bytes.size());
    output->Close();
    PutInPlace(files, *output, defaultsFile);
    return true;
}

// Removes the defaults file as the entry itself. False when it is no plain file (a link, a
// reparse point), which is then left for the rewrite to replace.
bool RemoveDefaultsFile(FileSystem& files, Directory& directory, const Text& folder) {
    const Text defaultsFile = DefaultsFileOf(folder);
    // The folder would clear the attribute to remove the file; Windows refuses, and so does this.
    if (files.IsReadOnly(defaultsFile)) throw IoError(kAccessDenied);
    const std::unique_ptr<Folder> pref = directory.OpenFolder(DefaultsFolderOf(folder));
    if (!pref) throw IoError(kPathNotFound);
    switch (pref->RemoveFile(u"firefox.js")) {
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


// The statements of a file that are neither Velmora's override nor its null preferences, as
// Firefox reads them, and the line of each.
struct OtherStatement {
    std::string key;
    std::size_t line;
};
std::vector<OtherStatement> OthersOf(const std::string& bytes) {
    std::vector<OtherStatement> others;
    for (const auto& s : ReadPreferences(bytes).statements) {
        if (s.name == kOverrideName) continue;
        if (s.value == "null" && std::find(kNullPreferenceLines.begin(), kNullPreferenceLines.end(),
                                           "pref(\"" + s.name + "\", \"null\");") != kNullPreferenceLines.end())
            continue;
        std::string key = std::to_string(static_cast<int>(s.specifier)) + '\0' + s.name + '\0' +
                          std::to_string(static_cast<int>(s.type)) + '\0' + s.value + '\0' +
                          std::to_string(s.number) + (s.boolean ? "t" : "f") + (s.sticky ? "s" : "-") +
                          (s.locked ? "l" : "-");
        others.push_back({std::move(key), s.line});
    }
    return others;
}

// The line of the first statement Firefox would read otherwise after the change; nothing when
// every one stays.
std::optional<std::size_t> FirstOtherChanged(const std::string& before, const std::string& after) {
    const auto old = OthersOf(before), now = OthersOf(after);
    for (std::size_t i = 0; i < old.size(); ++i)
        if (i >= now.size() || old[i].key != now[i].key) return old[i].line;
    if (now.size() > old.size()) return now[old.size()].line;
    return std::nullopt;
}

const char kNothingChanged[] = " Ничего не изменено.";

Text LineText(std::size_t line) { return std::to_string(line); }

// The files of defaults\pref as Firefox would find them with `defaults` as firefox.js.
std::vector<PreferenceFile> WithDefaultsFile(std::vector<PreferenceFile> others, const std::string& defaults) {
    std::erase_if(others, [](const PreferenceFile& file) { return IsDefaultsFileName(file.name); });
    others.push_back({"firefox.js", defaults});
    return others;
}

// Why Firefox would not use exactly `expected` from the new firefox.js among the other files,
// as the message to show; nothing when it would. `firefox36` asks the same of Firefox up to 3.6.
std::optional<Text> ApplyRefusal(const std::string& before, const std::string& after, std::string_view overrideLine,
                                 const std::vector<PreferenceFile>& prefFiles, const std::string& expected,
                                 bool firefox36) {
    if (const auto line = FirstOtherChanged(before, after))
        return "Firefox прочёл бы другие настройки файла «firefox.js» иначе (строка " + LineText(*line) + ")." +
               kNothingChanged;
    const std::optional<OverrideSetting> setting = OverrideFirefoxUses(prefFiles);
    if (!setting || setting->value != expected || !IsDefaultsFileName(setting->file)) {
        if (setting && !IsDefaultsFileName(setting->file))
            return "Firefox возьмёт User-Agent из файла «" + setting->file + "» (строка " + LineText(setting->line) +
                   "), а Velmora меняет только firefox.js." + kNothingChanged;
        const PreferenceReading reading = ReadPreferences(after);
        const std::size_t written = after.rfind(overrideLine);
        if (reading.stop < after.size() && written != std::string::npos && written >= reading.stop) {
            return "Firefox не прочтёт новый User-Agent: для него файл «firefox.js» кончается нулевым байтом в строке " +
                   LineText(LineOf(after, reading.stop)) + "." + kNothingChanged;
        }
        for (const auto& error : reading.errors)
            if (written != std::string::npos && error.begin <= written && error.end > written)
                return "Firefox не прочтёт новый User-Agent: запись файла «firefox.js» со строки " +
                       LineText(error.line) + " не закрыта." + kNothingChanged;
        // Another file made the preference a number or a boolean, or locked it, before firefox.js.
        for (const PreferenceFile* file : InReadingOrder(prefFiles)) {
            if (IsDefaultsFileName(file->name)) break;
            for (const auto& statement : ReadPreferences(file->bytes).statements)
                if (statement.name == kOverrideName && statement.specifier != PreferenceSpecifier::UserPref)
                    return "Firefox возьмёт User-Agent из файла «" + file->name + "» (строка " +
                           LineText(statement.line) + "), а Velmora меняет только firefox.js." + kNothingChanged;
        }
        return Text("Firefox не прочтёт новый User-Agent из файла «firefox.js».") + kNothingChanged;
    }
    if (firefox36) {
        const auto old = OverrideFirefoxUses(prefFiles, PreferenceDialect::Firefox36);
        if (!old || old->value != expected) {
            const PreferenceReading reading = ReadPreferencesAsFirefox36(after);
            const std::size_t line = reading.errors.empty() ? (old ? old->line : 1) : reading.errors.front().line;
            return "Firefox до версии 3.6 прочтёт файл «firefox.js» иначе (строка " + LineText(line) + ")." +
                   kNothingChanged;
        }
    }
    return std::nullopt;
}

// The other files of defaults\pref, and firefox.js as it is now (empty when there is none).
struct PrefFolderNow {
    std::vector<PreferenceFile> files;
    std::string defaults;
};
PrefFolderNow ReadPrefFolderNow(FileSystem& files, Directory& directory, const Text& folder, bool defaultsExists) {
    PrefFolderNow now;
    now.files = ReadPreferenceFolder(files, directory, folder);
    std::erase_if(now.files, [](const PreferenceFile& file) { return IsDefaultsFileName(file.name); });
    if (defaultsExists) now.defaults = ReadWholeFile(files, DefaultsFileOf(folder));
    return now;
}

}  // namespace

void ApplyFirefoxIdentity(FirefoxPage& page, FileSystem& files, Directory& directory, Dialogs& dialogs) {
    const std::optional<Choices> choices = ReadChoices(page, dialogs);
    if (!choices || ReportUnwritableChoice(*choices, dialogs)) return;

    const Text folder = NormaliseFirefoxFolder(page.Edit1);
    const Text defaultsFile = DefaultsFileOf(folder);
    const bool defaultsExists = files.FileExists(defaultsFile);
    if (!defaultsExists && !IsFirefoxInstallationWithoutDefaultsFile(files, folder, defaultsFile))
        return dialogs.ShowMessage(kWrongFolder);

    // The line and the whole new file are made, and read back as Firefox reads them, before the
    // first byte is written.
    const Text token = PlatformTokenFor(choices->ffos);
    const Text overrideLine = OverrideLineFor(choices->ffua, choices->ffbr, token);
    const Text expected = choices->ffua + " (" + choices->ffbr + "; " + token + ")";
    const PrefFolderNow now = ReadPrefFolderNow(files, directory, folder, defaultsExists);
    const std::string after = RewriteForOverride(now.defaults, overrideLine);
    // Firefox 4.0 and later keep their own defaults in omni.ja (omni.jar before 10.0); without
    // either the installation may be one whose reader stopped at a file's first error.
    const bool firefox36 = !files.FileExists(folder + "omni.ja") && !files.FileExists(folder + "omni.jar");
    if (const auto refusal = ApplyRefusal(now.defaults, after, overrideLine, WithDefaultsFile(now.files, after),
                                          expected, firefox36))
        return dialogs.ShowMessage(*refusal);
    if (WriteDefaultsFile(files, dialogs, folder, after)) dialogs.ShowMessage(kSuccess);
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
    const bool defaultsExists = files.FileExists(defaultsFile);
    if (!defaultsExists && !IsFirefoxInstallationWithoutDefaultsFile(files, folder, defaultsFile))
        return dialogs.ShowMessage(kWrongFolder);
    const PrefFolderNow now = ReadPrefFolderNow(files, directory, folder, defaultsExists);
    // Read first, so that a file without Velmora's statements is not written at all.
    const RemovedStatements found = RemoveOverrideStatements(now.defaults);
    if (!found.removed) {
        const Text shown = OverrideShown(now.files);
        return dialogs.ShowMessage(shown == kBuiltIn ? Text("Firefox уже использует собственный User-Agent")
                                                     : "Firefox уже использует User-Agent: " + shown);
    }
    if (const auto line = FirstOtherChanged(now.defaults, found.bytes))
        return dialogs.ShowMessage("Firefox прочёл бы другие настройки файла «firefox.js» иначе (строка " +
                                   LineText(*line) + ")." + kNothingChanged);

    // Velmora made this file in an installation that ships none: with its statements gone, so
    // goes the file, and the installation is as it was found.
    const bool removeWhenEmpty = found.bytes.empty() && files.FileExists(folder + "omni.ja");
    if (!removeWhenEmpty || !RemoveDefaultsFile(files, directory, folder)) {
        if (!WriteDefaultsFile(files, dialogs, folder, found.bytes)) return;
    }
    dialogs.ShowMessage(kSuccess);
}

}  // namespace velmora
