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

constexpr char kWrongFolder[] = "Неверный путь к Firefox";
constexpr char kSuccess[] = "Даные успешно ИЗМЕНЕНЫ...";

Text DefaultsFolderOf(const Text& folder) { return folder + "defaults\\pref"; }
Text DefaultsFileOf(const Text& folder) { return DefaultsFolderOf(folder) + "\\firefox.js"; }

// The temporary file beside firefox.js that is the program's own (FileSystem::CreateReplacement),
// to take firefox.js's place; null, with the message shown and nothing changed, when something
// else stands in its place.
std::unique_ptr<ReplacementFile> CreateTemporaryFile(FileSystem& files, Dialogs& dialogs, const Text& folder) {
    const Text defaultsFile = DefaultsFileOf(folder);
    const Text temporaryFile = defaultsFile + ".tmp";
    std::unique_ptr<ReplacementFile> output = files.CreateReplacement(temporaryFile, defaultsFile);
    if (!output) dialogs.ShowMessage(ForeignTemporaryEntryMessage(temporaryFile));
    return output;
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

// Every file of <folder>defaults\pref that Firefox reads but firefox.js: each entry whose name
// ends in .js and that is a file (Firefox cannot read a folder of such a name either), by its
// listed name, read whole.
std::vector<PreferenceFile> ReadPreferenceFolder(FileSystem& files, Directory& directory, const Text& folder) {
    std::vector<PreferenceFile> found;
    const std::unique_ptr<Folder> pref = directory.OpenFolder(DefaultsFolderOf(folder));
    if (!pref) return found;
    std::u16string name;
    while (pref->Next(name)) {
        Text text = TextFromUtf16(name);
        if (!IsPreferenceFileName(text) || IsDefaultsFileName(text)) continue;  // firefox.js: read apart
        const Text path = DefaultsFolderOf(folder) + "\\" + text;
        if (!files.FileExists(path)) continue;
        found.push_back({std::move(text), ReadWholeFile(files, path)});
    }
    return found;
}

// A statement Velmora writes itself: the override, or one of its null preferences.
bool IsVelmorasOwn(const PreferenceStatement& s) {
    if (s.name == kOverrideName) return true;
    return s.value == "null" && std::find(kNullPreferenceLines.begin(), kNullPreferenceLines.end(),
                                          "pref(\"" + s.name + "\", \"null\");") != kNullPreferenceLines.end();
}

bool ReadAlike(const PreferenceStatement& a, const PreferenceStatement& b) {
    return a.specifier == b.specifier && a.name == b.name && a.type == b.type && a.value == b.value &&
           a.number == b.number && a.boolean == b.boolean && a.sticky == b.sticky && a.locked == b.locked;
}

// The line (from the reading's start) of the first statement, Velmora's own aside, that Firefox
// reads otherwise in `now` than in `old`, or that only one of them holds; nothing when every
// other statement reads alike.
std::optional<std::size_t> FirstOtherChanged(const PreferenceReading& old, const PreferenceReading& now) {
    auto a = old.statements.begin(), b = now.statements.begin();
    for (;; ++a, ++b) {
        while (a != old.statements.end() && IsVelmorasOwn(*a)) ++a;
        while (b != now.statements.end() && IsVelmorasOwn(*b)) ++b;
        if (a == old.statements.end()) {
            if (b == now.statements.end()) return std::nullopt;
            return b->line;
        }
        if (b == now.statements.end() || !ReadAlike(*a, *b)) return a->line;
    }
}

// Whether no statement read from `bytes` goes on past a line end.
bool EachStatementOnOneLine(std::string_view bytes, const PreferenceReading& reading) {
    return std::none_of(reading.statements.begin(), reading.statements.end(), [&](const PreferenceStatement& s) {
        const std::string_view text = bytes.substr(s.begin, s.end - s.begin);
        return std::any_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; });
    });
}

// The offset of the last `part` in `bytes`; npos when there is none.
std::size_t LastOf(std::string_view bytes, std::string_view part) {
    std::size_t last = std::string_view::npos;
    for (std::size_t at = bytes.find(part); at != std::string_view::npos; at = bytes.find(part, at + 1)) last = at;
    return last;
}

