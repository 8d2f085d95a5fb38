#pragma once
// The least forms of what start-up drives in the UI framework and the scene
// layer: views and their visibility, the HUD's view layer, the asset cache of
// views, the splash widget, the configuration-table loader, the scene loader
// with its current scene controller, delayed actions on game time and the
// application's quit and URL opening. Each keeps the interface the game's
// code calls, so the full UI framework replaces the bodies, not the callers.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game {

// A view: visible or not, alive until destroyed.
class UIView {
public:
    explicit UIView(std::string name_) : name(std::move(name_)) {}
    virtual ~UIView() = default;
    virtual void SetVisible(bool visible_, bool /*animate*/) { visible = visible_; }
    void Destroy() { alive = false; }
    std::string name;
    bool visible = false;
    bool alive = true;
    float scale = 1.0f;
};
using UIViewPtr = std::shared_ptr<UIView>;

// The HUD: its view layer holds the views in drawing order (last on top).
class MainHud {
public:
    static MainHud& Instance();
    // Parents the view under the view layer as its last sibling.
    void AddToViewLayer(const UIViewPtr& view);
    std::vector<UIViewPtr> viewLayer;
};

// Views by name. Loading goes through the installed loader (the bundle road
// of the UI framework); a view that cannot be loaded is logged and not
// delivered.
class AssetCache {
public:
    using Loader = std::function<UIViewPtr(const std::string& name, const std::string& folder)>;
    static AssetCache& Instance();
    UIViewPtr Get(const std::string& name) const;
    void Load(const std::string& name, std::function<void(const UIViewPtr&)> onLoaded, const std::string& folder);
    // The cached view when alive, else loaded at once (none when it cannot be).
    UIViewPtr GetOrLoad(const std::string& name, const std::string& folder);
    void Remove(const std::string& name);
    void Clear() { views_.clear(); }
    Loader loader;

private:
    std::map<std::string, UIViewPtr> views_;
};

// The splash widget: shows a streaming-assets image for a while, then calls
// back; at once when the image cannot be read.
class SplashView {
public:
    static constexpr const char* kImageFile = "splash.png";
    static constexpr float kDisplaySeconds = 2.0f;
    // Makes this the static instance (the engine's wake).
    void Awake();
    void OnDestroy();
    static SplashView* Current();
    void Play(std::function<void()> onFinished);
    // Advances the display by game time (the player's frame).
    void Tick(float seconds);
    float alpha = 0.0f;
    bool playing = false;
    int32_t plays = 0;

private:
    std::function<void()> onFinished_;
    float left_ = 0.0f;
};

// The configuration tables: LoadAll loads the registered tables and calls
// onDone once all have loaded. Without an installed table loader the tables
// come from the remote file store; the pay-item table fills the pay-item
// registry with the rows of the current channel mode, so pay items only
// ever come from the store's published table.
class ConfigTableLoader {
public:
    using TableLoader = std::function<void(const std::string& table, std::function<void()> done)>;
    static constexpr const char* kPayItemTable = "PayItems.txt";
    static ConfigTableLoader& Instance();
    void LoadAll(std::function<void()> onDone);
    std::vector<std::string> tables{kPayItemTable};
    TableLoader tableLoader;
    int32_t loadedCount = 0;

private:
    void OnTableLoaded();
    std::function<void()> onDone_;
};

// The base of the scene controllers.
class SceneController {
public:
    virtual ~SceneController() = default;
    virtual void StartHook() {}
    virtual void EnterHook(void* /*data*/, bool flag) { entered = flag; }
    virtual int32_t GetKind() const = 0;
    std::vector<std::shared_ptr<void>> released;
    bool entered = false;
};

// Loads scenes by controller type; refuses (with an error line) while a load
// runs. The scene side installs how a scene is loaded; FinishLoad ends it.
class SceneLoader {
public:
    using Load = std::function<void(const std::string& sceneName, bool keep)>;
    static SceneLoader& Instance();
    template <class T>
    bool LoadScene(void* data, int32_t a, int32_t b, bool keep)
    {
        return LoadNamed(T::kSceneName, data, a, b, keep);
    }
    bool LoadNamed(const std::string& sceneName, void* data, int32_t a, int32_t b, bool keep);
    void FinishLoad(SceneController* controller);
    int32_t CurrentKind() const { return current ? current->GetKind() : -1; }
    SceneController* current = nullptr;
    bool loading = false;
    std::vector<std::string> loaded;
    Load load;
};

// The scene after the first one.
struct NextSceneController {
    static constexpr const char* kSceneName = "Login";
};

// Game time for start-up's delays: the player advances it every frame (tests
// step it); StartDelayed runs an action once the time has passed.
class StartupClock {
public:
    static double Now() { return now_; }
    static void Advance(double seconds) { now_ += seconds; }
    static void Reset() { now_ = 0; }

private:
    static inline double now_ = 0;
};
class CoroutineUtil {
public:
    // Runs the action on the shared coroutine host after the seconds of game
    // time; the returned id stops it.
    static uint64_t StartDelayed(std::function<void()> action, double seconds);
};

// The application's quit and URL opening (the engine installs them; tests
// record them).
class AppActions {
public:
    static void Quit();
    // Opens only http and https addresses; anything else is logged and refused.
    static bool OpenURL(const std::string& url);
    static inline std::function<void()> quit;
    static inline std::function<void(const std::string&)> openUrl;
};

// The local settings over the player preferences: the chosen server and
// the account text.
class SettingsStore {
public:
    static constexpr const char* kServerGroup = "server.group";
    static constexpr const char* kServerId = "server.id";
    static constexpr const char* kServerHost = "server.host";
    static constexpr const char* kServerPort = "server.port";
    static constexpr const char* kLoginText = "server.login";
    static constexpr const char* kAccount = "account";
    static void SetServerGroup(const std::string& v);
    static void SetServerId(const std::string& v);
    static void SetServerHost(const std::string& v);
    static void SetServerPort(const std::string& v);
    static void SetLoginText(const std::string& v);
    static void SetAccount(const std::string& v);
    static std::string Get(const char* key);
};

// The confirmation dialog of the UI framework (least form): the message and
// the confirm action of the dialog on show.
class ConfirmDialog {
public:
    static void Show(const std::string& message, std::function<void()> confirm);
    static void Confirm();
    static inline std::string shownText;
    static inline bool visible = false;

private:
    static inline std::function<void()> confirm_;
};

} // namespace game
