#include "Platform/Foundation/NSDataAsset.h"

#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/PropertyList.h"

#include <cstring>

namespace platform {

namespace {
bool IsContainedName(const std::string& name)
{
    if (name.empty() || name[0] == '/')
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}
} // namespace

std::shared_ptr<NSDataAsset> NSDataAsset::initWithName(const std::string& name)
{
    if (!IsContainedName(name))
        return nullptr;
    auto bytes = ReadWholeFile(NSBundle::mainBundle().bundlePath() + "/Assets/" + name);
    if (!bytes)
        return nullptr;
    auto asset = std::make_shared<NSDataAsset>();
    asset->m_Name = name;
    asset->m_Data = std::move(*bytes);
    return asset;
}

void NSDataAsset::getBytesRange(void* buffer, std::size_t location, std::size_t length) const
{
    if (location > m_Data.size() || length > m_Data.size() - location)
        return;
    std::memcpy(buffer, m_Data.data() + location, length);
}

} // namespace platform
