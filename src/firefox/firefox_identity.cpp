#include "firefox/firefox_identity.h"

#include <optional>
#include <utility>

#include "catalogue/catalogue.h"
#include "firefox/defaults_file.h"
#include "firefox/line_model.h"
#include "platform/errors.h"

namespace velmora {

namespace {

constexpr std::uint32_t kAccessDenied = 5;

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

// The defaults file of an installation that has none reads as an empty one, so it gets the
// five lines that any file without an override line gets.
class NoDefaultsFile final : public InputFile {
public:
    std::size_t Read(char*, std::size_t) override { return 0; }
    void Seek(std::uint64_t) override {}
    void Close() override {}
};

std::unique_ptr<InputFile> OpenDefaults(FileSystem& files, const Text& defaultsFile, bool exists) {
    if (exists) return files.OpenForReading(defaultsFile);
    return std::make_unique<NoDefaultsFile>();
}

}  // namespace

void ApplyFirefoxIdentity(FirefoxPage& page, FileSystem& files, Dialogs& dialogs) {
    const std::optional<Choices> choices = ReadChoices(page, dialogs);
    if (!choices || ReportUnwritableChoice(*choices, dialogs)) return;

    const Text folder = NormaliseFirefoxFolder(page.Edit1);
    const Text defaultsFile = folder + "defaults\\pref\\firefox.js";
    const Text temporaryFile = folder + "defaults\\pref\\firefox.js.tmp";
    const bool defaultsExists = files.FileExists(defaultsFile);
    if (!defaultsExists && !IsFirefoxInstallationWithoutDefaultsFile(files, folder, defaultsFile)) {
        dialogs.ShowMessage("Неверный путь к Firefox");
        return;
    }

    // The line is made, in the file's encoding, before the first byte is written.
    const Text overrideLine = OverrideLineFor(choices->ffua, choices->ffbr, PlatformTokenFor(choices->ffos));

    // Whatever ends the run before the file is in place (a refused file, a full disk, memory), the
    // half-written copy goes with its owner: on a full disk it holds the very space the user needs
    // back. The input closes with its owner too, so a failed run leaves nothing open that would
    // make the next one fail.
    const std::unique_ptr<ReplacementFile> output = files.CreateReplacement(temporaryFile, defaultsFile);
    if (!output) {
        dialogs.ShowMessage(ForeignTemporaryEntryMessage(temporaryFile));
        return;
    }
    const std::unique_ptr<InputFile> input = OpenDefaults(files, defaultsFile, defaultsExists);

    LineReader reader(*input);
    LineWriter writer(*output);
    RewriteDefaultsLines(reader, writer, overrideLine);
    writer.Close();
    input->Close();

    PutInPlace(files, *output, defaultsFile);
    dialogs.ShowMessage("Даные успешно ИЗМЕНЕНЫ...");
}

}  // namespace velmora
