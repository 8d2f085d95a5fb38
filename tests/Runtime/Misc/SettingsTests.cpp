#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeObject.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
std::vector<std::string> g_Log;
void CaptureLog(const LogEntry& entry, LogType, bool) { g_Log.push_back(entry.message ? entry.message : ""); }
int g_IncompatibleCalls = 0;

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetConsoleHook([](int, const char*, va_list) { return false; });
        InitializeObjectModel();
        RegisterLogCallback(&CaptureLog);
        g_Log.clear();
        g_IncompatibleCalls = 0;
        SetIncompatibleBuildDataHandler([] { ++g_IncompatibleCalls; });
    }
    void TearDown() override
    {
        SetIncompatibleBuildDataHandler(nullptr);
        UnregisterLogCallback(&CaptureLog);
        for (Object* o : m_Objects)
            Object::Delete(o);
        CleanupObjectModel();
        SetConsoleHook(nullptr);
    }
    template<class T>
    T* Make()
    {
        T* o = Object::Produce<T>();
        m_Objects.push_back(o);
        return o;
    }
    int Logged(const std::string& text)
    {
        int n = 0;
        for (const auto& m : g_Log)
            n += m == text;
        return n;
    }
    std::vector<Object*> m_Objects;
};

template<class T>
void GenerateTree(T& data, TypeTree& tree)
{
    TypeTreeTransfer t(tree, 0, &data, sizeof(data));
    t.Transfer(data, "Base");
}

template<class T>
dynamic_array<uint8_t> WriteStruct(T& data)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter cache(bytes);
    BinaryWriteTransfer w;
    w.GetCachedWriter().InitWrite(cache);
    w.Transfer(data, "Base");
    w.GetCachedWriter().CompleteWriting();
    return bytes;
}

void ReadConverted(Object& object, const TypeTree& stored, const dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader cache(bytes);
    SafeBinaryRead reader;
    reader.InitRead(stored.Root(), 0, bytes.size(), 0).InitRead(cache, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
}

// Writes an object and reads it back through its own type tree.
void RoundTripConverted(Object& from, Object& to)
{
    TypeTree tree;
    {
        TypeTreeTransfer t(tree, 0, &from, 0);
        from.VirtualRedirectTransfer(t);
    }
    dynamic_array<uint8_t> bytes;
    WriteObjectToVector(from, bytes);
    ReadConverted(to, tree, bytes);
}
} // namespace

// ---------------------------------------------------------------------------
// Player settings.

TEST_F(SettingsTest, PlayerSettingsConstructionAndReset)
{
    PlayerSettings* s = Make<PlayerSettings>();
    const PlayerSettingsSplashScreen& splash = s->GetSplashScreen();
    EXPECT_EQ(splash.GetOwner(), s);
    EXPECT_TRUE(splash.GetBackgroundLandscapeUvs() == Rectf());
    EXPECT_EQ(splash.GetLogoCount(), 0u);

    s->m_SplashScreen.m_SplashScreenLogos.push_back(SplashScreenLogo());
    s->Reset();
    EXPECT_EQ(s->defaultScreenOrientation, 4);
    EXPECT_EQ(s->targetDevice, 2);
    EXPECT_EQ(s->accelerometerFrequency, 60);
    EXPECT_EQ(s->defaultScreenWidth, 1024);
    EXPECT_EQ(s->defaultScreenHeightWeb, 600);
    EXPECT_TRUE(s->m_MTRendering);
    ASSERT_EQ(s->m_StackTraceTypes.size(), 6u);
    EXPECT_EQ(s->m_StackTraceTypes[5], 1);
    EXPECT_EQ(s->iosShowActivityIndicatorOnLoading, -1);
    EXPECT_TRUE(s->submitAnalytics);
    EXPECT_EQ(s->macAppStoreCategory, "public.app-category.games");
    EXPECT_EQ(s->fullscreenMode, 1);
    EXPECT_EQ(s->xboxOneXResolution, 3);
    EXPECT_EQ(s->switchNVNShaderPoolsGranularity, 33554432);
    EXPECT_EQ(s->bundleVersion, "1.0");
    ASSERT_EQ(s->m_ColorGamuts.size(), 1u);
    EXPECT_EQ(s->androidMaxAspectRatio, 2.1f);
    EXPECT_EQ(s->vrSettings.lumin.glCacheMaxFileSize, 8388608u);
    EXPECT_TRUE(s->m_SupportedAspectRatios.others);
    EXPECT_EQ(splash.GetLogoCount(), 0u);
    EXPECT_EQ(s->m_SplashScreen.m_SplashScreenLogos.capacity(), 0u);
    EXPECT_EQ(splash.GetOwner(), s);
    EXPECT_EQ(s->m_SplashScreen.m_SplashScreenBackgroundColor, kSplashBackgroundColor);
    EXPECT_EQ(splash.GetBackgroundLandscapeUvs().width, 1.0f);
    EXPECT_EQ(splash.GetBackgroundZoom(), 0.2f); // dolly ignores the stored zooms
    EXPECT_EQ(splash.GetLogoZoom(), 0.6f);
    EXPECT_EQ((SplashScreenLogo{PPtr<Object>(), 0.5f}.GetDisplayDuration()), 2.0f);
    EXPECT_EQ((SplashScreenLogo{PPtr<Object>(), 3.5f}.GetDisplayDuration()), 3.5f);
}

