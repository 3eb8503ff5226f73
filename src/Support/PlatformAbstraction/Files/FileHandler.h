#pragma once
// One log file of the file logger: opened lazily for appending, written one formatted line at a time, and
// rotated down a numbered chain (driver.log, driver.1.log, driver.2.log, ...; the higher, the older) when it
// reaches its size limit.

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/Files/TextFile.h"
#include "Support/ThreadSafeSharedObject.h"

#include <cstdarg>
#include <cstdint>
#include <string>

namespace Velmo::Support
{
class FileHandler : public ThreadSafeSharedObject
{
  public:
    // The "LogFileSize" default of the file logger: 20 MiB.
    static constexpr std::uint32_t DEFAULT_LOG_FILE_SIZE = 20971520;

    // in_maxFileSize 0: the file never rotates. in_maxFileCount is the length of the chain, the current file
    // included; 0 throws InvalidArgumentException.
    FileHandler(const velmo_wstring& in_filePath, std::uint32_t in_maxFileSize,
                std::uint32_t in_maxFileCount);

    ~FileHandler() override;

    // Opens the file on first use (failures only traced); true when a file is open to write to.
    bool CanWrite();

    // Writes the formatted text and "\r\n", flushes, and rotates when the file has reached its limit. False
    // when the file cannot be opened and in_throwOnError is clear; write failures throw.
    bool WriteFormattedLine(const char* in_format, va_list in_args, bool in_throwOnError)
        __attribute__((format(printf, 2, 0)));

    // Opens m_filePath in the mode (never OPENMODE_READONLY, which is fatal) with I/O tracing off.
    bool OpenFile(FileOpenMode in_mode, bool in_throwOnError);

    // Closes and forgets the current file.
    void CloseFile();

    // Closes the current file, moves the chain one step down and starts an empty file. Failures are traced
    // and swallowed; the steps after a failing one are skipped. The caller holds the lock.
    void RotateLogFiles();

    // The highest chain number present on disk for the prefix (directory + base name); 0 when none. Throws
    // ProductException "GetFileErr" when the directory cannot be searched.
    std::uint32_t FindOldestExistingFile(const velmo_wstring& in_pathPrefix);

    // The "LogFileSize" rule: a decimal number with an optional K, M or G unit and an optional final B
    // ("10MB", "10 m", "1.5K", "100B"); bad, empty or negative text gives the default, too large a value
    // 4294967295.
    static std::uint32_t ParseSizeWithUnit(const std::string& in_text, std::uint32_t in_defaultValue);

    // Chain file in_index of the path: the path itself for 0, else directory + base + "." + index +
    // extension.
    static velmo_wstring GetChainFileName(const velmo_wstring& in_filePath, std::uint32_t in_index);

    // The chain number of a file name found beside the log file (its base and extension given); 0 when the
    // name is not of the chain.
    static std::uint32_t GetChainNumber(const velmo_wstring& in_foundName, const velmo_wstring& in_logBase,
                                        const velmo_wstring& in_logExt);

  private:
    bool m_openCalled;
    std::uint32_t m_maxFileSize;
    std::uint32_t m_maxFileCount;
    // The highest chain number in use; -1 until the first rotation.
    std::int64_t m_currentIndex;
    CriticalSection m_criticalSection;
    velmo_wstring m_filePath;
    AutoPtr<TextFile> m_textFile;
};
} // namespace Velmo::Support
