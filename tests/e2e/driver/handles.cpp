/*
 * Lends memory inside the process that owns a window. The constructor opens that process and
 * commits the block, Write and Read copy at a byte offset into it, and the destructor gives it
 * back, all through the one process handle.
 */
#include "handles.h"

#include "wait.h"

namespace velmora::e2e {

RemoteBuffer::RemoteBuffer(HWND window, std::size_t size) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    process_.reset(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid));
    if (!process_) RaiseLastError("OpenProcess");
    address_ = VirtualAllocEx(process_.get(), nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (address_ == nullptr) RaiseLastError("VirtualAllocEx");
}

// MEM_RELEASE demands size 0 and frees the whole reservation. This body runs before process_ is
// destroyed, so the handle is still open.
RemoteBuffer::~RemoteBuffer() { VirtualFreeEx(process_.get(), address_, 0, MEM_RELEASE); }

void RemoteBuffer::Write(const void* data, std::size_t size, std::size_t offset) const {
    SIZE_T moved = 0;
    if (!WriteProcessMemory(process_.get(), static_cast<char*>(address_) + offset, data, size, &moved) ||
        moved != size) {
        RaiseLastError("WriteProcessMemory");
    }
}

void RemoteBuffer::Read(void* data, std::size_t size, std::size_t offset) const {
    SIZE_T moved = 0;
    if (!ReadProcessMemory(process_.get(), static_cast<char*>(address_) + offset, data, size, &moved) ||
        moved != size) {
        RaiseLastError("ReadProcessMemory");
    }
}

}  // namespace velmora::e2e
