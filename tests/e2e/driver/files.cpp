/*
 * Gives tests a temporary folder that lives as long as its object, and reads and writes whole
 * files as raw bytes. Binary mode on both sides keeps line ends unchanged.
 */
#include "files.h"

#include <windows.h>

#include <fstream>
#include <sstream>

#include "platform/win32/wide.h"
#include "wait.h"

namespace velmora::e2e {

TemporaryFolder::TemporaryFolder() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate =
            base / (L"velmora-e2e-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt));
        std::error_code error;
        // An existing folder yields false without an error, so the next number is tried and a
        // folder left by others is never adopted. The first free name for process 4120 is
        // velmora-e2e-4120-0.
        if (std::filesystem::create_directory(candidate, error)) {
            path_ = candidate;
            return;
        }
    }
    throw DriverError("could not create a temporary folder in " + base.string());
}

TemporaryFolder::~TemporaryFolder() {
    // A destructor must not throw, so a file still held open merely stays behind.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

velmora::Text TemporaryFolder::Text() const { return win32::Text1251From(path_.wstring() + L"\\"); }

std::optional<std::string> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened gives nullopt, an empty one an empty string.
    if (!file) return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushed here because the stream's destructor would swallow a failed write.
    if (!file.flush()) throw DriverError("could not write " + path.string());
}

}  // namespace velmora::e2e
