#include "SerializeTestClasses.h"

#include "Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"

IMPLEMENT_REGISTER_CLASS(SerializeTestObject, 77001, NamedObject, ClassRegistrationOptions());
IMPLEMENT_OBJECT_SERIALIZE(SerializeTestObject)
IMPLEMENT_REGISTER_CLASS(SerializeTestOldObject, 77002, NamedObject, ClassRegistrationOptions());
IMPLEMENT_OBJECT_SERIALIZE(SerializeTestOldObject)
IMPLEMENT_REGISTER_CLASS(SerializeTestLink, 77003, Component, ClassRegistrationOptions());
IMPLEMENT_OBJECT_SERIALIZE(SerializeTestLink)

namespace
{
class SerializeEnvironment : public ObjectModelEnvironment
{
public:
    void SetUp() override
    {
        ObjectModelEnvironment::SetUp();
        RegisterBuiltinTypeConverters();
        RegisterBuiltinNameConversions();
        TransferNameConversions::Get().Register("SerializeTestObject", "m_Velocity", "m_Speed");
    }
};
} // namespace

static ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new SerializeEnvironment());
