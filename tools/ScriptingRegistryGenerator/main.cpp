// Writes the scripting registries of the engine modules from their data files:
// per module the scripting-classes record (one slot per entry, in file order),
// the managed-method callers over it and the class proxies, plus one
// static-initialisation pass per data file that registers the file's proxies in
// file order.
//
//   scripting_registry_generator <output dir> <data file>...
//
// Data file lines (words separated by blanks, "#" starts a comment):
//   module <Name> <Assembly>     starts a module
//   record <RecordType>          the module has a record of that type
//   ns <Namespace>               namespace of the lines that follow ("-": none)
//   class <Class> [silent]       class entry ("Outer/Nested", "Generic`1")
//   method <Class> <Method> [silent]
//   caller <Class> <Method> <void|bool|int|object|readback> [target] [arg kinds...]
//   proxy <Class> [element size] [ShortName=scriptField]...
//   requires <Component> <Required>  a component-requirement pair of the module
//   anchor                       this unit pulls every other unit into the link
// Argument kinds: bool int enum long float object string array pointer intptr boolref.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct Entry
{
    bool isMethod = false;
    bool silent = false;
    std::string nameSpace, className, method, field;
};

struct Caller
{
    std::string nameSpace, className, method, result;
    bool target = false;
    std::vector<std::string> args;
    size_t slot = 0;
};

struct ProxyField
{
    std::string shortName, scriptName;
};

struct Proxy
{
    std::string nameSpace, className;
    int elementSize = 8;
    std::vector<ProxyField> fields;
};

struct Module
{
    std::string name, assembly, record;
    std::vector<Entry> entries;
    std::vector<Caller> callers;
    std::vector<Proxy> proxies;
    std::vector<std::pair<std::string, std::string>> requirements;
};

struct Unit
{
    std::string name;
    bool anchor = false;
    std::vector<Module> modules;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n", where.c_str(), what.c_str());
    std::exit(1);
}

std::string BaseName(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string current;
    for (char c : text)
    {
        if (c == separator)
        {
            parts.push_back(current);
            current.clear();
        }
        else
            current += c;
    }
    parts.push_back(current);
    return parts;
}

// "Outer/Nested" -> "OuterNested", "Generic`1" -> "Generic_1", first letter lowered.
std::string FieldName(const std::string& className, const std::string& method)
{
    std::string name;
    for (char c : className)
    {
        if (c == '/')
            continue;
        name += c == '`' ? '_' : c;
    }
    name += method;
    if (!name.empty() && name[0] >= 'A' && name[0] <= 'Z')
        name[0] = static_cast<char>(name[0] - 'A' + 'a');
    return name;
}

// C++ scope path of a class's proxy type: namespace parts, then outer classes.
std::vector<std::string> ProxyScope(const std::string& nameSpace, const std::string& className)
{
    std::vector<std::string> scope;
    if (!nameSpace.empty())
        scope = Split(nameSpace, '.');
    std::vector<std::string> path = Split(className, '/');
    for (size_t i = 0; i + 1 < path.size(); ++i)
        scope.push_back(path[i]);
    return scope;
}

std::string ProxyTypeName(const std::string& className)
{
    std::string last = Split(className, '/').back();
    for (char& c : last)
        if (c == '`')
            c = '_';
    return last + "Proxy";
}

std::string RegisteredName(const std::string& nameSpace, const std::string& className)
{
    std::string name = "::Scripting::";
    for (const std::string& part : ProxyScope(nameSpace, className))
        name += part + "::";
    return name + ProxyTypeName(className);
}

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

