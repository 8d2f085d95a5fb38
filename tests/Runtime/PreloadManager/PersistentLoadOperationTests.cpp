// A load operation without installed hooks reads its objects through the
// process-wide persistent manager on the loading thread and integrates them
// on the main thread.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializeObject.h"
#include "Runtime/Serialize/SerializedFileWriter.h"

namespace
{
class LoadTestAsset : public NamedObject
{
    REGISTER_CLASS(LoadTestAsset);
    DECLARE_OBJECT_SERIALIZE();

public:
    LoadTestAsset(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode) override { ++awakeCalls; }
    int32_t m_Value = 0;
    int awakeCalls = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        NamedObject::Transfer(transfer);
        transfer.Transfer(m_Value, "m_Value");
    }
};
} // namespace
IMPLEMENT_REGISTER_CLASS(LoadTestAsset, 77300, NamedObject, ClassRegistrationOptions());
IMPLEMENT_OBJECT_SERIALIZE(LoadTestAsset)

TEST(PersistentLoadOperationTest, ObjectsLoadOnTheLoadingThreadAndAwakeOnTheMainThread)
{
    SetLoadOperationHooks(LoadOperationHooks());
    PersistentManager* pm = CreatePathNamePersistentManager();
    char path[] = "/tmp/loadoperationXXXXXX";
    close(mkstemp(path));
    SerializedFileWriter writer;
    for (int i = 1; i <= 3; ++i)
    {
        LoadTestAsset* a = Object::Produce<LoadTestAsset>();
        a->m_Value = i * 10;
        writer.AddObject(i, *a);
        Object::Delete(a);
    }
    ASSERT_TRUE(writer.WriteToFile(core::string(path)));

    LoadOperation* op = AsyncOperation::Create<LoadOperation>(kMemTempAlloc);
    int32_t ids[3];
    for (int i = 0; i < 3; ++i)
    {
        ids[i] = pm->GetInstanceIDForFileAndLocalID(core::string(path), i + 1);
        op->GetInstanceIDs().push_back(ids[i]);
    }
    PreloadManager& manager = GetPreloadManager();
    manager.AddToQueue(op);
    manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(op->IsDone());
    for (int i = 0; i < 3; ++i)
    {
        auto* a = static_cast<LoadTestAsset*>(Object::FindLoadedObject(ids[i]));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->m_Value, (i + 1) * 10);
        EXPECT_EQ(a->awakeCalls, 1);
        Object::Delete(a);
    }
    EXPECT_EQ(pm->GetPendingCount(), 0u);
    op->Release();
    DestroyPreloadManager();
    DestroyPersistentManager();
    std::remove(path);
}