TEST_F(SettingsTest, PlayerSettingsConsistencyRules)
{
    const struct { size_t traces; int density; int colorSpace; uint32_t threshold; int expectedDensity; int expectedColorSpace; uint32_t expectedThreshold; } cases[] = {
        {4, 0, 0, 0, 30, 0, 0},
        {8, 5000, 1, 100, 1000, 1, 100},
        {6, 500, 5, 101, 500, 1, 100},
        {0, -7, -3, 0xFFFFFFFFu, 30, 0, 100},
    };
    for (const auto& c : cases)
    {
        PlayerSettings* s = Make<PlayerSettings>();
        s->Reset();
        s->m_StackTraceTypes.clear();
        for (size_t i = 0; i < c.traces; ++i)
            s->m_StackTraceTypes.push_back(2);
        s->targetPixelDensity = c.density;
        s->m_ActiveColorSpace = c.colorSpace;
        s->xboxOnePresentImmediateThreshold = c.threshold;
        s->CheckConsistency();
        ASSERT_EQ(s->m_StackTraceTypes.size(), 6u);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(s->m_StackTraceTypes[i], i < c.traces ? 2 : 1) << c.traces << " " << i;
        EXPECT_EQ(s->targetPixelDensity, c.expectedDensity);
        EXPECT_EQ(s->m_ActiveColorSpace, c.expectedColorSpace);
        EXPECT_EQ(s->xboxOnePresentImmediateThreshold, c.expectedThreshold);
    }
}

