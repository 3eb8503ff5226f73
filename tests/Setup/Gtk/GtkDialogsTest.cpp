// The set-up dialogs through the GTK 3 plug-in under a virtual X server: every template renders a widget of
// its kind and text per control, in the state its presenter gave; option dialogs driven through the widgets
// and once by real keystrokes, with pictures of their first and filled states kept as artefacts; and the
// refusals of the plug-in's host.

#include "DSI/SharedSingletonManager.h"
#include "DriverSupport/Resources/Dialogs/DSDialogHelpers.h"
#include "DriverSupport/Resources/Dialogs/DSLoggingDialog.h"
#include "DriverSupport/Resources/Dialogs/DSPluginDialogHost.h"
#include "DriverSupport/Resources/Dialogs/DSTestResultDialog.h"
#include "Setup/PRAdvancedOptionsDialog.h"
#include "Setup/PRDSNConfiguration.h"
#include "Setup/PRKinitOptionsDialog.h"
#include "Setup/PRMainDialog.h"
#include "Setup/PRSetupConnection.h"
#include "Setup/PRSSLDialog.h"
#include "Setup/SetupTestFixture.h"
#include "Setup/Gtk/GtkPicture.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <gdk/gdkx.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Velmo::Ravori::SetupTest
{
namespace
{
using DriverSupport::DSPluginDialogHost;
using Step = std::function<void(GtkWidget* dialog)>;

// ---- Refusals, each in a child process that has not started GTK: its answer and its standard error.
struct ChildOutcome
{
    bool m_canShow = true;
    std::string m_reason;
    std::string m_stderr;
    int m_status = -1;
};

ChildOutcome InChild(const std::function<bool(std::string&)>& in_scenario)
{
    int reasonPipe[2];
    int errorPipe[2];
    EXPECT_EQ(0, ::pipe(reasonPipe));
    EXPECT_EQ(0, ::pipe(errorPipe));
    const pid_t child = ::fork();
    if (0 == child)
    {
        ::alarm(30);
        ::dup2(errorPipe[1], STDERR_FILENO);
        std::string reason;
        const bool canShow = in_scenario(reason);
        const std::string answer = (canShow ? "1" : "0") + reason;
        (void)!::write(reasonPipe[1], answer.data(), answer.size());
        // The process goes on after a refusal.
        ::_exit(0);
    }
    ::close(reasonPipe[1]);
    ::close(errorPipe[1]);
    auto readAll = [](int in_fd)
    {
        std::string text;
        char buffer[512];
        for (ssize_t count; 0 < (count = ::read(in_fd, buffer, sizeof(buffer)));)
            text.append(buffer, static_cast<std::size_t>(count));
        ::close(in_fd);
        return text;
    };
    ChildOutcome outcome;
    const std::string answer = readAll(reasonPipe[0]);
    outcome.m_stderr = readAll(errorPipe[0]);
    ::waitpid(child, &outcome.m_status, 0);
    outcome.m_canShow = !answer.empty() && ('1' == answer[0]);
    outcome.m_reason = answer.empty() ? std::string() : answer.substr(1);
    return outcome;
}

bool CanShow(DSPluginDialogHost& io_host, std::string& out_reason)
{
    Support::velmo_wstring reason;
    const bool canShow = io_host.CanShowDialogs(reason);
    out_reason = reason.IsNull() ? std::string() : reason.GetAsUTF8();
    return canShow;
}

// First in the file: the process has not started GTK yet.
TEST(GtkRefusalsTest, ACleanErrorWithItsReason)
{
    const struct
    {
        const char* m_name;
        std::function<bool(std::string&)> m_scenario;
        const char* m_reasonPart;
    } cases[] = {
        {"display unset",
         [](std::string& out_reason)
         {
             ::unsetenv("DISPLAY");
             ::unsetenv("WAYLAND_DISPLAY");
             DSPluginDialogHost host(VELMO_DIALOG_PLUGIN);
             return CanShow(host, out_reason);
         },
         "no display"},
        {"plug-in missing",
         [](std::string& out_reason)
         {
             DSPluginDialogHost host("/nonexistent/libvelmodialogs.so");
             return CanShow(host, out_reason);
         },
         "can't be loaded"},
        {"GTK 2 first",
         [](std::string& out_reason)
         {
             if (nullptr == ::dlopen("libgtk-x11-2.0.so.0", RTLD_NOW | RTLD_GLOBAL))
             {
                 out_reason = "libgtk-x11-2.0.so.0 (skipped: not installed)";
                 return false;
             }
             DSPluginDialogHost host(VELMO_DIALOG_PLUGIN);
             return CanShow(host, out_reason);
         },
         "libgtk-x11-2.0.so.0"},
        {"worker thread",
         [](std::string& out_reason)
         {
             DSPluginDialogHost host(VELMO_DIALOG_PLUGIN);
             if (!CanShow(host, out_reason))
                 return true;
             // The host's thread owns the default main context; a worker asks.
             g_main_context_acquire(g_main_context_default());
             bool canShow = true;
             std::thread worker([&] { canShow = CanShow(host, out_reason); });
             worker.join();
             g_main_context_release(g_main_context_default());
             return canShow;
         },
         "main context belongs to another thread"},
    };
    for (const auto& entry : cases)
    {
        const ChildOutcome outcome = InChild(entry.m_scenario);
        EXPECT_TRUE(WIFEXITED(outcome.m_status) && (0 == WEXITSTATUS(outcome.m_status))) << entry.m_name;
        EXPECT_FALSE(outcome.m_canShow) << entry.m_name;
        EXPECT_NE(std::string::npos, outcome.m_reason.find(entry.m_reasonPart))
            << entry.m_name << ": " << outcome.m_reason;
        EXPECT_EQ("", outcome.m_stderr) << entry.m_name;
    }
}

// The libraries a module needs, as ldd lists them.
std::string Needed(const std::string& in_module)
{
    std::string text;
    FILE* pipe = ::popen(("ldd '" + in_module + "' 2>&1").c_str(), "r");
    if (nullptr == pipe)
        return text;
    char buffer[512];
    while (nullptr != std::fgets(buffer, sizeof(buffer), pipe))
        text += buffer;
    ::pclose(pipe);
    return text;
}

TEST(GtkLinkingTest, OnlyThePluginLinksGtk)
{
    const std::string driver = Needed(VELMO_SHIPPED_DRIVER_LIBRARY);
    ASSERT_NE(std::string::npos, driver.find("libodbcinst")) << driver;
    EXPECT_EQ(std::string::npos, driver.find("libgtk")) << driver;
    EXPECT_EQ(std::string::npos, driver.find("libgdk")) << driver;
    const std::string plugin = Needed(VELMO_DIALOG_PLUGIN);
    EXPECT_NE(std::string::npos, plugin.find("libgtk-3.so.0")) << plugin;
    EXPECT_EQ(std::string::npos, plugin.find("libgtk-x11-2.0")) << plugin;
}

// ---- Widgets
void CollectNamed(GtkWidget* in_widget, std::map<std::string, GtkWidget*>& io_named)
{
    const char* name = gtk_widget_get_name(in_widget);
    if ((nullptr != name) && (0 == std::string(name).rfind("control-", 0)))
        io_named[name] = in_widget;
    if (GTK_IS_CONTAINER(in_widget))
    {
        GList* children = gtk_container_get_children(GTK_CONTAINER(in_widget));
        for (GList* child = children; child; child = child->next)
            CollectNamed(GTK_WIDGET(child->data), io_named);
        g_list_free(children);
    }
}

GtkWidget* Control(GtkWidget* in_dialog, std::int32_t in_id, const std::string& in_part = std::string())
{
    std::map<std::string, GtkWidget*> named;
    CollectNamed(in_dialog, named);
    const auto found = named.find("control-" + std::to_string(in_id) + in_part);
    return (named.end() == found) ? nullptr : found->second;
}

// An editable combo's list (in its popover, outside the dialog's widget tree).
GtkWidget* ComboList(GtkWidget* in_dialog, std::int32_t in_id)
{
    auto* popover =
        static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(Control(in_dialog, in_id)), "velmo-popover"));
    std::map<std::string, GtkWidget*> named;
    CollectNamed(popover, named);
    return named["control-" + std::to_string(in_id) + "-list"];
}