Unit Parse(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        Fail(path, "cannot be read");
    Unit unit;
    unit.name = BaseName(path);
    std::string line, nameSpace;
    bool haveNamespace = false;
    int lineNumber = 0;
    while (std::getline(in, line))
    {
        ++lineNumber;
        const std::string where = path + ":" + std::to_string(lineNumber);
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty())
            continue;
        const std::string& key = w[0];
        if (key == "anchor")
        {
            unit.anchor = true;
            continue;
        }
        if (key == "module")
        {
            if (w.size() != 3)
                Fail(where, "module <Name> <Assembly>");
            unit.modules.push_back(Module{w[1], w[2], "", {}, {}, {}, {}});
            haveNamespace = false;
            continue;
        }
        if (unit.modules.empty())
            Fail(where, "line before the first module");
        Module& module = unit.modules.back();
        if (key == "record")
        {
            if (w.size() != 2)
                Fail(where, "record <Type>");
            module.record = w[1];
        }
        else if (key == "requires")
        {
            if (w.size() != 3)
                Fail(where, "requires <Component> <Required>");
            module.requirements.push_back({w[1], w[2]});
        }
        else if (key == "ns")
        {
            if (w.size() != 2)
                Fail(where, "ns <Namespace>");
            nameSpace = w[1] == "-" ? "" : w[1];
            haveNamespace = true;
        }
        else if (!haveNamespace)
            Fail(where, "entry before its ns line");
        else if (key == "class" || key == "method")
        {
            Entry e;
            e.isMethod = key == "method";
            e.nameSpace = nameSpace;
            size_t need = e.isMethod ? 3 : 2;
            if (w.size() < need || w.size() > need + 1 || (w.size() == need + 1 && w[need] != "silent"))
                Fail(where, key == "class" ? "class <Class> [silent]" : "method <Class> <Method> [silent]");
            e.className = w[1];
            if (e.isMethod)
                e.method = w[2];
            e.silent = w.size() == need + 1;
            e.field = FieldName(e.className, e.method);
            if (module.record.empty())
                Fail(where, "entry of a module without a record");
            module.entries.push_back(e);
        }
        else if (key == "caller")
        {
            if (w.size() < 4)
                Fail(where, "caller <Class> <Method> <result> [target] [args]");
            Caller c;
            c.nameSpace = nameSpace;
            c.className = w[1];
            c.method = w[2];
            c.result = w[3];
            static const std::set<std::string> results = {"void", "bool", "int", "object", "readback"};
            static const std::set<std::string> kinds = {"bool", "int", "enum", "long", "float", "object", "string",
                "array", "pointer", "intptr", "boolref"};
            if (!results.count(c.result))
                Fail(where, "unknown result form " + c.result);
            for (size_t i = 4; i < w.size(); ++i)
            {
                if (i == 4 && w[i] == "target")
                {
                    c.target = true;
                    continue;
                }
                if (!kinds.count(w[i]))
                    Fail(where, "unknown argument kind " + w[i]);
                c.args.push_back(w[i]);
            }
            if (c.result == "readback" && (c.args.empty() || c.args[0] != "boolref"))
                Fail(where, "a read-back result reads the first argument, a boolref");
            bool found = false;
            for (size_t i = 0; i < module.entries.size(); ++i)
            {
                const Entry& e = module.entries[i];
                if (e.isMethod && e.nameSpace == c.nameSpace && e.className == c.className && e.method == c.method)
                {
                    c.slot = i;
                    found = true;
                }
            }
            if (!found)
                Fail(where, "caller of a method that the record does not hold");
            module.callers.push_back(c);
        }
        else if (key == "proxy")
        {
            if (w.size() < 2)
                Fail(where, "proxy <Class> [size] [Short=field]");
            Proxy p;
            p.nameSpace = nameSpace;
            p.className = w[1];
            for (size_t i = 2; i < w.size(); ++i)
            {
                size_t eq = w[i].find('=');
                if (eq != std::string::npos)
                    p.fields.push_back(ProxyField{w[i].substr(0, eq), w[i].substr(eq + 1)});
                else
                {
                    char* end = nullptr;
                    long size = std::strtol(w[i].c_str(), &end, 10);
                    if (*end != 0 || size <= 0)
                        Fail(where, "bad element size " + w[i]);
                    p.elementSize = static_cast<int>(size);
                }
            }
            module.proxies.push_back(p);
        }
        else
            Fail(where, "unknown line kind " + key);
    }
    for (const Module& m : unit.modules)
    {
        std::set<std::string> names;
        for (const Entry& e : m.entries)
            if (!names.insert(e.field).second)
                Fail(path, "two entries of " + m.name + " share the field name " + e.field);
        std::set<std::string> registered;
        for (const Proxy& p : m.proxies)
            if (!registered.insert(RegisteredName(p.nameSpace, p.className)).second)
                Fail(path, "proxy listed twice: " + p.className);
    }
    return unit;
}

