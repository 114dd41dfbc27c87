#include <gtest/gtest.h>

#include "platform/core/Streams.h"
#include "platform/testing/TestSupport.h"

TEST(FileStream, RefusesToOpenADirectoryForReading) {
    wptest::TempDir dir;
    EXPECT_THROW(TFileStream(dir.path(), fmOpenRead), EFOpenError);
    TMemoryStream m;
    EXPECT_THROW(m.LoadFromFile(dir.path()), EFOpenError);
    EXPECT_EQ(m.Size(), 0);
}

TEST(FileStream, CreateTruncatesAndReadBackGivesTheBytes) {
    wptest::TempDir dir;
    const std::string path = dir.file("a.bin");
    wptest::writeFile(path, "old contents that are longer");
    {
        TFileStream f(path, fmCreate);
        f.WriteString("new");
    }
    TFileStream r(path, fmOpenRead);
    EXPECT_EQ(r.Size(), 3);
    char buf[8] = {};
    EXPECT_EQ(r.Read(buf, sizeof buf), 3);
    EXPECT_EQ(std::string(buf, 3), "new");
    EXPECT_EQ(r.Read(buf, sizeof buf), 0);
}

TEST(FileStream, AReadErrorIsAnErrorNotTheEndOfTheFile) {
    // A process's own memory file opens as a plain file and fails to read at offset 0 (an
    // address never mapped) with an I/O error.
    TFileStream f("/proc/self/mem", fmOpenRead);
    char buf[16];
    EXPECT_THROW(f.Read(buf, sizeof buf), EReadError);
}
