#include "DSI/DSIMessageSource.h"

#include "DSI/DSITestSupport.h"
#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SupportError.h"
#include "Support/PlatformAbstraction/ProcessFacts.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace Velmo::DSI::MessageFilesTestFile
{
namespace
{
using DSITest::SettingsScope;

constexpr std::int32_t TEST_COMPONENT = 101;

std::string Package(std::int32_t in_id, const std::string& in_errors)
{
    return "<Package ID=\"" + std::to_string(in_id) + "\" DefaultComponent=\"Test\">" + in_errors +
           "</Package>";
}

std::string File(const std::string& in_errors, std::int32_t in_id = TEST_COMPONENT)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Messages>" + Package(in_id, in_errors) +
           "</Messages>\n";
}

std::string Error(const std::string& in_key, const std::string& in_code, const std::string& in_text)
{
    return "<Error Key=\"" + in_key + "\" NativeErrorCode=\"" + in_code + "\">" + in_text + "</Error>";
}

// A file of exactly in_size bytes whose last message is (key, text): blank padding before the root's end.
std::string FileOfSize(std::size_t in_size, const std::string& in_key, const std::string& in_text)
{
    const std::string head = "<Messages>" + Package(TEST_COMPONENT, Error(in_key, "3", in_text));
    const std::string tail = "</Messages>";
    return head + std::string(in_size - head.size() - tail.size(), ' ') + tail;
}

struct LookupCase
{
    const char* m_name;
    std::vector<std::pair<std::string, std::string>> m_files; // below the messages folder
    std::string m_locale;
    std::string m_key;
    std::int32_t m_componentId;
    std::vector<std::string> m_params;
    // The whole text, or (with m_isPrefix) how it begins; "<dir>" stands for the messages folder.
    std::string m_expected;
    bool m_isPrefix;
    std::int32_t m_nativeErrorCode;
};

const std::string FALLBACK =
    "[Velmo][DSI] An error occurred while attempting to retrieve the error message for key ";

const std::vector<LookupCase> LOOKUP_CASES = {
    {"folder form, parameters substituted",
     {{"en-US/TestMessages.xml", File(Error("ColumnNotFound", "40", "Column %1% not found in %2%."))}},
     "en-US",
     "ColumnNotFound",
     TEST_COMPONENT,
     {"c7", "T"},
     "[Velmo][Test] (40) Column c7 not found in T.",
     false,
     40},
    {"file form",
     {{"TestMessages_en-US.xml", File(Error("Plain", "7", "Plain text."))}},
     "en-US",
     "Plain",
     TEST_COMPONENT,
     {},
     "[Velmo][Test] (7) Plain text.",
     false,
     7},
    {"folder form wins over file form",
     {{"en-US/TestMessages.xml", File(Error("Plain", "7", "From the folder."))},
      {"TestMessages_en-US.xml", File(Error("Plain", "8", "From the file."))}},
     "en-US",
     "Plain",
     TEST_COMPONENT,
     {},
     "[Velmo][Test] (7) From the folder.",
     false,
     7},
    {"key absent: fallback listing the parameters",
     {{"en-US/TestMessages.xml", File(Error("Other", "1", "x"))}},
     "en-US",
     "NotThere",
     TEST_COMPONENT,
     {"p", "q"},
     FALLBACK +
         "'NotThere' with message parameters ['p', 'q'] and component ID 101: Message not found in file "
         "\"<dir>en-US/TestMessages.xml\"",
     false,
     -1},
    {"no file at either place",
     {},
     "en-US",
     "Plain",
     TEST_COMPONENT,
     {},
     FALLBACK +
         "'Plain' and component ID 101: Could not open error message files - Check that "
         "\"<dir>en-US/TestMessages.xml\" or \"<dir>TestMessages_en-US.xml\" exists and are accessible.",
     false,
     -1},
    {"a file of exactly 16384 bytes",
     {{"en-US/TestMessages.xml", FileOfSize(16384, "Last", "At the end.")}},
     "en-US",
     "Last",
     TEST_COMPONENT,
     {},
     "[Velmo][Test] (3) At the end.",
     false,
     3},
    {"a file of exactly 8192 bytes",
     {{"en-US/TestMessages.xml", FileOfSize(8192, "Last", "At the end.")}},
     "en-US",
     "Last",
     TEST_COMPONENT,
     {},
     "[Velmo][Test] (3) At the end.",
     false,
     3},
    {"element nested in an Error stops the parse",
     {{"en-US/TestMessages.xml", File(Error("Nested", "1", "a<b/>c"))}},
     "en-US",
     "Nested",
     TEST_COMPONENT,
     {},
     FALLBACK + "'Nested' and component ID 101: XML_Parse() failed while parsing error message file.",
     false,
     -1},
    {"Error without Key stops the parse",
     {{"en-US/TestMessages.xml", File("<Error NativeErrorCode=\"1\">x</Error>")}},
     "en-US",
     "Any",
     TEST_COMPONENT,
     {},
     FALLBACK + "'Any' and component ID 101: XML_Parse() failed while parsing error message file.",
     false,
     -1},
    {"Package without ID stops the parse",
     {{"en-US/TestMessages.xml",
       "<Messages><Package DefaultComponent=\"Test\">" + Error("K", "1", "x") + "</Package></Messages>"}},
     "en-US",
     "K",
     TEST_COMPONENT,
     {},
     FALLBACK + "'K' and component ID 101: XML_Parse() failed while parsing error message file.",
     false,
     -1},
    {"a handler that fails (bad number) falls back",
     {{"en-US/TestMessages.xml", File(Error("Bad", "12x", "x"))}},
     "en-US",
     "Bad",
     TEST_COMPONENT,
     {},
     FALLBACK + "'Bad' and component ID 101: ",
     true,
     -1},
    {"malformed XML",
     {{"en-US/TestMessages.xml", "<Messages><Package ID=\"101\" DefaultComponent=\"Test\"><Error"}},
     "en-US",
     "Any",
     TEST_COMPONENT,
     {},
     FALLBACK + "'Any' and component ID 101: XML_Parse() failed while parsing error message file.",
     false,
     -1},
    {"empty file",
     {{"en-US/TestMessages.xml", ""}},
     "en-US",
     "Any",
     TEST_COMPONENT,
     {},
     FALLBACK + "'Any' and component ID 101: Error message file was empty.",
     false,
     -1},
    {"no package",
     {{"en-US/TestMessages.xml", "<Messages></Messages>"}},
     "en-US",
     "Any",
     TEST_COMPONENT,
     {},
     FALLBACK + "'Any' and component ID 101: Error message file contained no package tag.",
     false,
     -1},
    {"a package of another component",
     {{"en-US/TestMessages.xml", File(Error("Plain", "7", "x"), 110)}},
     "en-US",
     "Plain",
     TEST_COMPONENT,
     {},
     FALLBACK + "'Plain' and component ID 101: Message not found in file ",
     true,
     -1},
    {"the first of two equal keys",
     {{"en-US/TestMessages.xml", File(Error("Twice", "1", "First.") + Error("Twice", "2", "Second."))}},
     "en-US",
     "Twice",
     TEST_COMPONENT,
     {},
     "[Velmo][Test] (1) First.",
     false,
     1},
    {"an Error's own component",
     {{"en-US/TestMessages.xml",
       File("<Error Key=\"Own\" NativeErrorCode=\"9\" Component=\"Mine\" Params=\"0\">Text.</Error>")}},
     "en-US",
     "Own",
     TEST_COMPONENT,
     {},
     "[Velmo][Mine] (9) Text.",
     false,
     9},
    {"an empty Error gives its prefix",
     {{"en-US/TestMessages.xml", File(Error("Empty", "5", ""))}},
     "en-US",
     "Empty",
     TEST_COMPONENT,
     {},
     "[Velmo][Test] (5) ",
     false,
     5},
    {"another locale's file",
     {{"en-US/TestMessages.xml", File(Error("Plain", "7", "English."))},
      {"de-DE/TestMessages.xml", File(Error("Plain", "7", "Deutsch."))}},
     "de-DE",
     "Plain",
     TEST_COMPONENT,
     {},
     "[Velmo][Test] (7) Deutsch.",
     false,
     7},
    {"a locale that is not a language tag reads en-US",
     {{"en-US/TestMessages.xml", File(Error("Plain", "7", "English."))},
      {"../x/TestMessages.xml", File(Error("Plain", "7", "Outside."))}},
     "../x",
     "Plain",
     TEST_COMPONENT,
     {},
     "[Velmo][Test] (7) English.",
     false,
     7},
    {"a component registered nowhere",
     {},
     "en-US",
     "Plain",
     6,
     {},
     FALLBACK + "'Plain' and component ID 6: Invalid source component ID: 6",
     false,
     -1},
};

std::vector<velmo_wstring> Wide(const std::vector<std::string>& in_texts)
{
    std::vector<velmo_wstring> result;
    for (const std::string& text : in_texts)
        result.emplace_back(text);
    return result;
}

std::string Replace(std::string in_text, const std::string& in_from, const std::string& in_to)
{
    for (std::size_t at = in_text.find(in_from); std::string::npos != at;
         at = in_text.find(in_from, at + in_to.size()))
        in_text.replace(at, in_from.size(), in_to);
    return in_text;
}

void WriteFiles(const std::string& in_folder,
                const std::vector<std::pair<std::string, std::string>>& in_files)
{
    for (const auto& [name, content] : in_files)
    {
        const std::filesystem::path path = std::filesystem::path(in_folder) / name;
        std::filesystem::create_directories(path.parent_path());
        Support::RegistryTest::WriteFile(path.lexically_normal().string(), content);
    }
}

TEST(MessageFilesTest, LookupsFindTheMessageOrSayWhyNot)
{
    for (const LookupCase& c : LOOKUP_CASES)
    {
        SCOPED_TRACE(c.m_name);
        SettingsScope settings;
        const std::string folder = settings.Directory().File("msgs/");
        WriteFiles(folder, c.m_files);
        Support::RegistryTest::WriteFile(settings.IniPath(), "[Driver]\nERRORMESSAGESPATH=" + folder + "\n");

        DSIMessageSource source(true);
        source.RegisterMessages("TestMessages", TEST_COMPONENT);
        velmo_wstring text;
        std::int32_t code = 0;
        if (c.m_params.empty())
            source.LoadMessage(c.m_locale, velmo_wstring(c.m_key), c.m_componentId, text, code);
        else
            source.LoadMessage(c.m_locale, velmo_wstring(c.m_key), c.m_componentId, Wide(c.m_params), text,
                               code);

        const std::string expected = Replace(c.m_expected, "<dir>", folder);
        if (c.m_isPrefix)
            EXPECT_EQ(expected, text.GetAsUTF8().substr(0, expected.size()));
        else
            EXPECT_EQ(expected, text.GetAsUTF8());
        EXPECT_EQ(c.m_nativeErrorCode, code);
    }
}

TEST(MessageFilesTest, MessagesBeforeAFailingHandlerAreStillFound)
{
    SettingsScope settings;
    const std::string folder = settings.Directory().File("msgs/");
    WriteFiles(folder,
               {{"en-US/TestMessages.xml", File(Error("Good", "1", "Fine.") + Error("Bad", "12x", "x"))}});
    Support::RegistryTest::WriteFile(settings.IniPath(), "[Driver]\nERRORMESSAGESPATH=" + folder + "\n");

    DSIMessageSource source(true);
    source.RegisterMessages("TestMessages", TEST_COMPONENT);
    velmo_wstring text;
    std::int32_t code = 0;
    source.LoadMessage("en-US", velmo_wstring(u"Bad"), TEST_COMPONENT, text, code);
    EXPECT_EQ(-1, code);
    source.LoadMessage("en-US", velmo_wstring(u"Good"), TEST_COMPONENT, text, code);
    EXPECT_EQ("[Velmo][Test] (1) Fine.", text.GetAsUTF8());
    // The failed file is not opened again.
    source.LoadMessage("en-US", velmo_wstring(u"Other"), TEST_COMPONENT, text, code);
    EXPECT_EQ(-1, code);
}

TEST(MessageFilesTest, ANewMessagePathEmptiesTheCache)
{
    SettingsScope settings;
    const std::string folder = settings.Directory().File("msgs/");
    WriteFiles(folder, {{"en-US/TestMessages.xml", File(Error("Plain", "1", "Old."))}});
    Support::RegistryTest::WriteFile(settings.IniPath(), "[Driver]\nERRORMESSAGESPATH=" + folder + "\n");

    DSIMessageSource source(true);
    source.RegisterMessages("TestMessages", TEST_COMPONENT);
    velmo_wstring text;
    std::int32_t code = 0;
    source.LoadMessage("en-US", velmo_wstring(u"Plain"), TEST_COMPONENT, text, code);
    EXPECT_EQ("[Velmo][Test] (1) Old.", text.GetAsUTF8());

    WriteFiles(folder, {{"en-US/TestMessages.xml", File(Error("Plain", "2", "New."))}});
    source.LoadMessage("en-US", velmo_wstring(u"Plain"), TEST_COMPONENT, text, code);
    EXPECT_EQ("[Velmo][Test] (1) Old.", text.GetAsUTF8()) << "cached";

    source.OnSettingChanged(Support::SETTING_ERROR_MESSAGES_PATH, folder, folder + "other/../");
    source.LoadMessage("en-US", velmo_wstring(u"Plain"), TEST_COMPONENT, text, code);
    EXPECT_EQ("[Velmo][Test] (2) New.", text.GetAsUTF8());
}

// A message source loads the settings before it listens to them, so that no load tells it of the message path
// under the settings' lock: its reset would take its manager's lock there, the reverse of a lookup's order
// (the manager's lock, then the settings' and the driver log's). The path it then uses is the one the
// settings name.
TEST(MessageFilesTest, AMessageSourceLoadsTheSettingsBeforeItListensToThem)
{
    SettingsScope settings;
    const std::string folder = settings.Directory().File("msgs/");
    WriteFiles(folder, {{"en-US/TestMessages.xml", File(Error("Plain", "1", "Loaded."))}});
    Support::RegistryTest::WriteFile(settings.IniPath(), "[Driver]\nERRORMESSAGESPATH=" + folder + "\n");
    ASSERT_FALSE(Support::VelmoSettingReader::IsLoaded());

    DSIMessageSource source(true);
    EXPECT_TRUE(Support::VelmoSettingReader::IsLoaded());
    source.RegisterMessages("TestMessages", TEST_COMPONENT);
    velmo_wstring text;
    std::int32_t code = 0;
    source.LoadMessage("en-US", velmo_wstring(u"Plain"), TEST_COMPONENT, text, code);
    EXPECT_EQ("[Velmo][Test] (1) Loaded.", text.GetAsUTF8());
    EXPECT_EQ(1, code);
}

TEST(MessageFilesTest, ARelativeMessagePathLiesBelowTheModuleDirectory)
{
    SettingsScope settings;
    const std::string name = "msgs_" + std::to_string(::getpid());
    const std::string folder = Support::GetModuleDirectory().GetAsUTF8() + name;
    struct Remover
    {
        std::string m_folder;
        ~Remover() { std::filesystem::remove_all(m_folder); }
    } remover{folder};
    WriteFiles(folder, {{"en-US/TestMessages.xml", File(Error("Plain", "1", "Here."))}});
    Support::RegistryTest::WriteFile(settings.IniPath(), "[Driver]\nERRORMESSAGESPATH=./" + name + "\n");

    DSITest::DriverScope driver;
    SharedPtr<DSIMessageSource> source = driver.Driver().GetMessageSource();
    source->RegisterMessages("TestMessages", TEST_COMPONENT);
    velmo_wstring text;
    std::int32_t code = 0;
    source->LoadMessage("en-US", velmo_wstring(u"Plain"), TEST_COMPONENT, text, code);
    EXPECT_EQ("[Velmo][Test] (1) Here.", text.GetAsUTF8());
}

TEST(MessageFilesTest, RegisteringAComponentTwiceIsRefused)
{
    SettingsScope settings;
    DSIMessageSource source(true);
    source.RegisterMessages("PRMessages", TEST_COMPONENT);
    try
    {
        source.RegisterMessages("DSMessages", TEST_COMPONENT);
        FAIL() << "no exception";
    }
    catch (const Support::ErrorException& e)
    {
        EXPECT_EQ("DuplicateComponentErr", e.GetMessageKeyOrText().GetAsUTF8());
        ASSERT_EQ(3u, e.GetMessageParams().size());
        EXPECT_EQ("101", e.GetMessageParams()[0].GetAsUTF8());
        EXPECT_EQ("DSMessages", e.GetMessageParams()[1].GetAsUTF8());
        EXPECT_EQ("PRMessages", e.GetMessageParams()[2].GetAsUTF8());
    }
}

TEST(MessageFilesTest, ANewVendorNameChangesThePrefix)
{
    SettingsScope settings;
    const std::string folder = settings.Directory().File("msgs/");
    WriteFiles(folder, {{"en-US/TestMessages.xml", File(Error("Plain", "1", "x"))}});
    Support::RegistryTest::WriteFile(settings.IniPath(), "[Driver]\nERRORMESSAGESPATH=" + folder + "\n");
    DSIMessageSource source(true);
    source.RegisterMessages("TestMessages", TEST_COMPONENT);
    velmo_wstring text;
    source.LoadMessage("en-US", velmo_wstring(u"Plain"), TEST_COMPONENT, text);
    EXPECT_EQ("[Velmo][Test] (1) x", text.GetAsUTF8());
    source.SetVendorName(velmo_wstring(u"Quintaris"));
    source.LoadMessage("en-US", velmo_wstring(u"Plain"), TEST_COMPONENT, text);
    EXPECT_EQ("[Quintaris][Test] (1) x", text.GetAsUTF8());
}

// The project's own message files, beside the test executable: every key the DSI layer and the support
// library raise has a text.
TEST(MessageFilesTest, TheProjectsMessageFilesHoldEveryKeyOfTheLowerLayers)
{
    SettingsScope settings;
    DSITest::DriverScope driver;
    SharedPtr<DSIMessageSource> source = driver.Driver().GetMessageSource();

    std::vector<std::pair<std::int32_t, std::string>> keys;
    for (std::int32_t error = Support::VE_ERR_MIN; error <= Support::VE_ERR_MAX; ++error)
    {
        keys.emplace_back(
            Support::SUPPORT_ERROR,
            Support::GetSupportErrorRecord(static_cast<Support::SupportErrorType>(error)).m_messageKey);
    }
    for (const char* key : {"CannotPerformCursorOrDataRetrievalOperationOnRowCountResult",
                            "CellmarkingNotSupported",
                            "CursorTypeNotSupported",
                            "CustomPropNotFound",
                            "DSIConnPropNotFound",
                            "DSIDriverPropNotFound",
                            "DSIEnvPropNotFound",
                            "DSIHexToBinaryConversionInvalidCharacterError",
                            "DSIHexToBinaryConversionOddLengthError",
                            "DSIReqSettingNotFound",
                            "DSIStmtPropLimitNotFound",
                            "DSIStmtPropNotFound",
                            "DuplicateComponentErr",
                            "EnvAttrOutputNtsNotSupported",
                            "FuncNotSupported",
                            "GenErr1",
                            "InvalidColumnName",
                            "InvalidColumnNum",
                            "InvalidCurrentCatalog",
                            "ResultSetTraverseDirNotSupported"})
        keys.emplace_back(Support::DSI_ERROR, key);
    for (const char* key : {"FuncSeqErr", "InvalidAttrIdent", "MemAllocErr", "GenErr", "StrRightTruncWarn"})
        keys.emplace_back(Support::ODBC_ERROR, key);

    for (const auto& [component, key] : keys)
    {
        velmo_wstring text;
        std::int32_t code = 0;
        source->LoadMessage("en-US", velmo_wstring(key), component, text, code);
        EXPECT_NE(-1, code) << component << " " << key << ": " << text.GetAsUTF8();
    }
}
} // namespace
} // namespace Velmo::DSI::MessageFilesTestFile
