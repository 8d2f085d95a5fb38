#include "Runtime/Scripting/ScriptingStackTrace.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"

const char* const kManagedExceptionFileNotAvailable = "<source location not available with this script runtime>";

namespace
{
CurrentDirectoryFunction s_CurrentDirectory = nullptr;

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void ReplaceAll(std::string& text, std::string_view pattern, std::string_view replacement)
{
    if (pattern.empty())
        return;
    size_t pos = 0;
    while ((pos = text.find(pattern, pos)) != std::string::npos)
    {
        text.replace(pos, pattern.size(), replacement);
        pos += replacement.size();
    }
}

std::string_view Trim(std::string_view line)
{
    const char* kSpace = " \t\r";
    size_t begin = line.find_first_not_of(kSpace);
    if (begin == std::string_view::npos)
        return std::string_view();
    size_t end = line.find_last_not_of(kSpace);
    return line.substr(begin, end - begin + 1);
}
} // namespace

void SetScriptingCurrentDirectoryFunction(CurrentDirectoryFunction function)
{
    s_CurrentDirectory = function;
}

core::string GetScriptingCurrentDirectory()
{
    return s_CurrentDirectory ? s_CurrentDirectory() : ::GetCurrentDirectory();
}

bool IsEngineFrameLine(const char* line)
{
    static const char* const kPrefixes[] = {"QueltEditor.", "QueltEngine.", "System.", "QueltScript.Lang.", "Boo.Lang."};
    for (const char* prefix : kPrefixes)
        if (std::strncmp(line, prefix, std::strlen(prefix)) == 0)
            return true;
    return false;
}

void CleanManagedStackTrace(const char* text, core::string& out)
{
    if (text == nullptr)
        return;

    std::vector<std::string> lines;
    {
        std::string_view all(text);
        size_t start = 0;
        while (start < all.size())
        {
            size_t end = all.find('\n', start);
            if (end == std::string_view::npos)
                end = all.size();
            if (end > start)
                lines.emplace_back(all.substr(start, end - start));
            start = end + 1;
        }
    }

    std::string folder(GetScriptingCurrentDirectory().c_str());
    if (!folder.empty())
    {
        folder += "/";
        ReplaceAll(folder, "\\", "/");
    }

    std::string output;
    const size_t n = lines.size();
    for (size_t i = 0; i < n; ++i)
    {
        std::string line(Trim(lines[i]));
        if (line.empty())
            continue;
        if (StartsWith(line, "in (unmanaged)"))
            continue;
        if (StartsWith(line, "QueltEditor.EditorGUIUtility:RenderGameViewCameras"))
            break;
        if (i + 1 < n && IsEngineFrameLine(line.c_str()))
        {
            if (IsEngineFrameLine(lines[i + 1].c_str()))
                continue;
            size_t at = line.find(" (at");
            if (at != std::string::npos)
                line.resize(at);
        }
        if (line.find("(wrapper managed-to-native)") != std::string::npos ||
            line.find("(wrapper delegate-invoke)") != std::string::npos ||
            line.find("at <0x00000> <unknown method>") != std::string::npos)
            continue;
        if (StartsWith(line, "[") && EndsWith(line, "]"))
            continue;
        if (StartsWith(line, "at "))
            line.erase(0, 3);
        size_t offset = line.find("[0x");
        if (offset != std::string::npos)
        {
            size_t close = line.find(']', offset);
            if (close != std::string::npos && close > offset)
                line.erase(offset, close - offset + 1);
        }
        ReplaceAll(line, "  in <filename unknown>:0", "");
        ReplaceAll(line, "\\", "/");
        if (!folder.empty())
            ReplaceAll(line, folder, "");
        size_t in = line.rfind("  in ");
        if (in != std::string::npos)
        {
            line.replace(in, 5, " (at ");
            line += ")";
        }
        output += line;
        output += '\n';
    }
    out.assign(output.data(), output.size());
}

void ScriptingStackTraceForLogEntry(const core::string&, core::string& strippedStackTrace, core::string& stackTrace,
    core::string& file, int* line, int*, uint32_t mode, int32_t)
{
    if ((mode & kDontExtractStacktrace) || !ScriptingThreadIsAttached())
        return;
    ScriptingClassPtr klass = FindScriptingClass("QueltEngine.dll", "QueltEngine", "StackTraceUtility");
    if (klass == nullptr)
        return;
    ScriptingMethodPtr method = Scripting::GetMethodByName(klass, "ExtractStackTrace", 0);
    if (method == nullptr)
        return;

    ScriptingInvocation invocation(method);
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    if (exception)
    {
        ConsolePrintf("Could not extract the script stack trace for a log message.\n");
        return;
    }
    stackTrace = Scripting::StringToCore(static_cast<ScriptingStringPtr>(result));
    if (stackTrace.empty())
        return;
    if (!(mode & kMayIgnoreLineNumber))
    {
        // The native location, as a bracketed line that the cleaning drops.
        std::string withLocation(stackTrace.c_str());
        withLocation += "\n[";
        withLocation += file.c_str();
        withLocation += " line ";
        withLocation += std::to_string(line ? *line : 0);
        withLocation += "]";
        stackTrace.assign(withLocation.data(), withLocation.size());
    }
    CleanManagedStackTrace(stackTrace.c_str(), strippedStackTrace);
}

void ExtractExceptionInfo(ScriptingExceptionPtr exception, ManagedExceptionInfo& info)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    ScriptingMethodPtr extract = manager && !manager->IsBeingDestroyed()
        ? GetCoreScriptingClasses()->stackTraceUtilityExtractStringFromExceptionInternal
        : nullptr;

    core::string message(kMemString);
    core::string stackTrace(kMemString);
    if (extract)
    {
        ScriptingStringPtr messageOut = nullptr;
        ScriptingStringPtr traceOut = nullptr;
        ScriptingInvocation invocation(extract);
        invocation.logException = false;
        invocation.arguments.AddObject(exception);
        invocation.arguments.AddOutReference(reinterpret_cast<ScriptingObjectPtr*>(&messageOut));
        invocation.arguments.AddOutReference(reinterpret_cast<ScriptingObjectPtr*>(&traceOut));
        ScriptingExceptionPtr thrown = nullptr;
        invocation.Invoke(&thrown);
        if (thrown)
        {
            // Logged directly (not routed), so the route cannot lead back here.
            ErrorStringMsg("Couldn't extract exception string from exception (another exception of class '%s' was thrown while processing the stack trace)",
                ScriptingClassGetName(ScriptingObjectGetClassFast(thrown)));
            return;
        }
        if (messageOut)
            message = Scripting::StringToCore(messageOut);
        if (traceOut)
            stackTrace = Scripting::StringToCore(traceOut);
    }
    else if (exception)
    {
        // Without the script side's formatter the runtime's own message and
        // trace still reach the log.
        std::string text = scriptruntime::TypeGetName(&ScriptingObjectGetClassFast(exception)->byvalType);
        std::string own = scriptruntime::ExceptionMessage(exception);
        if (!own.empty())
            text += ": " + own;
        message.assign(text.data(), text.size());
        std::string trace = scriptruntime::ExceptionStackTrace(exception);
        stackTrace.assign(trace.data(), trace.size());
    }
    info.message = message;
    info.stackTrace = stackTrace;
    info.strippedStackTrace = core::string(kMemString);
    if (!stackTrace.empty())
        CleanManagedStackTrace(stackTrace.c_str(), info.strippedStackTrace);
    info.file = core::string(kManagedExceptionFileNotAvailable, kMemString);
    info.line = -1;
    info.column = -1;
}