struct ProxyType
{
    std::vector<std::string> scope;
    std::string typeName;
    const Proxy* proxy = nullptr;
    std::vector<std::pair<const Module*, const Caller*>> callers;
};

std::string ArgType(const std::string& kind)
{
    static const std::map<std::string, std::string> types = {{"bool", "bool"}, {"int", "int32_t"}, {"enum", "int32_t"},
        {"long", "int64_t"}, {"float", "float"}, {"object", "ScriptingObjectPtr"}, {"string", "const core::string&"},
        {"array", "ScriptingArrayPtr"}, {"pointer", "void*"}, {"intptr", "void*"}, {"boolref", "bool*"}};
    return types.at(kind);
}

std::string AddArgument(const std::string& kind, const std::string& name)
{
    static const std::map<std::string, std::string> ops = {{"bool", "AddBoolean"}, {"int", "AddInt"}, {"enum", "AddEnum"},
        {"long", "AddLong"}, {"float", "AddFloat"}, {"object", "AddObject"}, {"string", "AddString"}, {"array", "AddArray"},
        {"pointer", "AddPointerValue"}, {"intptr", "AddIntPtr"}, {"boolref", "AddBoolean"}};
    std::string value = name;
    if (kind == "string")
        value = name + ".c_str()";
    else if (kind == "boolref")
        value = "*" + name;
    return "invocation.arguments." + ops.at(kind) + "(" + value + ");";
}

std::string ResultType(const std::string& result)
{
    if (result == "void")
        return "void";
    if (result == "bool" || result == "readback")
        return "bool";
    if (result == "int")
        return "int32_t";
    return "ScriptingObjectPtr";
}

std::string Signature(const Caller& c, const std::string& qualifier, bool withDefault)
{
    std::string s = ResultType(c.result) + " " + qualifier + c.method + "(";
    std::vector<std::string> params;
    if (c.target)
        params.push_back("ScriptingObjectPtr target");
    for (size_t i = 0; i < c.args.size(); ++i)
        params.push_back(ArgType(c.args[i]) + " arg" + std::to_string(i));
    params.push_back(std::string("ScriptingExceptionPtr* outException") + (withDefault ? " = nullptr" : ""));
    for (size_t i = 0; i < params.size(); ++i)
        s += (i ? ", " : "") + params[i];
    return s + ")";
}

void OpenScope(std::ostream& out, const std::vector<std::string>& scope)
{
    out << "namespace Scripting {";
    for (const std::string& part : scope)
        out << " namespace " << part << " {";
    out << "\n";
}

void CloseScope(std::ostream& out, const std::vector<std::string>& scope)
{
    for (size_t i = 0; i <= scope.size(); ++i)
        out << "}";
    out << "\n";
}

std::vector<ProxyType> CollectProxyTypes(const Unit& unit)
{
    std::vector<ProxyType> types;
    std::map<std::string, size_t> byName;
    auto find = [&](const std::string& nameSpace, const std::string& className) -> ProxyType& {
        std::string key = RegisteredName(nameSpace, className);
        auto it = byName.find(key);
        if (it != byName.end())
            return types[it->second];
        byName[key] = types.size();
        types.push_back(ProxyType{ProxyScope(nameSpace, className), ProxyTypeName(className), nullptr, {}});
        return types.back();
    };
    for (const Module& m : unit.modules)
    {
        for (const Proxy& p : m.proxies)
            find(p.nameSpace, p.className).proxy = &p;
        for (const Caller& c : m.callers)
            find(c.nameSpace, c.className).callers.push_back({&m, &c});
    }
    return types;
}

