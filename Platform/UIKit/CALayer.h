#pragma once
// Layers of the UI stand-in: a tree of named layers with the properties the
// views' users set (border, mask, shape paths, gradients). Nothing renders.
#include "Platform/UIKit/Geometry.h"
#include "Platform/UIKit/UIColor.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// A layer transition (Core Animation's CATransition) as recorded: its kind,
// side and duration. Nothing plays; the record is what users read back.
inline constexpr const char* kCATransitionPush = "push";
inline constexpr const char* kCATransitionFade = "fade";
inline constexpr const char* kCATransitionFromLeft = "fromLeft";
inline constexpr const char* kCATransitionFromRight = "fromRight";
inline constexpr const char* kCATransitionFromTop = "fromTop";
inline constexpr const char* kCATransitionFromBottom = "fromBottom";

struct CATransition {
    std::string type;
    std::string subtype;
    double duration = 0.25;
};

class CALayer {
public:
    virtual ~CALayer() = default;

    // Transitions added to the layer, oldest first, with their keys.
    void addAnimation(CATransition transition, std::string key = {})
    {
        m_Transitions.push_back({std::move(key), std::move(transition)});
    }
    const std::vector<std::pair<std::string, CATransition>>& transitions() const { return m_Transitions; }
    void clearTransitions() { m_Transitions.clear(); }

    std::string name;
    CGRect frame;
    double borderWidth = 0;
    std::optional<UIColor> borderColor;
    std::optional<UIColor> backgroundColor;
    double cornerRadius = 0;
    std::shared_ptr<CALayer> mask;

    const std::vector<std::shared_ptr<CALayer>>& sublayers() const { return m_Sublayers; }
    void addSublayer(std::shared_ptr<CALayer> layer)
    {
        if (layer) {
            layer->m_Superlayer = this;
            m_Sublayers.push_back(std::move(layer));
        }
    }
    CALayer* superlayer() const { return m_Superlayer; }

private:
    std::vector<std::pair<std::string, CATransition>> m_Transitions;
    std::vector<std::shared_ptr<CALayer>> m_Sublayers;
    CALayer* m_Superlayer = nullptr;
};

// A path kept as what it was made of: straight segments, or a rounded
// rectangle with the corners (bit mask: top-left 1, top-right 2, bottom-left
// 4, bottom-right 8) and radii it was asked for.
struct UIBezierPath {
    std::vector<CGPoint> points; // polyline
    bool isRoundedRect = false;
    CGRect rect;
    unsigned corners = 0;
    CGSize cornerRadii;

    static UIBezierPath roundedRect(CGRect r, unsigned corners, CGSize radii)
    {
        UIBezierPath p;
        p.isRoundedRect = true;
        p.rect = r;
        p.corners = corners;
        p.cornerRadii = radii;
        return p;
    }
    static UIBezierPath line(CGPoint a, CGPoint b)
    {
        UIBezierPath p;
        p.points = {a, b};
        return p;
    }
};

enum UIRectCorner : unsigned {
    UIRectCornerTopLeft = 1,
    UIRectCornerTopRight = 2,
    UIRectCornerBottomLeft = 4,
    UIRectCornerBottomRight = 8,
    UIRectCornerAllCorners = ~0u,
};

class CAShapeLayer : public CALayer {
public:
    UIBezierPath path;
    std::optional<UIColor> strokeColor;
    std::optional<UIColor> fillColor;
    double lineWidth = 1.0;
};

class CAGradientLayer : public CALayer {
public:
    std::vector<UIColor> colors;
    std::optional<std::vector<double>> locations;
    CGPoint startPoint{0.5, 0.0};
    CGPoint endPoint{0.5, 1.0};
};

} // namespace platform
