// The logging options dialog over the Trino model: the level's enabling rules, a refused size, and the export
// and import of a data source's settings through the pickers' answers.

#include "DriverSupport/Resources/Dialogs/DSLoggingDialog.h"
#include "Setup/PRDSNConfiguration.h"
#include "Setup/SetupTestFixture.h"
#include "Support/PlatformAbstraction/Files/FileTestUtils.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace Velmo::Ravori::SetupTest::DSLoggingDialogTestFile
{
namespace
{
using Dialog = DriverSupport::DSLoggingDialog;
using TestUtils::Click;
using TestUtils::Select;
using TestUtils::Type;

class DSLoggingDialogTest : public SetupFixture
{
  protected:
    std::unique_ptr<PRDSNConfiguration> Model(const std::vector<std::string>& in_pairs)
    {
        auto model = std::make_unique<PRDSNConfiguration>(W("Trino"), nullptr,
                                                          DriverSupport::DS_REQUEST_ADD_DSN, true);
        model->Load(AttributeText(in_pairs));
        return model;
    }
    static std::string ReadFile(const std::string& in_path)
    {
        std::ifstream in(in_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TestUtils::ScriptedDialogHost m_host;
    Support::FileTest::TempDir m_dir;
};

TEST_F(DSLoggingDialogTest, LevelRulesAndARefusedSize)
{
    auto model = Model({"DSN=S"});
    for (const char* key : {"LogPath", "LogFileCount", "LogFileSize"})
        model->Set(W(key), W(""));
    model->SetLogLevel(W("LOG_OFF"));
    // LOG_OFF with empty fields: fields disabled, OK enabled; another level needs all three fields.
    m_host.Script(Dialog::DIALOG_ID, {Select(Dialog::ID_LOG_LEVEL, 4), Type(Dialog::ID_LOG_PATH, " /logs "),
                                      Type(Dialog::ID_FILE_COUNT, "3"), Click(1)});
    EXPECT_FALSE(Dialog::Show(nullptr, *model, true));
    TestUtils::MemoryDialogView& initial = m_host.m_initial.back();
    EXPECT_EQ((std::vector<std::string>{"LOG_OFF", "LOG_FATAL", "LOG_ERROR", "LOG_WARNING", "LOG_INFO",
                                        "LOG_DEBUG", "LOG_TRACE"}),
              initial.ListItems(Dialog::ID_LOG_LEVEL));
    EXPECT_EQ(0, initial.GetSelectedIndex(Dialog::ID_LOG_LEVEL));
    EXPECT_EQ("Logging Options", initial.m_texts[DriverSupport::DS_DIALOG_ID_CAPTION].GetAsUTF8());
    EXPECT_EQ("Max File Size (MB):", initial.m_texts[Dialog::ID_FILE_SIZE_LABEL].GetAsUTF8());
    EXPECT_TRUE(initial.IsEnabled(1));
    for (std::int32_t id :
         {Dialog::ID_LOG_PATH, Dialog::ID_BROWSE, Dialog::ID_FILE_COUNT, Dialog::ID_FILE_SIZE})
        EXPECT_FALSE(initial.IsEnabled(id)) << id;
    EXPECT_TRUE(initial.IsVisible(Dialog::ID_IMPORT));
    // The size is still empty: OK can't be pressed and nothing was stored.
    EXPECT_FALSE(m_host.m_views.back().IsEnabled(1));
    EXPECT_EQ("LOG_OFF", model->GetLogLevel().GetAsUTF8());

    // A size of 5000: the code-9 box, the dialog stays open, level and folder are already stored.
    m_host.Script(Dialog::DIALOG_ID,
                  {Select(Dialog::ID_LOG_LEVEL, 5), Type(Dialog::ID_LOG_PATH, " /logs "),
                   Type(Dialog::ID_FILE_COUNT, "3"), Type(Dialog::ID_FILE_SIZE, "5000"), Click(1)});
    EXPECT_FALSE(Dialog::Show(nullptr, *model, false));
    EXPECT_FALSE(m_host.m_views.back().m_isEnded);
    EXPECT_FALSE(m_host.m_initial.back().IsVisible(Dialog::ID_EXPORT));
    EXPECT_EQ(
        (std::vector<std::string>{"DSN Configuration Error: Invalid value for the maximum size of each log "
                                  "file in MB, valid values are [0, 4096]."}),
        m_host.m_warnings);
    EXPECT_EQ("5", model->GetLogLevel().GetAsUTF8());
    EXPECT_EQ("/logs", model->GetLogPath().GetAsUTF8());

    // Accepted values: OK (the count was not stored: the refused size came before it).
    EXPECT_EQ("", model->GetLogFileCount().GetAsUTF8());
    m_host.Script(Dialog::DIALOG_ID,
                  {Type(Dialog::ID_FILE_SIZE, "20"), Type(Dialog::ID_FILE_COUNT, "3"), Click(1)});
    EXPECT_TRUE(Dialog::Show(nullptr, *model, true));
    EXPECT_EQ(5, m_host.m_initial.back().GetSelectedIndex(Dialog::ID_LOG_LEVEL));
    EXPECT_EQ("20", model->GetLogFileSize().GetAsUTF8());
    EXPECT_EQ("3", model->GetLogFileCount().GetAsUTF8());

    // A prompt's dialog can't change the logging values.
    PRDSNConfiguration prompt(W(""), nullptr, DriverSupport::DS_REQUEST_CONNECTION_DIALOG, true);
    prompt.Load(Support::ConnectionSettingMap(), true);
    m_host.Script(Dialog::DIALOG_ID, {});
    Dialog::Show(nullptr, prompt, false);
    EXPECT_FALSE(m_host.m_initial.back().IsEnabled(Dialog::ID_LOG_LEVEL));
    EXPECT_FALSE(m_host.m_initial.back().IsEnabled(Dialog::ID_FILE_SIZE));
}

TEST_F(DSLoggingDialogTest, ExportThenImport)
{
    auto source = Model({"DSN=S", "Host=trino.example", "Port=8443", "UID=me", "PWD=secret-pass",
                         "ClientTags=a=b", "Catalog=", "ExtraCredentials=k:v"});
    source->SetLogLevel(W("3"));
    m_host.m_documentsFolder = m_dir.Path();
    const std::string file = m_dir.Path() + "/chosen.sdc";
    m_host.m_pickerAnswers = {file};
    m_host.Script(Dialog::DIALOG_ID, {Click(Dialog::ID_EXPORT), Click(2)});
    EXPECT_FALSE(Dialog::Show(nullptr, *source, true));
    EXPECT_EQ("save|Choose Export Target File|DSN Definition|*.sdc|" + m_dir.Path() + "/backup.sdc",
              m_host.m_pickerRequests.at(0));
    // The model keeps its plain secrets for the dialogs still open (a main dialog fills its fields from it).
    EXPECT_EQ("secret-pass", source->GetUidPwdConfiguration().GetPwd().GetAsUTF8());
    EXPECT_EQ("k:v", source->Get(W("ExtraCredentials")).GetAsUTF8());
    EXPECT_EQ("", source->Get(W("EncryptedExtraCredentials")).GetAsUTF8());

    // CR LF lines in key order; no plain secret, no name, driver or logging key.
    const std::string text = ReadFile(file);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();)
    {
        const std::size_t end = text.find("\r\n", start);
        ASSERT_NE(std::string::npos, end) << "every line ends with CR LF";
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    std::vector<std::string> keys;
    for (const std::string& line : lines)
        keys.push_back(line.substr(0, line.find('=')));
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(),
                               [](const std::string& a, const std::string& b)
                               { return ::strcasecmp(a.c_str(), b.c_str()) < 0; }));
    for (const char* absent : {"DSN", "Driver", "LogLevel", "PWD", "ExtraCredentials", "KerberosPassword"})
        EXPECT_EQ(keys.end(), std::find(keys.begin(), keys.end(), absent)) << absent;
    EXPECT_EQ(std::string::npos, text.find("secret-pass"));
    EXPECT_EQ(std::string::npos, text.find("k:v"));
    EXPECT_NE(keys.end(), std::find(keys.begin(), keys.end(), "EncryptedExtraCredentials"));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "ClientTags=a=b"));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "Catalog="));

    // A crafted tail: a second Host, a driver library, another name, a line without '='.
    {
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out << "Host=second.example\r\nDriver=/tmp/evil.so\r\nDSN=Other\r\nno equals sign\r\nPort=1";
    }
    auto target = Model({"DSN=T", "UID=you", "PWD=kept-pass", "Host=old"});
    m_host.m_pickerAnswers = {file};
    m_host.Script(Dialog::DIALOG_ID, {Click(Dialog::ID_IMPORT), Click(1)});
    EXPECT_FALSE(Dialog::Show(nullptr, *target, true));
    EXPECT_TRUE(m_host.m_views.back().m_isEnded);
    EXPECT_EQ(0, m_host.m_views.back().m_result);
    EXPECT_EQ("open|Choose Import Target File|DSN Definition|*.sdc|" + m_dir.Path() + "/backup.sdc",
              m_host.m_pickerRequests.at(1));
    for (const std::string& line : lines)
    {
        const std::size_t equals = line.find('=');
        EXPECT_EQ(line.substr(equals + 1), target->Get(W(line.substr(0, equals))).GetAsUTF8()) << line;
    }
    EXPECT_EQ("T", target->GetDSN().GetAsUTF8());
    EXPECT_EQ("kept-pass", target->GetUidPwdConfiguration().GetPwd().GetAsUTF8());
    EXPECT_EQ("Trino", target->Get(W("Driver")).GetAsUTF8());
    EXPECT_EQ("trino.example", target->Get(W("Host")).GetAsUTF8());
    EXPECT_EQ("8443", target->Get(W("Port")).GetAsUTF8());

    // A file that can't be read: the error box, the dialog stays open.
    m_host.m_pickerAnswers = {m_dir.Path() + "/missing.sdc"};
    m_host.Script(Dialog::DIALOG_ID, {Click(Dialog::ID_IMPORT)});
    EXPECT_FALSE(Dialog::Show(nullptr, *target, true));
    EXPECT_FALSE(m_host.m_views.back().m_isEnded);
    ASSERT_EQ(1U, m_host.m_warnings.size());
    EXPECT_EQ(0U, m_host.m_warnings[0].rfind("DSN Configuration Error: ", 0));
}
} // namespace
} // namespace Velmo::Ravori::SetupTest::DSLoggingDialogTestFile
