#include "Runtime/GfxDevice/GlslUtilities.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace
{
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

core::string Format(const char* format, const char* name)
{
    std::string text(format);
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, name);
    return core::string(text);
}
} // namespace

core::string ExtractIfdefBlocks(const char* symbol, const core::string& sourceText, core::string* remainder)
{
    const std::string_view source(sourceText.c_str(), sourceText.size());
    const std::string opening = std::string("#ifdef ") + (symbol ? symbol : "");
    const std::string_view closing = "#endif";
    core::string result(sourceText.get_memory_label());
    if (remainder)
        remainder->clear();

    size_t position = 0;       // where the search for the next opening goes on
    size_t previousEnd = 0;    // end of the previous block's "#endif"
    while (true)
    {
        const size_t open = source.find(opening, position);
        if (open == std::string_view::npos)
            break;
        const size_t bodyStart = open + opening.size();
        if (bodyStart >= source.size() || !IsSpace(source[bodyStart]))
        {
            position = bodyStart;
            continue;
        }
        // Find the matching "#endif", counting nested "#if..." directives.
        size_t scan = bodyStart;
        int depth = 1;
        size_t endif = std::string_view::npos;
        while (depth > 0)
        {
            const size_t nextEnd = source.find(closing, scan);
            if (nextEnd == std::string_view::npos)
                break;
            const size_t nextIf = source.find("#if", scan);
            if (nextIf != std::string_view::npos && nextIf < nextEnd)
            {
                ++depth;
                scan = nextIf + 3;
            }
            else
            {
                --depth;
                scan = nextEnd + closing.size();
                if (depth == 0)
                    endif = nextEnd;
            }
        }
        if (endif == std::string_view::npos)
            break;
        result.append(source.data() + bodyStart, endif - bodyStart);
        if (remainder)
            remainder->append(source.data() + previousEnd, open - previousEnd);
        previousEnd = endif + closing.size();
        position = previousEnd;
    }
    if (remainder)
        remainder->append(source.data() + previousEnd, source.size() - previousEnd);
    return result;
}

bool IsArrayUniformName(const char* name, size_t length, int reportedSize, bool* endsWithZeroIndex)
{
    const bool zero = name != nullptr && length >= 4 && std::memcmp(name + length - 3, "[0]", 3) == 0;
    if (endsWithZeroIndex)
        *endsWithZeroIndex = zero;
    return zero || reportedSize > 1;
}

bool ParseStructArrayMemberName(const char* name, core::string& structName, core::string& memberName, int& elementIndex, core::string& error)
{
    if (name == nullptr)
        return false;
    const std::string_view text(name);
    const size_t member = text.find("].");
    if (member != std::string_view::npos)
    {
        if (text.find("].", member + 2) != std::string_view::npos)
        {
            error = Format("struct parameter '%s' has nested arrays", name);
            return true;
        }
        const size_t open = text.find('[');
        // Only decimal digits form an index: "[3a]" or "[-1]" must not read as
        // element 3 or wrap around.
        bool digits = open != std::string_view::npos && open < member && member - open - 1 > 0 && member - open - 1 <= 9;
        for (size_t i = open + 1; digits && i < member; ++i)
            digits = text[i] >= '0' && text[i] <= '9';
        int index = 0;
        for (size_t i = open + 1; digits && i < member; ++i)
            index = index * 10 + (text[i] - '0');
        // A zero value counts only when written as "0".
        if (digits && index == 0 && member - open - 1 != 1)
            digits = false;
        if (!digits)
        {
            error = Format("array index of struct parameter '%s' cannot be recognized", name);
            return true;
        }
        elementIndex = index;
        structName.assign(name, open);
        memberName.assign(name + member + 2, text.size() - member - 2);
        return true;
    }
    const size_t array = text.find("Array.");
    if (array != std::string_view::npos)
    {
        structName.assign(name, array + 5);
        memberName.assign(name + array + 6, text.size() - array - 6);
        elementIndex = 0;
        return true;
    }
    return false;
}
