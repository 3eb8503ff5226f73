#include "Support/PlatformAbstraction/Settings/IniFileConfigurationReader.h"

#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/PlatformAbstraction/ProcessFacts.h"
#include "Support/PlatformAbstraction/Registry/RegistryTestUtils.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <exception>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Velmo::Support::IniFileConfigurationReaderTestFile
{
namespace
{
using RegistryTest::TempDirectory;
using RegistryTest::WriteFile;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Any non-null address stands for the driver library.
const char s_moduleAddress = 0;

velmo_wstring W(const std::string& in_utf8)
{
    return velmo_wstring::FromUTF8(in_utf8.data(), static_cast<std::int32_t>(in_utf8.size()));
}

Pairs Contents(const ConfigurationMap& in_map)
{
    Pairs contents;
    for (const auto& [key, value] : in_map)
    {
        EXPECT_EQ(Variant::TYPE_WSTRING, value.GetValueType());
        contents.emplace_back(key.GetAsUTF8(), value.GetStringValue());
    }
    return contents;
}

// The diagnostic of an "IniParseError": file name and line number.
void ExpectIniParseError(const std::function<void()>& in_call, const std::string& in_fileName,
                         const char* in_line)
{
    try
    {
        in_call();
        ADD_FAILURE() << "no exception";
    }
    catch (const ProductException& exception)
    {
        EXPECT_EQ(SUPPORT_ERROR, exception.GetComponentId());
        EXPECT_EQ("IniParseError", exception.GetMessageKeyOrText().GetAsUTF8());
        ASSERT_EQ(2u, exception.GetMessageParams().size());
        EXPECT_EQ(in_fileName, exception.GetMessageParams()[0].GetAsUTF8());
        EXPECT_EQ(in_line, exception.GetMessageParams()[1].GetAsUTF8());
    }
}

struct LineCase
{
    const char* m_line;
    IniFileConfigurationReader::LineKind m_kind;
    const char* m_first;
    const char* m_second;
};
} // namespace

TEST(IniFileConfigurationReaderTest, LinesAreClassifiedAndSplit)
{
    using Reader = IniFileConfigurationReader;
    const std::vector<LineCase> cases = {
        {"key=value", Reader::LINE_KEY_VALUE, "key", "value"},
        {" \t k  =  v w \r", Reader::LINE_KEY_VALUE, "k", "v w"},
        {"k=", Reader::LINE_KEY_VALUE, "k", ""},
        {"k =   ", Reader::LINE_KEY_VALUE, "k", ""},
        {"k=a=b", Reader::LINE_KEY_VALUE, "k", "a=b"},
        {"k='  a b '", Reader::LINE_KEY_VALUE, "k", "  a b "},
        {"k=\"x\"", Reader::LINE_KEY_VALUE, "k", "x"},
        {"k=''", Reader::LINE_KEY_VALUE, "k", ""},
        {"k=\"", Reader::LINE_KEY_VALUE, "k", "\""},
        {"k='", Reader::LINE_KEY_VALUE, "k", "'"},
        {"k=a'b'", Reader::LINE_KEY_VALUE, "k", "a'b'"},
        {"k=\"it's\"", Reader::LINE_KEY_VALUE, "k", "it's"},
        {"k=v # comment", Reader::LINE_KEY_VALUE, "k", "v"},
        {"k=v;comment", Reader::LINE_KEY_VALUE, "k", "v"},
        {"[Driver]", Reader::LINE_SECTION, "Driver", ""},
        {"  [ x ]  ; comment", Reader::LINE_SECTION, " x ", ""},
        {"[]", Reader::LINE_SECTION, "", ""},
        {"", Reader::LINE_BLANK, "", ""},
        {" \t\r", Reader::LINE_BLANK, "", ""},
        {"# k=v", Reader::LINE_BLANK, "", ""},
        {"; [Driver]", Reader::LINE_BLANK, "", ""},
    };
    for (const LineCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.m_line);
        velmo_wstring first;
        velmo_wstring second;
        ASSERT_EQ(testCase.m_kind, Reader::ParseLine(testCase.m_line, first, second));
        if (Reader::LINE_BLANK == testCase.m_kind)
            continue;
        EXPECT_EQ(testCase.m_first, first.GetAsUTF8());
        if (Reader::LINE_KEY_VALUE == testCase.m_kind)
        {
            EXPECT_EQ(testCase.m_second, second.GetAsUTF8());
        }
    }
}

