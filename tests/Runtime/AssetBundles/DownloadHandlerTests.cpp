// The texture and bundle download handlers driven end to end: a local HTTP
// server on 127.0.0.1 answers, the platform's URL session (libcurl) fetches,
// and the bytes reach the handlers in the web request's order; script code
// makes the handlers and asks them for their results.
#include <httplib.h>
#include <png.h>

#include <future>
#include <map>
#include <mutex>
#include <sched.h>
#include <thread>

#include "BundleTestSupport.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/DownloadHandlerAssetBundle.h"
#include "Runtime/AssetBundles/DownloadHandlerTexture.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Misc/BuiltinResourceClasses.h"
#include "ScriptAPI/AssetBundle/QueltEngineAssetBundle.h"

// Script classes of the texture assets (the script API's graphics module declares its own once it exists).
QUELT_SCRIPT_METADATA_CLASS("QueltEngine.CoreModule.dll", "QueltEngine", "Texture") { decl.Parent<QueltEngine::Object>(); }
QUELT_SCRIPT_METADATA_CLASS("QueltEngine.CoreModule.dll", "QueltEngine", "Texture2D") { decl.Parent("QueltEngine", "Texture"); }

using ScriptBundle = QueltEngine::AssetBundle;
using ScriptBundleHandler = QueltEngine::Networking::DownloadHandlerAssetBundle;
using ScriptTextureHandler = QueltEngine::Networking::DownloadHandlerTexture;
namespace sr = scriptruntime;

namespace
{
// What the test decoder made of each texture (the texture area owns real decoding).
std::mutex g_DecodedMutex;
std::map<int32_t, std::pair<uint32_t, uint32_t>> g_Decoded;
int g_Uploads = 0;

Texture2D* DecodePng(const uint8_t* bytes, size_t size, bool)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size))
        return nullptr;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return nullptr;
    auto* texture = static_cast<Texture2D*>(
        Object::Produce(Texture2D::GetTypeStatic(), Texture2D::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectFromNonMainThread));
    std::lock_guard<std::mutex> lock(g_DecodedMutex);
    g_Decoded[texture->GetInstanceID()] = {image.width, image.height};
    return texture;
}

std::string MakePng(uint32_t width, uint32_t height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(size_t(width) * height * 4, 0x7F);
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string out(size, '\0');
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
    return out;
}

class DownloadTest : public BundleTest
{
protected:
    void SetUp() override
    {
        BundleTest::SetUp();
        TextureDecodeHooks hooks;
        hooks.createFromImage = &DecodePng;
        hooks.upload = [](Texture2D&) { ++g_Uploads; };
        SetTextureDecodeHooks(hooks);
        BundleDesc d;
        d.cab = "CAB-remote";
        d.name = "remote";
        d.layout = BundleLayout::kLzmaStreamed;
        d.padding = 100000;
        d.assets = {{"assets/remote/news.txt", "fresh", {}}};
        bundle = BuildBundle(d);
        crc = LastCRC();
        png = MakePng(17, 9);
        server.Get("/remote.bundle", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(bundle.begin(), bundle.end()), "application/octet-stream");
        });
        server.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
        server.Get("/image.png", [this](const httplib::Request&, httplib::Response& res) { res.set_content(png, "image/png"); });
        server.Get("/garbage.png", [](const httplib::Request&, httplib::Response& res) { res.set_content("not an image", "image/png"); });
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        listener = std::thread([this] { server.listen_after_bind(); });
    }
    void TearDown() override
    {
        server.stop();
        listener.join();
        SetTextureDecodeHooks(TextureDecodeHooks());
        BundleTest::TearDown();
    }
    std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    // Runs the main-thread job step until the download has completed.
    static bool Wait(const WebDownload& download)
    {
        for (int i = 0; i < 400000 && !download.IsDone(); ++i)
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            sched_yield();
        }
        return download.IsDone();
    }
    template<class T>
    static T& NativeOf(sr::Object* handler)
    {
        return *static_cast<T*>(static_cast<DownloadHandler*>(static_cast<QueltEngine::Networking::DownloadHandler*>(handler)->m_Ptr));
    }
    static std::string ExceptionOf(const std::function<void()>& call)
    {
        try
        {
            call();
        }
        catch (const sr::ManagedException& e)
        {
            return e.what();
        }
        return "";
    }

    httplib::Server server;
    std::thread listener;
    int port = 0;
    std::vector<uint8_t> bundle;
    uint32_t crc = 0;
    std::string png;
};
} // namespace

