#include "Runtime/Misc/BuiltinResourceClasses.h"

#include "Runtime/Serialize/SerializeObject.h"

IMPLEMENT_REGISTER_CLASS(Texture, 27, NamedObject, ClassRegistrationOptions().Abstract());
IMPLEMENT_REGISTER_CLASS(Texture2D, 28, Texture, ClassRegistrationOptions());
IMPLEMENT_REGISTER_CLASS(Sprite, 213, NamedObject, ClassRegistrationOptions());
IMPLEMENT_OBJECT_SERIALIZE(Texture)
IMPLEMENT_OBJECT_SERIALIZE(Texture2D)
IMPLEMENT_OBJECT_SERIALIZE(Sprite)