std::vector<std::string> RowTexts(GtkWidget* in_list)
{
    std::vector<std::string> texts;
    for (int index = 0; GtkListBoxRow* row = gtk_list_box_get_row_at_index(GTK_LIST_BOX(in_list), index);
         ++index)
        texts.push_back(gtk_label_get_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(row)))));
    return texts;
}

// Runs the main loop until the condition holds (at most 2 s).
void WaitFor(const std::function<bool()>& in_condition)
{
    for (int round = 0; (round < 100) && !in_condition(); ++round)
    {
        while (gtk_events_pending())
            gtk_main_iteration_do(FALSE);
        g_usleep(20000);
    }
}

// The dialog being run: the newest visible, mapped GtkDialog.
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

// Runs the steps, one per tick, once the dialog is on screen.
struct StepRunner
{
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    int m_ticks = 0;
    bool m_isRemoved = false;

    static gboolean Tick(gpointer in_self)
    {
        auto* self = static_cast<StepRunner*>(in_self);
        GtkWidget* dialog = ShownDialog();
        // No dialog after 10 s: give up (the test fails on what was not done).
        self->m_isRemoved =
            (self->m_next >= self->m_steps.size()) || ((nullptr == dialog) && (++self->m_ticks > 500));
        if (self->m_isRemoved)
            return G_SOURCE_REMOVE;
        if (nullptr != dialog)
            self->m_steps[self->m_next++](dialog);
        return G_SOURCE_CONTINUE;
    }
};

std::int32_t RunWithSteps(DriverSupport::IDSDialogHost& io_host,
                          DriverSupport::IDSDialogPresenter& io_presenter, std::vector<Step> in_steps)
{
    StepRunner runner{std::move(in_steps)};
    const guint source = g_timeout_add(20, &StepRunner::Tick, &runner);
    const std::int32_t result = io_host.RunModal(nullptr, io_presenter);
    if (!runner.m_isRemoved)
        g_source_remove(source);
    EXPECT_EQ(runner.m_steps.size(), runner.m_next) << "steps left undone";
    return result;
}

Step SetEntry(std::int32_t in_id, const char* in_text)
{
    return [=](GtkWidget* in_dialog) { gtk_entry_set_text(GTK_ENTRY(Control(in_dialog, in_id)), in_text); };
}
Step Press(std::int32_t in_id)
{
    return [=](GtkWidget* in_dialog) { gtk_button_clicked(GTK_BUTTON(Control(in_dialog, in_id))); };
}
Step Choose(std::int32_t in_id, int in_index)
{
    return [=](GtkWidget* in_dialog)
    { gtk_combo_box_set_active(GTK_COMBO_BOX(Control(in_dialog, in_id)), in_index); };
}
Step Close()
{
    return [](GtkWidget* in_dialog)
    { gtk_dialog_response(GTK_DIALOG(in_dialog), GTK_RESPONSE_DELETE_EVENT); };
}