void WriteHeader(const Unit& unit, const std::vector<ProxyType>& types, const std::string& path)
{
    std::ofstream out(path);
    out << "#pragma once\n// Generated from " << unit.name << ".txt by scripting_registry_generator; do not edit.\n"
        << "#include <cstdint>\n\n#include \"Runtime/Scripting/EngineRegistration.h\"\n#include \"Runtime/Scripting/Generated/ScriptingRegistry.h\"\n\n";
    for (const Module& m : unit.modules)
    {
        if (m.record.empty())
            continue;
        out << "// The " << m.name << " module's record (\"" << m.assembly << "\"): one slot per entry.\n";
        out << "struct " << m.record << "\n{\n";
        for (const Entry& e : m.entries)
            out << "    " << (e.isMethod ? "ScriptingMethodPtr " : "ScriptingClassPtr ") << e.field << ";"
                << (e.silent ? " // silent" : "") << "\n";
        out << "};\n";
        out << "static_assert(sizeof(" << m.record << ") == " << m.entries.size() << " * sizeof(void*), \"one pointer per entry\");\n";
        out << "// Never null once it returns; builds the record on first use. A call made while\n"
            << "// the record is being built returns the partly built record.\n";
        out << m.record << "* Get" << m.record << "();\n";
        out << "void Build" << m.record << "(void* argument);\n";
        out << "void Cleanup" << m.record << "();\n";
        out << "// The record's entries in slot order, for readers that walk them.\n";
        out << "const ScriptingRegistryTable& Get" << m.record << "Table();\n\n";
    }
    for (const Module& m : unit.modules)
        if (!m.requirements.empty())
            out << "// The " << m.name << " module's component-requirement pairs (component, required type).\n"
                << "const ComponentRequirementPair* Get" << m.name << "ComponentRequirements(int* count);\n\n";
    out << "// The unit's class proxies in registration order.\n";
    out << "const ScriptingClassProxyList& Get" << unit.name << "ScriptingProxies();\n\n";
    for (const ProxyType& t : types)
    {
        OpenScope(out, t.scope);
        out << "struct " << t.typeName << "\n{\n";
        if (t.proxy)
        {
            out << "    static ScriptingClassProxy proxy;\n";
            for (const ProxyField& f : t.proxy->fields)
                out << "    static ScriptingProxyField& " << f.shortName << "Field();\n";
        }
        for (const auto& mc : t.callers)
            out << "    static " << Signature(*mc.second, "", true) << ";\n";
        out << "};\n";
        CloseScope(out, t.scope);
    }
}

std::string Scoped(const ProxyType& t)
{
    std::string name = "Scripting::";
    for (const std::string& part : t.scope)
        name += part + "::";
    return name + t.typeName;
}

