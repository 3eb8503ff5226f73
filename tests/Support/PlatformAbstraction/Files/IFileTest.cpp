#include "Support/PlatformAbstraction/Files/BinaryFile.h"
#include "Support/PlatformAbstraction/Files/IFile.h"
#include "Support/PlatformAbstraction/Files/FileTestUtils.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>

namespace IFileTestFile
{
using namespace Velmo::Support;
using namespace Velmo::Support::FileTest;

namespace
{
// Counts the calls that ReadFully makes, and can fail its reads.
class CountingFile : public BinaryFile
{
  public:
    using BinaryFile::BinaryFile;
    using BinaryFile::Read;

    std::int64_t GetPosition() override
    {
        ++m_positionCalls;
        return BinaryFile::GetPosition();
    }
    std::int64_t Read(void* io_buffer, std::size_t in_size) override
    {
        ++m_readCalls;
        return BinaryFile::Read(io_buffer, in_size);
    }
    void SetErrorMode(ErrorMode in_mode) override
    {
        ++m_modeCalls;
        BinaryFile::SetErrorMode(in_mode);
    }

    int m_positionCalls = 0;
    int m_readCalls = 0;
    int m_modeCalls = 0;
};
} // namespace

TEST(IFileTest, ToStringNamesEveryMode)
{
    const std::pair<FileOpenMode, const char*> cases[] = {
        {OPENMODE_READONLY, "OPENMODE_READONLY"},
        {OPENMODE_WRITE_NEW, "OPENMODE_WRITE_NEW"},
        {OPENMODE_APPEND, "OPENMODE_APPEND"},
        {OPENMODE_READWRITE, "OPENMODE_READWRITE"},
        {OPENMODE_READWRITE_NEW, "OPENMODE_READWRITE_NEW"},
        {OPENMODE_READAPPEND, "OPENMODE_READAPPEND"},
        {OPENMODE_SWAP, "OPENMODE_SWAP"},
    };
    for (const auto& [mode, name] : cases)
        EXPECT_STREQ(name, ToString(mode));
}

TEST(IFileDeathTest, ToStringOfAnUnknownModeEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(ToString(static_cast<FileOpenMode>(0)), "Invalid enum value 0");
    EXPECT_DEATH(ToString(static_cast<FileOpenMode>(8)), "Invalid enum value 8");
}

TEST(IFileTest, ReadFullyOfZeroTouchesNothing)
{
    TempDir dir;
    CountingFile file(dir.WFile("f.bin"), OPENMODE_READWRITE_NEW, nullptr, true, false);
    file.ReadFully(nullptr, std::int64_t{0});
    file.ReadFully(WritableByteRange());
    EXPECT_EQ(0, file.m_positionCalls);
    EXPECT_EQ(0, file.m_readCalls);
    EXPECT_EQ(0, file.m_modeCalls);
}

TEST(IFileTest, ReadFullyReadsExactly)
{
    TempDir dir;
    const std::string path = dir.File("f.bin");
    WriteAll(path, "0123456789");
    BinaryFile file(velmo_wstring(path), OPENMODE_READONLY, nullptr, true, false);
    std::array<unsigned char, 4> range{};
    file.ReadFully(WritableByteRange(range));
    EXPECT_EQ("0123", std::string(range.begin(), range.end()));
    char buffer[6] = {};
    file.ReadFully(buffer, std::int64_t{6});
    EXPECT_EQ("456789", std::string(buffer, 6));
    EXPECT_EQ(ERROR_MODE_RETURN, file.GetErrorMode());
}

TEST(IFileTest, ShortReadFullyThrowsReadFullyEOFAndRestoresTheMode)
{
    TempDir dir;
    const std::string path = dir.File("f.bin");
    WriteAll(path, "0123456789");
    for (bool useRange : {false, true})
    {
        BinaryFile file(velmo_wstring(path), OPENMODE_READONLY, nullptr, true, false);
        ASSERT_EQ(6, file.Seek(6, DIRECTION_FROM_START));
        std::array<unsigned char, 10> buffer{};
        const Diagnostic d = CatchDiagnostic(
            [&]
            {
                if (useRange)
                    file.ReadFully(WritableByteRange(buffer));
                else
                    file.ReadFully(buffer.data(), std::int64_t{10});
            });
        EXPECT_EQ("ReadFullyEOF", d.m_key);
        EXPECT_EQ((std::vector<std::string>{"10", path, "6", "4"}), d.m_params);
        EXPECT_EQ(ERROR_MODE_RETURN, file.GetErrorMode());
        EXPECT_EQ(10, file.GetPosition());
    }
}

TEST(IFileTest, ReadFullyThrowsTheFilesOwnErrorInReturnMode)
{
    TempDir dir;
    BinaryFile file(dir.WFile("f.bin"), OPENMODE_READWRITE_NEW, nullptr, true, false);
    file.Close();
    char buffer[4] = {};
    EXPECT_EQ("BinaryFileNotOpen", CatchDiagnostic([&] { file.ReadFully(buffer, std::int64_t{4}); }).m_key);
    EXPECT_EQ(ERROR_MODE_RETURN, file.GetErrorMode());
}

TEST(IFileTest, ReadFullyOfANegativeSizeIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    BinaryFile file(dir.WFile("f.bin"), OPENMODE_READWRITE_NEW, nullptr, true, false);
    char buffer[4] = {};
    EXPECT_DEATH(file.ReadFully(buffer, std::int64_t{-1}), "Assertion Failed: in_size >= 0");
}

TEST(IFileTest, ExceptionEnablerSwitchesForOneScope)
{
    TempDir dir;
    BinaryFile file(dir.WFile("f.bin"), OPENMODE_READWRITE_NEW, nullptr, true, false);
    {
        IFile::ExceptionEnabler enabler(&file);
        EXPECT_EQ(ERROR_MODE_THROW, file.GetErrorMode());
    }
    EXPECT_EQ(ERROR_MODE_RETURN, file.GetErrorMode());

    try
    {
        IFile::ExceptionEnabler enabler(&file);
        throw std::runtime_error("leave");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ(ERROR_MODE_RETURN, file.GetErrorMode());

    // A file already throwing stays throwing.
    file.SetErrorMode(ERROR_MODE_THROW);
    {
        IFile::ExceptionEnabler enabler(&file);
    }
    EXPECT_EQ(ERROR_MODE_THROW, file.GetErrorMode());
}
} // namespace IFileTestFile