// A picture of the dialog kept as an artefact: present, of a plausible size, not one colour.
Step Picture(const std::string& in_name)
{
    return [=](GtkWidget* in_dialog)
    {
        // Laid out and drawn first.
        for (int round = 0; round < 10; ++round)
        {
            while (gtk_events_pending())
                gtk_main_iteration_do(FALSE);
            g_usleep(10000);
        }
        const std::string path = VelmoTest::KeepDialogPicture(in_dialog, in_name);
        EXPECT_GT(std::filesystem::file_size(path), 1000U) << in_name;
    };
}

std::string WithoutMnemonics(const std::string& in_text)
{
    std::string result;
    for (char c : in_text)
    {
        if (('&' != c) && ('_' != c))
            result += c;
    }
    return result;
}

// Every control of the template against the rendered widget and the presenter's first state (as the scripted
// host recorded it).
Step Inspect(const VelmoDialogTemplate* in_template, TestUtils::MemoryDialogView in_initial)
{
    return [=](GtkWidget* in_dialog) mutable
    {
        for (std::int32_t index = 0; index < in_template->controlCount; ++index)
        {
            const VelmoDialogControl& control = in_template->controls[index];
            const std::string label =
                std::to_string(in_template->dialogId) + "/" + std::to_string(control.id);
            GtkWidget* widget = Control(in_dialog, control.id);
            ASSERT_NE(nullptr, widget) << label;
            const std::string expected = WithoutMnemonics(
                in_initial.m_texts.count(control.id) ? in_initial.m_texts[control.id].GetAsUTF8()
                                                     : std::string(control.text ? control.text : ""));
            switch (control.kind)
            {
            case VELMO_CONTROL_LABEL:
                ASSERT_TRUE(GTK_IS_LABEL(widget)) << label;
                EXPECT_EQ(expected, gtk_label_get_text(GTK_LABEL(widget))) << label;
                break;
            case VELMO_CONTROL_EDIT:
                ASSERT_TRUE(GTK_IS_ENTRY(widget)) << label;
                EXPECT_EQ(expected, gtk_entry_get_text(GTK_ENTRY(widget))) << label;
                EXPECT_EQ(0 == (control.style & VELMO_STYLE_PASSWORD),
                          gtk_entry_get_visibility(GTK_ENTRY(widget)))
                    << label;
                break;
            case VELMO_CONTROL_CHECK_BOX:
            case VELMO_CONTROL_RADIO:
                ASSERT_TRUE((VELMO_CONTROL_RADIO == control.kind) ? GTK_IS_RADIO_BUTTON(widget)
                                                                  : GTK_IS_CHECK_BUTTON(widget))
                    << label;
                EXPECT_EQ(expected, WithoutMnemonics(gtk_button_get_label(GTK_BUTTON(widget)))) << label;
                if (VELMO_CONTROL_CHECK_BOX == control.kind)
                {
                    EXPECT_EQ(in_initial.m_checked[control.id],
                              gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget)))
                        << label;
                }
                break;
            case VELMO_CONTROL_BUTTON:
            case VELMO_CONTROL_DEFAULT_BUTTON:
                ASSERT_TRUE(GTK_IS_BUTTON(widget)) << label;
                EXPECT_EQ(expected, WithoutMnemonics(gtk_button_get_label(GTK_BUTTON(widget)))) << label;
                break;
            case VELMO_CONTROL_LIST:
                ASSERT_TRUE(GTK_IS_COMBO_BOX_TEXT(widget)) << label;
                EXPECT_EQ(in_initial.GetSelectedIndex(control.id),
                          gtk_combo_box_get_active(GTK_COMBO_BOX(widget)))
                    << label;
                break;
            case VELMO_CONTROL_GROUP:
                ASSERT_TRUE(GTK_IS_FRAME(widget)) << label;
                EXPECT_EQ(expected, gtk_frame_get_label(GTK_FRAME(widget))) << label;
                break;
            case VELMO_CONTROL_MULTILINE:
                ASSERT_TRUE(GTK_IS_TEXT_VIEW(widget)) << label;
                break;
            case VELMO_CONTROL_COMBO:
            {
                GtkWidget* entry = Control(in_dialog, control.id, "-entry");
                ASSERT_TRUE((nullptr != entry) && GTK_IS_ENTRY(entry)) << label;
                ASSERT_TRUE(GTK_IS_BUTTON(Control(in_dialog, control.id, "-button"))) << label;
                EXPECT_EQ(expected, gtk_entry_get_text(GTK_ENTRY(entry))) << label;
                break;
            }
            default:
                ADD_FAILURE() << label;
            }
            EXPECT_EQ(in_initial.IsEnabled(control.id), gtk_widget_get_sensitive(widget)) << label;
            EXPECT_EQ(in_initial.IsVisible(control.id), gtk_widget_get_visible(widget)) << label;
        }
    };
}

// The server's names for the main dialog's lists, and what it was asked.
class FakeSetupConnection : public IPRSetupConnection
{
  public:
    void Connect(const Support::velmo_wstring& in_connectionString) override
    {
        m_connectionStrings.push_back(in_connectionString.GetAsUTF8());
    }
    std::vector<Support::velmo_wstring> GetCatalogs() override { return Texts(m_catalogs); }
    std::vector<Support::velmo_wstring> GetSchemas() override { return Texts(m_schemas); }
    void Close() override {}

