#include "Runtime/Utilities/PathNameUtility.h"

#include <string_view>

#include "Runtime/Utilities/dynamic_array.h"

namespace
{
inline std::string_view View(core::string_ref r) { return std::string_view(r.data(), r.size()); }
inline core::string Make(std::string_view v) { return core::string(v.data(), v.size(), kMemString); }
} // namespace

core::string AppendPathName(core::string_ref a, core::string_ref b)
{
    if (a.empty())
        return Make(View(b));
    if (b.empty())
        return Make(View(a));
    core::string out(kMemString);
    out.reserve(a.size() + b.size() + 1);
    out.append(a.data(), a.size());
    bool aSlash = a[a.size() - 1] == '/';
    bool bSlash = b[0] == '/';
    if (aSlash && bSlash)
        out.append(b.data() + 1, b.size() - 1);
    else
    {
        if (!aSlash && !bSlash)
            out.push_back('/');
        out.append(b.data(), b.size());
    }
    return out;
}

core::string AppendPathNameExtension(core::string_ref path, core::string_ref extension)
{
    core::string out = Make(View(path));
    if (extension.empty())
        return out;
    out.push_back('.');
    out.append(extension.data(), extension.size());
    return out;
}

namespace
{
// Position of the extension's "." or npos.
size_t ExtensionDot(std::string_view p)
{
    size_t dot = p.rfind('.');
    if (dot == std::string_view::npos)
        return dot;
    size_t slash = p.rfind('/');
    if (slash != std::string_view::npos && slash > dot)
        return std::string_view::npos;
    return dot;
}
} // namespace

core::string GetPathNameExtension(core::string_ref path)
{
    std::string_view p = View(path);
    size_t dot = ExtensionDot(p);
    return dot == std::string_view::npos ? core::string(kMemString) : Make(p.substr(dot + 1));
}

core::string DeletePathNameExtension(core::string_ref path)
{
    std::string_view p = View(path);
    size_t dot = ExtensionDot(p);
    return dot == std::string_view::npos ? Make(p) : Make(p.substr(0, dot));
}

core::string GetLastPathNameComponent(core::string_ref path)
{
    std::string_view p = View(path);
    size_t slash = p.rfind('/');
    return slash == std::string_view::npos ? Make(p) : Make(p.substr(slash + 1));
}

core::string DeleteLastPathNameComponent(core::string_ref path)
{
    std::string_view p = View(path);
    if (!p.empty() && p.back() == '/')
        p.remove_suffix(1);
    size_t slash = p.rfind('/');
    if (slash == std::string_view::npos)
        return core::string(kMemString);
    if (slash == 0)
        return Make("/");
    std::string_view parent = p.substr(0, slash);
    while (parent.size() > 1 && parent.back() == '/')
        parent.remove_suffix(1);
    return Make(parent);
}

core::string GetPathAfterFirstComponent(core::string_ref path)
{
    std::string_view p = View(path);
    size_t slash = p.find('/');
    return slash == std::string_view::npos ? core::string(kMemString) : Make(p.substr(slash + 1));
}

core::string RemoveLeadingSlash(core::string_ref path)
{
    std::string_view p = View(path);
    if (p.size() > 1 && p[0] == '/' && p[1] != '/')
        p.remove_prefix(1);
    return Make(p);
}

void ConvertSeparatorsToForward(core::string& path)
{
    if (path.find('\\') == core::string::npos)
        return;
    for (char* c = path.begin(); c != path.end(); ++c)
        if (*c == '\\')
            *c = '/';
}

void ConvertSeparatorsToForward(char* path)
{
    for (; *path; ++path)
        if (*path == '\\')
            *path = '/';
}

core::string NormalizePathName(core::string_ref path, bool makeRelative)
{
    core::string text = Make(View(path));
    ConvertSeparatorsToForward(text);
    for (size_t pos = text.find("//"); pos != core::string::npos; pos = text.find("//"))
        text.erase(pos, 1);
    if (text.empty())
        return text;

    const bool leadingSlash = text[0] == '/';
    const bool trailingSlash = text.size() > 1 && text[text.size() - 1] == '/';

    dynamic_array<std::string_view> parts(kMemTempAlloc);
    std::string_view all(text.c_str(), text.size());
    size_t start = 0;
    while (start <= all.size())
    {
        size_t end = all.find('/', start);
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view comp = all.substr(start, end - start);
        start = end + 1;
        if (comp.empty() || comp == ".")
            continue;
        if (comp == "..")
        {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!makeRelative)
                parts.push_back(comp);
            continue;
        }
        parts.push_back(comp);
    }

    core::string out(kMemString);
    if (parts.empty())
        return out;
    if (leadingSlash && !makeRelative)
        out.push_back('/');
    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (i)
            out.push_back('/');
        out.append(parts[i].data(), parts[i].size());
    }
    if (trailingSlash)
        out.push_back('/');
    return out;
}

core::string ReplacePathPrefix(core::string_ref path, core::string_ref oldPrefix, core::string_ref newPrefix)
{
    core::string p = NormalizePathName(path);
    core::string o = NormalizePathName(oldPrefix);
    core::string n = NormalizePathName(newPrefix);
    size_t cut = o.size() < p.size() ? o.size() : p.size();
    return AppendPathName(n, core::string_ref(p.c_str() + cut, p.size() - cut));
}

core::string_ref SkipPathPrefix(core::string_ref text, core::string_ref pattern, bool anchored)
{
    std::string_view t = View(text);
    std::string_view pat = View(pattern);
    size_t skip;
    if (anchored)
    {
        if (t.substr(0, pat.size()) != pat)
            return text;
        skip = pat.size();
    }
    else
    {
        size_t at = t.find(pat);
        if (at == std::string_view::npos)
            return text;
        skip = at + pat.size();
    }
    while (skip < t.size() && t[skip] == '/')
        ++skip;
    return core::string_ref(text.data() + skip, text.size() - skip);
}