void WriteSource(const Unit& unit, const std::vector<ProxyType>& types, const std::vector<std::string>& allUnits,
    const std::string& path)
{
    std::ofstream out(path);
    out << "// Generated from " << unit.name << ".txt by scripting_registry_generator; do not edit.\n"
        << "#include \"ScriptingRegistries/" << unit.name << "ScriptingRegistry.h\"\n\n"
        << "#include \"Runtime/Scripting/EngineRegistration.h\"\n"
        << "#include \"Runtime/Scripting/ScriptingInvocation.h\"\n\n";
    std::string requirementCalls;
    for (const Module& m : unit.modules)
    {
        if (m.requirements.empty())
            continue;
        out << "namespace\n{\nconst ComponentRequirementPair k" << m.name << "Requirements[] = {\n";
        for (const auto& r : m.requirements)
            out << "    {" << Quote(r.first) << ", " << Quote(r.second) << "},\n";
        out << "};\n} // namespace\n";
        out << "const ComponentRequirementPair* Get" << m.name << "ComponentRequirements(int* count)\n{\n"
            << "    *count = " << m.requirements.size() << ";\n    return k" << m.name << "Requirements;\n}\n\n";
        requirementCalls += "    SetEngineModuleRequirements(" + Quote(m.name) + ", k" + m.name + "Requirements, " +
            std::to_string(m.requirements.size()) + ");\n";
    }
    if (!requirementCalls.empty())
        out << "namespace\n{\n// Each module hands its table to the module registry with its registration record.\n"
            << "const bool s_RequirementsHanded = [] {\n" << requirementCalls << "    return true;\n}();\n} // namespace\n\n";
    for (const Module& m : unit.modules)
    {
        if (m.record.empty())
            continue;
        out << "namespace\n{\n";
        out << "const ScriptingRegistryEntry k" << m.record << "Entries[] = {\n";
        for (const Entry& e : m.entries)
        {
            std::string kind = e.isMethod ? (e.silent ? "kScriptingEntryOptionalMethod" : "kScriptingEntryMethod")
                                          : (e.silent ? "kScriptingEntryOptionalClass" : "kScriptingEntryClass");
            out << "    {" << kind << ", " << Quote(e.nameSpace) << ", " << Quote(e.className) << ", "
                << (e.isMethod ? Quote(e.method) : "nullptr") << ", " << Quote(e.field) << "},\n";
        }
        out << "};\n";
        out << "void* s_" << m.record << " = nullptr;\n";
        out << "const ScriptingRegistryTable k" << m.record << "Table = {" << Quote(m.assembly) << ", "
            << Quote("artifacts/iOS/codegenerator/" + m.record) << ", k" << m.record << "Entries, " << m.entries.size()
            << "};\n";
        out << "} // namespace\n\n";
        out << "void Build" << m.record << "(void*) { BuildScriptingRecord(s_" << m.record << ", k" << m.record << "Table); }\n";
        out << "void Cleanup" << m.record << "() { CleanupScriptingRecord(s_" << m.record << "); }\n";
        out << m.record << "* Get" << m.record << "()\n{\n"
            << "    if (s_" << m.record << " == nullptr)\n    {\n"
            << "        Build" << m.record << "(nullptr);\n"
            << "        RegisterScriptingClassesCallbacks(&Build" << m.record << ", &Cleanup" << m.record << ");\n    }\n"
            << "    return static_cast<" << m.record << "*>(s_" << m.record << ");\n}\n";
        out << "const ScriptingRegistryTable& Get" << m.record << "Table() { return k" << m.record << "Table; }\n\n";
    }

    // Proxy statics and steps.
    size_t fieldArrays = 0;
    for (const ProxyType& t : types)
    {
        if (!t.proxy)
            continue;
        const Proxy& p = *t.proxy;
        const Module* owner = nullptr;
        for (const Module& m : unit.modules)
            for (const Proxy& q : m.proxies)
                if (&q == &p)
                    owner = &m;
        std::string fields = "nullptr";
        if (!p.fields.empty())
        {
            std::string array = "s_ProxyFields" + std::to_string(fieldArrays++);
            out << "static ScriptingProxyField " << array << "[] = {";
            for (const ProxyField& f : p.fields)
                out << "{-1, " << Quote(f.shortName) << ", " << Quote(f.scriptName) << ", nullptr}, ";
            out << "};\n";
            fields = array;
            for (size_t i = 0; i < p.fields.size(); ++i)
                out << "ScriptingProxyField& " << Scoped(t) << "::" << p.fields[i].shortName << "Field() { return " << array
                    << "[" << i << "]; }\n";
        }
        out << "ScriptingClassProxy " << Scoped(t) << "::proxy = {" << Quote(RegisteredName(p.nameSpace, p.className)) << ", "
            << Quote(owner->assembly) << ", " << Quote(p.nameSpace) << ", " << Quote(p.className) << ", " << p.elementSize
            << ", " << fields << ", " << p.fields.size() << "};\n";
    }
    out << "\nnamespace\n{\n";
    size_t index = 0;
    std::vector<std::string> stepNames;
    for (const ProxyType& t : types)
    {
        if (!t.proxy)
            continue;
        std::string n = std::to_string(index++);
        out << "void Lookup" << n << "() { ScriptingClassProxyLookup(" << Scoped(t) << "::proxy); }\n";
        out << "void Cleanup" << n << "() { ScriptingClassProxyCleanup(" << Scoped(t) << "::proxy); }\n";
        out << "void Register" << n << "(void*) { GetScriptingManagedProxySupport().RegisterProxy(" << Scoped(t)
            << "::proxy.name, &Lookup" << n << ", &Cleanup" << n << "); }\n";
        stepNames.push_back(Scoped(t));
    }
    out << "ScriptingClassProxy* const kProxies[] = {";
    for (const std::string& s : stepNames)
        out << "&" << s << "::proxy, ";
    out << "nullptr};\n";
    out << "const RuntimeInitializeAndCleanupFunction kRegisterSteps[] = {";
    for (size_t i = 0; i < stepNames.size(); ++i)
        out << "&Register" << i << ", ";
    out << "nullptr};\n";
    out << "RuntimeInitializeAndCleanup s_StartupRecords[" << (stepNames.size() ? stepNames.size() : 1) << "];\n";
    out << "const ScriptingClassProxyList kProxyList = {kProxies, kRegisterSteps, s_StartupRecords, " << stepNames.size() << "};\n";
    out << "// The unit's static-initialisation pass: every proxy empty, its start-up\n"
        << "// record linked in list order, unlinked again at program exit.\n";
    out << "const bool s_PassRan = (RunScriptingProxyPass(kProxyList), true);\n";
    out << "} // namespace\n\n";
    out << "const ScriptingClassProxyList& Get" << unit.name << "ScriptingProxies() { return kProxyList; }\n";
    out << "void LinkScriptingRegistry" << unit.name << "() { (void)s_PassRan; }\n\n";
    (void)requirementCalls;
    if (unit.anchor)
    {
        for (const std::string& other : allUnits)
            if (other != unit.name)
                out << "void LinkScriptingRegistry" << other << "();\n";
        out << "// Static libraries drop units that nothing references; the proxies of every\n"
            << "// unit must still register, so this always-linked unit names them all.\n";
        out << "void (*const g_ScriptingRegistryUnits[])() = {";
        for (const std::string& other : allUnits)
            out << "&LinkScriptingRegistry" << other << ", ";
        out << "};\n\n";
    }

    // Callers.
    for (const ProxyType& t : types)
    {
        for (const auto& mc : t.callers)
        {
            const Module& m = *mc.first;
            const Caller& c = *mc.second;
            const Entry& e = m.entries[c.slot];
            out << Signature(c, Scoped(t) + "::", false) << "\n{\n";
            out << "    ScriptingMethodPtr method = Get" << m.record << "()->" << e.field << ";\n";
            if (c.target)
                out << "    ScriptingInvocation invocation;\n    invocation.InitWithTarget(target, method);\n";
            else
                out << "    ScriptingInvocation invocation(method);\n";
            for (size_t i = 0; i < c.args.size(); ++i)
                out << "    " << AddArgument(c.args[i], "arg" + std::to_string(i)) << "\n";
            if (c.result == "void")
                out << "    InvokeScriptingRegistryCaller(invocation, outException);\n";
            else if (c.result == "object")
                out << "    return InvokeScriptingRegistryCaller(invocation, outException);\n";
            else if (c.result == "bool")
                out << "    return InvokeScriptingRegistryCallerBoolean(invocation, outException);\n";
            else if (c.result == "int")
                out << "    return InvokeScriptingRegistryCallerInt(invocation, outException);\n";
            else
                out << "    InvokeScriptingRegistryCaller(invocation, outException);\n"
                    << "    if (method != nullptr)\n        *arg0 = invocation.arguments.GetBoolean(0);\n"
                    << "    return *arg0;\n";
            out << "}\n";
        }
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        Fail("scripting_registry_generator", "usage: <output dir> <data file>...");
    std::string outDir = argv[1];
    std::vector<Unit> units;
    std::vector<std::string> names;
    for (int i = 2; i < argc; ++i)
    {
        units.push_back(Parse(argv[i]));
        names.push_back(units.back().name);
    }
    for (const Unit& unit : units)
    {
        std::vector<ProxyType> types = CollectProxyTypes(unit);
        WriteHeader(unit, types, outDir + "/" + unit.name + "ScriptingRegistry.h");
        WriteSource(unit, types, names, outDir + "/" + unit.name + "ScriptingRegistry.cpp");
    }
    return 0;
}