    std::vector<std::string> m_catalogs = {"tpch", "memory", "system"};
    std::vector<std::string> m_schemas = {"tiny", "sf1", "information_schema"};
    std::vector<std::string> m_connectionStrings;

  private:
    static std::vector<Support::velmo_wstring> Texts(const std::vector<std::string>& in_names)
    {
        std::vector<Support::velmo_wstring> texts;
        for (const std::string& name : in_names)
            texts.push_back(W(name));
        return texts;
    }
};

class GtkDialogsTest : public SetupFixture
{
  protected:
    void SetUp() override
    {
        SetupFixture::SetUp();
        DSI::SharedSingletonManager::Initialize(DSI::SharedSingletonManager::DRIVER_TYPE_DRIVER);
        m_model = std::make_unique<PRDSNConfiguration>(W("Trino"), nullptr, DriverSupport::DS_REQUEST_ADD_DSN,
                                                       true);
        m_model->Load(AttributeText({"DSN=S", "Host=h", "UseProxy=1", "ProxyHost=p", "SSL=1"}));
    }
    void TearDown() override
    {
        DriverSupport::DSDialogHost::Set(nullptr);
        m_model.reset();
        DSI::SharedSingletonManager::Uninitialize();
        SetupFixture::TearDown();
    }
    std::string Stored(const std::string& in_key) { return m_model->Get(W(in_key)).GetAsUTF8(); }

    DSPluginDialogHost m_gtk{VELMO_DIALOG_PLUGIN};
    std::unique_ptr<PRDSNConfiguration> m_model;
};

TEST_F(GtkDialogsTest, EveryTemplateRendersItsControlsInThePresentersState)
{
    std::string reason;
    ASSERT_TRUE(CanShow(m_gtk, reason)) << reason;
    std::vector<std::unique_ptr<DriverSupport::IDSDialogPresenter>> presenters;
    presenters.push_back(std::make_unique<PRSSLDialog>(nullptr, m_model->GetSSLConfiguration(), true));
    presenters.push_back(std::make_unique<PRAdvancedOptionsDialog>(*m_model));
    presenters.push_back(std::make_unique<PRKinitOptionsDialog>(nullptr, *m_model));
    presenters.push_back(std::make_unique<DriverSupport::DSLoggingDialog>(nullptr, *m_model, true));
    presenters.push_back(std::make_unique<DriverSupport::DSTestResultDialog>(nullptr, *m_model));
    presenters.push_back(
        std::make_unique<DriverSupport::DSPasswordOptionsDialog>(m_model->GetUidPwdConfiguration()));
    presenters.push_back(
        std::make_unique<PRAccessTokenOptionsDialog>(m_model->GetUidAccessTokenConfiguration()));
    presenters.push_back(
        std::make_unique<PRProxyConfigurationDialog>(nullptr, m_model->GetProxyConfiguration()));
    // The main dialog as set-up (LDAP, Kerberos state shown) and as a connection's prompt (Test and Logging
    // hidden).
    FakeSetupConnection connection;
    m_model->Set(W("AuthenticationType"), W("ldap authentication"));
    presenters.push_back(std::make_unique<PRMainDialog>(nullptr, *m_model, connection));
    PRDSNConfiguration prompt(W("Trino"), nullptr, DriverSupport::DS_REQUEST_CONNECTION_DIALOG, true);
    prompt.Load(AttributeText({"Host=h", "Catalog=c1", "Schema=s1"}));
    presenters.push_back(std::make_unique<PRMainDialog>(nullptr, prompt, connection));
    for (auto& presenter : presenters)
    {
        TestUtils::MemoryDialogView initial;
        {
            TestUtils::ScriptedDialogHost scripted;
            scripted.RunModal(nullptr, *presenter);
            initial = scripted.m_initial.at(0);
        }
        const VelmoDialogTemplate* dialog = presenter->GetTemplate();
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(0, RunWithSteps(m_gtk, *presenter, {Inspect(dialog, initial), Close()}))
            << dialog->dialogId;
    }
}

TEST_F(GtkDialogsTest, SslDialogDrivenThroughItsWidgets)
{
    PRSSLDialog presenter(nullptr, m_model->GetSSLConfiguration(), true);
    const std::int32_t result = RunWithSteps(
        m_gtk, presenter,
        {Picture("ssl-first"), Press(PRSSLDialog::ID_SYSTEM_TRUST_STORE),
         SetEntry(PRSSLDialog::ID_TRUSTED_CERTS, "/ca.pem"), Press(PRSSLDialog::ID_TWO_WAY),
         SetEntry(PRSSLDialog::ID_CLIENT_CERT, "/c.pem"), Choose(PRSSLDialog::ID_MIN_TLS, 1),
         [](GtkWidget* in_dialog)
         {
             // The presenter's rules follow the clicks: two-way enables the client fields.
             EXPECT_TRUE(gtk_widget_get_sensitive(Control(in_dialog, PRSSLDialog::ID_CLIENT_KEY)));
         },
         Picture("ssl-filled"), Press(1)});
    EXPECT_EQ(1, result);
    EXPECT_EQ("/ca.pem", Stored("TrustedCerts"));
    EXPECT_EQ("1", Stored("TwoWaySSL"));
    EXPECT_EQ("/c.pem", Stored("ClientCert"));
    EXPECT_EQ("1.1", Stored("Min_TLS"));
}

