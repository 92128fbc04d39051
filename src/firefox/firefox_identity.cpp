#include "firefox/firefox_identity.h"

#include <utility>

#include "catalogue/catalogue.h"
#include "firefox/defaults_file.h"
#include "firefox/line_model.h"
#include "platform/errors.h"

namespace velmora {

namespace {

constexpr std::uint32_t kAccessDenied = 5;

// The first choice left empty, by its message; only emptiness counts.
bool ReportMissingChoice(const FirefoxPage& page, Dialogs& dialogs) {
    if (page.ffua.GetText().empty()) {
        dialogs.ShowMessage("Вы забыли указать User-Agent");
        return true;
    }
    if (page.ffos.GetText().empty()) {
        dialogs.ShowMessage("Вы забыли указать Операционную Систему");
        return true;
    }
    if (page.ffbr.GetText().empty()) {
        dialogs.ShowMessage("Вы забыли указать версию браузера");
        return true;
    }
    return false;
}

// The first choice that the override line could not carry as typed: a control character (a line
// end would split the line, a Ctrl-Z would end the file for the next reader, DEL and the C1 set
// have no place in a User-Agent), or a half of a surrogate pair, which Firefox's preference
// reader refuses along with the whole line.
bool ReportUnwritableChoice(const FirefoxPage& page, Dialogs& dialogs) {
    for (const auto& [box, name] : {std::pair<const TextBox*, const char*>{&page.ffua, "User-Agent"},
                                    {&page.ffos, "Операционная система"},
                                    {&page.ffbr, "Версия Браузера"}}) {
        const Text text = box->GetText();
        if (HoldsControlCharacter(text) || HoldsUnpairedSurrogate(text)) {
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
    if (ReportMissingChoice(page, dialogs) || ReportUnwritableChoice(page, dialogs)) return;

    const Text folder = NormaliseFirefoxFolder(page.Edit1);
    const Text defaultsFile = folder + "defaults\\pref\\firefox.js";
    const Text temporaryFile = folder + "defaults\\pref\\firefox.js.tmp";
    const bool defaultsExists = files.FileExists(defaultsFile);
    if (!defaultsExists && !IsFirefoxInstallationWithoutDefaultsFile(files, folder, defaultsFile)) {
        dialogs.ShowMessage("Неверный путь к Firefox");
        return;
    }

    // The line is made, in the file's encoding, before the first byte is written.
    const Text overrideLine =
        OverrideLineFor(page.ffua.GetText(), page.ffbr.GetText(), PlatformTokenFor(page.ffos.GetText()));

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