TEST_F(SettingsTest, PlayerSettingsRoundTripBothReaders)
{
    PlayerSettings* s = Make<PlayerSettings>();
    s->Reset();
    s->productGUID.data[2] = 0xABCDu;
    s->companyName = "Maker";
    s->productName = "Game";
    s->cursorHotspot = {3, 4};
    s->m_ActiveColorSpace = 1;
    s->m_SplashScreen.m_SplashScreenLogos.push_back({PPtr<Object>(), 2.5f});
    s->m_SplashScreen.m_SplashScreenAnimation = 2;
    s->vrSettings.daydream.maximumSupportedHeadTracking = 7;
    s->m_SupportedAspectRatios.ratio16x9 = false;
    s->cloudProjectId = "cloud";
    s->legacyClampBlendShapeWeights = true;
    s->xboxOnePresentImmediateThreshold = 42;

    auto expectSame = [&](PlayerSettings* r) {
        EXPECT_EQ(r->productGUID.data[2], 0xABCDu);
        EXPECT_EQ(r->companyName, "Maker");
        EXPECT_EQ(r->productName, "Game");
        EXPECT_EQ(r->cursorHotspot.y, 4.0f);
        EXPECT_EQ(r->m_ActiveColorSpace, 1);
        ASSERT_EQ(r->GetSplashScreen().GetLogoCount(), 1u);
        EXPECT_EQ(r->GetSplashScreen().GetLogo(0).duration, 2.5f);
        EXPECT_EQ(r->GetSplashScreen().GetAnimationMode(), 2);
        EXPECT_EQ(r->vrSettings.daydream.maximumSupportedHeadTracking, 7);
        EXPECT_FALSE(r->m_SupportedAspectRatios.ratio16x9);
        EXPECT_EQ(r->cloudProjectId, "cloud");
        EXPECT_TRUE(r->legacyClampBlendShapeWeights);
        EXPECT_EQ(r->xboxOnePresentImmediateThreshold, 42u);
        EXPECT_EQ(r->bundleVersion, "1.0");
        EXPECT_EQ(r->m_StackTraceTypes.size(), 6u);
    };

    // The stream reader takes the writer's pad byte as mobileMTRenderingBaked.
    dynamic_array<uint8_t> bytes;
    WriteObjectToVector(*s, bytes);
    PlayerSettings* streamed = Make<PlayerSettings>();
    streamed->mobileMTRenderingBaked = true;
    ReadObjectFromVector(*streamed, bytes);
    expectSame(streamed);
    EXPECT_FALSE(streamed->mobileMTRenderingBaked);

    // The converting reader finds no such field in the generated tree and keeps the value.
    PlayerSettings* converted = Make<PlayerSettings>();
    converted->mobileMTRenderingBaked = true;
    RoundTripConverted(*s, *converted);
    expectSame(converted);
    EXPECT_TRUE(converted->mobileMTRenderingBaked);
    EXPECT_EQ(Logged("Error while reading serialized data."), 0);
}

namespace
{
// An older layout: renamed fields and the splash colour at a given version.
struct OldPlayerSettings
{
    int version = 12;
    ColorRGBAf color;
    bool enableHWStatistics = false;
    int32_t defaultWebScreenWidth = 0;
    core::string iPhoneBundleVersion;
    static const char* GetTypeString() { return "PlayerSettings"; }
    template<class T>
    void Transfer(T& t)
    {
        t.SetVersion(version);
        t.Transfer(color, "m_SplashScreenBackgroundColor");
        t.Transfer(enableHWStatistics, "enableHWStatistics");
        t.Align();
        t.Transfer(defaultWebScreenWidth, "defaultWebScreenWidth");
        t.Transfer(iPhoneBundleVersion, "iPhoneBundleVersion");
    }
};
} // namespace

TEST_F(SettingsTest, PlayerSettingsOldNamesAndSplashColourUpgrade)
{
    const ColorRGBAf other(0.5f, 0.25f, 0.125f, 1.0f);
    const struct { int version; ColorRGBAf stored; ColorRGBAf expected; } cases[] = {
        {12, kOldSplashBackgroundColor, kSplashBackgroundColor},
        {11, kOldSplashBackgroundColor, kSplashBackgroundColor},
        {13, kOldSplashBackgroundColor, kOldSplashBackgroundColor},
        {12, other, other},
    };
    for (const auto& c : cases)
    {
        OldPlayerSettings old;
        old.version = c.version;
        old.color = c.stored;
        old.enableHWStatistics = false;
        old.defaultWebScreenWidth = 777;
        old.iPhoneBundleVersion = "2.5";
        TypeTree tree;
        GenerateTree(old, tree);
        dynamic_array<uint8_t> bytes = WriteStruct(old);
        PlayerSettings* s = Make<PlayerSettings>();
        s->Reset();
        ReadConverted(*s, tree, bytes);
        EXPECT_EQ(s->m_SplashScreen.m_SplashScreenBackgroundColor, c.expected) << c.version;
        EXPECT_FALSE(s->submitAnalytics);
        EXPECT_EQ(s->defaultScreenWidthWeb, 777);
        EXPECT_EQ(s->bundleVersion, "2.5");
        EXPECT_EQ(s->defaultScreenWidth, 1024); // absent fields keep their values
    }
}

