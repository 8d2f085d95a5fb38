#pragma once
// A one-pointer string: either a shared copy inside the common string blob or
// the text of a reference-counted heap block (count, label, bytes, zero).
// Copying is a pointer copy plus at most one atomic increment.
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/CommonString.h"

class ConstantString
{
public:
    ConstantString();
    ConstantString(const char* text, MemLabelIdentifier label);
    ConstantString(const ConstantString& other);
    ConstantString& operator=(const ConstantString& other);
    ~ConstantString();

    void assign(const char* text, MemLabelIdentifier label);
    void assign(const ConstantString& other);
    void clear();

    const char* c_str() const { return m_Buffer; }
    bool empty() const { return m_Buffer == nullptr || m_Buffer[0] == '\0'; }
    bool owns_string() const { return m_Buffer != nullptr && !IsCommonString(m_Buffer); }
    // Reference count of a counted value; 0 for shared and empty values.
    int ref_count() const;
    MemLabelIdentifier label() const;

    bool operator==(const char* text) const { return std::strcmp(c_str(), text ? text : "") == 0; }
    bool operator==(const ConstantString& o) const { return m_Buffer == o.m_Buffer || std::strcmp(c_str(), o.c_str()) == 0; }

private:
    void release();
    const char* m_Buffer;
};