TEST_F(GtkDialogsTest, OptionDialogsDrivenThroughTheirWidgets)
{
    using Logging = DriverSupport::DSLoggingDialog;
    PRAdvancedOptionsDialog advanced(*m_model);
    Logging logging(nullptr, *m_model, true);
    PRProxyConfigurationDialog proxy(nullptr, m_model->GetProxyConfiguration());
    DriverSupport::DSPasswordOptionsDialog password(m_model->GetUidPwdConfiguration());
    PRAccessTokenOptionsDialog token(m_model->GetUidAccessTokenConfiguration());
    const struct
    {
        const char* m_name;
        DriverSupport::IDSDialogPresenter* m_presenter;
        std::vector<Step> m_steps;
        std::function<void()> m_check;
    } cases[] = {
        {"advanced",
         &advanced,
         {SetEntry(1164, "r1"), Press(1171)},
         [&]
         {
             EXPECT_EQ("r1", Stored("Roles"));
             EXPECT_EQ("1", Stored("MuteServerWarnings"));
         }},
        // The digits-only field drops the letter.
        {"logging",
         &logging,
         {Choose(Logging::ID_LOG_LEVEL, 4), SetEntry(Logging::ID_LOG_PATH, "/logs"),
          SetEntry(Logging::ID_FILE_COUNT, "3"), SetEntry(Logging::ID_FILE_SIZE, "2x0")},
         [&]
         {
             EXPECT_EQ("4", m_model->GetLogLevel().GetAsUTF8());
             EXPECT_EQ("/logs", m_model->GetLogPath().GetAsUTF8());
             EXPECT_EQ("20", m_model->GetLogFileSize().GetAsUTF8());
             EXPECT_EQ("3", m_model->GetLogFileCount().GetAsUTF8());
         }},
        {"proxy",
         &proxy,
         {SetEntry(PRProxyConfigurationDialog::ID_PROXY_PORT, "3128"),
          SetEntry(PRProxyConfigurationDialog::ID_PROXY_UID, "pu")},
         [&]
         {
             EXPECT_EQ("3128", Stored("ProxyPort"));
             EXPECT_EQ("pu", Stored("ProxyUID"));
         }},
        {"password",
         &password,
         {Press(DriverSupport::DSPasswordOptionsDialog::ID_ALL_USERS)},
         [&] { EXPECT_TRUE(m_model->GetUidPwdConfiguration().IsDPAPIEncryptForAllUsers()); }},
        {"token",
         &token,
         {Press(PRAccessTokenOptionsDialog::ID_ALL_USERS)},
         [&] { EXPECT_TRUE(m_model->GetUidAccessTokenConfiguration().IsDPAPIEncryptForAllUsers()); }},
    };
    for (const auto& entry : cases)
    {
        std::vector<Step> steps{Picture(std::string(entry.m_name) + "-first")};
        steps.insert(steps.end(), entry.m_steps.begin(), entry.m_steps.end());
        steps.push_back(Picture(std::string(entry.m_name) + "-filled"));
        steps.push_back(Press(1));
        EXPECT_EQ(1, RunWithSteps(m_gtk, *entry.m_presenter, steps)) << entry.m_name;
        entry.m_check();
    }
}

TEST_F(GtkDialogsTest, KinitDialogByRealKeystrokes)
{
    PRKinitOptionsDialog presenter(nullptr, *m_model);
    const std::int32_t result = RunWithSteps(
        m_gtk, presenter,
        {Picture("kinit-first"), Choose(PRKinitOptionsDialog::ID_KINIT_TYPE, 1),
         [](GtkWidget* in_dialog)
         {
             gtk_window_present(GTK_WINDOW(in_dialog));
             gtk_widget_grab_focus(Control(in_dialog, PRKinitOptionsDialog::ID_USERNAME));
         },
         [](GtkWidget*) { EXPECT_EQ(0, std::system("xdotool type --delay 15 user1")); },
         [](GtkWidget* in_dialog)
         {
             // Let the key events arrive.
             for (int round = 0;
                  (round < 100) && std::string(gtk_entry_get_text(GTK_ENTRY(
                                       Control(in_dialog, PRKinitOptionsDialog::ID_USERNAME)))) != "user1";
                  ++round)
             {
                 while (gtk_events_pending())
                     gtk_main_iteration_do(FALSE);
                 g_usleep(20000);
             }
         },
         Picture("kinit-filled"), [](GtkWidget*) { EXPECT_EQ(0, std::system("xdotool key Return")); }});
    EXPECT_EQ(1, result);
    EXPECT_EQ("user1", Stored("KerberosUsername"));
    EXPECT_EQ("Kinit with Password", Stored("KinitType"));
}

// A small dialog of its own: an editable combo (its entries sorted) whose list the presenter fills when it
// opens, and a button whose work runs under the wait cursor. It records every notification it gets.
class ComboPresenter : public DriverSupport::IDSDialogPresenter
{
  public:
    static constexpr std::int32_t ID_COMBO = 10;
    static constexpr std::int32_t ID_WORK = 11;