TEST(IniFileConfigurationReaderTest, MalformedLinesThrow)
{
    const std::vector<const char*> lines = {
        "novalue", "=value",  "  = value",
        "k='a;b'", // the comment cuts the quoted value
        "k='ab",   "k=\"ab'", "k='abc'd'", "k=\"a\"b", "[Driver",
    };
    for (const char* line : lines)
    {
        SCOPED_TRACE(line);
        velmo_wstring first;
        velmo_wstring second;
        EXPECT_ANY_THROW(IniFileConfigurationReader::ParseLine(line, first, second));
    }
    velmo_wstring key;
    velmo_wstring value;
    try
    {
        IniFileConfigurationReader::ParseKeyValue("k='a", key, value);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ("IniFileConfigurationReader::LoadConfiguration(): Value incorrectly quoted: 'a",
                     error.what());
    }
    try
    {
        IniFileConfigurationReader::ParseKeyValue("", key, value);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ("IniFileConfigurationReader::LoadConfiguration(): Line was empty!", error.what());
    }
}

TEST(IniFileConfigurationReaderTest, TheFilteredSectionIsReadInAnyLetterCase)
{
    TempDirectory directory;
    const std::string file = directory.File("settings.ini");
    WriteFile(file, "Top=before any section\n"
                    "[dRiVeR]\n"
                    "loglevel=6\n"
                    "# comment\n"
                    "\n"
                    "LogPath = '/var/log/velmo '\n"
                    "[Other]\n"
                    "LogLevel=99\n"
                    "[DRIVER]\n"
                    "LOGLEVEL=4 ; the later value wins\n");
    for (const char* filter : {"Driver", "driver", "DRIVER"})
    {
        SCOPED_TRACE(filter);
        IniFileConfigurationReader reader(false, nullptr);
        ConfigurationMap settings;
        const velmo_wstring filterText(filter);
        ASSERT_TRUE(reader.LoadConfiguration(settings, W(file), &filterText));
        EXPECT_EQ((Pairs{{"LOGLEVEL", "4"}, {"LOGPATH", "/var/log/velmo "}}), Contents(settings));
    }

    // Without a filter only the keys before the first header count.
    IniFileConfigurationReader reader(false, nullptr);
    ConfigurationMap settings;
    ASSERT_TRUE(reader.LoadConfiguration(settings, W(file), nullptr));
    EXPECT_EQ((Pairs{{"TOP", "before any section"}}), Contents(settings));

    // A section the file lacks gives an empty table.
    const velmo_wstring missing("Server");
    settings.emplace(W("STALE"), Variant(W("x")));
    ASSERT_TRUE(reader.LoadConfiguration(settings, W(file), &missing));
    EXPECT_TRUE(settings.empty());

    // Case-sensitive keys keep their spelling.
    IniFileConfigurationReader caseSensitive(true, nullptr);
    const velmo_wstring other("other");
    ASSERT_TRUE(caseSensitive.LoadConfiguration(settings, W(file), &other));
    EXPECT_EQ((Pairs{{"LogLevel", "99"}}), Contents(settings));
}

TEST(IniFileConfigurationReaderTest, TheSectionFormKeepsEverySection)
{
    TempDirectory directory;
    const std::string file = directory.File("settings.ini");
    WriteFile(file, "[A]\nx=1\n[b]\ny=2\n");
    IniFileConfigurationReader reader(false, nullptr);
    SectionMap sections;
    const velmo_wstring filter("b");
    ASSERT_TRUE(reader.LoadConfiguration(sections, W(file), &filter));
    ASSERT_EQ(1u, sections.size());
    EXPECT_EQ("B", sections.begin()->first.GetAsUTF8());
    EXPECT_EQ((Pairs{{"Y", "2"}}), Contents(sections.begin()->second));
    EXPECT_EQ(0, sections.begin()->second.key_comp().GetMode());

    // Inner tables take the mode of the outer one.
    SectionMap foldedSections{CaseInsensitiveWStringLess(1)};
    ASSERT_TRUE(reader.LoadConfiguration(foldedSections, W(file), &filter));
    ASSERT_EQ(1u, foldedSections.size());
    EXPECT_EQ(1, foldedSections.begin()->second.key_comp().GetMode());
}