TEST_F(DownloadTest, TextureHandlerDecodesTheDownloadAndHandsOutOneTexture)
{
    ScriptTextureHandler* handler = ScriptTextureHandler::New(true);
    ::DownloadHandlerTexture& native = NativeOf<::DownloadHandlerTexture>(handler);
    EXPECT_EQ(ExceptionOf([&] { handler->get_texture(); }), "System.InvalidOperationException: Texture has not yet finished downloading");
    g_Uploads = 0;
    auto download = WebDownload::Start(Url("/image.png"), native);
    ASSERT_TRUE(Wait(*download));
    EXPECT_EQ(download->GetResponseCode(), 200);
    EXPECT_EQ(native.GetProgress(), 1.0f);
    EXPECT_EQ(native.GetDataLength(), png.size());
    QueltEngine::Object* texture = handler->get_texture();
    ASSERT_NE(texture, nullptr);
    auto* texture2D = static_cast<Texture2D*>(texture->m_CachedPtr);
    EXPECT_EQ(g_Decoded[texture2D->GetInstanceID()], (std::pair<uint32_t, uint32_t>{17, 9}));
    EXPECT_EQ(g_Uploads, 1);
    EXPECT_EQ(texture2D->GetHideFlags() & 32u, 0u); // handed out: collectable again
    EXPECT_EQ(handler->get_texture(), texture);
    delete &native;
    Object::Delete(texture2D);

    // Bytes that are no image: the handler completes without a texture.
    ScriptTextureHandler* garbage = ScriptTextureHandler::New(false);
    auto failed = WebDownload::Start(Url("/garbage.png"), NativeOf<::DownloadHandlerTexture>(garbage));
    ASSERT_TRUE(Wait(*failed));
    EXPECT_EQ(garbage->get_texture(), nullptr);
    delete &NativeOf<::DownloadHandlerTexture>(garbage);
    // A server's announced length reserves at most a bounded amount up front.
    ::DownloadHandlerTexture bounded(true);
    bounded.OnContentLength(uint64_t(1) << 40);
    EXPECT_LE(bounded.GetCapacity(), ::DownloadHandlerTexture::kMaxInitialReservation);
}

TEST_F(DownloadTest, BundleHandlerStreamsTheDownloadIntoAReadableCopy)
{
    ScriptBundleHandler* handler = ScriptBundleHandler::New(Scripting::NewStringUTF8(Url("/remote.bundle").c_str()), crc);
    ::DownloadHandlerAssetBundle& native = NativeOf<::DownloadHandlerAssetBundle>(handler);
    auto download = WebDownload::Start(Url("/remote.bundle"), native);
    ASSERT_TRUE(Wait(*download));
    EXPECT_EQ(native.GetState(), ::DownloadHandlerAssetBundle::kConverted);
    EXPECT_EQ(native.GetData(), nullptr);
    EXPECT_EQ(native.GetDataLength(), 0u); // the converter is gone once the copy is opened
    ScriptBundle* bundle = handler->get_assetBundle();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(handler->get_assetBundle(), bundle);
    EXPECT_FALSE(static_cast<::AssetBundle*>(bundle->m_CachedPtr)->m_ConversionFolder.empty());
    EXPECT_EQ(TextOf(bundle->LoadAsset(Str("news"), TextAssetType())).substr(0, 5), "fresh");
    bundle->Unload(true);
    delete &native;

    // A wrong CRC surfaces as the download error with the mismatch message.
    ScriptBundleHandler* wrong = ScriptBundleHandler::New(Scripting::NewStringUTF8("remote"), crc ^ 1);
    auto second = WebDownload::Start(Url("/remote.bundle"), NativeOf<::DownloadHandlerAssetBundle>(wrong));
    ASSERT_TRUE(Wait(*second));
    EXPECT_EQ(wrong->get_assetBundle(), nullptr);
    EXPECT_EQ(CountLogs("Error while downloading Asset Bundle: CRC Mismatch."), 1);
    delete &NativeOf<::DownloadHandlerAssetBundle>(wrong);
}

TEST_F(DownloadTest, BundleHandlerReportsAnEmptyBodyAndSurvivesAnAbortWhileConverting)
{
    ScriptBundleHandler* empty = ScriptBundleHandler::New(Scripting::NewStringUTF8("empty"), 0);
    ::DownloadHandlerAssetBundle& nothing = NativeOf<::DownloadHandlerAssetBundle>(empty);
    auto download = WebDownload::Start(Url("/empty"), nothing);
    ASSERT_TRUE(Wait(*download));
    EXPECT_EQ(download->GetError(), kWebErrorNoData);
    EXPECT_EQ(nothing.GetErrorCode(), kWebErrorNoData);
    EXPECT_EQ(empty->get_assetBundle(), nullptr);
    EXPECT_EQ(CountLogs("Asset Bundle download is complete, but no data have been received"), 1);
    delete &nothing;

    // The main thread aborts while the transport thread is converting.
    ScriptBundleHandler* handler = ScriptBundleHandler::New(Scripting::NewStringUTF8("aborted"), 0);
    ::DownloadHandlerAssetBundle& native = NativeOf<::DownloadHandlerAssetBundle>(handler);
    std::promise<void> fedOnce, aborted;
    std::shared_future<void> abortedFuture = aborted.get_future().share();
    WebDownload::Options options;
    options.chunkSize = 8192;
    bool first = true;
    options.afterChunk = [&](size_t) {
        if (!first)
            return;
        first = false;
        fedOnce.set_value();
        abortedFuture.wait();
    };
    auto slow = WebDownload::Start(Url("/remote.bundle"), native, options);
    fedOnce.get_future().wait();
    EXPECT_GT(native.GetReceivedBytes(), 0u);
    native.Abort();
    EXPECT_EQ(native.GetState(), ::DownloadHandlerAssetBundle::kFailed);
    aborted.set_value();
    ASSERT_TRUE(Wait(*slow));
    EXPECT_TRUE(native.IsDone());
    EXPECT_EQ(native.GetProgress(), 1.0f);
    EXPECT_EQ(handler->get_assetBundle(), nullptr);
    EXPECT_EQ(native.GetErrorCode(), 0); // bytes had arrived
    delete &native;
    EXPECT_EQ(GetAssetBundleManager().GetNameRegistrySize(), 0u);
}
