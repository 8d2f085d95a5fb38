// The Android object bridge ("QueltEngine.AndroidJNI"): script code may name it
// on any platform, so each of its internal calls stays bound, but there is no
// Java virtual machine here. Every call ignores its arguments and answers a
// fixed empty result: null handles, zeros, false, no script array, and an empty
// script string (never null) where a string is asked for.
#include <cstdint>

#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/Generated/ScriptingRegistry.h"

namespace
{
typedef void* Handle;
typedef ScriptingStringPtr String;
typedef ScriptingArrayPtr Array;

template <typename R, typename... A>
R Empty(A...)
{
    return R();
}

template <typename... A>
void Nothing(A...)
{
}

template <typename... A>
String EmptyString(A...)
{
    return Scripting::NewStringUTF8("");
}

#define ANDROID_JNI(NAME, ...) QUELT_INTERNAL_CALL("QueltEngine.AndroidJNI::" NAME, (__VA_ARGS__))

// Thread and frames; exceptions.
ANDROID_JNI("AttachCurrentThread", &Empty<int32_t>);
ANDROID_JNI("PushLocalFrame", &Empty<int32_t, int32_t>);
ANDROID_JNI("PopLocalFrame", &Empty<Handle, Handle>);
ANDROID_JNI("ExceptionOccurred", &Empty<Handle>);
ANDROID_JNI("ExceptionClear", &Nothing<>);
// References.
ANDROID_JNI("NewGlobalRef", &Empty<Handle, Handle>);
ANDROID_JNI("NewWeakGlobalRef", &Empty<Handle, Handle>);
ANDROID_JNI("NewLocalRef", &Empty<Handle, Handle>);
ANDROID_JNI("DeleteGlobalRef", &Nothing<Handle>);
ANDROID_JNI("DeleteWeakGlobalRef", &Nothing<Handle>);
ANDROID_JNI("DeleteLocalRef", &Nothing<Handle>);
// Classes and members.
ANDROID_JNI("FindClass", &Empty<Handle, String>);
ANDROID_JNI("FromReflectedMethod", &Empty<Handle, Handle>);
ANDROID_JNI("GetObjectClass", &Empty<Handle, Handle>);
ANDROID_JNI("GetMethodID", &Empty<Handle, Handle, String, String>);
ANDROID_JNI("GetFieldID", &Empty<Handle, Handle, String, String>);
ANDROID_JNI("GetStaticMethodID", &Empty<Handle, Handle, String, String>);
ANDROID_JNI("GetStaticFieldID", &Empty<Handle, Handle, String, String>);
// Objects and strings.
ANDROID_JNI("NewObject", &Empty<Handle, Handle, Handle, Array>);
ANDROID_JNI("NewStringFromStr", &Empty<Handle, String>);
ANDROID_JNI("GetStringChars", &EmptyString<Handle>);
// Instance and static method calls.
ANDROID_JNI("CallStringMethod", &EmptyString<Handle, Handle, Array>);
ANDROID_JNI("CallStaticStringMethod", &EmptyString<Handle, Handle, Array>);
ANDROID_JNI("CallObjectMethod", &Empty<Handle, Handle, Handle, Array>);
ANDROID_JNI("CallStaticObjectMethod", &Empty<Handle, Handle, Handle, Array>);
ANDROID_JNI("CallIntMethod", &Empty<int32_t, Handle, Handle, Array>);
ANDROID_JNI("CallStaticIntMethod", &Empty<int32_t, Handle, Handle, Array>);
ANDROID_JNI("CallBooleanMethod", &Empty<bool, Handle, Handle, Array>);
ANDROID_JNI("CallStaticBooleanMethod", &Empty<bool, Handle, Handle, Array>);
ANDROID_JNI("CallShortMethod", &Empty<int16_t, Handle, Handle, Array>);
ANDROID_JNI("CallStaticShortMethod", &Empty<int16_t, Handle, Handle, Array>);
ANDROID_JNI("CallSByteMethod", &Empty<int8_t, Handle, Handle, Array>);
ANDROID_JNI("CallStaticSByteMethod", &Empty<int8_t, Handle, Handle, Array>);
ANDROID_JNI("CallCharMethod", &Empty<uint16_t, Handle, Handle, Array>);
ANDROID_JNI("CallStaticCharMethod", &Empty<uint16_t, Handle, Handle, Array>);
ANDROID_JNI("CallLongMethod", &Empty<int64_t, Handle, Handle, Array>);
ANDROID_JNI("CallStaticLongMethod", &Empty<int64_t, Handle, Handle, Array>);
ANDROID_JNI("CallFloatMethod", &Empty<float, Handle, Handle, Array>);
ANDROID_JNI("CallStaticFloatMethod", &Empty<float, Handle, Handle, Array>);
ANDROID_JNI("CallDoubleMethod", &Empty<double, Handle, Handle, Array>);
ANDROID_JNI("CallStaticDoubleMethod", &Empty<double, Handle, Handle, Array>);
ANDROID_JNI("CallVoidMethod", &Nothing<Handle, Handle, Array>);
ANDROID_JNI("CallStaticVoidMethod", &Nothing<Handle, Handle, Array>);
// Static fields.
ANDROID_JNI("GetStaticStringField", &EmptyString<Handle, Handle>);
ANDROID_JNI("GetStaticObjectField", &Empty<Handle, Handle, Handle>);
ANDROID_JNI("GetStaticBooleanField", &Empty<bool, Handle, Handle>);
ANDROID_JNI("GetStaticSByteField", &Empty<int8_t, Handle, Handle>);
ANDROID_JNI("GetStaticCharField", &Empty<uint16_t, Handle, Handle>);
ANDROID_JNI("GetStaticShortField", &Empty<int16_t, Handle, Handle>);
ANDROID_JNI("GetStaticIntField", &Empty<int32_t, Handle, Handle>);
ANDROID_JNI("GetStaticLongField", &Empty<int64_t, Handle, Handle>);
ANDROID_JNI("GetStaticFloatField", &Empty<float, Handle, Handle>);
ANDROID_JNI("GetStaticDoubleField", &Empty<double, Handle, Handle>);
// Arrays.
ANDROID_JNI("ToBooleanArray", &Empty<Handle, Array>);
ANDROID_JNI("ToByteArray", &Empty<Handle, Array>);
ANDROID_JNI("ToSByteArray", &Empty<Handle, Array>);
ANDROID_JNI("ToCharArray", &Empty<Handle, Array>);
ANDROID_JNI("ToShortArray", &Empty<Handle, Array>);
ANDROID_JNI("ToIntArray", &Empty<Handle, Array>);
ANDROID_JNI("ToLongArray", &Empty<Handle, Array>);
ANDROID_JNI("ToFloatArray", &Empty<Handle, Array>);
ANDROID_JNI("ToDoubleArray", &Empty<Handle, Array>);
ANDROID_JNI("ToObjectArray", &Empty<Handle, Array, Handle>);
ANDROID_JNI("FromBooleanArray", &Empty<Array, Handle>);
ANDROID_JNI("FromByteArray", &Empty<Array, Handle>);
ANDROID_JNI("FromSByteArray", &Empty<Array, Handle>);
ANDROID_JNI("FromCharArray", &Empty<Array, Handle>);
ANDROID_JNI("FromShortArray", &Empty<Array, Handle>);
ANDROID_JNI("FromIntArray", &Empty<Array, Handle>);
ANDROID_JNI("FromLongArray", &Empty<Array, Handle>);
ANDROID_JNI("FromFloatArray", &Empty<Array, Handle>);
ANDROID_JNI("FromDoubleArray", &Empty<Array, Handle>);
ANDROID_JNI("GetArrayLength", &Empty<int32_t, Handle>);
ANDROID_JNI("NewObjectArray", &Empty<Handle, int32_t, Handle, Handle>);
ANDROID_JNI("GetObjectArrayElement", &Empty<Handle, Handle, int32_t>);
ANDROID_JNI("SetObjectArrayElement", &Nothing<Handle, int32_t, Handle>);
} // namespace

// Referenced by the registries' common code so that the linker keeps these
// registrations wherever the registries are linked.
void LinkAndroidJNIStubs() {}
