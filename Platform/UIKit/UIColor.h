#pragma once
// Colours of the UI stand-in: RGBA components from 0 to 1. A colour made
// from a pattern has no RGB form (getRed answers false).
#include <memory>
#include <optional>

namespace platform {

class UIColor {
public:
    UIColor() = default;
    static UIColor colorWithRed(double r, double g, double b, double a) { return UIColor(r, g, b, a); }
    static UIColor colorWithWhite(double w, double a) { return UIColor(w, w, w, a); }
    static UIColor clearColor() { return UIColor(0, 0, 0, 0); }
    static UIColor blackColor() { return UIColor(0, 0, 0, 1); }
    static UIColor whiteColor() { return UIColor(1, 1, 1, 1); }
    static UIColor patternColor() { UIColor c; c.m_HasRGB = false; return c; }

    // False (and the outputs untouched) for a colour without RGB form.
    bool getRed(double* r, double* g, double* b, double* a) const
    {
        if (!m_HasRGB)
            return false;
        if (r) *r = m_R;
        if (g) *g = m_G;
        if (b) *b = m_B;
        if (a) *a = m_A;
        return true;
    }
    double red() const { return m_R; }
    double green() const { return m_G; }
    double blue() const { return m_B; }
    double alpha() const { return m_A; }
    bool hasRGB() const { return m_HasRGB; }
    bool operator==(const UIColor&) const = default;

private:
    UIColor(double r, double g, double b, double a) : m_R(r), m_G(g), m_B(b), m_A(a) {}
    double m_R = 0, m_G = 0, m_B = 0, m_A = 0;
    bool m_HasRGB = true;
};

} // namespace platform
