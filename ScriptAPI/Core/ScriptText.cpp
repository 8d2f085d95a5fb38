#include "ScriptAPI/Core/ScriptText.h"

#include "Platform/ScriptRuntime/ClassDecl.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sr = scriptruntime;

namespace QueltEngine::ScriptText {

namespace {

std::string FloatText(double value, bool single)
{
    if (value != value)
        return "NaN";
    if (value == __builtin_inf())
        return "Infinity";
    if (value == -__builtin_inf())
        return "-Infinity";
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), single ? "%.7g" : "%.15g", value);
    return buffer;
}

std::string FixedText(double value, int decimals)
{
    char buffer[400];
    std::snprintf(buffer, sizeof(buffer), "%.*f", decimals, value);
    return buffer;
}

[[noreturn]] void FormatError()
{
    sr::Throw("System", "FormatException", "Input string was not in a correct format.");
}

// One argument with a format text ("F2", "D3", "X"); numbers only, others ignore it.
std::string FormatValue(sr::Object* value, const std::string& spec)
{
    if (value == nullptr || spec.empty() || value->klass->rank > 0)
        return ObjectToText(value);
    const sr::Class* k = value->klass;
    sr::Class* primitive = nullptr;
    double number = 0;
    bool integral = false;
    int64_t whole = 0;
    for (sr::ElementType kind : {sr::ElementType::I4, sr::ElementType::I8, sr::ElementType::U4, sr::ElementType::R4, sr::ElementType::R8})
        if (k == sr::PrimitiveClass(kind))
            primitive = sr::PrimitiveClass(kind);
    if (primitive == nullptr)
        return ObjectToText(value);
    void* data = sr::Unbox(value);
    if (k == sr::PrimitiveClass(sr::ElementType::I4)) { whole = *static_cast<int32_t*>(data); integral = true; }
    else if (k == sr::PrimitiveClass(sr::ElementType::I8)) { whole = *static_cast<int64_t*>(data); integral = true; }
    else if (k == sr::PrimitiveClass(sr::ElementType::U4)) { whole = *static_cast<uint32_t*>(data); integral = true; }
    else if (k == sr::PrimitiveClass(sr::ElementType::R4)) number = *static_cast<float*>(data);
    else number = *static_cast<double*>(data);
    const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(spec[0])));
    const int precision = spec.size() > 1 ? std::atoi(spec.c_str() + 1) : -1;
    char buffer[96];
    switch (kind) {
    case 'F':
    case 'N':
        return FixedText(integral ? double(whole) : number, precision < 0 ? 2 : precision);
    case 'D':
        if (!integral)
            FormatError();
        std::snprintf(buffer, sizeof(buffer), "%0*lld", precision < 0 ? 1 : precision, static_cast<long long>(whole));
        return buffer;
    case 'X':
        if (!integral)
            FormatError();
        std::snprintf(buffer, sizeof(buffer), spec[0] == 'x' ? "%0*llx" : "%0*llX", precision < 0 ? 1 : precision,
                      static_cast<unsigned long long>(k == sr::PrimitiveClass(sr::ElementType::I4) ? uint32_t(whole) : uint64_t(whole)));
        return buffer;
    default:
        return ObjectToText(value);
    }
}

} // namespace

