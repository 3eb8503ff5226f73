// The set-up with a window, end to end under a virtual X server: this process is the application. It calls
// the unixODBC installer (SQLConfigDataSource) and Driver Manager (SQLDriverConnect) with a window of its
// own; the shipped driver library, loaded by them from a test folder, opens its dialogs through the GTK
// plug-in beside it, and the steps below play the user: real keystrokes (xdotool) into the fields, the
// Catalog and Schema lists filled from the test server, the option dialogs opened from the main dialog. A
// picture of every step is kept as a test artefact; odbc.ini is read back and its secrets decrypted here.

#include "DriverSupport/Core/DSEncryptionUtils.h"
#include "DriverSupport/Resources/Dialogs/DSTestResultDialog.h"
#include "DriverSupport/Resources/Dialogs/DSEncryptedConfiguration.h"
#include "DriverSupport/Resources/Dialogs/DSLoggingDialog.h"
#include "Setup/Gtk/GtkPicture.h"
#include "Setup/PRKinitOptionsDialog.h"
#include "Setup/PRMainDialog.h"
#include "Setup/PRProxyConfiguration.h"
#include "Setup/PRSSLDialog.h"
#include "Setup/PRUidAccessTokenConfiguration.h"
#include "Support/PlatformAbstraction/Registry/Registry.h"
#include "TestUtils/OdbcTestEnvironment.h"
#include "TestUtils/TextSearch.h"
#include "TestUtils/TrinoTestServer.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
using Velmo::TestUtils::Contains;
using Velmo::TestUtils::OdbcTestEnvironment;
using Velmo::TestUtils::ShippedDriver;
using Velmo::TestUtils::SplitLines;
using Step = std::function<void(GtkWidget* dialog)>;

// Control ids of the main dialog and the dialogs it opens.
using Velmo::Ravori::PRMainDialog;
using Velmo::Ravori::PRProxyConfigurationDialog;
constexpr int ID_OK = 1;
constexpr int ID_DSN = PRMainDialog::ID_DSN;
constexpr int ID_DESCRIPTION = PRMainDialog::ID_DESCRIPTION;
constexpr int ID_USER = PRMainDialog::ID_USER;
constexpr int ID_HOST = PRMainDialog::ID_HOST;
constexpr int ID_PORT = PRMainDialog::ID_PORT;
constexpr int ID_CATALOG = PRMainDialog::ID_CATALOG;
constexpr int ID_TEST = PRMainDialog::ID_TEST;
constexpr int ID_AUTHENTICATION_TYPE = PRMainDialog::ID_AUTHENTICATION_TYPE;
constexpr int ID_PASSWORD = PRMainDialog::ID_PASSWORD;
constexpr int ID_SCHEMA = PRMainDialog::ID_SCHEMA;
constexpr int ID_ADVANCED_OPTIONS = PRMainDialog::ID_ADVANCED_OPTIONS;
constexpr int ID_PROXY_OPTIONS = PRMainDialog::ID_PROXY_OPTIONS;
constexpr int ID_TEST_RESULT_TEXT = Velmo::DriverSupport::DSTestResultDialog::ID_RESULT_TEXT;
// Roles, in the advanced options.
constexpr int ID_ROLES = 1164;
constexpr int LDAP_INDEX = 2;

// ---- The widgets of the dialog being shown
void CollectNamed(GtkWidget* in_widget, std::map<std::string, GtkWidget*>& io_named)
{
    const char* name = gtk_widget_get_name(in_widget);
    if ((nullptr != name) && (0 == std::string(name).rfind("control-", 0)))
        io_named[name] = in_widget;
    // With the internal children: a combo's list lives in a popover, which its window holds as one.
    if (GTK_IS_CONTAINER(in_widget))
        gtk_container_forall(
            GTK_CONTAINER(in_widget),
            +[](GtkWidget* in_child, gpointer io_map)
            { CollectNamed(in_child, *static_cast<std::map<std::string, GtkWidget*>*>(io_map)); },
            &io_named);
}

GtkWidget* Control(GtkWidget* in_root, int in_id, const std::string& in_part = std::string())
{
    std::map<std::string, GtkWidget*> named;
    CollectNamed(in_root, named);
    const auto found = named.find("control-" + std::to_string(in_id) + in_part);
    return (named.end() == found) ? nullptr : found->second;
}

// The newest mapped dialog (a dialog opened from another is newer).
GtkWidget* ShownDialog()
{
    GtkWidget* shown = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item; item = item->next)
    {
        GtkWidget* window = GTK_WIDGET(item->data);
        if (GTK_IS_DIALOG(window) && gtk_widget_get_mapped(window))
            shown = window;
    }
    g_list_free(toplevels);
    return shown;
}

void WaitFor(const std::function<bool()>& in_condition)
{
    for (int round = 0; (round < 150) && !in_condition(); ++round)
    {
        while (gtk_events_pending())
            gtk_main_iteration_do(FALSE);
        g_usleep(20000);
    }
}

// Runs the steps, one per tick, on whatever dialog is shown; the call under test runs the modal loops. A step
// that opens a dialog runs its modal loop, so the ticks recurse into it (but not into a step that only waits
// on its own dialog). When the steps are done, a dialog
// still open (an unexpected message box) is closed after a while and counted as a failure, so that nothing
// hangs.
struct StepRunner
{
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    int m_idleTicks = 0;
    bool m_isRemoved = false;
    std::string m_lastCaption = std::string();
    std::vector<std::string> m_leftOpen = std::vector<std::string>();
    // The dialogs whose step is running.
    std::vector<GtkWidget*> m_busy = std::vector<GtkWidget*>();

