#pragma once
// A script manager whose assembly table the test fills by hand, so the test
// chooses which images stand in which slots without loading a scripts folder.
#include <cstdint>

#include "Runtime/Scripting/ScriptingManager.h"

class TestScriptingManager : public ScriptingManager
{
public:
    TestScriptingManager() : ScriptingManager(kMemDefault, kCreateObjectDefault) {}
    // Slot table: (name, image or null, kind).
    void AddSlot(const char* name, ScriptingImagePtr image, uint32_t kind)
    {
        m_AssemblyNames.emplace_back(name);
        m_AssemblyImages.push_back(image);
        m_AssemblyKinds.push_back(kind);
    }
    int FindAssemblySlot(const char* name) const override
    {
        for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
            if (m_AssemblyNames[i] == name)
                return static_cast<int>(i);
        return -1;
    }
    bool IsBeingDestroyed() const override { return beingDestroyed; }
    bool beingDestroyed = false;
};
