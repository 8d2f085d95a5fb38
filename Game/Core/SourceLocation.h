#pragma once
// The calling place of a function, taken as a defaulted argument. The
// compiler built-ins behind it exist in gcc and in every clang the project
// builds with (the fuzz build's clang has no std::source_location support
// for this standard library).
#include <cstdint>

namespace game
{
struct SourceLocation
{
    static constexpr SourceLocation current(const char* file = __builtin_FILE(), const char* function = __builtin_FUNCTION(),
                                            uint32_t line = __builtin_LINE()) noexcept
    {
        SourceLocation where;
        where.m_File = file;
        where.m_Function = function;
        where.m_Line = line;
        return where;
    }
    constexpr const char* file_name() const noexcept { return m_File; }
    constexpr const char* function_name() const noexcept { return m_Function; }
    constexpr uint32_t line() const noexcept { return m_Line; }

    const char* m_File = "";
    const char* m_Function = "";
    uint32_t m_Line = 0;
};
} // namespace game
