#pragma once
// The engine's own resources (error and clear shaders, default font,
// primitive meshes, GUI skin images, script-class stubs), found by (name,
// class) in the file "Library/quelt default resources". The table is filled
// once during graphics start and emptied at engine clean-up.

#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"

class Object;
class Type;

class BuiltinResourceManager
{
public:
    struct Entry
    {
        const char* name;
        const Type* type;
        const char* className;    // as the table names it; type is null when the class is not built
        int32_t instanceID;
        bool visibleToScripts;
    };

    BuiltinResourceManager();

    void InitializeResources();
    bool IsInitialized() const { return m_Initialized; }
    // The built-in object, or null after logging (silent before initialisation
    // for every name but "Soft.psd" and "Default-Material.mat").
    Object* GetResource(const Type* type, const char* name);
    int32_t GetResourceInstanceID(const Type* type, const char* name) const;
    void UnloadResource(const Type* type, const char* name);
    void UnloadAllResources();
    const std::vector<Entry>& GetEntries() const { return m_Entries; }
    const core::string& GetResourcePath() const { return m_ResourcePath; }

private:
    const Entry* Find(const Type* type, const char* name) const;

    std::vector<Entry> m_Entries;
    core::string m_ResourcePath;
    bool m_Initialized = false;
};

// The single instance between runtime start and stop; null outside.
BuiltinResourceManager* GetBuiltinResourceManager();
// Fills the table (once, during graphics start).
void InitializeBuiltinResources();
bool AreBuiltinResourcesInitialized();
void UnloadAllBuiltinResources();
// The built-in object of the class and name, or null (see GetResource).
Object* GetBuiltinResource(const Type* type, const char* name);
template<class T>
T* GetBuiltinResource(const char* name)
{
    return static_cast<T*>(GetBuiltinResource(T::GetTypeStatic(), name));
}
// The runtime-list steps (tests call them directly).
void CreateBuiltinResourceManager();
void DestroyBuiltinResourceManager();
