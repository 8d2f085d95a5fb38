#pragma once
// Path-name manipulation. The separator is "/" only.

#include "Runtime/Core/Containers/String.h"

inline bool IsPathSeparator(char c) { return c == '/'; }

core::string AppendPathName(core::string_ref a, core::string_ref b);
core::string AppendPathNameExtension(core::string_ref path, core::string_ref extension);
core::string GetPathNameExtension(core::string_ref path);
core::string DeletePathNameExtension(core::string_ref path);
core::string GetLastPathNameComponent(core::string_ref path);
core::string DeleteLastPathNameComponent(core::string_ref path);
inline core::string GetParentPathName(core::string_ref path) { return DeleteLastPathNameComponent(path); }
// The text after the first "/"; empty when there is none.
core::string GetPathAfterFirstComponent(core::string_ref path);
// Drops one leading "/" when the text is longer than 1 and does not start with "//".
core::string RemoveLeadingSlash(core::string_ref path);
void ConvertSeparatorsToForward(core::string& path);
void ConvertSeparatorsToForward(char* path);
core::string NormalizePathName(core::string_ref path, bool makeRelative = false);
core::string ReplacePathPrefix(core::string_ref path, core::string_ref oldPrefix, core::string_ref newPrefix);
// anchored: skips the pattern when the text starts with it (else the text is
// returned unchanged); otherwise skips past its first occurrence. Any "/"
// that follows is skipped too.
core::string_ref SkipPathPrefix(core::string_ref text, core::string_ref pattern, bool anchored);
