#pragma once
// The object system's entries in the engine log. Repairs and refusals are
// error entries that carry the instance id of the object concerned.
#include <string>

enum ObjectLogKind
{
    kObjectLogError,
    kObjectLogWarning,
    kObjectLogPlain,
};

void ObjectSystemLog(ObjectLogKind kind, const std::string& text, int instanceID = 0);

inline void ErrorStringObjectID(const std::string& text, int instanceID) { ObjectSystemLog(kObjectLogError, text, instanceID); }
inline void WarningStringObjectID(const std::string& text, int instanceID) { ObjectSystemLog(kObjectLogWarning, text, instanceID); }
inline void LogStringObjectID(const std::string& text, int instanceID) { ObjectSystemLog(kObjectLogPlain, text, instanceID); }

// printf-style formatting into a std::string.
std::string FormatObjectLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