const char kNothingChanged[] = " Ничего не изменено.";

Text LineText(std::size_t line) { return std::to_string(line); }

Text OthersChangedMessage(std::size_t line) {
    return "Firefox прочёл бы другие настройки файла «firefox.js» иначе (строка " + LineText(line) + ")." +
           kNothingChanged;
}

Text OtherFileMessage(const Text& file, std::size_t line) {
    return "Firefox возьмёт User-Agent из файла «" + file + "» (строка " + LineText(line) +
           "), а Velmora меняет только firefox.js." + kNothingChanged;
}

// An input with no bytes: the firefox.js of an installation that has none.
class NoBytes final : public InputFile {
public:
    std::size_t Read(char*, std::size_t) override { return 0; }
    void Close() override {}
};

std::unique_ptr<InputFile> OpenDefaults(FileSystem& files, const Text& folder, bool exists) {
    if (exists) return files.OpenForReading(DefaultsFileOf(folder));
    return std::make_unique<NoBytes>();
}

// The old file as the replacement reads it: from the folder the temporary file was made in,
// whatever its path leads to by now.
std::unique_ptr<InputFile> OpenDefaults(ReplacementFile& output, bool exists) {
    if (exists) return output.OpenTarget();
    return std::make_unique<NoBytes>();
}

// One segment of firefox.js (PreferenceSegments): its bytes and reading, where it begins, and
// whether it is the first, the last, or after the NUL where Firefox stops reading.
struct Segment {
    std::string_view old;
    const PreferenceReading* reading;
    std::size_t firstLine;
    bool first, last, stopped;
};

// Calls `visit` for each segment of `input`; a file without bytes is one empty last segment.
template <typename Visit>
void ForEachSegment(InputFile& input, Visit&& visit) {
    PreferenceSegments segments(input);
    bool first = true;
    while (segments.Next()) {
        visit(Segment{segments.Bytes(), &segments.Reading(), segments.FirstLine(), first, segments.Last(),
                      segments.Stopped()});
        first = false;
    }
    if (first) {
        const PreferenceReading none;
        visit(Segment{{}, &none, 1, true, true, false});
    }
}

// The files of defaults\pref other than firefox.js, with firefox.js's place among them in
// Firefox's reading order: `defaults` is called there, `other` for every other file.
template <typename Defaults, typename Other>
void InReadingOrderWithDefaults(const std::vector<PreferenceFile>& others, Defaults&& defaults, Other&& other) {
    std::vector<PreferenceFile> all = others;
    all.push_back({"firefox.js", {}});
    for (const PreferenceFile* file : InReadingOrder(all)) {
        if (file == &all.back())
            defaults();
        else
            other(*file);
    }
}

// What Firefox will make of defaults\pref once Apply has written `overrideLine` into firefox.js:
// told the files in Firefox's reading order, firefox.js a segment at a time with each segment's
// new bytes, as they are written. `firefox36` asks the same of Firefox up to 3.6.
class NewDefaultsCheck {
public:
    NewDefaultsCheck(std::string_view overrideLine, bool firefox36)
        : overrideLine_(overrideLine), firefox36_(firefox36), old36_(kOverrideName) {}

    void Other(const PreferenceFile& file) {
        for (const auto& statement : ReadPreferences(file.bytes).statements) {
            resolver_.Feed(statement, file.name, statement.line);
            if (!defaultsRead_ && !earlierSetter_ && statement.name == kOverrideName &&
                statement.specifier != PreferenceSpecifier::UserPref)
                earlierSetter_ = std::make_pair(file.name, statement.line);
        }
        if (firefox36_)
            for (const auto& statement : ReadPreferencesAsFirefox36(file.bytes).statements)
                resolver36_.Feed(statement, file.name, statement.line);
    }

