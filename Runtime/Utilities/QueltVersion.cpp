#include "Runtime/Utilities/QueltVersion.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kVersionFile = "./Runtime/Utilities/QueltVersion.cpp";

const char* Fail(const char* expected, char got)
{
    DebugStringToFileFormat(kVersionFile, __LINE__, kError, 0,
        "Invalid version provided - %s or end of string expected, got %c", expected, got);
    return nullptr;
}

// A run of digits, or 0 at the end of the text; null after an error.
const char* ParseNumber(const char* p, int32_t* out)
{
    *out = 0;
    if (*p == 0)
        return p;
    if (!IsDigitASCII(*p))
        return Fail("number digit(0 - 9)", *p);
    int32_t v = 0;
    while (IsDigitASCII(*p))
        v = v * 10 + (*p++ - '0');
    *out = v;
    return p;
}
} // namespace

const char* QueltVersion::Parse(const char* text)
{
    *this = QueltVersion();
    const char* p = text;
    if (!(p = ParseNumber(p, &major)))
        return nullptr;
    int32_t* fields[2] = { &minor, &patch };
    for (int32_t* field : fields)
    {
        if (*p == 0)
            continue;
        if (*p != '.')
            return Fail("separator (.)", *p);
        if (!(p = ParseNumber(p + 1, field)))
            return nullptr;
    }
    releaseType = kFinal;
    if (*p != 0)
    {
        switch (ToLowerASCII(*p))
        {
            case 'a': releaseType = kAlpha; break;
            case 'b': releaseType = kBeta; break;
            case 'f': releaseType = kFinal; break;
            case 'p': releaseType = kPatch; break;
            case 'x': releaseType = kExperimental; return p + 1;
            default: return Fail("release type(a|b|f|p|x)", *p);
        }
        ++p;
    }
    return ParseNumber(p, &releaseNumber);
}

bool QueltVersion::operator<(const QueltVersion& o) const
{
    const int32_t a[5] = { major, minor, patch, releaseType, releaseNumber };
    const int32_t b[5] = { o.major, o.minor, o.patch, o.releaseType, o.releaseNumber };
    for (int i = 0; i < 5; ++i)
        if (a[i] != b[i])
            return a[i] < b[i];
    return false;
}

bool QueltVersion::operator==(const QueltVersion& o) const
{
    return !(*this < o) && !(o < *this);
}

const QueltVersion& GetQueltVersion()
{
    static const QueltVersion version = [] {
        QueltVersion v;
        v.Parse(kQueltEngineVersion);
        return v;
    }();
    return version;
}
