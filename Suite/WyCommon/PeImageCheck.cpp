// PeImageCheck.cpp: reading a file's PE headers (see PeImageCheck.h).
#include "PeImageCheck.h"

#include "UniqueHandle.h"

namespace WyPeImage {

namespace {

// A short read counts as failure, so after true the caller's structure is completely filled from
// the file.
bool ReadAt(HANDLE file, LONG offset, void* buffer, DWORD bytes) {
    if (SetFilePointer(file, offset, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
    DWORD read = 0;
    return ReadFile(file, buffer, bytes, &read, nullptr) && read == bytes;
}

}  // namespace

bool IsPe32I386Dll(const wchar_t* path) {
    if (!path || !*path) return false;
    // Sharing only reading keeps the file from being opened for writing while its headers are
    // checked; the open fails if a writer already has it.
    UniqueFile file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    IMAGE_DOS_HEADER dos;
    if (!ReadAt(file.get(), 0, &dos, sizeof(dos)) || dos.e_magic != IMAGE_DOS_SIGNATURE)
        return false;
    // The offset comes from the file and is signed, so it is bounded before it is used to seek.
    if (dos.e_lfanew <= 0 || dos.e_lfanew > 0x10000000) return false;
    IMAGE_NT_HEADERS32 nt;
    if (!ReadAt(file.get(), dos.e_lfanew, &nt, sizeof(nt))) return false;
    // Signature, file header and Magic sit at the same offsets in 32-bit and 64-bit images, so
    // reading a 64-bit image through this structure still lets Machine and Magic reject it.
    return nt.Signature == IMAGE_NT_SIGNATURE &&
           nt.FileHeader.Machine == IMAGE_FILE_MACHINE_I386 &&
           (nt.FileHeader.Characteristics & IMAGE_FILE_DLL) != 0 &&
           (nt.FileHeader.Characteristics & IMAGE_FILE_EXECUTABLE_IMAGE) != 0 &&
           nt.OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC;
}

}  // namespace WyPeImage