std::string ObjectToText(sr::Object* value)
{
    if (value == nullptr)
        return std::string();
    sr::Class* k = value->klass;
    if (k == sr::FindClassAnywhere("System", "String"))
        return sr::StringToUtf8(static_cast<sr::String*>(value));
    if (k->valueType) {
        void* data = sr::Unbox(value);
        sr::Class* base = k->isEnum && k->enumBaseClass ? k->enumBaseClass : k;
        char buffer[64];
        if (base == sr::PrimitiveClass(sr::ElementType::Boolean))
            return *static_cast<bool*>(data) ? "True" : "False";
        if (base == sr::PrimitiveClass(sr::ElementType::I4)) { std::snprintf(buffer, sizeof(buffer), "%d", *static_cast<int32_t*>(data)); return buffer; }
        if (base == sr::PrimitiveClass(sr::ElementType::U4)) { std::snprintf(buffer, sizeof(buffer), "%u", *static_cast<uint32_t*>(data)); return buffer; }
        if (base == sr::PrimitiveClass(sr::ElementType::I8)) { std::snprintf(buffer, sizeof(buffer), "%lld", static_cast<long long>(*static_cast<int64_t*>(data))); return buffer; }
        if (base == sr::PrimitiveClass(sr::ElementType::U8)) { std::snprintf(buffer, sizeof(buffer), "%llu", static_cast<unsigned long long>(*static_cast<uint64_t*>(data))); return buffer; }
        if (base == sr::PrimitiveClass(sr::ElementType::I2)) return std::to_string(*static_cast<int16_t*>(data));
        if (base == sr::PrimitiveClass(sr::ElementType::U2)) return std::to_string(*static_cast<uint16_t*>(data));
        if (base == sr::PrimitiveClass(sr::ElementType::I1)) return std::to_string(*static_cast<int8_t*>(data));
        if (base == sr::PrimitiveClass(sr::ElementType::U1)) return std::to_string(*static_cast<uint8_t*>(data));
        if (base == sr::PrimitiveClass(sr::ElementType::R4)) return FloatText(*static_cast<float*>(data), true);
        if (base == sr::PrimitiveClass(sr::ElementType::R8)) return FloatText(*static_cast<double*>(data), false);
        if (base == sr::PrimitiveClass(sr::ElementType::Char)) {
            const char16_t unit = *static_cast<char16_t*>(data);
            return sr::StringToUtf8(sr::NewStringUtf16(&unit, 1));
        }
    }
    for (sr::Class* c = k; c != nullptr; c = c->parent)
        for (sr::Method* m : c->methods)
            if (m->name == "ToString" && m->params.empty() && !(m->flags & sr::kMethodAttrStatic) && m->body) {
                sr::Object* text = sr::Invoke(m, k->valueType ? sr::Unbox(value) : value, nullptr, nullptr);
                return sr::StringToUtf8(static_cast<sr::String*>(text));
            }
    return sr::TypeGetName(&k->byvalType);
}

std::string Format(sr::String* format, sr::Array* args)
{
    if (format == nullptr)
        sr::Raise(sr::NewArgumentNullException("format"));
    return Format(sr::StringToUtf8(format), args);
}

std::string Format(const std::string& format, sr::Array* args)
{
    std::string out;
    out.reserve(format.size() + 16);
    const size_t n = format.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < n && format[i + 1] == '}') {
                out.push_back('}');
                ++i;
                continue;
            }
            FormatError();
        }
        if (c != '{') {
            out.push_back(c);
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{') {
            out.push_back('{');
            ++i;
            continue;
        }
        // {index[,alignment][:format]}
        size_t p = i + 1;
        if (p >= n || !std::isdigit(static_cast<unsigned char>(format[p])))
            FormatError();
        long index = 0;
        while (p < n && std::isdigit(static_cast<unsigned char>(format[p]))) {
            index = index * 10 + (format[p] - '0');
            if (index > 1000000)
                FormatError();
            ++p;
        }
        long alignment = 0;
        if (p < n && format[p] == ',') {
            ++p;
            bool negative = p < n && format[p] == '-';
            if (negative)
                ++p;
            if (p >= n || !std::isdigit(static_cast<unsigned char>(format[p])))
                FormatError();
            while (p < n && std::isdigit(static_cast<unsigned char>(format[p]))) {
                alignment = alignment * 10 + (format[p] - '0');
                if (alignment > 100000)
                    FormatError();
                ++p;
            }
            if (negative)
                alignment = -alignment;
        }
        std::string spec;
        if (p < n && format[p] == ':') {
            ++p;
            while (p < n && format[p] != '}')
                spec.push_back(format[p++]);
        }
        if (p >= n || format[p] != '}')
            FormatError();
        if (args == nullptr || static_cast<uintptr_t>(index) >= args->maxLength)
            FormatError();
        sr::Object* value = static_cast<sr::Object**>(sr::ArrayElements(args))[index];
        std::string text = FormatValue(value, spec);
        const size_t width = static_cast<size_t>(alignment < 0 ? -alignment : alignment);
        if (text.size() < width) {
            if (alignment > 0)
                text.insert(0, width - text.size(), ' ');
            else
                text.append(width - text.size(), ' ');
        }
        out += text;
        i = p;
    }
    return out;
}

} // namespace QueltEngine::ScriptText

QUELT_SCRIPT_METADATA_CLASS("mscorlib.dll", "System", "FormatException") { decl.Parent("System", "SystemException"); }
