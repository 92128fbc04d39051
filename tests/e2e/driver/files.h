#pragma once
// Files as a scenario prepares and inspects them: a private folder that is removed afterwards,
// and whole-file reads and writes of bytes (file content is never converted).
#include <filesystem>
#include <optional>
#include <string>

#include "platform/text.h"

namespace velmora::e2e {

class TemporaryFolder {
public:
    // A new empty folder below the system's temporary folder; raises DriverError.
    TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder();  // removes the folder and everything in it

    const std::filesystem::path& Path() const { return path_; }
    // The folder as a user types it into the program: Windows-1251, ending in a backslash.
    velmora::Text Text() const;

private:
    std::filesystem::path path_;
};

// The file's bytes, or nullopt when it does not exist.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path);
// Creates the parent folders; raises DriverError.
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace velmora::e2e
