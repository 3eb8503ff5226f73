#pragma once
// The concrete file of the system: raw bytes at 64-bit positions over an operating-system descriptor wrapped
// in a buffered binary C stream. Transfers, seeks and flushes go through the stream; size and length changes
// go to the descriptor.

#include "Support/PlatformAbstraction/Files/IFile.h"

#include <cstdint>
#include <cstdio>

namespace Velmo::Support
{
class ILogger;

class BinaryFile : public IFile
{
  public:
    // Opens the file. With in_throwOnError clear, a file that cannot be opened (or is a directory) gives an
    // object that is not open; an empty name throws "InvalidFileName" regardless. in_restrictAccess gives a
    // file created here the access of the current user only (mode 0600, never through a symbolic link).
    // Writing modes first make the name's parent directory (one level).
    BinaryFile(const velmo_wstring& in_filename, FileOpenMode in_mode, ILogger* in_log, bool in_throwOnError,
               bool in_restrictAccess);

    ~BinaryFile() override;

    using IFile::Read;
    using IFile::ReadFully;
    using IFile::Write;

    bool IsOpen() const override { return nullptr != m_file; }
    // Throws in both error modes; a file not opened for writing has nothing to flush.
    void Flush() override;
    ErrorMode GetErrorMode() const override { return m_errorMode; }
    const velmo_wstring& GetName() const override { return m_fileName; }
    std::int64_t GetPosition() override;
    std::int64_t Read(void* io_buffer, std::size_t in_size) override;
    // Reopens the same path with another mode, keeping the stream object; refused for a swap file. After a
    // failed reopen the file is no longer open.
    bool ReOpen(FileOpenMode in_mode) override;
    std::int64_t Seek(std::int64_t in_offset, SeekDirection in_direction) override;
    // Only ERROR_MODE_RETURN and ERROR_MODE_THROW; others throw InvalidArgumentException.
    void SetErrorMode(ErrorMode in_mode) override;
    std::int64_t Write(const void* in_buffer, std::size_t in_size) override;
    // Lengthens the file to in_size (zero bytes appear); the position is left at the new end.
    std::int64_t Extend(std::int64_t in_size) override;
    // Empties the file; position 0. Throws whatever the error mode.
    void Clear() override;
    void Close() override;

    // Deletes the file by name (not a swap file, which goes by itself), then closes it. Never throws.
    virtual void CloseAndDelete();

    // The size the system has (bytes still in the stream's buffer are not counted); throws
    // "BinaryFileGetSizeError" whatever the error mode, also on a closed file.
    std::size_t GetSize();

    // Cuts the file at the current position; the file must be open (fatal otherwise). Throws
    // "CannotClearFile".
    void TruncateAtCurrent();

    // Silences the routine trace and log lines of Read and Write (never the error lines); there is no way
    // back.
    void DisableIOTracing() { m_isIOTracingDisabled = true; }

    // False for OPENMODE_READONLY, true for modes 2 to 7; any other value ends the process.
    static bool IsOpenedForWrite(FileOpenMode in_mode);

    // The entry checks of Read and Write: buffer, size, open state. False (after a log line) when the call is
    // refused in ERROR_MODE_RETURN; throws in ERROR_MODE_THROW (never for a zero size).
    static bool DoRWParamChecks(const IFile& in_file, ILogger* in_log, const void* in_buffer,
                                std::int64_t in_size, bool in_isForRead, bool in_isQuiet,
                                const char* in_nameSpace, const char* in_className);

    // For TextFile, which reads lines from, formats into and locks the same file.
    FILE* GetStream() const { return m_file; }
    int GetDescriptor() const { return m_fileHandle; }
    ILogger* GetLogger() const { return m_log; }
    bool IsWritable() const { return 0 != m_isOpenedForWrite; }

  private:
    bool SetFileLength(std::int64_t in_length, const char* in_callingMethod, int in_errorMode);

    int m_isOpenedForWrite;
    velmo_wstring m_fileName;
    // -1 when not open; owned by m_file once the stream exists.
    int m_fileHandle;
    FILE* m_file;
    ILogger* m_log;
    ErrorMode m_errorMode;
    bool m_shouldDeleteOnClose;
    bool m_isIOTracingDisabled;
};
} // namespace Velmo::Support
