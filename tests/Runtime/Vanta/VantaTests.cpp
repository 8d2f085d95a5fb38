#include <gtest/gtest.h>
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Vanta/Vanta.h"

namespace fs = std::filesystem;

namespace
{
std::vector<std::string>& Log()
{
    static std::vector<std::string> s;
    return s;
}
void Capture(const LogEntry& e, LogType, bool) { Log().push_back(e.message); }

struct Result
{
    int calls = 0;
    int32_t kind = 0;
    void* function = nullptr;
};
void OnResult(void* context, int32_t kind, void* function)
{
    Result* r = static_cast<Result*>(context);
    ++r->calls;
    r->kind = kind;
    r->function = function;
}
std::vector<std::pair<int32_t, std::string>>& CompileLog()
{
    static std::vector<std::pair<int32_t, std::string>> s;
    return s;
}
void OnLog(int32_t kind, const char* message, const char*, int32_t) { CompileLog().push_back({kind, message}); }

const VantaMethodInfo kScaleJob = {"Game.Jobs.ScaleJob", "Execute", {"Game.Jobs.ScaleJob", "System.Int32"}};
const VantaMethodInfo kOtherJob = {"Game.Jobs.OtherJob", "Execute", {}};

struct VantaFixture : ::testing::Test
{
    void SetUp() override
    {
        Log().clear();
        CompileLog().clear();
        SetConsoleHook([](int, const char*, va_list) { return false; });
        RegisterLogCallback(&Capture);
        app = fs::temp_directory_path() / ("vanta_app_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(app);
    }
    void TearDown() override
    {
        DestroyVantaCompilerService();
        UnregisterLogCallback(&Capture);
        SetConsoleHook(nullptr);
        fs::remove_all(app);
    }
    void InstallBundle()
    {
        fs::path bundle = app / "Frameworks" / "lib_vanta_generated.bundle";
        fs::create_directories(bundle);
        fs::copy_file(VANTA_TEST_LIBRARY, bundle / "lib_vanta_generated");
    }
    fs::path app;
};
} // namespace

TEST(VantaSignatureTest, SignatureTextAndSymbol)
{
    EXPECT_EQ(VantaMethodSignature(kScaleJob), "Game.Jobs.ScaleJob::Execute(Game.Jobs.ScaleJob|System.Int32)");
    EXPECT_EQ(VantaMethodSignature(kOtherJob), "Game.Jobs.OtherJob::Execute()");
    EXPECT_EQ(VantaSymbolName(kScaleJob), "b61033c1210123daeb7f82cfa75a43c6");
}

TEST_F(VantaFixture, FindsEntryPointsAndResolvesEngineFunctions)
{
    InstallBundle();
    CreateVantaCompilerService(app.string());
    VantaCompilerService* service = GetVantaCompilerService();
    ASSERT_NE(service, nullptr);

    Result result;
    VantaDelegate scale{true, &kScaleJob};
    service->CompileAsync(&scale, &result, 0, &OnResult, &OnLog);
    ASSERT_TRUE(service->IsLoaded());
    ASSERT_EQ(result.calls, 1);
    EXPECT_EQ(result.kind, 32);
    ASSERT_NE(result.function, nullptr);
    EXPECT_EQ(reinterpret_cast<int (*)(int)>(result.function)(14), 42);

    // The library asked the resolver for three names when it was initialised.
    void* handle = dlopen((app / "Frameworks/lib_vanta_generated.bundle/lib_vanta_generated").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(*static_cast<int*>(dlsym(handle, "g_InitializeCalls")), 1);
    EXPECT_NE(*static_cast<void**>(dlsym(handle, "g_Abort")), nullptr);
    EXPECT_EQ(*static_cast<void**>(dlsym(handle, "g_Missing")), nullptr);
    EXPECT_EQ(*static_cast<void**>(dlsym(handle, "g_Plugin")), nullptr);
    dlclose(handle);
    EXPECT_NE(std::find(Log().begin(), Log().end(), "Unable to find internal function `Missing.Function`"), Log().end());
    EXPECT_NE(std::find(Log().begin(), Log().end(),
                  "Unable to load plugin function `#dllimport:libfoo`. Plugins are not supported by this platform"),
        Log().end());

    // A method without compiled code delivers nothing; the library loads once.
    Result none;
    VantaDelegate other{true, &kOtherJob};
    service->CompileAsync(&other, &none, 0, &OnResult, &OnLog);
    EXPECT_EQ(none.calls, 0);

    // Delegates that are not usable are reported through the log callback.
    service->CompileAsync(nullptr, &none, 0, &OnResult, &OnLog);
    VantaDelegate noMethod{true, nullptr};
    service->CompileAsync(&noMethod, &none, 0, &OnResult, &OnLog);
    ASSERT_EQ(CompileLog().size(), 2u);
    EXPECT_EQ(CompileLog()[0].second, "The passed object to VantaCompilerService::CompileAsync is not a delegate");
    EXPECT_EQ(CompileLog()[1].second, "Unable to get the target Method from the delegate Object in VantaCompilerService::CompileAsync");

    // Internal functions registered later are found by the resolver.
    static int marker;
    service->AddInternalFunction("Game.Native::Marker", &marker);
    EXPECT_EQ(VantaResolveFunction("Game.Native::Marker"), &marker);
}

TEST_F(VantaFixture, WithoutTheLibraryTheServiceDisablesItself)
{
    CreateVantaCompilerService(app.string());
    VantaCompilerService* service = GetVantaCompilerService();
    Result result;
    VantaDelegate scale{true, &kScaleJob};
    service->CompileAsync(&scale, &result, 0, &OnResult, &OnLog);
    EXPECT_TRUE(service->IsDisabled());
    EXPECT_EQ(result.calls, 0);
    EXPECT_TRUE(Log().empty()); // absent library: silently off
    // Later calls return at once, even for unusable delegates.
    service->CompileAsync(nullptr, &result, 0, &OnResult, &OnLog);
    EXPECT_TRUE(CompileLog().empty());
    EXPECT_NE(VantaResolveFunction("vanta_abort"), nullptr);
}

TEST_F(VantaFixture, ABrokenLibraryIsLoggedAndNeverSearchedByName)
{
    fs::path bundle = app / "Frameworks" / "lib_vanta_generated.bundle";
    fs::create_directories(bundle);
    {
        FILE* f = fopen((bundle / "lib_vanta_generated").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs("not a library", f);
        fclose(f);
    }
    CreateVantaCompilerService(app.string());
    Result result;
    VantaDelegate scale{true, &kScaleJob};
    GetVantaCompilerService()->CompileAsync(&scale, &result, 0, &OnResult, &OnLog);
    EXPECT_TRUE(GetVantaCompilerService()->IsDisabled());
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_NE(Log()[0].find("Compiled job code could not be loaded"), std::string::npos);
}

TEST(VantaLogTest, ModesByKind)
{
    EXPECT_EQ(VantaLogMode(2, true), 0x40800u);
    EXPECT_EQ(VantaLogMode(2, false), 0x40100u);
    EXPECT_EQ(VantaLogMode(1, true), 0x41000u);
    EXPECT_EQ(VantaLogMode(1, false), 0x40200u);
    EXPECT_EQ(VantaLogMode(0, true), 0x40400u);
    EXPECT_EQ(VantaLogMode(7, false), 0x40000u);
}