TEST(IniFileConfigurationReaderTest, AMissingFileLeavesTheTableAlone)
{
    TempDirectory directory;
    IniFileConfigurationReader reader(false, nullptr);
    ConfigurationMap settings;
    settings.emplace(W("KEEP"), Variant(W("me")));
    const velmo_wstring filter("Driver");
    EXPECT_FALSE(reader.LoadConfiguration(settings, W(directory.File("absent.ini")), &filter));
    EXPECT_FALSE(reader.LoadConfiguration(settings, velmo_wstring::GetEmptyString(), &filter));
    EXPECT_FALSE(reader.LoadConfiguration(settings, W(directory.Path()), &filter)); // a folder
    EXPECT_EQ((Pairs{{"KEEP", "me"}}), Contents(settings));
}

TEST(IniFileConfigurationReaderTest, AMalformedLineStopsTheLoadWithItsLineNumber)
{
    TempDirectory directory;
    const std::string file = directory.File("bad.ini");
    const velmo_wstring filter("Driver");
    IniFileConfigurationReader reader(false, nullptr);
    ConfigurationMap settings;
    settings.emplace(W("KEEP"), Variant(W("me")));

    WriteFile(file, "[Driver]\nA=1\nk='a;b'\nB=2\n");
    ExpectIniParseError([&] { reader.LoadConfiguration(settings, W(file), &filter); }, file, "2");

    // A malformed line outside the filtered section fails the load too.
    WriteFile(file, "oops\n[Driver]\nA=1\n");
    ExpectIniParseError([&] { reader.LoadConfiguration(settings, W(file), &filter); }, file, "0");

    EXPECT_EQ((Pairs{{"KEEP", "me"}}), Contents(settings));
}

TEST(IniFileConfigurationReaderTest, NonAsciiTextNeedsTheApplicationEncoding)
{
    TempDirectory directory;
    const std::string file = directory.File("text.ini");
    WriteFile(file, "[Driver]\nCity=Z\xC3\xBCrich\n");
    const velmo_wstring filter("Driver");
    IniFileConfigurationReader reader(false, nullptr);
    ConfigurationMap settings;

    if (!velmo_wstring::IsAppCharEncodingInitialized())
        ExpectIniParseError([&] { reader.LoadConfiguration(settings, W(file), &filter); }, file, "1");

    // With no configured source the encoding is ICU's default, UTF-8 here.
    velmo_wstring::InitializeAppCharEncoding();
    ASSERT_EQ(ENC_UTF8, velmo_wstring::GetAppCharEncoding());
    ASSERT_TRUE(reader.LoadConfiguration(settings, W(file), &filter));
    EXPECT_EQ((Pairs{{"CITY", "Z\xC3\xBCrich"}}), Contents(settings));
}

TEST(IniFileConfigurationReaderTest, ARelativeNameIsFoundBesideTheLibrary)
{
    // The readers live in this test program, so the library's folder is the program's.
    const std::string name = "velmo_ini_reader_" + std::to_string(::getpid()) + ".ini";
    const std::string besideLibrary = GetModuleDirectory().GetAsUTF8() + name;
    ASSERT_FALSE(GetModuleDirectory().IsEmpty());
    WriteFile(besideLibrary, "[Driver]\nWhere=beside the library\n");
    struct Remover
    {
        std::string m_path;
        ~Remover() { ::unlink(m_path.c_str()); }
    } remover{besideLibrary};

    const velmo_wstring filter("Driver");
    IniFileConfigurationReader reader(false, &s_moduleAddress);
    EXPECT_FALSE(reader.OpenIniFile(W(name)).IsNull());
    ConfigurationMap settings;
    ASSERT_TRUE(reader.LoadConfiguration(settings, W(name), &filter));
    EXPECT_EQ((Pairs{{"WHERE", "beside the library"}}), Contents(settings));

    // Absolute names are used as they are.
    TempDirectory directory;
    WriteFile(directory.File("abs.ini"), "[Driver]\nWhere=absolute\n");
    ASSERT_TRUE(reader.LoadConfiguration(settings, W(directory.File("abs.ini")), &filter));
    EXPECT_EQ((Pairs{{"WHERE", "absolute"}}), Contents(settings));

    // Without a module handle a relative name is not looked for beside the library.
    if (GetModuleDirectory().GetAsUTF8() != std::filesystem::current_path().string() + "/")
    {
        IniFileConfigurationReader noModule(false, nullptr);
        EXPECT_TRUE(noModule.OpenIniFile(W(name)).IsNull());
    }
    EXPECT_TRUE(reader.OpenIniFile(velmo_wstring()).IsNull());
}
} // namespace Velmo::Support::IniFileConfigurationReaderTestFile