    // `written`: the override line is among the segment's new bytes.
    void Defaults(const Segment& segment, std::string_view after, bool written) {
        defaultsRead_ = true;
        Feed36(after, segment.firstLine);
        if (refusal_) return;
        if (segment.stopped) {
            if (written) writtenAfterNul_ = true;
            return;
        }
        if (!written && EachStatementOnOneLine(segment.old, *segment.reading)) {
            // The rewrite changed nothing but line ends, which are spaces between tokens and end
            // // and # comments alike: only a string that holds one reads otherwise, and no
            // statement here holds one. Firefox reads the new bytes as it read the old.
            const PreferenceReading& old = *segment.reading;
            if (old.stop < segment.old.size()) nulLine_ = segment.firstLine + LineOf(segment.old, old.stop) - 1;
            return;
        }
        const PreferenceReading now = ReadPreferences(after, segment.first);
        if (const auto changed = FirstOtherChanged(*segment.reading, now)) {
            refusal_ = OthersChangedMessage(segment.firstLine + *changed - 1);
            return;
        }
        if (!segment.last && HasOpenError(now)) {
            refusal_ = OthersChangedMessage(segment.firstLine);
            return;
        }
        for (const auto& statement : now.statements)
            resolver_.Feed(statement, "firefox.js", segment.firstLine + statement.line - 1);
        if (now.stop < after.size()) nulLine_ = segment.firstLine + LineOf(after, now.stop) - 1;
        if (!written) return;
        const std::size_t at = LastOf(after, overrideLine_);
        if (now.stop <= at) {
            writtenAfterNul_ = true;
            return;
        }
        for (const auto& error : now.errors)
            if (error.begin <= at && error.end > at) openLine_ = segment.firstLine + error.line - 1;
    }

    // Why Firefox would not use exactly `expected`; nothing when it would.
    std::optional<Text> Refusal(const std::string& expected) {
        if (refusal_) return refusal_;
        const std::optional<OverrideSetting> setting = resolver_.Result();
        if (!setting || setting->value != expected || !IsDefaultsFileName(setting->file)) {
            if (setting && !IsDefaultsFileName(setting->file)) return OtherFileMessage(setting->file, setting->line);
            if (writtenAfterNul_ && nulLine_)
                return "Firefox не прочтёт новый User-Agent: для него файл «firefox.js» кончается нулевым байтом в строке " +
                       LineText(*nulLine_) + "." + kNothingChanged;
            if (openLine_)
                return "Firefox не прочтёт новый User-Agent: запись файла «firefox.js» со строки " +
                       LineText(*openLine_) + " не закрыта." + kNothingChanged;
            // Another file made the preference a number or a boolean, or locked it, before firefox.js.
            if (earlierSetter_) return OtherFileMessage(earlierSetter_->first, earlierSetter_->second);
            return Text("Firefox не прочтёт новый User-Agent из файла «firefox.js».") + kNothingChanged;
        }
        if (firefox36_) {
            old36_.Finish();
            const auto oldSetting = resolver36_.Result();
            if (!oldSetting || oldSetting->value != expected)
                return "Firefox до версии 3.6 прочтёт файл «firefox.js» иначе (строка " +
                       LineText(stop36Line_.value_or(oldSetting ? oldSetting->line : 1)) + ")." + kNothingChanged;
        }
        return std::nullopt;
    }

private:
    void Feed36(std::string_view bytes, std::size_t firstLine) {
        if (!firefox36_) return;
        const bool stoppedBefore = old36_.StoppedAt().has_value();
        old36_.Feed(bytes);
        for (const auto& statement : old36_.TakeStatements()) {
            const std::size_t line =
                statement.begin >= fed36_ ? firstLine + LineOf(bytes, statement.begin - fed36_) - 1 : firstLine;
            resolver36_.Feed(statement, "firefox.js", line);
        }
        if (!stoppedBefore && old36_.StoppedAt())
            stop36Line_ = firstLine + LineOf(bytes, *old36_.StoppedAt() - fed36_) - 1;
        fed36_ += bytes.size();
    }

    std::string_view overrideLine_;
    bool firefox36_;
    OverrideResolver resolver_, resolver36_;
    Firefox36Reading old36_;
    std::size_t fed36_ = 0;
    std::optional<std::size_t> stop36Line_;
    std::optional<Text> refusal_;
    std::optional<std::size_t> openLine_, nulLine_;
    bool writtenAfterNul_ = false;
    std::optional<std::pair<Text, std::size_t>> earlierSetter_;  // a file read before firefox.js that names it
    bool defaultsRead_ = false;
};