    static std::string Describe(GtkWidget* in_dialog)
    {
        std::string text =
            gtk_window_get_title(GTK_WINDOW(in_dialog)) ? gtk_window_get_title(GTK_WINDOW(in_dialog)) : "";
        if (GTK_IS_MESSAGE_DIALOG(in_dialog))
        {
            gchar* message = nullptr;
            g_object_get(in_dialog, "text", &message, nullptr);
            text += std::string(": ") + (message ? message : "");
            g_free(message);
        }
        return text;
    }

    static gboolean Tick(gpointer in_self)
    {
        auto* self = static_cast<StepRunner*>(in_self);
        GtkWidget* dialog = ShownDialog();
        if (self->m_busy.end() != std::find(self->m_busy.begin(), self->m_busy.end(), dialog))
            return G_SOURCE_CONTINUE;
        if (self->m_next >= self->m_steps.size())
        {
            if (nullptr == dialog)
            {
                self->m_isRemoved = true;
                return G_SOURCE_REMOVE;
            }
            if (++self->m_idleTicks > 100)
            {
                self->m_leftOpen.push_back(Describe(dialog));
                self->m_idleTicks = 0;
                gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
            }
            return G_SOURCE_CONTINUE;
        }
        if (nullptr == dialog)
        {
            // No dialog for 30 s: give up (the test fails on what was not done).
            self->m_isRemoved = (++self->m_idleTicks > 750);
            return self->m_isRemoved ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
        }
        self->m_idleTicks = 0;
        self->m_lastCaption = gtk_window_get_title(GTK_WINDOW(dialog));
        // A message box where a step was due: told, and closed.
        if (GTK_IS_MESSAGE_DIALOG(dialog))
        {
            self->m_leftOpen.push_back(Describe(dialog));
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
            return G_SOURCE_CONTINUE;
        }
        self->m_busy.push_back(dialog);
        self->m_steps[self->m_next++](dialog);
        self->m_busy.pop_back();
        return G_SOURCE_CONTINUE;
    }
};

// The call, with the steps played while it runs.
template <typename Call> auto WithSteps(std::vector<Step> in_steps, std::string& out_caption, Call in_call)
{
    StepRunner runner{std::move(in_steps)};
    const guint source = g_timeout_add(40, &StepRunner::Tick, &runner);
    g_source_set_can_recurse(g_main_context_find_source_by_id(nullptr, source), TRUE);
    const auto result = in_call();
    if (!runner.m_isRemoved)
        g_source_remove(source);
    EXPECT_EQ(runner.m_steps.size(), runner.m_next) << "steps left undone";
    EXPECT_EQ(std::vector<std::string>{}, runner.m_leftOpen) << "dialogs left open";
    out_caption = runner.m_lastCaption;
    return result;
}

// Real keystrokes into a field (an edit, or an editable combo's edit).
Step Type(int in_id, const std::string& in_text)
{
    return [=](GtkWidget* in_dialog)
    {
        GtkWidget* field = Control(in_dialog, in_id);
        if ((nullptr != field) && !GTK_IS_ENTRY(field))
            field = Control(in_dialog, in_id, "-entry");
        ASSERT_NE(nullptr, field) << in_id;
        gtk_window_present(GTK_WINDOW(in_dialog));
        gtk_widget_grab_focus(field);
        gtk_editable_select_region(GTK_EDITABLE(field), 0, -1);
        WaitFor([&] { return gtk_widget_has_focus(field); });
        const std::string command = "xdotool type --delay 8 '" + in_text + "'";
        EXPECT_EQ(0, std::system(command.c_str()));
        WaitFor([&] { return in_text == gtk_entry_get_text(GTK_ENTRY(field)); });
        EXPECT_EQ(in_text, gtk_entry_get_text(GTK_ENTRY(field))) << in_id;
    };
}

Step Press(int in_id)
{
    return [=](GtkWidget* in_dialog)
    {
        GtkWidget* button = Control(in_dialog, in_id);
        ASSERT_NE(nullptr, button) << in_id;
        ASSERT_TRUE(gtk_widget_is_sensitive(button)) << in_id;
        gtk_button_clicked(GTK_BUTTON(button));
    };
}

// The list of an editable combo opened with its button (the driver asks the server, then the list shows),
// and the entry named picked from it; the opening must finish within the step.
Step Pick(int in_id, const std::string& in_name)
{
    return [=](GtkWidget* in_dialog)
    {
        GtkWidget* button = Control(in_dialog, in_id, "-button");
        GtkWidget* list = Control(in_dialog, in_id, "-list");
        ASSERT_NE(nullptr, button) << in_id;
        ASSERT_NE(nullptr, list) << in_id;
        ASSERT_TRUE(gtk_widget_is_sensitive(button)) << in_id;
        const gint64 start = g_get_monotonic_time();
        gtk_button_clicked(GTK_BUTTON(button));
        EXPECT_LT(g_get_monotonic_time() - start, G_GINT64_CONSTANT(20000000)) << "opening list " << in_id;
        GtkListBoxRow* picked = nullptr;
        WaitFor(
            [&]
            {
                GList* rows = gtk_container_get_children(GTK_CONTAINER(list));
                for (GList* row = rows; row && !picked; row = row->next)
                {
                    GtkWidget* label = gtk_bin_get_child(GTK_BIN(row->data));
                    if (GTK_IS_LABEL(label) && (in_name == gtk_label_get_text(GTK_LABEL(label))))
                        picked = GTK_LIST_BOX_ROW(row->data);
                }
                g_list_free(rows);
                return nullptr != picked;
            });
        ASSERT_NE(nullptr, picked) << in_id << " has no " << in_name;
        g_signal_emit_by_name(list, "row-activated", picked);
        GtkWidget* entry = Control(in_dialog, in_id, "-entry");
        ASSERT_NE(nullptr, entry) << in_id;
        EXPECT_EQ(in_name, gtk_entry_get_text(GTK_ENTRY(entry))) << in_id;
    };
}

