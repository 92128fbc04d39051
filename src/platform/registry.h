#pragma once
// The registry accessor: the object through which one operation handles one registry key.
// The Win32 implementation is platform/win32/registry_win32.h; tests use an in-memory double
// that passes the same contract tests.
#include <memory>

#include "platform/text.h"

namespace velmora {

enum class RegistryRoot { CurrentUser, LocalMachine };

// Which copy of a key later opens reach. 64-bit Windows keeps the keys below
// HKEY_LOCAL_MACHINE\SOFTWARE twice, one copy for 64-bit programs and one for 32-bit programs,
// and gives each program its own unless it asks for the other (KEY_WOW64_64KEY, KEY_WOW64_32KEY).
// Keys that Windows shares between the two, and every key of a system with one view, are the
// same whichever view is asked for.
enum class RegistryView { Program, Bits64, Bits32 };

class RegistryAccessor {
public:
    // Releasing the accessor closes any open key.
    virtual ~RegistryAccessor() = default;

    // Later opens are relative to this root. A new accessor starts at CurrentUser.
    virtual void SetRoot(RegistryRoot root) = 0;

    // Later opens reach this view. A new accessor starts at Program, the view the system gives
    // this program.
    virtual void SetView(RegistryView view) = 0;

    // Opens `path` below the root with full access (KEY_ALL_ACCESS), creating it when it is
    // missing and `canCreate` is set. Closes any key open before. True with the key open,
    // false with none open; never throws.
    virtual bool OpenKey(const Text& path, bool canCreate) = 0;

    // Opens an existing key for reading only (KEY_READ); never creates it. Closes any key open
    // before. True with the key open, false with none open; never throws. Writes through a key
    // opened so fail.
    virtual bool OpenKeyReadOnly(const Text& path) = 0;

    // True when the open key holds a value of that name, of any type; false with no key open.
    // An empty name is the key's unnamed (default) value.
    virtual bool ValueExists(const Text& name) = 0;

    // The value as text: REG_SZ or REG_EXPAND_SZ (unexpanded), up to its first NUL or the end of
    // its data, whichever comes first. A value whose size query fails (missing, or no key open)
    // or whose size is 0 reads as the empty text, whatever its type. Throws RegistryError
    // "Failed to get data for '<name>'" when the data cannot be read and "Invalid data type for
    // '<name>'" for any other type.
    virtual Text ReadString(const Text& name) = 0;

    // Stores `value` as REG_SZ with its terminating NUL. Throws RegistryError
    // "Failed to set data for '<name>'" when that fails, also when no key is open.
    virtual void WriteString(const Text& name, const Text& value) = 0;

    // Removes the value of that name (any type) from the open key; a missing value is no error.
    // Throws RegistryError "Failed to delete data for '<name>'" when the system refuses, also
    // when no key is open or the key was opened read-only.
    virtual void DeleteValue(const Text& name) = 0;

    // Afterwards no key is open; does nothing when none is.
    virtual void CloseKey() = 0;
};

// Makes the accessors; each operation asks for a fresh one per key.
class Registry {
public:
    virtual ~Registry() = default;
    virtual std::unique_ptr<RegistryAccessor> CreateAccessor() = 0;

    // True when the system keeps the machine-wide software keys in two views (64-bit Windows);
    // false on a system with one (32-bit Windows).
    virtual bool HasTwoViews() = 0;
};

}  // namespace velmora
