#include "Runtime/BaseClasses/ObjectModelStartup.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/CommonString.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/MessageHandler.h"

void InitializeObjectModel()
{
    Object::StaticInitialize();
    CreateCommonStringTable();
    TypeManager& tm = TypeManager::Get();
    tm.RegisterPendingClasses();
    tm.InitializeAllTypes();
    GetMessageHandler().Initialize(Object::GetTypeStatic());
    ManagerContext::InitializeClasses();
    tm.CallInitializeClass();
}

void InitializeObjectModelPostGraphics()
{
    TypeManager::Get().CallPostInitializeClass();
    GetMessageHandler().ResolveCallbacks();
}

void CleanupObjectModel()
{
    if (TypeManager::GetPtr() != nullptr)
        TypeManager::Get().CallCleanupClass();
    GetMessageHandler().Cleanup();
    Object::StaticDestroy();
    DestroyCommonStringTable();
}
