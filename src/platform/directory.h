#pragma once
// What the cookie cleaner needs of a folder: the names of its entries, and removing files directly
// inside it. An entry's name is UTF-16 exactly as the system hands it back, and it goes back to the
// same open folder unchanged: it is never converted to text or joined to a path, where a
// look-alike, a separator or a ".." in it could name another file. The Win32 implementation is
// platform/win32/directory_win32.h.
#include <memory>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace velmora {

// What became of an entry that a folder was asked to remove.
enum class Removal {
    Removed,    // the file itself was marked for deletion, which the system carries out when the
                // programs that share its deletion close it; only a later listing shows whether it
                // did (Wine carries it out by path, and drops it silently when that path no longer
                // leads to the file, or when the Unix side refuses)
    Missing,    // no entry of the folder has that name (any more)
    Refused,    // a file that stays: held open without delete sharing, access denied, or a name
                // the system lists but cannot open as itself
    Folder,     // a subfolder: never removed and never entered
    Elsewhere,  // a link or a reparse point, or a name that leads to anything but the entry
                // itself: never followed, and neither it nor what it leads to is changed
};

// What a removal does with a file that does not delete as it is because it is read-only.
enum class ReadOnlyFiles { Cleared, Refused };

// An open folder. Every name it is given is looked up directly inside the folder it was opened
// as, never in a subfolder, a parent or a link's target, not even a link that has since taken the
// folder's path. Releasing it closes it.
class Folder {
public:
    virtual ~Folder() = default;

    // Sets `name` to the next entry's name and answers true; answers false, with `name` unchanged,
    // once the listing yields no further entry, and after that on every call. Every entry comes
    // back, whatever its kind or attributes: files, subfolders, links, and "." and ".." where the
    // system reports them, in the system's order. Any failure ends the listing; never throws.
    virtual bool Next(std::u16string& name) = 0;

    // Starts the listing again at the folder's first entry, through the same open folder: the next
    // Next gives the entries that are still there, and none that has gone since. Whether an entry
    // made since comes too is the system's: Wine lists again the names its first listing read,
    // those still there. Never throws.
    virtual void Restart() = 0;

    // Removes the file that `name` names directly inside this folder. With ReadOnlyFiles::Cleared,
    // whatever its attributes: one that does not delete as it is (read-only) has its read-only,
    // hidden, system and archive attributes cleared and is tried once more, and keeps them cleared
    // if it stays. With ReadOnlyFiles::Refused, a read-only file is Refused and keeps everything.
    // A name that cannot name an entry by itself (empty, ".", "..", or holding a backslash, '/' or
    // NUL) is Refused before anything is looked up. The check that the entry is the file itself
    // (what it is and whether it is read-only), and the removal, act on one and the same opened
    // entry, so a name swapped for a link in between is never followed, and nothing read of the
    // entry before it was opened counts. Never throws.
    virtual Removal RemoveFile(std::u16string_view name, ReadOnlyFiles readOnly) = 0;
    Removal RemoveFile(std::u16string_view name) { return RemoveFile(name, ReadOnlyFiles::Cleared); }

    // Clears the read-only, hidden, system and archive attributes of the file or subfolder that
    // `name` names directly inside this folder, and answers true. False, with nothing changed, when
    // RemoveFile would find it Missing or Elsewhere, for a name that cannot name an entry by
    // itself, and when the system refuses (access denied). A file that another program holds open,
    // even without delete sharing, has its attributes cleared all the same. Never throws.
    virtual bool ClearAttributes(std::u16string_view name) = 0;

    // Opens the subfolder that `name` names directly inside this folder, relative to this open
    // folder, never by a path: null for a file, a link or a reparse point (a junction too), a name
    // that leads to anything but the subfolder itself, a missing entry, a name that cannot name an
    // entry by itself, and one the system refuses. The subfolder keeps this contract of its own and
    // stays open when this folder is released. Never throws.
    virtual std::unique_ptr<Folder> OpenSubfolder(std::u16string_view name) = 0;
};

class Directory {
public:
    virtual ~Directory() = default;

    // Opens the folder at `path` (the program's text, used as given). Null when `path` names no
    // folder that can be listed: missing, a file, the root of a volume, or refused. Never throws.
    virtual std::unique_ptr<Folder> OpenFolder(const Text& path) = 0;
};

}  // namespace velmora
