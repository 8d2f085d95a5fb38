#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Runtime/Utilities/FileUtilities.h"

// A fresh temporary directory per test, removed afterwards.
class TempDirTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quelt-file-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Dir = pattern;
    }
    void TearDown() override { DeleteFileOrDirectory(core::string(m_Dir.c_str()), true); }

    core::string Path(const char* name) const { return core::string((m_Dir + "/" + name).c_str()); }
    void WriteText(const char* name, const std::string& text) const
    {
        FILE* f = fopen((m_Dir + "/" + name).c_str(), "wb");
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }

    std::string m_Dir;
};
