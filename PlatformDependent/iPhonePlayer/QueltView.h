#pragma once
// The engine view (QueltView) and its base, the rendering view of secondary
// displays (QueltRenderingView): the layer backing the chosen rendering API,
// the view's pixel size, orientation, safe area and cut-outs, and the
// re-creation of the main display's surface when one of them changes.
#include "PlatformDependent/iPhonePlayer/DisplaySurface.h"

#include "Platform/UIKit/UIScreenExtras.h"

#include <memory>

class QueltRenderingView : public platform::UIView
{
public:
    explicit QueltRenderingView(platform::CGRect frame);
    // Chooses the layer that backs every rendering view made afterwards.
    static void InitializeForAPI(int api);
    static int LayerAPI();
    std::shared_ptr<CAEAGLLayer> eaglLayer() const { return m_EAGLLayer; }
    platform::CAMetalLayerPtr metalLayer() const { return m_MetalLayer; }
    double contentScaleFactor = 1.0;

private:
    std::shared_ptr<CAEAGLLayer> m_EAGLLayer;
    platform::CAMetalLayerPtr m_MetalLayer;
};

class QueltView : public QueltRenderingView
{
public:
    QueltView(platform::CGRect frame, double scale);
    ~QueltView() override;
    static std::shared_ptr<QueltView> initFromMainScreen();

    void onUpdateSurfaceSize(platform::CGSize size);
    void layoutSubviews() override;
    void safeAreaInsetsDidChange();
    void recreateRenderingSurfaceIfNeeded();
    void recreateRenderingSurface();
    void recreateGLESSurfaceIfNeeded() { recreateRenderingSurfaceIfNeeded(); }
    void recreateGLESSurface() { recreateRenderingSurface(); }
    int contentOrientation() const { return _curOrientation; }
    bool shouldRecreateView() const { return _shouldRecreateView; }
    void setViewIsRotating(bool rotating) { _viewIsRotating = rotating; }

    // Touches of the engine view, handed to the input backend with all the
    // touches of the event.
    using platform::UIView::touchesBegan;
    using platform::UIView::touchesEnded;
    void touchesBegan(const platform::UITouchSet& touches, const platform::UITouchSet& allTouches);
    void touchesMoved(const platform::UITouchSet& touches, const platform::UITouchSet& allTouches);
    void touchesEnded(const platform::UITouchSet& touches, const platform::UITouchSet& allTouches);
    void touchesCancelled(const platform::UITouchSet& touches, const platform::UITouchSet& allTouches);
    bool multipleTouchEnabled = true;
    bool exclusiveTouch = true;

    // The parameters of the main display's surface, built from the settings.
    static RenderingSurfaceParams BuildSurfaceParams();

private:
    void UpdateSafeAreaAndCutouts();

    int32_t _curOrientation = 0;
    bool _shouldRecreateView = false;
    bool _viewIsRotating = false;
    platform::CGSize _surfaceSize;
};

int QualityMSAASamples();
bool SurfaceCanMultisample(int api);
