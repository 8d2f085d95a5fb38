#pragma once
// Splits one line of a configuration table into its fields: fields are
// separated by commas, a field may be enclosed in double quotes to hold
// commas, and inside such a field a doubled quote stands for one quote.
// Unbalanced quotes are not errors: such a field is left as it is, and a
// quoted field still open at the end of the line is dropped.
#include <string>
#include <string_view>
#include <vector>

namespace game {

class CsvLine {
public:
    static std::vector<std::string> Split(std::string_view line);
    static bool StartsWithOddQuotes(std::string_view text);
    static bool EndsWithOddQuotes(std::string_view text);
    static bool HasOddQuotes(std::string_view text);
    static std::string Unquote(std::string_view field);
};

} // namespace game
