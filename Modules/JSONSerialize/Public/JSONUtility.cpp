#include "Modules/JSONSerialize/Public/JSONUtility.h"

#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/Word.h"

namespace JSONUtility
{
namespace
{
// The utility's references carry instance ids in "m_FileID".
constexpr uint32_t kJSONUtilityTransferFlags = 0x4000;

// RapidJSON's English texts, kept here so every build of the library gives
// the same messages.
const char* const kParseErrorMessages[] = {
    "No error.",
    "The document is empty.",
    "The document root must not follow by other values.",
    "Invalid value.",
    "Missing a name for object member.",
    "Missing a colon after a name of object member.",
    "Missing a comma or '}' after an object member.",
    "Missing a comma or ']' after an array element.",
    "Incorrect hex digit after \\u escape in string.",
    "The surrogate pair in string is invalid.",
    "Invalid escape character in string.",
    "Missing a closing quotation mark in string.",
    "Invalid encoding in string.",
    "Number too big to be stored in double.",
    "Miss fraction part in number.",
    "Miss exponent in number.",
    "Terminate parsing due to Handler error.",
    "Unspecific syntax error.",
};
} // namespace

const char* ParseErrorMessage(int code)
{
    return code >= 1 && code <= 17 ? kParseErrorMessages[code] : "Unknown error.";
}

std::unique_ptr<JSONRead> ParseObjectDocument(core::string& text, core::string& error, uint32_t extraTransferFlags)
{
    if (text.size() > kMaxTextLength)
    {
        error = "JSON text is too long.";
        return nullptr;
    }
    auto reader = std::make_unique<JSONRead>(text.data(), text.size(), extraTransferFlags | kJSONUtilityTransferFlags, true);
    if (!reader->IsValid())
    {
        error = Format("JSON parse error: %s", ParseErrorMessage(int(reader->GetParseError())));
        return nullptr;
    }
    const JSONRead::Value* root = reader->GetCurrentNode();
    if (root == nullptr || !root->IsObject())
    {
        error = "JSON must represent an object type.";
        return nullptr;
    }
    return reader;
}

bool DeserializeIntoObject(core::string& text, ScriptingObjectPtr object, core::string& error, uint32_t extraTransferFlags)
{
    ScriptingClassPtr klass = ScriptingObjectGetClassFast(object);
    std::unique_ptr<JSONRead> reader = ParseObjectDocument(text, error, extraTransferFlags);
    if (!reader)
        return false;
    ReadScriptObjectFromJSON(*reader, object, klass);
    return true;
}

ScriptingObjectPtr DeserializeNewObject(core::string& text, ScriptingClassPtr klass, core::string& error,
                                        uint32_t extraTransferFlags)
{
    std::unique_ptr<JSONRead> reader = ParseObjectDocument(text, error, extraTransferFlags);
    if (!reader)
        return nullptr;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr object = Scripting::NewObjectAndConstruct(klass, &exception);
    // A throwing constructor is reported; the object is filled as it was left.
    if (exception != nullptr)
        Scripting::LogException(exception, 0, nullptr);
    if (object != nullptr)
        ReadScriptObjectFromJSON(*reader, object, klass);
    return object;
}

ScriptingObjectPtr FromJsonInternal(const core::string& text, ScriptingObjectPtr object, ScriptingClassPtr klass,
                                    ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    if (object == nullptr && klass == nullptr)
    {
        *exception = Scripting::CreateArgumentNullException("type");
        return nullptr;
    }
    core::string buffer(text);
    core::string error;
    ScriptingObjectPtr result = nullptr;
    if (object != nullptr)
    {
        if (DeserializeIntoObject(buffer, object, error, 0))
            result = object;
    }
    else
        result = DeserializeNewObject(buffer, klass, error, 0);
    if (!error.empty())
    {
        *exception = Scripting::CreateArgumentException("%s", error.c_str());
        return nullptr;
    }
    return result;
}
} // namespace JSONUtility

namespace
{
ScriptingObjectPtr JsonUtility_CUSTOM_FromJsonInternal(ScriptingStringPtr json, ScriptingObjectPtr objectToOverwrite,
                                                       ScriptingObjectPtr type)
{
    const core::string text = json ? Scripting::StringToCore(json) : core::string();
    ScriptingClassPtr klass = type ? ScriptingClassFromSystemType(type) : nullptr;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = JSONUtility::FromJsonInternal(text, objectToOverwrite, klass, &exception);
    if (exception != nullptr)
        Scripting::RaiseManagedException(exception);
    return result;
}
} // namespace

QUELT_INTERNAL_CALL("QueltEngine.JsonUtility::FromJsonInternal", &JsonUtility_CUSTOM_FromJsonInternal);