    std::int32_t GetDialogId() const override { return 7001; }
    const VelmoDialogTemplate* GetTemplate() const override { return &TEMPLATE; }
    void Initialize(DriverSupport::IDSDialogView& io_view) override
    {
        io_view.SetText(ID_COMBO, W("typed"));
        DriverSupport::SetDialogIcons(io_view);
    }
    bool OnCommand(DriverSupport::IDSDialogView& io_view, std::int32_t in_id,
                   std::int32_t in_notification) override
    {
        m_notifications.emplace_back(in_id, in_notification);
        if ((ID_COMBO == in_id) && (DriverSupport::DS_NOTIFY_DROPDOWN == in_notification))
        {
            // Asked when the list opens; the presenter's own changes send nothing back.
            ++m_queries;
            io_view.ResetList(ID_COMBO);
            for (const char* name : {"tpch", "Memory", "system", "a b"})
                io_view.AddListItem(ID_COMBO, W(name));
        }
        if (ID_COMBO == in_id)
        {
            m_text = io_view.GetText(ID_COMBO).GetAsUTF8();
            m_selected = io_view.GetSelectedIndex(ID_COMBO);
        }
        if ((ID_WORK == in_id) && m_work)
        {
            DriverSupport::DSDialogHost::Get().SetBusyCursor(true);
            m_work(true);
            DriverSupport::DSDialogHost::Get().SetBusyCursor(false);
            m_work(false);
        }
        if (DriverSupport::DS_DIALOG_ID_OK == in_id)
            io_view.EndDialog(1);
        if (DriverSupport::DS_DIALOG_ID_CANCEL == in_id)
            io_view.EndDialog(0);
        return true;
    }

    std::vector<std::pair<std::int32_t, std::int32_t>> m_notifications;
    int m_queries = 0;
    std::string m_text;
    std::int32_t m_selected = -2;
    // The blocking work, told whether the wait cursor is on.
    std::function<void(bool)> m_work;

  private:
    static constexpr VelmoDialogControl CONTROLS[] = {
        {9, VELMO_CONTROL_LABEL, "&Catalog:", 0},    {ID_COMBO, VELMO_CONTROL_COMBO, nullptr, 0},
        {ID_WORK, VELMO_CONTROL_BUTTON, "&Work", 0}, {1, VELMO_CONTROL_DEFAULT_BUTTON, "OK", 0},
        {2, VELMO_CONTROL_BUTTON, "Cancel", 0},
    };
    static constexpr VelmoDialogTemplate TEMPLATE = {7001, "Combo", CONTROLS,
                                                     static_cast<std::int32_t>(std::size(CONTROLS))};
};

TEST_F(GtkDialogsTest, EditableComboFillsItsListWhenOpened)
{
    using Notes = std::vector<std::pair<std::int32_t, std::int32_t>>;
    constexpr std::int32_t COMBO = ComboPresenter::ID_COMBO;
    ComboPresenter presenter;
    GtkWidget* list = nullptr;
    const std::int32_t result = RunWithSteps(
        m_gtk, presenter,
        {Picture("combo-first"),
         [&](GtkWidget* in_dialog)
         {
             // The presenter's own text sent nothing.
             EXPECT_EQ(Notes{}, presenter.m_notifications);
             EXPECT_STREQ("typed", gtk_entry_get_text(GTK_ENTRY(Control(in_dialog, COMBO, "-entry"))));
             list = ComboList(in_dialog, COMBO);
             ASSERT_NE(nullptr, list);
             EXPECT_EQ(0U, RowTexts(list).size());
             gtk_button_clicked(GTK_BUTTON(Control(in_dialog, COMBO, "-button")));
         },
         [&](GtkWidget*)
         {
             // Filled before it showed, sorted without regard to case; the typed text kept.
             EXPECT_EQ(1, presenter.m_queries);
             EXPECT_EQ((Notes{{COMBO, DriverSupport::DS_NOTIFY_DROPDOWN}}), presenter.m_notifications);
             EXPECT_EQ((std::vector<std::string>{"a b", "Memory", "system", "tpch"}), RowTexts(list));
             EXPECT_TRUE(gtk_widget_get_mapped(list));
             EXPECT_EQ("typed", presenter.m_text);
             gtk_widget_activate(GTK_WIDGET(gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), 2)));
         },
         [&](GtkWidget* in_dialog)
         {
             EXPECT_STREQ("system", gtk_entry_get_text(GTK_ENTRY(Control(in_dialog, COMBO, "-entry"))));
             EXPECT_EQ(COMBO, presenter.m_notifications.back().first);
             EXPECT_EQ(DriverSupport::DS_NOTIFY_SELECTION_CHANGE, presenter.m_notifications.back().second);
             EXPECT_EQ("system", presenter.m_text);
             EXPECT_EQ(2, presenter.m_selected);
             WaitFor([&] { return !gtk_widget_get_mapped(list); });
             EXPECT_FALSE(gtk_widget_get_mapped(list));
             // Typing: an edit change, no entry chosen.
             gtk_entry_set_text(GTK_ENTRY(Control(in_dialog, COMBO, "-entry")), "tp");
             EXPECT_EQ(DriverSupport::DS_NOTIFY_EDIT_CHANGE, presenter.m_notifications.back().second);
             EXPECT_EQ("tp", presenter.m_text);
             EXPECT_EQ(-1, presenter.m_selected);
             // By real keys: Alt+Down opens the list from the field, Down and Return choose.
             gtk_window_present(GTK_WINDOW(in_dialog));
             gtk_widget_grab_focus(Control(in_dialog, COMBO, "-entry"));
         },
         [](GtkWidget*) { EXPECT_EQ(0, std::system("xdotool key --delay 30 alt+Down")); },
         [&](GtkWidget*)
         {
             WaitFor([&] { return gtk_widget_get_mapped(list); });
             EXPECT_EQ(2, presenter.m_queries);
             EXPECT_EQ(0, std::system("xdotool key --delay 30 Down Down Return"));
         },
         [&](GtkWidget* in_dialog)
         {
             WaitFor([&] { return "Memory" != presenter.m_text && "tp" != presenter.m_text; });
             WaitFor([&] { return 0 <= presenter.m_selected; });
             EXPECT_EQ(presenter.m_text, gtk_entry_get_text(GTK_ENTRY(Control(in_dialog, COMBO, "-entry"))));
             EXPECT_EQ(DriverSupport::DS_NOTIFY_SELECTION_CHANGE, presenter.m_notifications.back().second);
             EXPECT_EQ(RowTexts(list).at(static_cast<std::size_t>(presenter.m_selected)), presenter.m_text);
         },
         Picture("combo-chosen"), Press(1)});
    EXPECT_EQ(1, result);
}

