#pragma once
// Images of the UI stand-in: a size in points, a scale and where the image
// came from. Nothing is decoded beyond a PNG's dimensions.
#include "Platform/UIKit/Geometry.h"

#include <memory>
#include <string>

namespace platform {

enum class UIImageOrientation { Up = 0, Down = 1, Left = 2, Right = 3 };

class UIImage {
public:
    UIImage(CGSize size, double scale, std::string source = {})
        : m_Size(size), m_Scale(scale > 0 ? scale : 1.0), m_Source(std::move(source)) {}

    // Null when the file is missing or not a PNG. The scale comes from an
    // "@2x"/"@3x" suffix of the file name (1 without), the size in points is
    // the pixel size divided by it.
    static std::shared_ptr<UIImage> imageWithContentsOfFile(const std::string& path);

    CGSize size() const { return m_Size; }
    double scale() const { return m_Scale; }
    // The file the image was read from, or a description of how it was made.
    const std::string& source() const { return m_Source; }
    UIImageOrientation imageOrientation() const { return m_Orientation; }
    void setImageOrientation(UIImageOrientation o) { m_Orientation = o; }

private:
    CGSize m_Size;
    double m_Scale;
    std::string m_Source;
    UIImageOrientation m_Orientation = UIImageOrientation::Up;
};

using UIImagePtr = std::shared_ptr<UIImage>;

} // namespace platform
