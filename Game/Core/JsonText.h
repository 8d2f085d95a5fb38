#pragma once
// Typed reading and writing of JSON texts through a mapper: a record type is
// read through its from_json/to_json functions (nlohmann-json), unless the
// mapper has a custom importer or exporter registered for that type. The game
// keeps two independent mappers, each with its own registry: Parse and most
// callers use the first, TryParse and a few data classes the second; a custom
// importer registered with one is not seen by the other.
#include <any>
#include <functional>
#include <optional>
#include "Game/Core/SourceLocation.h"
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "Game/Core/GameLog.h"

namespace game {

class JsonMapper {
public:
    using Json = nlohmann::json;

    template <class T>
    void RegisterImporter(std::function<T(const Json&)> importer)
    {
        importers_[typeid(T)] = [importer = std::move(importer)](const Json& json) { return std::any(importer(json)); };
    }
    template <class T>
    void RegisterExporter(std::function<Json(const T&)> exporter)
    {
        exporters_[typeid(T)] = [exporter = std::move(exporter)](const std::any& value) {
            return exporter(std::any_cast<const T&>(value));
        };
    }
    void ClearCustom()
    {
        importers_.clear();
        exporters_.clear();
    }

    template <class T>
    T ToObject(const Json& json) const
    {
        auto found = importers_.find(typeid(T));
        if (found != importers_.end())
            return std::any_cast<T>(found->second(json));
        return json.get<T>();
    }
    template <class T>
    Json ToJson(const T& value) const
    {
        auto found = exporters_.find(typeid(T));
        if (found != exporters_.end())
            return found->second(std::any(value));
        return Json(value);
    }
    // Reads a T from JSON text; the library's errors reach the caller.
    template <class T>
    T Parse(std::string_view text) const
    {
        return ToObject<T>(Json::parse(text));
    }
    template <class T>
    std::string Write(const T& value) const
    {
        return ToJson(value).dump();
    }

private:
    std::unordered_map<std::type_index, std::function<std::any(const Json&)>> importers_;
    std::unordered_map<std::type_index, std::function<Json(const std::any&)>> exporters_;
};

class JsonText {
public:
    static constexpr const char* kWarningStart = "JsonText: ";
    static constexpr const char* kWarningAt = " in ";
    static constexpr const char* kWarningError = ": ";

    static JsonMapper& Mapper()
    {
        static JsonMapper mapper;
        return mapper;
    }
    static JsonMapper& SecondMapper()
    {
        static JsonMapper mapper;
        return mapper;
    }

    // A T read through the first mapper; every error reaches the caller.
    template <class T>
    static T Parse(std::string_view text)
    {
        return Mapper().Parse<T>(text);
    }
    // A T read through the second mapper, or nothing after one warning that
    // names the reading place and the error.
    template <class T>
    static std::optional<T> TryParse(std::string_view text, SourceLocation where = SourceLocation::current())
    {
        try
        {
            return SecondMapper().Parse<T>(text);
        }
        catch (const std::exception& e)
        {
            std::string file = where.file_name();
            const size_t slash = file.find_last_of('/');
            if (slash != std::string::npos)
                file.erase(0, slash + 1);
            GameLog::Warning(std::string(kWarningStart) + file + kWarningAt + where.function_name() + kWarningError +
                             e.what());
            return std::nullopt;
        }
    }
};

} // namespace game