// The X server's cursor over the dialog, asked on a connection of its own (so it shows only what GDK has
// flushed).
unsigned long ServerCursorSerial()
{
    Display* display = XOpenDisplay(nullptr);
    if (nullptr == display)
        return 0;
    unsigned long serial = 0;
    int eventBase = 0;
    int errorBase = 0;
    if (XFixesQueryExtension(display, &eventBase, &errorBase))
    {
        if (XFixesCursorImage* image = XFixesGetCursorImage(display))
        {
            serial = image->cursor_serial;
            XFree(image);
        }
    }
    XCloseDisplay(display);
    return serial;
}

TEST_F(GtkDialogsTest, WaitCursorShowsDuringTheBlockingWork)
{
    DriverSupport::DSDialogHost::Set(&m_gtk);
    ComboPresenter presenter;
    unsigned long before = 0;
    unsigned long during = 0;
    unsigned long after = 0;
    bool isWaitCursorSet = false;
    bool isCursorCleared = false;
    GtkWidget* shown = nullptr;
    presenter.m_work = [&](bool in_isBusy)
    {
        // Nothing of the main loop runs here: the work blocks it.
        GdkWindow* window = gtk_widget_get_window(shown);
        GdkCursor* wait = gdk_cursor_new_from_name(gdk_window_get_display(window), "wait");
        if (in_isBusy)
        {
            isWaitCursorSet = (wait == gdk_window_get_cursor(window));
            during = ServerCursorSerial();
        }
        else
        {
            isCursorCleared = (nullptr == gdk_window_get_cursor(window));
            after = ServerCursorSerial();
        }
        g_object_unref(wait);
    };
    const std::int32_t result =
        RunWithSteps(m_gtk, presenter,
                     {[&](GtkWidget* in_dialog)
                      {
                          shown = in_dialog;
                          // The pointer on the dialog's margin, where no child sets a cursor of its own.
                          gint x = 0;
                          gint y = 0;
                          gdk_window_get_origin(gtk_widget_get_window(in_dialog), &x, &y);
                          const std::string move =
                              "xdotool mousemove " + std::to_string(x + 4) + " " + std::to_string(y + 4);
                          EXPECT_EQ(0, std::system(move.c_str()));
                      },
                      [&](GtkWidget*)
                      {
                          WaitFor([] { return false; });
                          before = ServerCursorSerial();
                      },
                      Press(ComboPresenter::ID_WORK), Press(1)});
    EXPECT_EQ(1, result);
    EXPECT_TRUE(isWaitCursorSet);
    EXPECT_TRUE(isCursorCleared);
    ASSERT_NE(0UL, before);
    EXPECT_NE(before, during);
    EXPECT_EQ(before, after);
}

TEST_F(GtkDialogsTest, DialogIconWhenTheVendorIsVelmo)
{
    for (const char* vendor : {"Velmo", "Other"})
    {
        // The product registered again, before the driver's singletons and the model.
        m_model.reset();
        DSI::SharedSingletonManager::Uninitialize();
        RegisterProduct(vendor);
        DSI::SharedSingletonManager::Initialize(DSI::SharedSingletonManager::DRIVER_TYPE_DRIVER);
        m_model = std::make_unique<PRDSNConfiguration>(W("Trino"), nullptr, DriverSupport::DS_REQUEST_ADD_DSN,
                                                       true);
        ComboPresenter presenter;
        PRAdvancedOptionsDialog advanced(*m_model);
        for (DriverSupport::IDSDialogPresenter* dialog :
             std::vector<DriverSupport::IDSDialogPresenter*>{&presenter, &advanced})
        {
            RunWithSteps(m_gtk, *dialog,
                         {[&](GtkWidget* in_dialog)
                          {
                              GdkPixbuf* icon = gtk_window_get_icon(GTK_WINDOW(in_dialog));
                              if (std::string("Velmo") == vendor)
                              {
                                  ASSERT_NE(nullptr, icon);
                                  EXPECT_EQ(128, gdk_pixbuf_get_width(icon));
                                  EXPECT_EQ(128, gdk_pixbuf_get_height(icon));
                                  EXPECT_TRUE(gdk_pixbuf_get_has_alpha(icon));
                              }
                              else
                              {
                                  EXPECT_EQ(nullptr, icon) << vendor;
                              }
                          },
                          Close()});
        }
    }
}

// Opens an editable combo's list and chooses the entry with the text.
Step PickFromList(std::int32_t in_id, const std::string& in_text)
{
    return [=](GtkWidget* in_dialog)
    {
        gtk_button_clicked(GTK_BUTTON(Control(in_dialog, in_id, "-button")));
        GtkWidget* list = ComboList(in_dialog, in_id);
        const std::vector<std::string> rows = RowTexts(list);
        const auto found = std::find(rows.begin(), rows.end(), in_text);
        ASSERT_NE(rows.end(), found) << in_text;
        EXPECT_TRUE(gtk_widget_get_mapped(list));
        gtk_widget_activate(GTK_WIDGET(
            gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), static_cast<int>(found - rows.begin()))));
    };
}