// Writes firefox.js anew into `output`, each segment as `change` makes it. A segment is often a
// single line, so the new bytes are gathered and go to the file in writes of at least
// kWriteSize bytes (the last one excepted), not in one system call per segment.
template <typename Change>
void WriteSegments(InputFile& input, ReplacementFile& output, Change&& change) {
    constexpr std::size_t kWriteSize = 64 * 1024;
    std::string pending;
    ForEachSegment(input, [&](const Segment& segment) {
        pending += change(segment);
        if (pending.size() >= kWriteSize) {
            output.Write(pending.data(), pending.size());
            pending.clear();
        }
    });
    if (!pending.empty()) output.Write(pending.data(), pending.size());
}

// The override Firefox uses from the files of defaults\pref, firefox.js read a segment at a time.
std::optional<OverrideSetting> OverrideNow(FileSystem& files, const Text& folder, bool defaultsExists,
                                           const std::vector<PreferenceFile>& others) {
    OverrideResolver resolver;
    InReadingOrderWithDefaults(
        others,
        [&] {
            const std::unique_ptr<InputFile> input = OpenDefaults(files, folder, defaultsExists);
            ForEachSegment(*input, [&](const Segment& segment) {
                for (const auto& statement : segment.reading->statements)
                    resolver.Feed(statement, "firefox.js", segment.firstLine + statement.line - 1);
            });
            input->Close();
        },
        [&](const PreferenceFile& file) {
            for (const auto& statement : ReadPreferences(file.bytes).statements)
                resolver.Feed(statement, file.name, statement.line);
        });
    return resolver.Result();
}

// What Показать User-Agent says of the override: its text, with the file's name after it when
// that is not firefox.js.
Text ShownFor(const std::optional<OverrideSetting>& setting) {
    if (!setting) return kBuiltIn;
    Text shown = PreferenceText(setting->value);
    if (!IsDefaultsFileName(setting->file)) shown += " (файл " + setting->file + ")";
    return shown;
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

    const Text token = PlatformTokenFor(choices->ffos);
    const Text overrideLine = OverrideLineFor(choices->ffua, choices->ffbr, token);
    const Text expected = choices->ffua + " (" + choices->ffbr + "; " + token + ")";
    // Whatever ends the run before the file is in place (a refusal, a refused file, a full disk),
    // the temporary file goes with its owner: on a full disk it holds the very space the user
    // needs back.
    const std::unique_ptr<ReplacementFile> output = CreateTemporaryFile(files, dialogs, folder);
    if (!output) return;
    const std::vector<PreferenceFile> others = ReadPreferenceFolder(files, directory, folder);
    // firefox.js is read once, and stays open until its copy is complete, so that no other
    // program changes it in between.
    const std::unique_ptr<InputFile> input = OpenDefaults(*output, defaultsExists);
    // Firefox 4.0 and later keep their own defaults in omni.ja (omni.jar before 10.0); without
    // either the installation may be one whose reader stopped at a file's first error.
    const bool firefox36 = !files.FileExists(folder + "omni.ja") && !files.FileExists(folder + "omni.jar");
    // The new file is read as Firefox will read it while it is written; a refusal drops it with
    // the temporary file, and the defaults file stays as it was.
    NewDefaultsCheck check(overrideLine, firefox36);
    InReadingOrderWithDefaults(
        others,
        [&] {
            bool replaced = false;
            WriteSegments(*input, *output, [&](const Segment& segment) {
                bool written = false;
                std::string after = RewriteSegment(segment.old, *segment.reading, overrideLine, written);
                replaced = replaced || written;
                if (segment.last && !replaced) {
                    after += AddedLines(overrideLine);
                    written = true;
                }
                check.Defaults(segment, after, written);
                return after;
            });
        },
        [&](const PreferenceFile& file) { check.Other(file); });
    input->Close();
    if (const auto refusal = check.Refusal(expected)) return dialogs.ShowMessage(*refusal);
    output->Close();
    // Only whole: a refusal leaves the defaults file as it was.
    if (!output->PutInPlace()) return dialogs.ShowMessage(MovedElsewhereMessage(defaultsFile));
    dialogs.ShowMessage(kSuccess);
}

