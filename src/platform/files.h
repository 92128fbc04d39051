#pragma once
// The file operations the Firefox rewrite needs: raw byte streams over whole files, the
// existence tests, and a replacement file that is the program's own from its
// creation to the one step that puts it in place. Paths are the program's text
// joined by plain concatenation; nothing here normalises them. File content is bytes, never
// converted. The Win32 implementation is platform/win32/files_win32.h; tests use an in-memory
// double that passes the same contract tests.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/text.h"

namespace velmora {

// A file open for writing, from creation or emptying on. Owned by one std::unique_ptr (move
// only); destroying it closes the file if Close has not, ignoring any failure of that close.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    virtual ~OutputFile() = default;

    // Appends all `size` bytes at the end. Throws IoError with the system's code when the
    // system refuses the write, and IoError(101) ("Disk full") when it takes fewer bytes than
    // given; what reached the file before the failing call stays there.
    virtual void Write(const char* data, std::size_t size) = 0;

    // Makes what was written durable (flushed to the disk, not just handed to the system) and
    // closes the file. Throws IoError with the system's code when the flush or the close fails;
    // the file is closed afterwards in every case, and a second Close does nothing.
    virtual void Close() = 0;
};

// A file open for reading, from its start on. Owned and destroyed like OutputFile.
class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    virtual ~InputFile() = default;

    // Reads up to `capacity` (> 0) bytes into `buffer` and returns how many it read: fewer
    // than asked is no sign of the end, 0 is the end of the file. Throws IoError with the
    // system's code when the read fails; the buffer's content is then unspecified.
    virtual std::size_t Read(char* buffer, std::size_t capacity) = 0;

    // Closes the file. Throws IoError with the system's code when that fails; the file is
    // closed afterwards in every case, and a second Close does nothing.
    virtual void Close() = 0;
};

// A new file that is to take the place of another (FileSystem::CreateReplacement), held through
// its own handle from its creation on, with the folder that holds both. Write appends as
// OutputFile's does; Close makes what was written durable and ends the writing, but keeps the file
// open, by this owner alone, for PutInPlace. Destroying it before PutInPlace has succeeded removes
// the file through that same handle, never by a name that something else may have taken since,
// ignoring any failure.
class ReplacementFile : public OutputFile {
public:
    // Opens the target for reading, looked up in the folder this file was made in, not by its
    // path: a folder that another program has put in that path since is not read. A target that
    // is a link is read through it. While it is open, others may read it but not write, delete or
    // move it. Throws IoError with the system's code when that fails (2 for a missing target, 32
    // when it is open for writing elsewhere).
    virtual std::unique_ptr<InputFile> OpenTarget() = 0;

    // Closes the writing if Close has not, then puts the file in the place of the target named at
    // its creation, in one step, through its own handle: afterwards the target has this file's
    // content and the temporary name is gone; when it throws, the target is as it was. A target
    // that is a link is replaced as itself: what it leads to is never written. Returns once the
    // content is on the disk. Throws IoError with the system's code when the system refuses: 5 for
    // a target that is read-only or a folder, 32 for one that another program holds open so that
    // it cannot be replaced. True when the file, once in place, is in the folder it was made in,
    // as its own handle tells; false when it went elsewhere (the folder's path led to another
    // folder while it moved), where it stays.
    [[nodiscard]] virtual bool PutInPlace() = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // True only when `path` names an existing entry that is not a folder, whatever its time
    // stamps (package stores set them to 1970). A path the system refuses (too long,
    // characters it does not allow) is false. Does not open the file and never throws.
    virtual bool FileExists(const Text& path) = 0;

    // True only when `path` names an existing folder. False for a file, for a path that names
    // nothing and for one the system refuses; never throws.
    virtual bool FolderExists(const Text& path) = 0;

    // Creates the file `temporaryPath` new, as the program's own, to take the place of `target`
    // (a name in the same folder, which need not exist), and opens it for writing. While it is
    // open, others may read it but not write, delete or move it. An entry already at
    // `temporaryPath` (left by a run that was killed) is removed first, as itself, when it is a
    // plain file with one name; anything else there (a link, a dangling one too, a reparse point,
    // a folder, a file with another name besides) is never opened for writing, followed or
    // removed: the answer is then null, with nothing changed. Throws IoError with the system's
    // code when that fails (5 for an old file there that is read-only, 32 for one that another
    // program holds open, 3 for a missing folder or a path too long); everything is then as it
    // was.
    virtual std::unique_ptr<ReplacementFile> CreateReplacement(const Text& temporaryPath, const Text& target) = 0;

    // Opens an existing file for reading. While it is open, others may read it but not write,
    // delete or move it. Throws IoError with the system's code when that fails (2 for a
    // missing file, 32 when the file is open for writing elsewhere).
    virtual std::unique_ptr<InputFile> OpenForReading(const Text& path) = 0;
};

}  // namespace velmora