TEST_F(GtkDialogsTest, MainDialogDrivenThroughItsWidgets)
{
    FakeSetupConnection connection;
    PRMainDialog presenter(nullptr, *m_model, connection);
    const std::int32_t result = RunWithSteps(
        m_gtk, presenter,
        {Picture("main-first"), SetEntry(PRMainDialog::ID_DSN, "Sales"),
         SetEntry(PRMainDialog::ID_DESCRIPTION, "The sales server"),
         SetEntry(PRMainDialog::ID_HOST, "127.0.0.1"), SetEntry(PRMainDialog::ID_PORT, "8x080"),
         Choose(PRMainDialog::ID_AUTHENTICATION_TYPE, 2),
         [](GtkWidget* in_dialog)
         {
             // LDAP: the password field and its options open; Kerberos' controls stay shut.
             EXPECT_TRUE(gtk_widget_get_sensitive(Control(in_dialog, PRMainDialog::ID_PASSWORD)));
             EXPECT_TRUE(gtk_widget_get_sensitive(Control(in_dialog, PRMainDialog::ID_PASSWORD_OPTIONS)));
             EXPECT_FALSE(gtk_widget_get_sensitive(Control(in_dialog, PRMainDialog::ID_USE_GSSAPI)));
             EXPECT_TRUE(gtk_widget_get_sensitive(Control(in_dialog, PRMainDialog::ID_CATALOG)));
         },
         SetEntry(PRMainDialog::ID_USER, "ann"), SetEntry(PRMainDialog::ID_PASSWORD, "s3cret"),
         PickFromList(PRMainDialog::ID_CATALOG, "tpch"),
         // Opened again with nothing changed: the list is not asked for again.
         PickFromList(PRMainDialog::ID_CATALOG, "tpch"), PickFromList(PRMainDialog::ID_SCHEMA, "tiny"),
         Choose(PRMainDialog::ID_AUTHENTICATION_TYPE, 4),
         [](GtkWidget* in_dialog)
         {
             EXPECT_STREQ("Access Token: ",
                          gtk_label_get_text(GTK_LABEL(Control(in_dialog, PRMainDialog::ID_PASSWORD_LABEL))));
             EXPECT_EQ("Token Options...", WithoutMnemonics(gtk_button_get_label(GTK_BUTTON(
                                               Control(in_dialog, PRMainDialog::ID_PASSWORD_OPTIONS)))));
         },
         Choose(PRMainDialog::ID_AUTHENTICATION_TYPE, 2), SetEntry(PRMainDialog::ID_PASSWORD, "s3cret"),
         Picture("main-filled"), Press(1)});
    EXPECT_EQ(1, result);
    // Catalogs once, schemas once.
    EXPECT_EQ(2U, connection.m_connectionStrings.size());
    EXPECT_EQ("Sales", m_model->GetDSN().GetAsUTF8());
    EXPECT_EQ("The sales server", Stored("DESCRIPTION"));
    EXPECT_EQ("127.0.0.1", Stored("Host"));
    EXPECT_EQ("8080", Stored("Port"));
    EXPECT_EQ("LDAP Authentication", Stored("AuthenticationType"));
    EXPECT_EQ("ann", m_model->GetUidPwdConfiguration().GetUid().GetAsUTF8());
    EXPECT_EQ("s3cret", m_model->GetUidPwdConfiguration().GetPwd().GetAsUTF8());
    EXPECT_EQ("tpch", Stored("Catalog"));
    EXPECT_EQ("tiny", Stored("Schema"));
}

TEST_F(GtkDialogsTest, ParentHandlesAreNeverDereferenced)
{
    // One of the process's windows by address, another program's X window by its id, an X id that names no
    // window, and a pointer into nothing: each opens the dialog, transient for the first two only.
    GtkWidget* opener = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_show(opener);
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(nullptr, other);
    const Window foreign = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 200, 100, 0, 0, 0);
    XMapWindow(other, foreign);
    XSync(other, False);
    const auto foreignHandle = reinterpret_cast<void*>(static_cast<std::uintptr_t>(foreign));
    for (void* parent : {static_cast<void*>(opener), foreignHandle, reinterpret_cast<void*>(0x1234),
                         reinterpret_cast<void*>(0x7fff00001230)})
    {
        ComboPresenter presenter;
        StepRunner runner{{[&](GtkWidget* in_dialog)
                           {
                               EXPECT_EQ((parent == opener) ? GTK_WINDOW(opener) : nullptr,
                                         gtk_window_get_transient_for(GTK_WINDOW(in_dialog)));
                               // The X server's view: WM_TRANSIENT_FOR names the opener's window.
                               Window transientFor = 0;
                               const Window dialog = GDK_WINDOW_XID(gtk_widget_get_window(in_dialog));
                               const Window expected = (parent == opener)
                                                           ? GDK_WINDOW_XID(gtk_widget_get_window(opener))
                                                       : (parent == foreignHandle) ? foreign
                                                                                   : 0;
                               if (!XGetTransientForHint(other, dialog, &transientFor))
                                   transientFor = 0;
                               EXPECT_EQ(expected, transientFor);
                           },
                           Press(1)}};
        const guint source = g_timeout_add(20, &StepRunner::Tick, &runner);
        EXPECT_EQ(1, m_gtk.RunModal(parent, presenter));
        if (!runner.m_isRemoved)
            g_source_remove(source);
    }
    XDestroyWindow(other, foreign);
    XCloseDisplay(other);
    gtk_widget_destroy(opener);
}
} // namespace
} // namespace Velmo::Ravori::SetupTest
