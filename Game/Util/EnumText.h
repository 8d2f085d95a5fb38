#pragma once
// Tags the game attaches to script members, and the reflection helpers that
// read them: the display text of an enumeration member (EnumText), the table
// columns that fill a configuration-row field (ColumnNames) and the fields of
// a request object that its signature covers (SignedField).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ClassDecl.h"

namespace game {

struct EnumText : scriptruntime::Object {
    scriptruntime::String* text;
    int32_t number;
};

struct ColumnNames : scriptruntime::Object {
    scriptruntime::Array* names; // texts
};

struct SignedField : scriptruntime::Object {};

// Declaration helpers: tag the member declared last.
void TagEnumText(scriptruntime::ClassDecl& decl, const char* text);
void TagColumnNames(scriptruntime::ClassDecl& decl, std::vector<std::string> names);
void TagSignedField(scriptruntime::ClassDecl& decl);

class EnumTexts {
public:
    // The text of the first EnumText tag of the member holding `value`; the
    // empty text when no member holds it or the member is untagged.
    static std::string GetEnumText(scriptruntime::Class* enumClass, int64_t value);
    // The same, but null for an untagged member; a value no member holds is a
    // null-reference error.
    static std::optional<std::string> FindEnumText(scriptruntime::Class* enumClass, int64_t value);
    // The column names of a field, empty when it carries no tag.
    static std::vector<std::string> GetColumnNames(const scriptruntime::Field* field);
    // MD5 text over the SignedField-tagged fields of `target` in name order,
    // each in its own text form, followed by the key.
    static std::string SignFields(scriptruntime::Object* target, const std::string& key);
};

} // namespace game
