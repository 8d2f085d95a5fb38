#include "Platform/UIKit/UIImage.h"

#include <cstdint>
#include <fstream>

namespace platform {

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    unsigned char head[24];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head))
        return nullptr;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(sig, sig + 8, head) || std::string(reinterpret_cast<char*>(head + 12), 4) != "IHDR")
        return nullptr;
    auto be32 = [](const unsigned char* p) {
        return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
    };
    double w = be32(head + 16), h = be32(head + 20);
    double scale = 1.0;
    auto slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    if (file.find("@3x") != std::string::npos)
        scale = 3.0;
    else if (file.find("@2x") != std::string::npos)
        scale = 2.0;
    return std::make_shared<UIImage>(CGSize{w / scale, h / scale}, scale, path);
}

} // namespace platform
