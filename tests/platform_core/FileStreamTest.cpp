#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST(FileStream, AWritePastTheFileSizeLimitComesShortAndTheProgramGoesOn) {
    wptest::TempDir dir;
    const std::string path = dir.file("big.bin");
    // In a child with the system's default for the signal, as a program starts: unhandled,
    // the limit would end the child instead of failing the write.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 1000;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        int code = 3;
        try {
            TFileStream f(path, fmCreate);
            const std::string bytes(5000, 'x');
            code = f.Write(bytes.data(), static_cast<std::int64_t>(bytes.size())) == 1000 ? 0 : 2;
        } catch (...) {
            code = 4;
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the write was not cut at the limit, 4: it raised";
    EXPECT_EQ(wptest::readFile(path).size(), 1000u);
}

TEST(FileStream, ANamedPipeIsRefusedAtOnceNotWaitedOn) {
    wptest::TempDir dir;
    const std::string fifo = dir.file("pipe.htm");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // In a child that the alarm ends if the open waits for a writer that never comes.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(5);
        int code = 2;
        try {
            TFileStream f(fifo, fmOpenRead);
        } catch (const EFOpenError&) {
            code = 0;
        } catch (...) {
            code = 3;
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "the open waited (ended by signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: opened, 3: another error";
}