TEST_F(SettingsTest, PlayerSettingsQueries)
{
    EXPECT_EQ(GetPlayerSettingsPtr(), nullptr);
    EXPECT_FALSE(GetPlayerSettingsRunInBackground());
    PlayerSettings* s = Make<PlayerSettings>();
    s->Reset();
    s->allowedAutorotateToLandscapeLeft = false;
    EXPECT_TRUE(s->GetAutorotationAllowed(0));
    EXPECT_FALSE(s->GetAutorotationAllowed(3));
    EXPECT_FALSE(s->GetAutorotationAllowed(4));
    EXPECT_FALSE(s->GetAutorotationAllowed(-1));
    EXPECT_EQ(Logged("orientation out of range"), 2);
    s->SetAbsoluteURL(core::string("quelt://open?x=1"));
    EXPECT_EQ(s->GetAbsoluteURL(), "quelt://open?x=1");

    const struct { int orientation; int code; } orientations[] = {{0, 1}, {1, 2}, {2, 4}, {3, 3}, {4, 5}};
    for (const auto& o : orientations)
    {
        s->defaultScreenOrientation = o.orientation;
        EXPECT_EQ(s->GetScreenManagerOrientation(), o.code);
    }
    const struct { int stored; int mode; } modes[] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {-1, 1}};
    for (const auto& m : modes)
    {
        s->fullscreenMode = m.stored;
        EXPECT_EQ(s->GetScreenManagerFullscreenMode(), m.mode);
    }
    const struct { bool record, mute, speaker; int category; bool mix; } audio[] = {
        {false, false, false, 1, true}, {false, true, true, 2, false}, {true, true, false, 4, false}, {true, false, true, 4, true},
    };
    for (const auto& a : audio)
    {
        s->prepareIOSForRecording = a.record;
        s->muteOtherAudioSources = a.mute;
        s->forceIOSSpeakersWhenRecording = a.speaker;
        const PlayerSettings::AudioSessionSettings r = s->GetAudioSessionSettings();
        EXPECT_EQ(r.category, a.category);
        EXPECT_EQ(r.mixWithOthers, a.mix);
        EXPECT_EQ(r.forceSpeaker, a.speaker);
    }

    SetManagerInContext(kPlayerSettings, s);
    s->runInBackground = true;
    EXPECT_TRUE(GetPlayerSettingsRunInBackground());
    SetManagerInContext(kPlayerSettings, nullptr);
}

// ---------------------------------------------------------------------------
// Build settings.

