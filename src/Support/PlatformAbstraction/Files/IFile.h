#pragma once
// The one file abstraction of the driver: open modes, error modes, seek directions, and the shared bodies of
// the sized read/write overloads and of ReadFully.

#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/UnsafeSharedObject.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace Velmo::Support
{
enum FileOpenMode : std::uint32_t
{
    OPENMODE_READONLY = 1,      // read; a missing file is an error
    OPENMODE_WRITE_NEW = 2,     // write; emptied or created
    OPENMODE_APPEND = 3,        // write at the end; opened or created
    OPENMODE_READWRITE = 4,     // read and write; a missing file is an error
    OPENMODE_READWRITE_NEW = 5, // read and write; emptied or created
    OPENMODE_READAPPEND = 6,    // read, and write at the end; opened or created
    OPENMODE_SWAP = 7           // read and write, temporary: gone once closed
};

// The enumerator's name ("OPENMODE_READONLY" ... "OPENMODE_SWAP"); any other value ends the process.
const char* ToString(FileOpenMode in_mode);

enum ErrorMode : std::int32_t
{
    ERROR_MODE_RETURN = 0, // failures are logged and reported by the result (-1 or false)
    ERROR_MODE_THROW = 1   // failures throw ProductException
};

enum SeekDirection : std::int32_t
{
    DIRECTION_FORWARD = 1,  // from the current position
    DIRECTION_BACKWARD = 2, // back from the current position
    DIRECTION_FROM_START = 3,
    DIRECTION_FROM_END = 4
};

// The buffer ReadFully fills completely.
using WritableByteRange = std::span<unsigned char>;

// One file object is used by one thread at a time (its reference count is not atomic).
class IFile : public UnsafeSharedObject
{
  public:
    // Switches a file to ERROR_MODE_THROW for one scope and puts its earlier mode back, also on the way out
    // of an exception.
    class ExceptionEnabler
    {
      public:
        explicit ExceptionEnabler(IFile* in_file);
        ~ExceptionEnabler();

        ExceptionEnabler(const ExceptionEnabler&) = delete;
        ExceptionEnabler& operator=(const ExceptionEnabler&) = delete;

      private:
        IFile* m_file;
        std::int32_t m_savedMode;
    };

    ~IFile() override = default;

    virtual bool IsOpen() const = 0;
    virtual void Flush() = 0;
    virtual ErrorMode GetErrorMode() const = 0;
    // The name exactly as given at open.
    virtual const velmo_wstring& GetName() const = 0;
    // -1 on failure.
    virtual std::int64_t GetPosition() = 0;
    // Bytes read (fewer at the end of the file, 0 there), or -1 for a call refused before any transfer.
    virtual std::int64_t Read(void* io_buffer, std::size_t in_size) = 0;
    // The count is narrowed with a range check ("NumberCastError"), then the sized Read above.
    virtual std::int64_t Read(void* io_buffer, std::int64_t in_size);
    // Reads exactly the range's size or throws "ReadFullyEOF"; every failure throws whatever the error mode.
    virtual void ReadFully(WritableByteRange in_readBuffer);
    virtual void ReadFully(void* io_buffer, std::int64_t in_size);
    virtual bool ReOpen(FileOpenMode in_mode) = 0;
    // The new position, or -1.
    virtual std::int64_t Seek(std::int64_t in_offset, SeekDirection in_direction) = 0;
    virtual void SetErrorMode(ErrorMode in_mode) = 0;
    // Bytes written (short only after a stream error in ERROR_MODE_RETURN), or -1 for a refused call.
    virtual std::int64_t Write(const void* in_buffer, std::size_t in_size) = 0;
    virtual std::int64_t Write(const void* in_buffer, std::int64_t in_size);
    // The new size, or -1.
    virtual std::int64_t Extend(std::int64_t in_size) = 0;
    // Empties the file.
    virtual void Clear() = 0;
    virtual void Close() = 0;

    bool AreExceptionsEnabled() const { return ERROR_MODE_THROW == GetErrorMode(); }

  protected:
    IFile() = default;
};
} // namespace Velmo::Support