Step Choose(int in_id, int in_index)
{
    return [=](GtkWidget* in_dialog)
    { gtk_combo_box_set_active(GTK_COMBO_BOX(Control(in_dialog, in_id)), in_index); };
}

// The file chooser answered with a path to save to.
Step SaveAs(const std::string& in_path)
{
    return [=](GtkWidget* in_dialog)
    {
        ASSERT_TRUE(GTK_IS_FILE_CHOOSER(in_dialog));
        EXPECT_EQ(GTK_FILE_CHOOSER_ACTION_SAVE, gtk_file_chooser_get_action(GTK_FILE_CHOOSER(in_dialog)));
        const std::filesystem::path path(in_path);
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(in_dialog), path.parent_path().c_str());
        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(in_dialog), path.filename().c_str());
        // The chooser checks the name before it answers (its first answer is held back until then).
        bool isAnswered = false;
        const gulong handler = g_signal_connect_after(
            in_dialog, "response", G_CALLBACK(+[](GtkDialog*, gint in_response, gpointer io_isAnswered) {
                *static_cast<bool*>(io_isAnswered) = (GTK_RESPONSE_ACCEPT == in_response);
            }),
            &isAnswered);
        gtk_button_clicked(
            GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(in_dialog), GTK_RESPONSE_ACCEPT)));
        WaitFor([&] { return isAnswered; });
        g_signal_handler_disconnect(in_dialog, handler);
        EXPECT_TRUE(isAnswered);
    };
}

// A picture of the dialog, kept: present, of a plausible size, not one colour.
Step Picture(const std::string& in_name)
{
    return [=](GtkWidget* in_dialog)
    {
        // Laid out and drawn first.
        int rounds = 0;
        WaitFor([&] { return ++rounds > 8; });
        VelmoTest::KeepDialogPicture(in_dialog, in_name);
    };
}

// ---- Prompting at SQLDriverConnect
struct ConnectOutcome
{
    SQLRETURN m_result = SQL_ERROR;
    std::string m_output;
    std::vector<std::string> m_states;
    std::string m_messages;
    SQLRETURN m_freeResult = SQL_ERROR;
};

// The states of a connection's records, in order of name: the driver posts the connect's own error before
// IM008, and unixODBC hands the driver's records back last first.
std::vector<std::string> Sorted(std::vector<std::string> in_states)
{
    std::sort(in_states.begin(), in_states.end());
    return in_states;
}

// SQLDriverConnect through the Driver Manager with the window and completion, the steps played meanwhile.
ConnectOutcome Connect(void* in_window, SQLUSMALLINT in_completion, const std::string& in_connectionString,
                       std::vector<Step> in_steps, std::string& out_caption)
{
    ConnectOutcome outcome;
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment));
    EXPECT_EQ(SQL_SUCCESS, SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION,
                                         reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
    EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection));
    SQLCHAR output[1024] = {0};
    SQLSMALLINT outputLength = 0;
    std::string input = in_connectionString;
    outcome.m_result =
        WithSteps(std::move(in_steps), out_caption,
                  [&]
                  {
                      return SQLDriverConnect(connection, static_cast<SQLHWND>(in_window),
                                              reinterpret_cast<SQLCHAR*>(input.data()), SQL_NTS, output,
                                              sizeof(output), &outputLength, in_completion);
                  });
    outcome.m_output = reinterpret_cast<const char*>(output);
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLCHAR message[SQL_MAX_MESSAGE_LENGTH] = {0};
    SQLSMALLINT messageLength = 0;
    for (SQLSMALLINT record = 1; SQL_SUCCEEDED(SQLGetDiagRec(
             SQL_HANDLE_DBC, connection, record, state, &native, message, sizeof(message), &messageLength));
         ++record)
    {
        outcome.m_states.push_back(reinterpret_cast<const char*>(state));
        outcome.m_messages += std::string(reinterpret_cast<const char*>(message)) + "\n";
    }
    if (SQL_SUCCEEDED(outcome.m_result))
        SQLDisconnect(connection);
    // The connection is still allocated after a cancelled prompt.
    outcome.m_freeResult = SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return outcome;
}

// Set in a run of the test whose Driver Manager traces: the trace file's path.
constexpr char TRACE_VARIABLE[] = "VELMO_ACCEPTANCE_DM_TRACE";
// Set in a run of the test that loads GTK 2.
constexpr char GTK2_VARIABLE[] = "VELMO_ACCEPTANCE_GTK2";

