#include "PlatformTestUtils.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/ProcessFacts.h"
#include "Support/PlatformAbstraction/SharedLibrary.h"
#include "Support/PlatformAbstraction/Threading/ThreadPool.h"
#include "Support/PlatformAbstraction/WStringTestUtils.h"
#include "Support/SingletonWrapperT.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace SharedLibraryTestFile
{
using namespace Velmo::Support;
using namespace Velmo::Support::Test;

// Looked up by name from the test program itself.
extern "C" __attribute__((visibility("default"), used)) int VelmoPlatformTestExport()
{
    return 7;
}

namespace
{
std::string DlopenError(const char* in_path)
{
    void* handle = dlopen(in_path, RTLD_NOW | RTLD_LOCAL);
    if (handle)
    {
        dlclose(handle);
        return std::string();
    }
    return dlerror();
}

// A scratch folder, removed with its content.
class TempDir
{
  public:
    TempDir()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string((base && *base) ? base : "/tmp") + "/velmo-shlib-XXXXXX";
        m_path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir()
    {
        if (!m_path.empty())
            std::filesystem::remove_all(m_path);
    }
    const std::string& Path() const { return m_path; }

  private:
    std::string m_path;
};

bool HaveCompiler()
{
    return 0 == std::system("cc --version > /dev/null 2>&1");
}

bool Compile(const std::string& in_dir, const std::string& in_source, const std::string& in_command)
{
    std::ofstream(in_dir + "/src.c") << in_source;
    return 0 == std::system(("cd '" + in_dir + "' && " + in_command + " > /dev/null 2>&1").c_str());
}
} // namespace

TEST(SharedLibraryTest, LoadsLibraryAndSymbol)
{
    SharedLibrary library(velmo_wstring("libm.so.6"), nullptr);
    EXPECT_EQ(velmo_wstring("libm.so.6"), library.GetPath());
    auto cosine = reinterpret_cast<double (*)(double)>(library.GetSymbol("cos", true));
    ASSERT_NE(nullptr, cosine);
    EXPECT_DOUBLE_EQ(1.0, cosine(0.0));
    EXPECT_EQ(nullptr, library.GetSymbol("velmo_no_such_symbol", false));
}

TEST(SharedLibraryTest, MissingSymbolThrowsWithTheLoadersText)
{
    SharedLibrary library(velmo_wstring("libm.so.6"), nullptr);
    auto lookup = [&] { library.GetSymbol("velmo_no_such_symbol", true); };
    EXPECT_EQ("LibFunctLoadErr", KeyOfThrown(lookup));
    const std::vector<std::string> params = ParamsOfThrown(lookup);
    ASSERT_EQ(3u, params.size());
    EXPECT_EQ("\"libm.so.6\"", params[0]);
    EXPECT_EQ("velmo_no_such_symbol", params[1]);
    EXPECT_NE(std::string::npos, params[2].find("undefined symbol: velmo_no_such_symbol")) << params[2];
}

TEST(SharedLibraryTest, MissingLibraryThrowsWithTheLoadersText)
{
    const char* path = "/nonexistent-velmo-dir/libvelmo_missing.so";
    auto load = [&] { SharedLibrary library(velmo_wstring(path), nullptr); };
    EXPECT_EQ("LibLoadErr", KeyOfThrown(load));
    const std::vector<std::string> params = ParamsOfThrown(load);
    ASSERT_EQ(2u, params.size());
    EXPECT_EQ(std::string("\"") + path + "\"", params[0]);
    EXPECT_EQ(DlopenError(path), params[1]);
    EXPECT_NE(std::string::npos, params[1].find("cannot open shared object file")) << params[1];

    try
    {
        load();
        FAIL() << "nothing thrown";
    }
    catch (const SupportException& e)
    {
        EXPECT_EQ(SUPPORT_ERROR, e.GetComponentId());
    }
}

// The loader takes an empty name for the executable itself; here it names no library and fails.
TEST(SharedLibraryTest, EmptyPathIsNoLibrary)
{
    auto load = [] { SharedLibrary library(velmo_wstring(""), nullptr); };
    EXPECT_EQ("LibLoadErr", KeyOfThrown(load));
    const std::vector<std::string> params = ParamsOfThrown(load);
    ASSERT_EQ(2u, params.size());
    EXPECT_EQ("\"\"", params[0]);
    EXPECT_EQ(GetErrorText(ENOENT).GetAsUTF8(), params[1]);
}

TEST(SharedLibraryTest, SymbolsOfTheHostProgram)
{
    auto exported = reinterpret_cast<int (*)()>(
        SharedLibrary::GetSymbolFromProcess("VelmoPlatformTestExport", true, nullptr));
    ASSERT_NE(nullptr, exported);
    EXPECT_EQ(7, exported());
    EXPECT_EQ(nullptr, SharedLibrary::GetSymbolFromProcess("Velmo_NoSuchHostExport", false, nullptr));

    auto lookup = [] { SharedLibrary::GetSymbolFromProcess("Velmo_NoSuchHostExport", true, nullptr); };
    EXPECT_EQ("MainProcFunctLoadErr", KeyOfThrown(lookup));
    const std::vector<std::string> params = ParamsOfThrown(lookup);
    ASSERT_EQ(2u, params.size());
    EXPECT_EQ("Velmo_NoSuchHostExport", params[0]);
    EXPECT_NE(std::string::npos, params[1].find("Velmo_NoSuchHostExport")) << params[1];

    SharedLibrary executable{velmo_wstring(), nullptr};
    EXPECT_TRUE(executable.GetPath().IsNull());
}

TEST(SharedLibraryTest, Escape)
{
    EXPECT_EQ(velmo_wstring("<NULL>"), SharedLibrary::Escape(velmo_wstring()));
    EXPECT_EQ(velmo_wstring("\"\""), SharedLibrary::Escape(velmo_wstring("")));
    EXPECT_EQ(velmo_wstring("\"/usr/lib/libx.so\""),
              SharedLibrary::Escape(velmo_wstring("/usr/lib/libx.so")));
    EXPECT_EQ(velmo_wstring("\"/a\"\"b/lib.so\""), SharedLibrary::Escape(velmo_wstring("/a\"b/lib.so")));
    EXPECT_EQ(velmo_wstring("\"\"\"\"\"\""), SharedLibrary::Escape(velmo_wstring("\"\"")));
}

// A dependency missing from the search path is found beside the library that needs it.
TEST(SharedLibraryTest, DependencyBesideTheLibrary)
{
    if (!HaveCompiler())
        GTEST_SKIP() << "no C compiler to build the test libraries";
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    ASSERT_TRUE(Compile(dir.Path(), "int velmo_dep_value(void) { return 42; }\n",
                        "cc -shared -fPIC -Wl,-soname,libvelmotestdep.so -o libvelmotestdep.so src.c"));
    ASSERT_TRUE(
        Compile(dir.Path(),
                "int velmo_dep_value(void);\nint velmo_main_value(void) { return velmo_dep_value() + 1; }\n",
                "cc -shared -fPIC -o libvelmotestmain.so src.c -L. -lvelmotestdep"));
    const std::string mainPath = dir.Path() + "/libvelmotestmain.so";
    ASSERT_NE(std::string(), DlopenError(mainPath.c_str()))
        << "the plain loader must not find the dependency";

    {
        SharedLibrary library(velmo_wstring::FromUTF8(mainPath.c_str()), nullptr);
        auto value = reinterpret_cast<int (*)()>(library.GetSymbol("velmo_main_value", true));
        ASSERT_NE(nullptr, value);
        EXPECT_EQ(43, value());
    }

    // Without the dependency beside it, the load fails with the loader's text about the dependency.
    std::filesystem::remove(dir.Path() + "/libvelmotestdep.so");
    const std::vector<std::string> params =
        ParamsOfThrown([&] { SharedLibrary library(velmo_wstring::FromUTF8(mainPath.c_str()), nullptr); });
    ASSERT_EQ(2u, params.size());
    EXPECT_NE(std::string::npos, params[1].find("libvelmotestdep.so: cannot open shared object file"))
        << params[1];
}

namespace
{
std::vector<std::pair<std::int32_t, std::int32_t>> g_threadEvents;

void RecordThreadEvent(std::int32_t in_event, std::int32_t in_value)
{
    g_threadEvents.emplace_back(in_event, in_value);
}
} // namespace

TEST(ThreadHookGuardTest, ReportsStartAndEndToThePoolCallback)
{
    g_threadEvents.clear();
    {
        ThreadHookGuard guard;
    }
    EXPECT_TRUE(g_threadEvents.empty());

    SingletonWrapperT<ThreadPool>::SetInstance(new ThreadPool());
    {
        ThreadHookGuard guard;
    }
    EXPECT_TRUE(g_threadEvents.empty());

    SingletonWrapperT<ThreadPool>::GetInstance()->SetThreadCallback(&RecordThreadEvent);
    {
        ThreadHookGuard guard;
        ASSERT_EQ(1u, g_threadEvents.size());
        EXPECT_EQ(std::make_pair(0, 0), g_threadEvents[0]);
    }
    ASSERT_EQ(2u, g_threadEvents.size());
    EXPECT_EQ(std::make_pair(1, 0), g_threadEvents[1]);
    SingletonWrapperT<ThreadPool>::DeleteInstance();
}
} // namespace SharedLibraryTestFile
