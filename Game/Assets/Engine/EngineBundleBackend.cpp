#include "Game/Assets/Engine/EngineBundleBackend.h"

#include <memory>
#include <utility>
#include <vector>

#include "Game/Assets/CoroutineHost.h"
#include "Game/Core/GameLog.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "ScriptAPI/AssetBundle/QueltEngineAssetBundle.h"

namespace game {
namespace {

namespace sr = scriptruntime;
using ScriptBundle = QueltEngine::AssetBundle;

constexpr const char* kCoreModule = "QueltEngine.CoreModule.dll";
constexpr const char* kEngineNamespace = "QueltEngine";

// A strong handle on a script object: the collector keeps the object while
// the pipeline holds it. Dropping the handle leaves the object to the
// collector, as a script dropping its reference would.
class Held {
public:
    explicit Held(ScriptingObjectPtr object)
    {
        if (object != nullptr)
            handle_.AcquireStrong(object);
    }
    ~Held() { Reset(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    ScriptingObjectPtr Get() const { return handle_.HasTarget() ? handle_.Resolve() : nullptr; }
    void Reset()
    {
        if (handle_.HasTarget())
            handle_.Release();
    }

private:
    ScriptingGCHandle handle_;
};

ScriptingStringPtr Str(const std::string& text)
{
    return Scripting::NewStringWithLength(text.data(), text.size());
}

std::string ExceptionName(const sr::ManagedException& e)
{
    ScriptingObjectPtr exception = e.Get();
    ScriptingClassPtr klass = exception ? ScriptingObjectGetClassFast(exception) : nullptr;
    return klass ? ScriptingClassGetName(klass) : "exception";
}

void LogFailure(const std::string& what, const std::string& subject, const sr::ManagedException& e)
{
    GameLog::Error("EngineBundleBackend: " + what + " " + subject + " failed: " + ExceptionName(e));
}

// The class an asset load asks for: a script class of the engine's core
// module, or, for an engine class the script side does not declare, every
// object filtered by the native class.
struct RequestedType {
    ScriptingObjectPtr typeObject = nullptr;
    const ::Type* nativeFilter = nullptr;
};

bool ResolveType(const std::string& type, RequestedType& out)
{
    if (ScriptingClassPtr klass = FindScriptingClass(kCoreModule, kEngineNamespace, type.c_str()))
    {
        out.typeObject = ScriptingClassGetSystemTypeObject(klass);
        return out.typeObject != nullptr;
    }
    const ::Type* native = TypeManager::Get().FindTypeByName(type.c_str());
    ScriptingClassPtr object = FindScriptingClass(kCoreModule, kEngineNamespace, "Object");
    if (native == nullptr || object == nullptr)
    {
        GameLog::Error("EngineBundleBackend: no engine class " + type);
        return false;
    }
    out.typeObject = ScriptingClassGetSystemTypeObject(object);
    out.nativeFilter = native;
    return out.typeObject != nullptr;
}

EngineAssetPtr ToAsset(ScriptingObjectPtr wrapper, const ::Type* filter)
{
    if (wrapper == nullptr)
        return nullptr;
    auto* object = static_cast<::Object*>(ScriptingObjectGetCachedPtr(wrapper));
    if (object == nullptr || (filter != nullptr && !object->GetType()->IsDerivedFrom(filter)))
        return nullptr;
    auto asset = std::make_shared<EngineAsset>();
    asset->name = object->GetName();
    asset->className = object->GetType()->GetName();
    asset->instanceID = object->GetInstanceID();
    if (auto* text = dynamic_cast<TextAsset*>(object))
        asset->bytes = text->GetScript().to_std();
    return asset;
}

std::vector<EngineAssetPtr> ToAssets(ScriptingArrayPtr array, const ::Type* filter)
{
    std::vector<EngineAssetPtr> out;
    const int64_t count = array ? ScriptingArrayLength(array) : 0;
    for (int64_t i = 0; i < count; ++i)
        if (EngineAssetPtr asset = ToAsset(ScriptingArrayGetObject(array, static_cast<int32_t>(i)), filter))
            out.push_back(std::move(asset));
    return out;
}

// Releases a finished request's native operation, as the collector's
// finalizer would.
void Dispose(QueltEngine::AsyncOperation* request)
{
    if (request != nullptr)
        QueltEngine::AsyncOperation::Finalize(request);
}

bool IsDone(QueltEngine::AsyncOperation* request, const std::string& subject)
{
    try
    {
        return request->get_isDone();
    }
    catch (const sr::ManagedException& e)
    {
        LogFailure("waiting for", subject, e);
        return true;
    }
}

class EngineAssetBundle : public EngineBundle {
public:
    EngineAssetBundle(ScriptBundle* bundle, std::string path) : held_(bundle), path_(std::move(path)) {}

    void Unload(bool unloadAllObjects) override
    {
        if (ScriptBundle* bundle = Live())
        {
            FinishPendingRequests();
            try
            {
                bundle->Unload(unloadAllObjects);
            }
            catch (const sr::ManagedException& e)
            {
                LogFailure("unloading", path_, e);
            }
        }
        held_.Reset();
        unloaded_ = true;
    }

    bool IsUnloaded() const override { return Live() == nullptr; }

    EngineAssetPtr LoadAsset(const std::string& name) override { return LoadAssetOfType(name, "Object"); }

    std::vector<EngineAssetPtr> LoadAssetWithSubAssets(const std::string& name) override
    {
        return LoadAssetWithSubAssetsOfType(name, "Object");
    }

    EngineAssetPtr LoadAssetOfType(const std::string& name, const std::string& type) override
    {
        ScriptBundle* bundle = Live();
        RequestedType requested;
        if (bundle == nullptr || !ResolveType(type, requested))
            return nullptr;
        try
        {
            if (requested.nativeFilter == nullptr)
                return ToAsset(bundle->LoadAsset(Str(name), requested.typeObject), nullptr);
            // Every object of the name; the first of the class.
            auto all = ToAssets(bundle->LoadAssetWithSubAssets(Str(name), requested.typeObject), requested.nativeFilter);
            return all.empty() ? nullptr : all.front();
        }
        catch (const sr::ManagedException& e)
        {
            LogFailure("loading " + name + " from", path_, e);
            return nullptr;
        }
    }

    std::vector<EngineAssetPtr> LoadAssetWithSubAssetsOfType(const std::string& name, const std::string& type) override
    {
        ScriptBundle* bundle = Live();
        RequestedType requested;
        if (bundle == nullptr || !ResolveType(type, requested))
            return {};
        try
        {
            // An empty name selects every asset of the bundle.
            return ToAssets(bundle->LoadAssetWithSubAssets(Str(name), requested.typeObject), requested.nativeFilter);
        }
        catch (const sr::ManagedException& e)
        {
            LogFailure("loading " + name + " from", path_, e);
            return {};
        }
    }

    AssetLoadRequestPtr LoadAssetAsync(const std::string& name, const std::string& type) override
    {
        return StartAssetRequest(name, type, true);
    }

    AssetLoadRequestPtr LoadAssetWithSubAssetsAsync(const std::string& name, const std::string& type) override
    {
        return StartAssetRequest(name, type, false);
    }

private:
    // The engine must not unload a bundle while one of its asset loads runs
    // on the loading thread: the unload holds the object lock and waits for
    // the bundle registry, the load holds the registry and waits for the
    // object lock. Asking a pending request for its asset makes the engine
    // finish the queued loads first.
    void FinishPendingRequests()
    {
        for (const auto& weak : requests_)
            if (auto held = weak.lock())
            {
                auto* engine = static_cast<QueltEngine::AssetBundleRequest*>(held->Get());
                if (engine == nullptr || IsDone(engine, path_))
                    continue;
                try
                {
                    engine->get_asset();
                }
                catch (const sr::ManagedException& e)
                {
                    LogFailure("finishing a request on", path_, e);
                }
            }
        requests_.clear();
    }

    ScriptBundle* Live() const
    {
        if (unloaded_)
            return nullptr;
        auto* bundle = static_cast<ScriptBundle*>(held_.Get());
        return bundle != nullptr && bundle->m_CachedPtr != nullptr ? bundle : nullptr;
    }

    // The engine's asset request, watched every frame; the answer always
    // comes on a later frame, also when the request could not be made.
    AssetLoadRequestPtr StartAssetRequest(const std::string& name, const std::string& type, bool single)
    {
        auto request = std::make_shared<AssetLoadRequest>();
        ScriptBundle* bundle = Live();
        RequestedType requested;
        QueltEngine::AssetBundleRequest* engineRequest = nullptr;
        if (bundle != nullptr && ResolveType(type, requested))
        {
            try
            {
                engineRequest = single && requested.nativeFilter == nullptr
                                    ? bundle->LoadAssetAsync(Str(name), requested.typeObject)
                                    : bundle->LoadAssetWithSubAssetsAsync(Str(name), requested.typeObject);
            }
            catch (const sr::ManagedException& e)
            {
                LogFailure("requesting " + name + " from", path_, e);
            }
        }
        auto held = std::make_shared<Held>(engineRequest);
        if (engineRequest != nullptr)
        {
            std::erase_if(requests_, [](const std::weak_ptr<Held>& weak) { return weak.expired(); });
            requests_.push_back(held);
        }
        const std::string subject = name + " of " + path_;
        CoroutineHost::Instance().Start([request, held, single, filter = requested.nativeFilter, subject, first = true]() mutable {
            auto* engine = static_cast<QueltEngine::AssetBundleRequest*>(held->Get());
            if (first || (engine != nullptr && !IsDone(engine, subject)))
            {
                first = false;
                return true;
            }
            EngineAssetPtr asset;
            std::vector<EngineAssetPtr> all;
            if (engine != nullptr)
            {
                try
                {
                    if (single && filter == nullptr)
                        asset = ToAsset(engine->get_asset(), nullptr);
                    else
                        all = ToAssets(engine->get_allAssets(), filter);
                }
                catch (const sr::ManagedException& e)
                {
                    LogFailure("reading the request for", subject, e);
                }
                Dispose(engine);
            }
            held->Reset();
            if (single && !all.empty())
            {
                asset = all.front();
                all.clear();
            }
            request->Complete(std::move(asset), std::move(all));
            return false;
        });
        return request;
    }

    Held held_;
    std::string path_;
    bool unloaded_ = false;
    // The engine asset requests started on this bundle (dropped once answered).
    std::vector<std::weak_ptr<Held>> requests_;
};

} // namespace

EngineBundlePtr EngineBundleBackend::LoadFromFile(const std::string& path)
{
    try
    {
        ScriptBundle* bundle = ScriptBundle::LoadFromFile(Str(path));
        if (bundle != nullptr && bundle->m_CachedPtr != nullptr)
            return std::make_shared<EngineAssetBundle>(bundle, path);
    }
    catch (const sr::ManagedException& e)
    {
        LogFailure("opening", path, e);
    }
    return nullptr;
}

BundleCreateRequestPtr EngineBundleBackend::LoadFromFileAsync(const std::string& path)
{
    auto request = std::make_shared<BundleCreateRequest>();
    QueltEngine::AssetBundleCreateRequest* engineRequest = nullptr;
    try
    {
        engineRequest = ScriptBundle::LoadFromFileAsync(Str(path));
    }
    catch (const sr::ManagedException& e)
    {
        LogFailure("opening", path, e);
    }
    auto held = std::make_shared<Held>(engineRequest);
    // The answer always comes on a later frame, as the engine's request does.
    CoroutineHost::Instance().Start([request, held, path, first = true]() mutable {
        auto* engine = static_cast<QueltEngine::AssetBundleCreateRequest*>(held->Get());
        if (first || (engine != nullptr && !IsDone(engine, path)))
        {
            first = false;
            return true;
        }
        EngineBundlePtr bundle;
        if (engine != nullptr)
        {
            try
            {
                ScriptBundle* loaded = engine->get_assetBundle();
                if (loaded != nullptr && loaded->m_CachedPtr != nullptr)
                    bundle = std::make_shared<EngineAssetBundle>(loaded, path);
            }
            catch (const sr::ManagedException& e)
            {
                LogFailure("opening", path, e);
            }
            Dispose(engine);
        }
        held->Reset();
        request->Complete(std::move(bundle));
        return false;
    });
    return request;
}

void EngineBundleBackend::InstallAsCurrent()
{
    BundleBackend::Install(std::make_shared<EngineBundleBackend>());
}

} // namespace game