// ---- The application's world: a test folder for the installer and the Driver Manager, the test server, and
// the application's own window.
class GtkSetupAcceptanceTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        s_environment = new OdbcTestEnvironment(ShippedDriver{});
        const std::string folder = s_environment->GetFolder();
        // The Driver Manager's trace, on from the start where asked.
        if (const char* trace = std::getenv(TRACE_VARIABLE))
        {
            const std::string odbcinst = folder + "/odbcinst.ini";
            const std::string kept = Velmo::TestUtils::ReadWholeFile(odbcinst);
            FILE* file = std::fopen(odbcinst.c_str(), "w");
            ASSERT_NE(nullptr, file);
            std::fputs(("[ODBC]\nTrace=Yes\nTraceFile=" + std::string(trace) + "\n\n" + kept).c_str(), file);
            std::fclose(file);
        }
        // This process is the client: the installer and the driver read these.
        ::setenv("ODBCSYSINI", folder.c_str(), 1);
        ::setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);
        ::setenv("HOME", (folder + "/home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder + "/home/.config").c_str(), 1);
        ::setenv("VELMO_MACHINE_REGISTRY_DIR", s_environment->GetMachineHiveFolder().c_str(), 1);
        s_server = new VelmoTest::TrinoTestServer();
        s_isServerStarted = s_server->Start();
        gtk_init_check(nullptr, nullptr);
        s_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(s_window), "Application");
        gtk_widget_show(s_window);
    }
    static void TearDownTestSuite()
    {
        gtk_widget_destroy(s_window);
        s_server->Stop();
        delete s_server;
        delete s_environment;
    }
    void SetUp() override { ASSERT_TRUE(s_isServerStarted); }

    static std::string Port() { return std::to_string(s_server->GetPort()); }

    // The test run again in a process of its own with the variable assignment given: it must pass.
    static void RunAgain(const std::string& in_test, const std::string& in_assignment)
    {
        const std::string output = s_environment->GetFolder() + "/" + in_test + ".txt";
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const std::string command = in_assignment + " '" + self + "' --gtest_filter=GtkSetupAcceptanceTest." +
                                    in_test + " > '" + output + "' 2>&1";
        EXPECT_EQ(0, std::system(command.c_str())) << Velmo::TestUtils::ReadWholeFile(output);
        EXPECT_TRUE(Contains(Velmo::TestUtils::ReadWholeFile(output), "[  PASSED  ] 1 test"))
            << Velmo::TestUtils::ReadWholeFile(output);
    }
    static std::string ExportPath() { return s_environment->GetFolder() + "/exported.sdc"; }

    static std::string OdbcIni()
    {
        return Velmo::TestUtils::ReadWholeFile(s_environment->GetFolder() + "/odbc.ini");
    }

    // The data source's keys as odbc.ini holds them.
    static std::map<std::string, std::string> Keys(const std::string& in_dsn)
    {
        std::map<std::string, std::string> keys;
        bool isInSection = false;
        for (const std::string& line : SplitLines(OdbcIni()))
        {
            if (!line.empty() && ('[' == line[0]))
                isInSection = ("[" + in_dsn + "]" == line);
            const std::size_t equals = line.find('=');
            if (isInSection && (std::string::npos != equals))
            {
                std::string key = line.substr(0, equals);
                std::string value = line.substr(equals + 1);
                while (!key.empty() && (' ' == key.back()))
                    key.pop_back();
                while (!value.empty() && (' ' == value.front()))
                    value.erase(0, 1);
                keys[key] = value;
            }
        }
        return keys;
    }

    // A value protected for the folder's user.
    static std::string Decrypt(const std::string& in_text)
    {
        Velmo::Support::Registry::SetHiveDirectories(s_environment->GetFolder() + "/home/.config/Velmo",
                                                     s_environment->GetMachineHiveFolder());
        std::string value;
        Velmo::DriverSupport::DSEncryptionUtils::DecryptValue(
            value,
            Velmo::DriverSupport::DSEncryptionOptions(
                "_", "_", "_", nullptr, nullptr, 32, Velmo::DriverSupport::DS_ENCRYPTION_MODE_DATA_PROTECTION,
                false, true),
            in_text);
        Velmo::Support::Registry::ResetHiveDirectories();
        return value;
    }

    // SQLConfigDataSource with the application's window; its result and the installer's first error.
    static BOOL Configure(WORD in_request, const std::string& in_attributes, std::string& out_error,
                          void* in_window = s_window)
    {
        std::string attributes = in_attributes;
        for (char& c : attributes)
        {
            if (';' == c)
                c = '\0';
        }
        attributes += std::string(2, '\0');
        const BOOL result = SQLConfigDataSource(static_cast<HWND>(in_window), in_request,
                                                OdbcTestEnvironment::SHIPPED_DRIVER, attributes.c_str());
        out_error.clear();
        DWORD code = 0;
        char message[SQL_MAX_MESSAGE_LENGTH] = {0};
        WORD length = 0;
        if (SQL_SUCCESS == SQLInstallerError(1, &code, message, sizeof(message), &length))
            out_error = std::to_string(code) + " " + message;
        return result;
    }

    static OdbcTestEnvironment* s_environment;
    static VelmoTest::TrinoTestServer* s_server;
    static bool s_isServerStarted;
    static GtkWidget* s_window;
};

