#pragma once
// Data assets of the application's asset catalog. On this machine the
// catalog is the "Assets" folder of the main bundle and a data asset named N
// is the file N in it; names that would leave the folder ("..", absolute
// names) name no asset.
#include <memory>
#include <string>

namespace platform {

class NSDataAsset {
public:
    // Null when the catalog holds no asset of that name.
    static std::shared_ptr<NSDataAsset> initWithName(const std::string& name);
    const std::string& name() const { return m_Name; }
    const std::string& data() const { return m_Data; }
    std::size_t length() const { return m_Data.size(); }
    // Copies `length` bytes from `location` (the range must lie in the data).
    void getBytesRange(void* buffer, std::size_t location, std::size_t length) const;

private:
    std::string m_Name;
    std::string m_Data;
};

} // namespace platform
