#include "Support/PlatformAbstraction/Files/IFile.h"

#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/LocalizableDiagnostic.h"
#include "Support/Exceptions/NumberCast.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/NumberConverter.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <limits>
#include <string>

namespace Velmo::Support
{
namespace
{
// A signed 64-bit count as the size type of the sized Read and Write; each failed bound is a
// "NumberCastError".
std::size_t CheckedSize(std::int64_t in_value, const char* in_functionName, int in_line)
{
    using Limits = std::numeric_limits<std::size_t>;
    CheckNumberCast<std::int64_t, std::size_t>(in_value >= 0, in_functionName, in_line, in_value, __FILE__,
                                               "trying to assign a negative number to an unsigned type.");
    CheckNumberCast<std::int64_t, std::size_t>(in_value >= static_cast<std::int64_t>(Limits::min()),
                                               in_functionName, in_line, in_value, __FILE__,
                                               "due to being outside the minimum bound of the new type.");
    CheckNumberCast<std::int64_t, std::size_t>(static_cast<std::uint64_t>(in_value) <= Limits::max(),
                                               in_functionName, in_line, in_value, __FILE__,
                                               "due to being outside the maximum bound of the new type.");
    CheckNumberCast<std::int64_t, std::size_t>(
        static_cast<std::uint64_t>(in_value) <= static_cast<std::uint64_t>(Limits::max()), in_functionName,
        in_line, in_value, __FILE__, "due to being outside the bound of the new type.");
    return static_cast<std::size_t>(in_value);
}

[[noreturn]] void ThrowReadFullyEOF(const velmo_wstring& in_sizeText, const velmo_wstring& in_name,
                                    std::int64_t in_startingPos, std::int64_t in_bytesRead)
{
    VELMO_THROW(
        ProductException(KEL_LOCALIZABLE_DIAG4(SUPPORT_ERROR, "ReadFullyEOF", in_sizeText, in_name,
                                               NumberConverter::ConvertInt64ToWString(in_startingPos),
                                               NumberConverter::ConvertInt64ToWString(in_bytesRead))));
}
} // namespace

const char* ToString(FileOpenMode in_mode)
{
    switch (in_mode)
    {
    case OPENMODE_READONLY:
        return "OPENMODE_READONLY";
    case OPENMODE_WRITE_NEW:
        return "OPENMODE_WRITE_NEW";
    case OPENMODE_APPEND:
        return "OPENMODE_APPEND";
    case OPENMODE_READWRITE:
        return "OPENMODE_READWRITE";
    case OPENMODE_READWRITE_NEW:
        return "OPENMODE_READWRITE_NEW";
    case OPENMODE_READAPPEND:
        return "OPENMODE_READAPPEND";
    case OPENMODE_SWAP:
        return "OPENMODE_SWAP";
    }
    VELMO_FATAL("Invalid enum value %ld", static_cast<long>(in_mode));
}

IFile::ExceptionEnabler::ExceptionEnabler(IFile* in_file)
    : m_file(in_file), m_savedMode(in_file->GetErrorMode())
{
    if (ERROR_MODE_THROW == m_savedMode)
        return;
    if (ERROR_MODE_RETURN != m_savedMode)
        VELMO_FATAL("Invalid error mode %d", static_cast<int>(m_savedMode));
    m_file->SetErrorMode(ERROR_MODE_THROW);
}

IFile::ExceptionEnabler::~ExceptionEnabler()
{
    if (ERROR_MODE_THROW == m_savedMode)
        return;
    if (ERROR_MODE_RETURN != m_savedMode)
        VELMO_FATAL("Invalid error mode %d", static_cast<int>(m_savedMode));
    try
    {
        m_file->SetErrorMode(ERROR_MODE_RETURN);
    }
    catch (...)
    {
        // Cannot happen for a valid mode; a destructor must not throw.
        VELMO_FATAL("Invalid error mode %d", static_cast<int>(m_savedMode));
    }
}

std::int64_t IFile::Read(void* io_buffer, std::int64_t in_size)
{
    return Read(io_buffer, CheckedSize(in_size, "IFile::Read", __LINE__));
}

std::int64_t IFile::Write(const void* in_buffer, std::int64_t in_size)
{
    return Write(in_buffer, CheckedSize(in_size, "IFile::Write", __LINE__));
}

void IFile::ReadFully(void* io_buffer, std::int64_t in_size)
{
    VELMO_ASSERT(in_size >= 0);
    if (0 == in_size)
        return;

    ExceptionEnabler enabler(this);
    const std::int64_t startingPos = GetPosition();
    const std::int64_t bytesRead = Read(io_buffer, CheckedSize(in_size, "IFile::ReadFully", __LINE__));
    VELMO_ASSERT(bytesRead >= 0);
    VELMO_ASSERT(bytesRead <= in_size);
    if (bytesRead == in_size)
        return;
    ThrowReadFullyEOF(NumberConverter::ConvertInt64ToWString(in_size), GetName(), startingPos, bytesRead);
}

void IFile::ReadFully(WritableByteRange in_readBuffer)
{
    if (in_readBuffer.empty())
        return;

    ExceptionEnabler enabler(this);
    const std::int64_t startingPos = GetPosition();
    const std::int64_t bytesRead = Read(static_cast<void*>(in_readBuffer.data()), in_readBuffer.size());
    VELMO_ASSERT(bytesRead >= 0);
    VELMO_ASSERT(static_cast<std::uint64_t>(bytesRead) <= in_readBuffer.size());
    if (static_cast<std::uint64_t>(bytesRead) == in_readBuffer.size())
        return;
    ThrowReadFullyEOF(NumberConverter::ConvertUInt64ToWString(in_readBuffer.size()), GetName(), startingPos,
                      bytesRead);
}
} // namespace Velmo::Support