OdbcTestEnvironment* GtkSetupAcceptanceTest::s_environment = nullptr;
VelmoTest::TrinoTestServer* GtkSetupAcceptanceTest::s_server = nullptr;
bool GtkSetupAcceptanceTest::s_isServerStarted = false;
GtkWidget* GtkSetupAcceptanceTest::s_window = nullptr;

// SQL_DRIVER_COMPLETE with a window and a display but no plug-in beside the driver: the connect's own error,
// then IM008, no hang. Runs before the tests that load the plug-in (once loaded it stays for the process).
TEST_F(GtkSetupAcceptanceTest, PromptWithoutThePlugin)
{
    const std::string plugin = s_environment->GetFolder() + "/lib/libvelmodialogs.so";
    void* loaded = ::dlopen(plugin.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (nullptr != loaded)
    {
        ::dlclose(loaded);
        GTEST_SKIP() << "the plug-in is loaded in this process already";
    }
    s_environment->AddDsn("NoPlugin", {}, OdbcTestEnvironment::SHIPPED_DRIVER);
    const std::string aside = plugin + ".aside";
    ASSERT_EQ(0, std::rename(plugin.c_str(), aside.c_str()));
    std::string caption;
    const ConnectOutcome outcome = Connect(s_window, SQL_DRIVER_COMPLETE, "DSN=NoPlugin", {}, caption);
    ASSERT_EQ(0, std::rename(aside.c_str(), plugin.c_str()));
    EXPECT_EQ(SQL_ERROR, outcome.m_result);
    EXPECT_EQ((std::vector<std::string>{"08001", "IM008"}), Sorted(outcome.m_states)) << outcome.m_messages;
    EXPECT_EQ(SQL_SUCCESS, outcome.m_freeResult);
}

// SQL_DRIVER_COMPLETE in a process that has loaded GTK 2, which can't share it with the plug-in's GTK 3: the
// connect's own error, then IM008, and no crash. Run in a process of its own, whose plug-in is not loaded
// yet.
TEST_F(GtkSetupAcceptanceTest, PromptWithGtk2Loaded)
{
    if (nullptr == std::getenv(GTK2_VARIABLE))
    {
        RunAgain("PromptWithGtk2Loaded", std::string(GTK2_VARIABLE) + "=1");
        return;
    }
    void* gtk2 = ::dlopen("libgtk-x11-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(nullptr, gtk2) << ::dlerror();
    s_environment->AddDsn("Gtk2", {}, OdbcTestEnvironment::SHIPPED_DRIVER);
    std::string caption;
    const ConnectOutcome outcome = Connect(s_window, SQL_DRIVER_COMPLETE, "DSN=Gtk2", {}, caption);
    EXPECT_EQ(SQL_ERROR, outcome.m_result);
    EXPECT_EQ((std::vector<std::string>{"08001", "IM008"}), Sorted(outcome.m_states)) << outcome.m_messages;
    // The connection's log tells why.
    std::string logs;
    for (const auto& entry : std::filesystem::directory_iterator(s_environment->GetFolder()))
    {
        if (".log" == entry.path().extension())
            logs += Velmo::TestUtils::ReadWholeFile(entry.path().string());
    }
    EXPECT_TRUE(Contains(logs, "No dialog: the process has loaded libgtk-x11-2.0.so.0")) << logs;
    EXPECT_EQ(SQL_SUCCESS, outcome.m_freeResult);
}

TEST_F(GtkSetupAcceptanceTest, AddADataSourceWithTheMainDialog)
{
    std::string error;
    std::string caption;
    std::string testResult;
    const BOOL result = WithSteps(
        {Picture("setup-01-first"), Type(ID_DSN, "Sales"), Type(ID_DESCRIPTION, "The sales server"),
         Type(ID_HOST, "127.0.0.1"), Type(ID_PORT, Port()), Picture("setup-02-typed"),
         // Picked from the lists the server gave.
         Pick(ID_CATALOG, "tpch"), Pick(ID_SCHEMA, "tiny"), Picture("setup-03-catalog"),
         // Test: the result dialog opens over the main dialog.
         Press(ID_TEST),
         [&](GtkWidget* in_dialog)
         {
             GtkWidget* text = Control(in_dialog, ID_TEST_RESULT_TEXT);
             ASSERT_NE(nullptr, text);
             GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(text));
             GtkTextIter start, end;
             gtk_text_buffer_get_bounds(buffer, &start, &end);
             gchar* chars = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
             testResult = chars;
             g_free(chars);
         },
         Picture("setup-04-test"), Press(ID_OK),
         // LDAP (which turns SSL on, for the server the data source will meet) with its user and password.
         Choose(ID_AUTHENTICATION_TYPE, LDAP_INDEX), Type(ID_USER, "ann"), Type(ID_PASSWORD, "pw-1"),
         // The password protected for every user of the machine (this test runs as root).
         Press(PRMainDialog::ID_PASSWORD_OPTIONS),
         Press(Velmo::DriverSupport::DSPasswordOptionsDialog::ID_ALL_USERS),
         Picture("setup-05-password-options"), Press(ID_OK),
         // An export of the configuration through the save chooser.
         Press(PRMainDialog::ID_LOGGING_OPTIONS), Press(Velmo::DriverSupport::DSLoggingDialog::ID_EXPORT),
         Picture("setup-06-save-chooser"), SaveAs(ExportPath()), Press(ID_OK), Picture("setup-07-before-ok"),
         Press(ID_OK)},
        caption, [&] { return Configure(ODBC_ADD_DSN, "", error); });
    EXPECT_TRUE(result) << error;
    EXPECT_TRUE(Contains(testResult, "SUCCESS!")) << testResult;
    std::map<std::string, std::string> keys = Keys("Sales");
    EXPECT_EQ("The sales server", keys["Description"] + keys["DESCRIPTION"]);
    EXPECT_EQ("127.0.0.1", keys["Host"]);
    EXPECT_EQ(Port(), keys["Port"]);
    EXPECT_EQ("LDAP Authentication", keys["AuthenticationType"]);
    EXPECT_EQ("ann", keys["UID"]);
    EXPECT_EQ("tpch", keys["Catalog"]);
    EXPECT_EQ("tiny", keys["Schema"]);
    EXPECT_EQ(0U, keys.count("PWD"));
    ASSERT_EQ(1U, keys.count("EncryptedPWD")) << OdbcIni();
    EXPECT_EQ("pw-1", Decrypt(keys["EncryptedPWD"])) << OdbcIni();
    EXPECT_FALSE(Contains(OdbcIni(), "pw-1"));
    // The export holds the data source's keys and no secret in clear.
    const std::string exported = Velmo::TestUtils::ReadWholeFile(ExportPath());
    EXPECT_TRUE(Contains(exported, "Host=127.0.0.1")) << exported;
    EXPECT_FALSE(Contains(exported, "pw-1")) << exported;
}

TEST_F(GtkSetupAcceptanceTest, OptionDialogsFromTheMainDialog)
{
    std::string error;
    std::string caption;
    const BOOL result = WithSteps(
        {Type(ID_DSN, "Options"), Type(ID_HOST, "127.0.0.1"), Type(ID_PORT, Port()),
         // Advanced: roles typed.
         Press(ID_ADVANCED_OPTIONS), Picture("options-01-advanced"), Type(ID_ROLES, "analyst"), Press(ID_OK),
         // Proxy: on, with a host and port.
         Press(ID_PROXY_OPTIONS), Press(PRProxyConfigurationDialog::ID_USE_PROXY),
         Type(PRProxyConfigurationDialog::ID_PROXY_HOST, "proxy.local"),
         Type(PRProxyConfigurationDialog::ID_PROXY_PORT, "3128"), Picture("options-02-proxy"), Press(ID_OK),
         Picture("options-03-main"), Press(ID_OK)},
        caption, [&] { return Configure(ODBC_ADD_DSN, "", error); });
    EXPECT_TRUE(result) << error;
    std::map<std::string, std::string> keys = Keys("Options");
    EXPECT_EQ("analyst", keys["Roles"]);
    EXPECT_EQ("1", keys["UseProxy"]);
    EXPECT_EQ("proxy.local", keys["ProxyHost"]);
    EXPECT_EQ("3128", keys["ProxyPort"]);
}

TEST_F(GtkSetupAcceptanceTest, KerberosSslAndLoggingFromTheMainDialog)
{
    using Velmo::DriverSupport::DSLoggingDialog;
    using Velmo::Ravori::PRKinitOptionsDialog;
    using Velmo::Ravori::PRSSLDialog;
    std::string error;
    std::string caption;
    const BOOL result =
        WithSteps({Type(ID_DSN, "Kerb"), Type(ID_HOST, "127.0.0.1"), Type(ID_PORT, Port()),
                   Choose(ID_AUTHENTICATION_TYPE, 1), Press(PRMainDialog::ID_USE_GSSAPI),
                   // Kinit with a password.
                   Press(PRMainDialog::ID_KINIT_OPTIONS), Choose(PRKinitOptionsDialog::ID_KINIT_TYPE, 1),
                   Type(PRKinitOptionsDialog::ID_USERNAME, "kuser"),
                   Type(PRKinitOptionsDialog::ID_PASSWORD, "kpw-1"), Picture("more-01-kinit"), Press(ID_OK),
                   // Two-way SSL, TLS 1.2 at least, a client key with its password.
                   Press(PRMainDialog::ID_SSL_OPTIONS), Press(PRSSLDialog::ID_TWO_WAY),
                   Type(PRSSLDialog::ID_CLIENT_CERT, "/certs/client.pem"),
                   Type(PRSSLDialog::ID_CLIENT_KEY, "/certs/client.key"),
                   Type(PRSSLDialog::ID_CLIENT_KEY_PASSWORD, "keypw-1"), Choose(PRSSLDialog::ID_MIN_TLS, 2),
                   Picture("more-02-ssl"), Press(ID_OK),
                   // Logging: 4,096 MB files.
                   Press(PRMainDialog::ID_LOGGING_OPTIONS), Type(DSLoggingDialog::ID_FILE_SIZE, "4096"),
                   Picture("more-03-logging"), Press(ID_OK), Picture("more-04-main"), Press(ID_OK)},
                  caption, [&] { return Configure(ODBC_ADD_DSN, "", error); });
    EXPECT_TRUE(result) << error;
    std::map<std::string, std::string> keys = Keys("Kerb");
    EXPECT_EQ("Kerberos Authentication", keys["AuthenticationType"]);
    EXPECT_EQ("1", keys["UseGSSAPI"]);
    EXPECT_EQ("kuser", keys["KerberosUsername"]);
    EXPECT_EQ("Kinit with Password", keys["KinitType"]);
    EXPECT_EQ("kpw-1", Decrypt(keys["EncryptedKerberosPassword"])) << OdbcIni();
    EXPECT_EQ("1", keys["TwoWaySSL"]);
    EXPECT_EQ("1.2", keys["Min_TLS"]);
    EXPECT_EQ("/certs/client.key", keys["ClientPrivateKey"]);
    EXPECT_EQ("keypw-1", Decrypt(keys["EncryptedClientPrivateKeyPWD"])) << OdbcIni();
    // No secret in clear.
    EXPECT_FALSE(Contains(OdbcIni(), "kpw-1"));
    EXPECT_FALSE(Contains(OdbcIni(), "keypw-1"));
    // The largest size the hive holds.
    EXPECT_TRUE(
        Contains(Velmo::TestUtils::ReadWholeFile(s_environment->GetMachineHiveFolder() + "/registry.ini"),
                 "LogFileSize=4294967295"));
}

TEST_F(GtkSetupAcceptanceTest, JwtTokenForAllUsersFromTheMainDialog)
{
    std::string error;
    std::string caption;
    const BOOL result =
        WithSteps({Type(ID_DSN, "Jwt"), Type(ID_HOST, "127.0.0.1"), Type(ID_PORT, Port()),
                   Choose(ID_AUTHENTICATION_TYPE, 4), Type(ID_PASSWORD, "tok-1"),
                   Press(PRMainDialog::ID_PASSWORD_OPTIONS),
                   Press(Velmo::Ravori::PRAccessTokenOptionsDialog::ID_ALL_USERS),
                   Picture("jwt-01-token-options"), Press(ID_OK), Picture("jwt-02-main"), Press(ID_OK)},
                  caption, [&] { return Configure(ODBC_ADD_DSN, "", error); });
    EXPECT_TRUE(result) << error;
    std::map<std::string, std::string> keys = Keys("Jwt");
    EXPECT_EQ("JWT Authentication", keys["AuthenticationType"]);
    EXPECT_EQ(0U, keys.count("AccessToken"));
    EXPECT_EQ("tok-1", Decrypt(keys["EncryptedAccessToken"])) << OdbcIni();
    EXPECT_FALSE(Contains(OdbcIni(), "tok-1"));
}

TEST_F(GtkSetupAcceptanceTest, CancelWritesNothing)
{
    const std::string before = OdbcIni();
    std::string error;
    std::string caption;
    const BOOL result = WithSteps({Type(ID_DSN, "Dropped"), Type(ID_HOST, "h"), Picture("cancel-01"),
                                   [](GtkWidget*) { EXPECT_EQ(0, std::system("xdotool key Escape")); }},
                                  caption, [&] { return Configure(ODBC_ADD_DSN, "", error); });
    EXPECT_TRUE(Contains(caption, "DSN Setup")) << caption;
    EXPECT_EQ(before, OdbcIni());
    (void)result;
}

// No display: the set-up with a window fails with the reason, writes nothing, and the process goes on.
TEST_F(GtkSetupAcceptanceTest, ConfigDSNWithAWindowAndNoDisplay)
{
    std::string error;
    ASSERT_TRUE(Configure(ODBC_ADD_DSN, "DSN=Kept;Host=h", error, nullptr)) << error;
    const std::string before = OdbcIni();
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    const auto outcome =
        s_environment->Run({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", VELMO_SETUP_CLIENT, "AH", "2",
                            OdbcTestEnvironment::SHIPPED_DRIVER, "DSN=Kept", "Host=changed"},
                           std::string(), true);
    EXPECT_EQ(0, outcome.m_exitCode) << outcome.m_stderr;
    EXPECT_TRUE(Contains(outcome.m_stdout, "SQLConfigDataSource rc=0\ninstaller 11 ")) << outcome.m_stdout;
    EXPECT_TRUE(Contains(outcome.m_stdout, "display")) << outcome.m_stdout;
    EXPECT_EQ(before, OdbcIni());
    EXPECT_EQ(display, std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
}

TEST_F(GtkSetupAcceptanceTest, PromptingAtDriverConnect)
{
    s_environment->AddDsn("NoHost", {"UID=ann"}, OdbcTestEnvironment::SHIPPED_DRIVER);
    // Without Host the connection reports it as a required setting: the completions that prompt for what
    // is missing open the dialog as the one that always prompts does.
    const struct
    {
        const char* m_name;
        SQLUSMALLINT m_completion;
    } completions[] = {{"prompt", SQL_DRIVER_PROMPT},
                       {"complete", SQL_DRIVER_COMPLETE},
                       {"complete-required", SQL_DRIVER_COMPLETE_REQUIRED}};
    for (const auto& entry : completions)
    {
        std::string caption;
        // The Catalog list opened during the prompt: its set-up connection is made while the prompting
        // connect is in progress, and finishes.
        const ConnectOutcome connected =
            Connect(s_window, entry.m_completion, "DSN=NoHost",
                    {Picture(std::string("prompt-") + entry.m_name + "-first"), Type(ID_HOST, "127.0.0.1"),
                     Type(ID_PORT, Port()), Pick(ID_CATALOG, "system"),
                     Picture(std::string("prompt-") + entry.m_name + "-filled"), Press(ID_OK)},
                    caption);
        EXPECT_TRUE(Contains(caption, "Connection Dialog")) << entry.m_name << ": " << caption;
        EXPECT_TRUE(SQL_SUCCEEDED(connected.m_result)) << entry.m_name << ": " << connected.m_messages;
        EXPECT_TRUE(Contains(connected.m_output, "Host=127.0.0.1")) << connected.m_output;
        EXPECT_TRUE(Contains(connected.m_output, "Port=" + Port())) << connected.m_output;
        EXPECT_TRUE(Contains(connected.m_output, "Catalog=system")) << connected.m_output;
        EXPECT_EQ(SQL_SUCCESS, connected.m_freeResult);

        const ConnectOutcome cancelled =
            Connect(s_window, entry.m_completion, "DSN=NoHost",
                    {Picture(std::string("prompt-") + entry.m_name + "-cancel"), Press(2)}, caption);
        EXPECT_TRUE(Contains(caption, "Connection Dialog")) << entry.m_name << ": " << caption;
        EXPECT_EQ(SQL_NO_DATA, cancelled.m_result) << entry.m_name;
        EXPECT_EQ(SQL_SUCCESS, cancelled.m_freeResult) << entry.m_name;
    }
}

// With the Driver Manager's trace on, a prompt's set-up connection (the Catalog and Schema lists) calls the
// driver's own functions, not the Driver Manager's: the trace holds the application's calls only. unixODBC
// reads its trace switch once per process for a while, so the test runs again in a process whose
// odbcinst.ini turns the trace on from the start.
TEST_F(GtkSetupAcceptanceTest, PromptSetupConnectionLeavesNoTraceLine)
{
    const char* tracePath = std::getenv(TRACE_VARIABLE);
    if (nullptr == tracePath)
    {
        RunAgain("PromptSetupConnectionLeavesNoTraceLine",
                 std::string(TRACE_VARIABLE) + "='" + s_environment->GetFolder() + "/dm-trace.log'");
        return;
    }
    s_environment->AddDsn("Traced", {}, OdbcTestEnvironment::SHIPPED_DRIVER);
    std::string caption;
    const ConnectOutcome connected =
        Connect(s_window, SQL_DRIVER_PROMPT, "DSN=Traced",
                {Type(ID_HOST, "127.0.0.1"), Type(ID_PORT, Port()), Pick(ID_CATALOG, "tpch"),
                 Pick(ID_SCHEMA, "tiny"), Press(ID_OK)},
                caption);
    EXPECT_TRUE(SQL_SUCCEEDED(connected.m_result)) << connected.m_messages;
    EXPECT_TRUE(Contains(connected.m_output, "Schema=tiny")) << connected.m_output;
    const std::string trace = Velmo::TestUtils::ReadWholeFile(tracePath);
    // The trace is on: the application's connect is in it.
    EXPECT_TRUE(Contains(trace, "SQLDriverConnect")) << trace;
    // The set-up connection's connect and catalog queries are not.
    for (const char* name : {"SQLDriverConnectW", "SQLTables", "SQLGetData", "SQLFetch", "SQLExecDirect"})
        EXPECT_FALSE(Contains(trace, name)) << name << "\n" << trace;
}

// A prompt that can't show a dialog: an error, no hang.
TEST_F(GtkSetupAcceptanceTest, PromptWithoutAWindowOrADisplay)
{
    s_environment->AddDsn("NoHost2", {}, OdbcTestEnvironment::SHIPPED_DRIVER);
    std::string caption;
    // SQL_DRIVER_PROMPT with a null window is an invalid option to ODBC (HY092).
    const ConnectOutcome noWindow = Connect(nullptr, SQL_DRIVER_PROMPT, "DSN=NoHost2", {}, caption);
    EXPECT_EQ(SQL_ERROR, noWindow.m_result);
    EXPECT_EQ(std::vector<std::string>{"HY092"}, noWindow.m_states) << noWindow.m_messages;

    const std::string display = std::getenv("DISPLAY");
    ::unsetenv("DISPLAY");
    const ConnectOutcome noDisplay = Connect(s_window, SQL_DRIVER_PROMPT, "DSN=NoHost2", {}, caption);
    ::setenv("DISPLAY", display.c_str(), 1);
    EXPECT_EQ(SQL_ERROR, noDisplay.m_result);
    EXPECT_EQ(std::vector<std::string>{"IM008"}, noDisplay.m_states) << noDisplay.m_messages;

    // SQL_DRIVER_COMPLETE without a way to prompt: the connect's own error (no Host), then IM008.
    const std::vector<std::string> expected{"08001", "IM008"};
    const ConnectOutcome completeNoWindow = Connect(nullptr, SQL_DRIVER_COMPLETE, "DSN=NoHost2", {}, caption);
    EXPECT_EQ(SQL_ERROR, completeNoWindow.m_result);
    EXPECT_EQ(expected, Sorted(completeNoWindow.m_states)) << completeNoWindow.m_messages;
    ::unsetenv("DISPLAY");
    const ConnectOutcome completeNoDisplay =
        Connect(s_window, SQL_DRIVER_COMPLETE, "DSN=NoHost2", {}, caption);
    ::setenv("DISPLAY", display.c_str(), 1);
    EXPECT_EQ(SQL_ERROR, completeNoDisplay.m_result);
    EXPECT_EQ(expected, Sorted(completeNoDisplay.m_states)) << completeNoDisplay.m_messages;
}
} // namespace
