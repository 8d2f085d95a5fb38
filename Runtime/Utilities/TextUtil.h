#pragma once
// UTF-16 text buffers (used by text rendering and the immediate-mode GUI).

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"

// Decodes UTF-8 into UTF-16 code units (code points above 0xFFFF become
// surrogate pairs); malformed bytes become U+FFFD. The output needs room for
// length code units. Always succeeds.
void ConvertUTF8toUTF16(const char* bytes, size_t length, uint16_t* output, size_t& outCount);

class UTF16String
{
public:
    explicit UTF16String(MemLabelIdentifier label = kMemUTF16String);
    UTF16String(const char* utf8, MemLabelIdentifier label = kMemUTF16String);
    UTF16String(const UTF16String& other, MemLabelIdentifier label);
    UTF16String(const UTF16String& other);
    ~UTF16String();

    UTF16String& operator=(const UTF16String& other);
    void Assign(const char* utf8, size_t length);
    // Points at characters owned elsewhere (a script string) without copying.
    void Borrow(const uint16_t* characters, int length);

    const uint16_t* text() const { return m_Text; }
    int length() const { return m_Length; }
    bool owns() const { return m_Owns != 0; }
    MemLabelIdentifier label() const { return m_Label; }

private:
    void Release();
    void CopyFrom(const uint16_t* characters, int length);

    uint16_t* m_Text;
    int32_t m_Length;
    int32_t m_Owns;
    MemLabelIdentifier m_Label;
};
