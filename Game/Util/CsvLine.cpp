#include "Game/Util/CsvLine.h"

#include <algorithm>

namespace game {

bool CsvLine::StartsWithOddQuotes(std::string_view text)
{
    size_t n = 0;
    while (n < text.size() && text[n] == '"')
        ++n;
    return n % 2 == 1;
}

bool CsvLine::EndsWithOddQuotes(std::string_view text)
{
    size_t n = 0;
    while (n < text.size() && text[text.size() - 1 - n] == '"')
        ++n;
    return n % 2 == 1;
}

bool CsvLine::HasOddQuotes(std::string_view text)
{
    return std::count(text.begin(), text.end(), '"') % 2 == 1;
}

std::string CsvLine::Unquote(std::string_view field)
{
    if (field.empty())
        return {};
    if (StartsWithOddQuotes(field)) {
        if (!EndsWithOddQuotes(field))
            return std::string(field);
    } else if (field.size() < 3 || field[0] != '"') {
        return std::string(field);
    }
    std::string_view inner = field.substr(1, field.size() - 2);
    std::string out;
    out.reserve(inner.size());
    for (size_t i = 0; i < inner.size(); ++i) {
        out.push_back(inner[i]);
        if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"')
            ++i;
    }
    return out;
}

std::vector<std::string> CsvLine::Split(std::string_view line)
{
    std::vector<std::string> fields;
    bool quoted = false;
    std::string accumulated;
    size_t start = 0;
    while (true) {
        size_t comma = line.find(',', start);
        std::string_view piece = line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (quoted) {
            accumulated += ',';
            accumulated += piece;
            if (EndsWithOddQuotes(piece)) {
                fields.push_back(Unquote(accumulated));
                quoted = false;
            }
        } else if (StartsWithOddQuotes(piece)) {
            if (EndsWithOddQuotes(piece) && piece.size() > 2 && !HasOddQuotes(piece)) {
                fields.push_back(Unquote(piece));
            } else {
                quoted = true;
                accumulated.assign(piece);
            }
        } else {
            fields.push_back(Unquote(piece));
        }
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return fields;
}

} // namespace game