Text FirefoxUserAgentShown(const Text& typed, FileSystem& files, Directory& directory) {
    const Text folder = typed.empty() || typed.back() != '\\' ? typed + '\\' : typed;
    const Text defaultsFile = DefaultsFileOf(folder);
    const bool defaultsExists = files.FileExists(defaultsFile);
    if (!defaultsExists && !IsFirefoxInstallationWithoutDefaultsFile(files, folder, defaultsFile))
        return kWrongFolder;
    return ShownFor(OverrideNow(files, folder, defaultsExists, ReadPreferenceFolder(files, directory, folder)));
}

void ResetFirefoxIdentity(TextBox& folderBox, FileSystem& files, Directory& directory, Dialogs& dialogs) {
    if (!dialogs.Ask("Вернуть Firefox его собственный User-Agent?", "Сбросить Firefox")) return;

    const Text folder = NormaliseFirefoxFolder(folderBox);
    const Text defaultsFile = DefaultsFileOf(folder);
    const bool defaultsExists = files.FileExists(defaultsFile);
    if (!defaultsExists && !IsFirefoxInstallationWithoutDefaultsFile(files, folder, defaultsFile))
        return dialogs.ShowMessage(kWrongFolder);
    const std::vector<PreferenceFile> others = ReadPreferenceFolder(files, directory, folder);

    // Read first, so that a file without Velmora's statements is not written at all.
    bool removed = false, kept = false;
    std::optional<std::size_t> changedLine;
    if (defaultsExists) {
        const std::unique_ptr<InputFile> input = files.OpenForReading(defaultsFile);
        ForEachSegment(*input, [&](const Segment& segment) {
            const std::string after = RemoveFromSegment(segment.old, *segment.reading, removed);
            kept = kept || !after.empty();
            if (segment.stopped || changedLine) return;
            // A segment that lost nothing is the same bytes, and reads as it did.
            PreferenceReading reread;
            const PreferenceReading& now = after.size() == segment.old.size()
                                               ? *segment.reading
                                               : (reread = ReadPreferences(after, segment.first));
            const bool overrideLeft = std::any_of(now.statements.begin(), now.statements.end(), [](const auto& s) {
                return s.name == kOverrideName && s.specifier != PreferenceSpecifier::UserPref;
            });
            if (const auto changed = FirstOtherChanged(*segment.reading, now))
                changedLine = segment.firstLine + *changed - 1;
            else if (overrideLeft || (!segment.last && HasOpenError(now)))
                changedLine = segment.firstLine;
        });
        input->Close();
    }
    if (!removed) {
        const Text shown = ShownFor(OverrideNow(files, folder, defaultsExists, others));
        return dialogs.ShowMessage(shown == kBuiltIn ? Text("Firefox уже использует собственный User-Agent")
                                                     : "Firefox уже использует User-Agent: " + shown);
    }
    if (changedLine) return dialogs.ShowMessage(OthersChangedMessage(*changedLine));

    // Velmora made this file in an installation that ships none: with its statements gone, so
    // goes the file, and the installation is as it was found.
    if (!kept && files.FileExists(folder + "omni.ja") && RemoveDefaultsFile(directory, folder))
        return dialogs.ShowMessage(kSuccess);
    const std::unique_ptr<ReplacementFile> output = CreateTemporaryFile(files, dialogs, folder);
    if (!output) return;
    const std::unique_ptr<InputFile> input = OpenDefaults(*output, true);
    bool again = false;
    WriteSegments(*input, *output, [&](const Segment& segment) {
        return RemoveFromSegment(segment.old, *segment.reading, again);
    });
    input->Close();
    output->Close();
    if (!output->PutInPlace()) return dialogs.ShowMessage(MovedElsewhereMessage(defaultsFile));
    dialogs.ShowMessage(kSuccess);
}

}  // namespace velmora
