#pragma once
// Display connections (one per screen: window, view and rendering surface)
// and the display manager that owns them, follows screen connects and
// disconnects, publishes the screen list to the engine's display list and
// drives frame begin, end and present over all displays. Main thread only.
#include "PlatformDependent/iPhonePlayer/DisplaySurface.h"

#include "Platform/UIKit/UIScreenExtras.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class DisplayConnection
{
public:
    explicit DisplayConnection(platform::UIScreen* screen);
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    void createWithWindowAndView(std::shared_ptr<platform::UIWindow> window, std::shared_ptr<platform::UIView> view);
    void createView(bool rendering, bool showRightAway = true);
    void shouldShowWindow(bool show);
    void initRendering();
    void recreateSurface(const RenderingSurfaceParams& params);
    void requestRenderingResolution(platform::CGSize size);
    void present();

    platform::UIScreen* screen() const { return m_Screen; }
    platform::UIWindow* window() const { return m_Window.get(); }
    platform::UIView* view() const { return m_View.get(); }
    platform::CGSize screenSize() const { return m_ScreenSize; }
    QueltDisplaySurfaceBase* surface() const { return m_Surface; }
    QueltDisplaySurfaceGLES* surfaceGLES() const;
    QueltDisplaySurfaceMTL* surfaceMTL() const;
    bool needRecreateSurface() const { return m_NeedRecreateSurface; }
    platform::CGSize requestedRenderingSize() const { return m_RequestedRenderingSize; }

private:
    bool m_NeedRecreateSurface = false;
    platform::CGSize m_RequestedRenderingSize{-1, -1};
    platform::UIScreen* m_Screen;
    std::shared_ptr<platform::UIWindow> m_Window;
    std::shared_ptr<platform::UIView> m_View;
    platform::CGSize m_ScreenSize;
    QueltDisplaySurfaceBase* m_Surface = nullptr;
};

class DisplayManager
{
public:
    static void Initialize();
    static DisplayManager& Instance();
    static bool Exists();
    // Destroys the singleton and its connections (tests).
    static void DestroyForTesting();

    ~DisplayManager();
    void registerScreen(platform::UIScreen* screen);
    bool displayAvailable(platform::UIScreen* screen) const;
    DisplayConnection* display(platform::UIScreen* screen) const;
    void updateDisplayListCacheInQuelt();
    void enumerateDisplaysWithBlock(const std::function<void(DisplayConnection&)>& block);
    void enumerateNonMainDisplaysWithBlock(const std::function<void(DisplayConnection&)>& block);
    void startFrameRendering();
    void endFrameRendering();
    void present();
    void screenDidConnect(platform::UIScreen* screen);
    void screenDidDisconnect(platform::UIScreen* screen);
    DisplayConnection* mainDisplay() const { return m_MainDisplay; }
    std::size_t displayCount() const { return m_Connections.size(); }
    DisplayConnection* displayAt(std::size_t index) const
    {
        return index < m_Connections.size() ? m_Connections[index].second.get() : nullptr;
    }

private:
    DisplayManager();
    std::vector<std::pair<platform::UIScreen*, std::unique_ptr<DisplayConnection>>> m_Connections; // map order
    DisplayConnection* m_MainDisplay = nullptr;
    uint64_t m_ConnectObserver = 0, m_DisconnectObserver = 0;
};

int GetDisplayCount();
// Whether the display at `index` (connection order) has a surface to render to.
bool IsDisplayActive(int index);
void GetDisplaySystemResolution(platform::UIScreen* screen, int* width, int* height);
void GetDisplayRenderingResolution(platform::UIScreen* screen, int* width, int* height);
void ActivateDisplay(DisplayConnection* connection);
int GetMainDisplayHandle();
EAGLContext* GetMainDisplayContextGLES();
int GetScreenMaximumFramesPerSecond();
void StartFrameRenderingAllDisplays();
void DestroyDisplayRenderSurfaces();
void SetScreenBrightness(float value);
float GetScreenBrightness();
float GetScreenScaleFactor(platform::UIScreen* screen);
// Releases every display's rendering resources (engine shutdown).
void DisplayManagerReleaseAllResources();

// The engine's display list.
struct DisplayListEntry
{
    platform::UIScreen* screen = nullptr;
    int32_t renderingWidth = 0, renderingHeight = 0;
    int32_t refreshRate = 0;
};
enum { kMaxDisplays = 8 };
void HostUpdateDisplayList(platform::UIScreen* const* screens, int count);
void HostDisplaysChanged();
void HostPublishDisplays();
void HostDisplayResized(platform::UIScreen* screen);
DisplayListEntry* HostGetDisplay(int index);
int HostDisplayListCount();
bool HostDisplayListActivated(int index);
void HostResetDisplayListForTesting();
