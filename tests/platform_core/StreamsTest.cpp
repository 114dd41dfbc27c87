/*
 * Checks the stream classes against one contract: Read and Write return how many bytes moved and
 * may fall short, while ReadBuffer, WriteBuffer and CopyFrom raise when they cannot move what was
 * asked. Memory, file and size-limited streams are covered. TLimitedStream plays the part of a
 * full disk by refusing bytes beyond its limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Streams.h"
#include "platform/testing/TestSupport.h"

TEST(Streams, CountsShowShortTransfersAndTheBufferFormsRaise) {
    TLimitedStream limited(5);
    EXPECT_EQ(limited.Write("abc", 3), 3);
    EXPECT_EQ(limited.Write("defg", 4), 2);   // only two more fit
    EXPECT_EQ(limited.Write("h", 1), 0);
    EXPECT_EQ(limited.AsString(), "abcde");
    EXPECT_THROW(limited.WriteBuffer("x", 1), EWriteError);
    // Writing nothing succeeds even on a full stream, because no byte is missing.
    EXPECT_NO_THROW(limited.WriteBuffer("", 0));

    TMemoryStream m("hello");
    char buf[8] = {};
    EXPECT_EQ(m.Read(buf, 3), 3);
    EXPECT_EQ(m.Read(buf, 8), 2);             // what is left
    EXPECT_EQ(m.Read(buf, 8), 0);             // at the end
    m.SetPosition(3);
    // Two bytes remain from position 3, so a demand for three raises.
    EXPECT_THROW(m.ReadBuffer(buf, 3), EReadError);
}

TEST(Streams, PositionSeekAndSize) {
    TMemoryStream m;
    m.WriteString("0123456789");
    EXPECT_EQ(m.Position(), 10);
    EXPECT_EQ(m.Size(), 10);
    EXPECT_EQ(m.Seek(-3, soEnd), 7);
    EXPECT_EQ(m.Seek(1, soCurrent), 8);
    EXPECT_EQ(m.Seek(-100, soCurrent), 0);    // never before the start
    m.SetPosition(12);                         // past the end: writing fills the gap with zeros
    m.WriteString("x");
    // The length 13 is given because the text holds zero bytes: ten digits, two filler bytes and
    // the x.
    EXPECT_EQ(m.AsString(), std::string("0123456789\0\0x", 13));
    m.SetSize(4);
    // Shrinking pulls the position back from 13 to the new end.
    EXPECT_EQ(m.Position(), 4);
    EXPECT_EQ(m.AsString(), "0123");
    m.Clear();
    EXPECT_EQ(m.Size(), 0);
    EXPECT_EQ(m.Position(), 0);
}

TEST(Streams, CopyFromZeroCopiesAllOfTheSourceFromItsStart) {
    TMemoryStream source("abcdefgh");
    source.SetPosition(5);
    TMemoryStream all;
    // A count of 0 means the whole source and rewinds it first, so the position 5 set above is
    // ignored.
    EXPECT_EQ(all.CopyFrom(source, 0), 8);
    EXPECT_EQ(all.AsString(), "abcdefgh");

    source.SetPosition(2);
    TMemoryStream part;
    EXPECT_EQ(part.CopyFrom(source, 3), 3);   // from the source's position
    EXPECT_EQ(part.AsString(), "cde");
    EXPECT_EQ(source.Position(), 5);
    // Only 3 bytes are left after position 5.
    EXPECT_THROW(part.CopyFrom(source, 10), EReadError);

    // A target that comes short raises rather than reporting a full copy.
    TLimitedStream small(4);
    EXPECT_THROW(small.CopyFrom(source, 0), EWriteError);

    // Larger than the copy buffer, through files.
    wptest::TempDir dir;
    std::string big(200000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    wptest::writeFile(dir.file("big.bin"), big);
    TFileStream in(dir.file("big.bin"), fmOpenRead);
    {
        // The inner scope closes the output before the file is read back, so that the comparison
        // sees all that was written.
        TFileStream out(dir.file("copy.bin"), fmCreate);
        EXPECT_EQ(out.CopyFrom(in, 0), static_cast<std::int64_t>(big.size()));
    }
    EXPECT_EQ(wptest::readFile(dir.file("copy.bin")), big);
}

TEST(Streams, MemoryStreamsLoadAndSave) {
    wptest::TempDir dir;
    TMemoryStream m("saved bytes");
    m.SaveToFile(dir.file("m.bin"));
    TMemoryStream back;
    // Old contents that the load has to replace, not append to; the position goes back to the
    // start.
    back.WriteString("old");
    back.LoadFromFile(dir.file("m.bin"));
    EXPECT_EQ(back.AsString(), "saved bytes");
    EXPECT_EQ(back.Position(), 0);
    EXPECT_THROW(back.LoadFromFile(dir.file("missing.bin")), EFOpenError);

    TMemoryStream copy;
    TMemoryStream source("abc");
    source.SetPosition(2);
    copy.LoadFromStream(source);               // the whole source
    EXPECT_EQ(copy.AsString(), "abc");
    TLimitedStream small(2);
    EXPECT_THROW(copy.SaveToStream(small), EWriteError);

    // A read-only file stream takes no bytes.
    TFileStream ro(dir.file("m.bin"), fmOpenRead);
    EXPECT_EQ(ro.Write("x", 1), 0);
    EXPECT_THROW(ro.WriteBuffer("x", 1), EWriteError);
    EXPECT_THROW(TFileStream(dir.file("no/dir.bin"), fmCreate), EFCreateError);
}
