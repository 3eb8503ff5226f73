#pragma once
// A line-oriented file over a BinaryFile, with an exclusive whole-file lock that excludes other processes and
// other TextFile objects on the same file. Lines are bytes; WriteLine ends them with "\r\n".

#include "Support/PlatformAbstraction/Files/BinaryFile.h"

#include <cstdarg>
#include <cstddef>
#include <string>

namespace Velmo::Support
{
class TextFile : public IFile
{
  public:
    // Opens the underlying BinaryFile with the same arguments.
    TextFile(const velmo_wstring& in_filename, FileOpenMode in_mode, ILogger* in_log, bool in_throwOnError,
             bool in_restrictAccess);

    // Closes (unlocking first).
    ~TextFile() override;

    using IFile::Read;
    using IFile::ReadFully;
    using IFile::Write;

    bool IsOpen() const override { return m_file.IsOpen(); }
    void Flush() override { m_file.Flush(); }
    ErrorMode GetErrorMode() const override { return m_file.GetErrorMode(); }
    const velmo_wstring& GetName() const override { return m_file.GetName(); }
    std::int64_t GetPosition() override { return m_file.GetPosition(); }
    std::int64_t Read(void* io_buffer, std::size_t in_size) override
    {
        return m_file.Read(io_buffer, in_size);
    }
    bool ReOpen(FileOpenMode in_mode) override { return m_file.ReOpen(in_mode); }
    std::int64_t Seek(std::int64_t in_offset, SeekDirection in_direction) override
    {
        return m_file.Seek(in_offset, in_direction);
    }
    void SetErrorMode(ErrorMode in_mode) override { m_file.SetErrorMode(in_mode); }
    std::int64_t Write(const void* in_buffer, std::size_t in_size) override
    {
        return m_file.Write(in_buffer, in_size);
    }
    // A text file is never padded: always -1 after an error line, the file untouched.
    std::int64_t Extend(std::int64_t in_size) override;
    void Clear() override { m_file.Clear(); }
    // Unlocks (flushing a writable file first), then closes.
    void Close() override;

    // Waits for the exclusive lock on the whole file. Throws "IOErrorWContext" when this object holds it
    // already or the system refuses.
    void LockFile();
    bool IsLocked() const { return m_isLocked; }

    // Next line without its ending ("\n" or "\r\n"); false when nothing more could be read. A last line
    // without ending is returned as it is.
    bool ReadLine(std::string& out_line);

    // Exactly in_length bytes, or an exception.
    void WriteString(const char* in_text, std::size_t in_length);
    void WriteLine(const std::string& in_line);
    // In the application character encoding.
    void WriteLine(const velmo_wstring& in_line);
    // "\r\n" alone.
    void WriteLine();

    // Formats straight into the stream; a failure throws "VFPrintFError" whatever the error mode.
    void WriteFormattedString(const char* in_format, va_list in_varArgs)
        __attribute__((format(printf, 2, 0)));

    std::size_t GetSize() { return m_file.GetSize(); }

    // The underlying file (the rotating log silences its I/O trace through it).
    BinaryFile& GetBinaryFile() { return m_file; }

  protected:
    // Releases the lock; in_isClosing makes every failure fatal (a flush failure is only logged).
    void DoUnlockFile(bool in_isClosing);
    // Unlocks when locked; any failure ends the process.
    void EnsureFileUnlocked();

  private:
    void ReportError(const char* in_functionName, const char* in_format, ...)
        __attribute__((format(printf, 3, 4)));

    BinaryFile m_file;
    bool m_isLocked;
};
} // namespace Velmo::Support