TEST_F(SettingsTest, BuildSettingsVersionGate)
{
    const struct { const char* version; bool refused; } cases[] = {
        {"4.6.9f1", true}, {"", true}, {"4.99.99p9", true}, {"5.0.0a1", false}, {"5.0.0a2", false},
        {"5.6.0f3", false}, {"2019.4.1f1", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        BuildSettings* b = Make<BuildSettings>();
        b->m_Version = c.version;
        b->scenes.push_back(core::string("Assets/A.quelt"));
        b->m_GraphicsAPIs.push_back(16);
        for (int reader = 0; reader < 2; ++reader)
        {
            g_Log.clear();
            g_IncompatibleCalls = 0;
            BuildSettings* r = Make<BuildSettings>();
            if (reader == 0)
            {
                dynamic_array<uint8_t> bytes;
                WriteObjectToVector(*b, bytes);
                ReadObjectFromVector(*r, bytes);
            }
            else
                RoundTripConverted(*b, *r);
            EXPECT_EQ(r->IsIncompatibleData(), c.refused);
            EXPECT_EQ(g_IncompatibleCalls, c.refused ? 1 : 0);
            EXPECT_EQ(Logged("Incompatible build settings."), c.refused ? 1 : 0);
            EXPECT_EQ(r->m_GraphicsAPIs.size(), c.refused ? 0u : 1u);
            EXPECT_EQ(r->scenes.size(), 1u);
        }
    }
}

TEST_F(SettingsTest, BuildSettingsHashesSortedOnReadAndUnknownClassesKept)
{
    BuildSettings* b = Make<BuildSettings>();
    b->m_Version = "2019.1.0f1";
    // Stored out of order, as corrupt or hand-made data may be.
    for (uint8_t k : {9, 3, 200, 1, 7})
    {
        ScriptHashEntry e;
        e.key.hashData.bytes[15] = k;
        e.key.hashData.bytes[0] = uint8_t(255 - k);
        e.value.hashData.bytes[0] = k;
        b->scriptHashes.push_back(e);
    }
    Hash128 h;
    h.hashData.bytes[3] = 0x5A;
    b->runtimeClassHashes.emplace_back(TypeManager::Get().GetUnregisteredType(987654), h);
    b->runtimeClassHashes.emplace_back(nullptr, h);

    for (int reader = 0; reader < 2; ++reader)
    {
        BuildSettings* r = Make<BuildSettings>();
        if (reader == 0)
        {
            dynamic_array<uint8_t> bytes;
            WriteObjectToVector(*b, bytes);
            ReadObjectFromVector(*r, bytes);
        }
        else
            RoundTripConverted(*b, *r);
        for (const ScriptHashEntry& e : b->scriptHashes)
            EXPECT_EQ(r->GetScriptHash(e.key), e.value) << int(e.value.hashData.bytes[0]);
        EXPECT_FALSE(r->GetScriptHash(Hash128()).IsValid());
        ASSERT_EQ(r->runtimeClassHashes.size(), 2u);
        const Type* unknown = TypeManager::Get().GetUnregisteredType(987654);
        EXPECT_EQ(r->GetRuntimeClassHash(unknown), h);
        EXPECT_FALSE(r->GetRuntimeClassHash(BuildSettings::GetTypeStatic()).IsValid());

        // Written back with the same class ids.
        dynamic_array<uint8_t> again;
        WriteObjectToVector(*r, again);
        BuildSettings* copy = Make<BuildSettings>();
        ReadObjectFromVector(*copy, again);
        ASSERT_EQ(copy->runtimeClassHashes.size(), 2u);
        bool sawUnknown = false, sawNone = false;
        for (const auto& e : copy->runtimeClassHashes)
        {
            sawNone |= e.first == nullptr;
            sawUnknown |= e.first != nullptr && e.first->GetPersistentTypeID() == 987654;
        }
        EXPECT_TRUE(sawUnknown);
        EXPECT_TRUE(sawNone);
    }
}

TEST_F(SettingsTest, BuildSettingsSceneLookups)
{
    BuildSettings* b = Make<BuildSettings>();
    b->scenes = {core::string("Assets/Scenes/Main.quelt"), core::string("Assets/Other/Level.v2.quelt"),
                 core::string("Packages/main.quelt")};
    b->AwakeFromLoad(kDidLoadFromDisk);
    const struct { const char* name; int index; } lookups[] = {
        {"main", 0}, {"MAIN", 0}, {"Scenes/Main", 0}, {"Assets/Scenes/Main.quelt", 0}, {"Level.v2", 1},
        {"Packages/main.quelt", 2}, {"Other", -1}, {"Scenes/Mai", -1}, {"", -1},
    };
    for (const auto& l : lookups)
        EXPECT_EQ(b->GetSceneIndex(core::string(l.name)), l.index) << l.name;

    EXPECT_EQ(b->GetLevelName(0), "level0");
    EXPECT_EQ(b->GetLevelName(2), "level2");
    EXPECT_EQ(b->GetLevelName(-1), "");
    EXPECT_EQ(b->GetLevelName(3), "");

    const struct { const char* in; const char* full; const char* shortPath; } paths[] = {
        {"Scenes/Main", "Assets/Scenes/Main.quelt", "Scenes/Main"},
        {"Assets/Scenes/Main.quelt", "Assets/Scenes/Main.quelt", "Scenes/Main"},
        {"assets/x.quelt", "assets/x.quelt", "x"},
        {"Other/a.b/c", "Assets/Other/a.b/c.quelt", "Other/a.b/c"},
    };
    for (const auto& p : paths)
    {
        EXPECT_EQ(GetFullScenePath(core::string(p.in)), p.full) << p.in;
        EXPECT_EQ(GetShortScenePath(core::string(p.in)), p.shortPath) << p.in;
    }

    const struct { const char* path; const char* prefix; bool result; } prefixes[] = {
        {"Assets", "Assets/", true}, {"AssetsX/a", "Assets/", false}, {"assets/a", "Assets/", true},
        {"Assets/a", "Assets", true}, {"As", "Assets", false}, {"anything", "", true}, {"Assets/", "Assets", true},
    };
    for (const auto& p : prefixes)
        EXPECT_EQ(StartsWithPath(core::string(p.path), core::string(p.prefix)), p.result) << p.path << " " << p.prefix;
}

namespace
{
struct RecordingRemapper : GenerateIDFunctor
{
    std::vector<int32_t> seen;
    int32_t RemapInstanceID(int32_t id, uint32_t) override
    {
        seen.push_back(id);
        return id + 100;
    }
};
} // namespace

TEST_F(SettingsTest, PlayerSettingsReferencesInRemapOrderAndAwake)
{
    PlayerSettings* s = Make<PlayerSettings>();
    s->Reset();
    s->defaultCursor = PPtr<Object>::FromInstanceID(11);
    s->m_SplashScreen.m_SplashScreenLogos.push_back({PPtr<Object>::FromInstanceID(12), 1.0f});
    s->m_SplashScreen.m_SplashScreenBackgroundLandscape = PPtr<Object>::FromInstanceID(13);
    s->m_SplashScreen.m_SplashScreenBackgroundPortrait = PPtr<Object>::FromInstanceID(14);
    s->m_SplashScreen.m_VirtualRealitySplashScreen = PPtr<Object>::FromInstanceID(15);
    s->m_HolographicTrackingLossScreen = PPtr<Object>::FromInstanceID(16);
    s->preloadedAssets.push_back(PPtr<Object>::FromInstanceID(17));
    s->preloadedAssets.push_back(PPtr<Object>::FromInstanceID(18));
    RecordingRemapper remapper;
    PPtrRemapTransfer remap(0, true);
    remap.SetIDFunctor(&remapper);
    s->VirtualRedirectTransfer(remap);
    EXPECT_EQ(remapper.seen, (std::vector<int32_t>{11, 12, 13, 14, 15, 16, 17, 18}));
    EXPECT_EQ(s->defaultCursor.GetInstanceID(), 111);
    EXPECT_EQ(s->preloadedAssets[1].GetInstanceID(), 118);

    // Awake: the stack-trace policy of every log type; the cursor only with a graphics device.
    s->defaultCursor = PPtr<Object>();
    s->cursorHotspot = {5, 6};
    s->m_StackTraceTypes[3] = 0;
    GetDefaultCursorRecord().changed = false;
    SetPlayerSettingsGraphicsDeviceQuery(nullptr);
    s->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FALSE(GetDefaultCursorRecord().changed);
    EXPECT_EQ(GetStackTraceLogType(3), 0);
    SetPlayerSettingsGraphicsDeviceQuery([] { return true; });
    s->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(GetDefaultCursorRecord().changed);
    EXPECT_EQ(GetDefaultCursorRecord().currentCursor.hotspot[1], 6.0f);
    EXPECT_EQ(GetDefaultCursorRecord().defaultCursor.textureInstanceID, 0);
    SetPlayerSettingsGraphicsDeviceQuery(nullptr);
    for (int type = 0; type < 6; ++type)
        SetStackTraceLogType(type, 1);
}
