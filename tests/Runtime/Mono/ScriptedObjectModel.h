#pragma once
// Start-up shared by test suites that load serialized objects whose scripts
// live in script assemblies: console hook silenced, log entries captured, the
// object model with its type converters, the script runtime and a script
// manager over the given assemblies. Stop undoes it in reverse.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"

struct ScriptedObjectModel
{
    LogEntryCallback capture = nullptr;
    MonoManager* scripts = nullptr;

    void Start(LogEntryCallback logCapture, const std::vector<std::string>& assemblies, const std::vector<uint32_t>& kinds)
    {
        capture = logCapture;
        SetConsoleHook([](int, const char*, va_list) { return true; });
        RegisterLogCallback(capture);
        InitializeObjectModel();
        InitializeObjectModelPostGraphics();
        RegisterBuiltinTypeConverters();
        RegisterBuiltinNameConversions();
        ASSERT_TRUE(StartScriptRuntime("", "", 0, nullptr));
        scripts = new MonoManager(kMemDefault, kCreateObjectDefault);
        scripts->SetAssemblies(assemblies, kinds);
        scripts->AwakeFromLoad(kDefaultAwakeFromLoad);
    }

    void Stop()
    {
        delete scripts;
        scripts = nullptr;
        StopScriptRuntime();
        CleanupObjectModel();
        UnregisterLogCallback(capture);
        SetConsoleHook(nullptr);
    }
};
