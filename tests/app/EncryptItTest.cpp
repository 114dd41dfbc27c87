/*
 * Checks the string cipher, its hex form and its file form against each other and against pinned
 * results. Strings go through EncryptString with a 16-bit key and come back through DecryptString,
 * so content and length can be compared. The file test holds what EncryptFile leaves on disk
 * against what EncryptString gives for the same text and key.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/EncryptIt.h"
#include "platform/core/SysUtils.h"

namespace {

std::string readAll(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void writeAll(const std::filesystem::path& p, const std::string& s) {
    std::ofstream f(p, std::ios::binary);
    f << s;
}

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        char tmpl[] = "/tmp/qvcipherXXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

}  // namespace

TEST(Cipher, EveryKeyAndAwkwardBytesComeBackWithTheirLength) {
    // Samples holding a zero byte pass their length, since a plain literal would end at that byte.
    const std::string samples[] = {std::string(), std::string("\0", 1), "A", "ORVCOLOR=16777215",
                                   std::string("a\r\nb<c>\0d\xFF\x80", 10), std::string(300, '\x0D')};
    const auto& c = CipherSettings();
    for (std::uint16_t key : {std::uint16_t{0}, c.ColourTagKey, c.SoundTagKey, c.DataFileKey, std::uint16_t{0xFFFF}}) {
        for (const std::string& s : samples) {
            const std::string e = EncryptString(s, key);
            EXPECT_EQ(e.size(), s.size());
            EXPECT_EQ(DecryptString(e, key), s);
        }
    }
}

TEST(Cipher, FirstByteUsesTheKeysHighByteAndTheRegisterTakesTheCipherByte) {
    // The settings do not reach the first byte: key 0 leaves 'A' alone, and a zero byte under
    // 0x4100 becomes 0x41, the key's high byte.
    for (const TCipherSettings& c : {TCipherSettings{}, TCipherSettings{1, 2, 3, 4, 5}}) {
        EXPECT_EQ(EncryptString("A", 0x0000, c), "A");
        EXPECT_EQ(EncryptString(std::string("\0", 1), 0x4100, c), "A");
    }
    // The key alone times 256 overflows sixteen bits to 0. With the first cipher byte added,
    // (0x0100 + 1) * 256 keeps 0x0100, whose high byte gives the second 0x01.
    TCipherSettings mul{256, 0, 0, 0, 0};
    EXPECT_EQ(EncryptString(std::string(2, '\0'), 0x0100, mul), std::string("\x01\x01", 2));
    TCipherSettings add{0, 0x4100, 0, 0, 0};
    EXPECT_EQ(EncryptString(std::string(2, '\0'), 0, add), std::string("\x00\x41", 2));
}

TEST(Cipher, SharedPrefixesEncipherToSharedPrefixes) {
    const std::uint16_t k = CipherSettings().DataFileKey;
    const std::string a = EncryptString("ORVCOLOR=255", k), b = EncryptString("ORVCOLOR=16777215", k);
    // "ORVCOLOR=" is nine characters; at index 9 the texts part with '2' against '1', while the
    // register is still the same for both.
    EXPECT_EQ(a.substr(0, 9), b.substr(0, 9));
    EXPECT_NE(a[9], b[9]);
}

TEST(Cipher, TheChosenValuesArePinnedSoExistingFilesStayReadable) {
    const auto& c = CipherSettings();
    EXPECT_NE(c.ColourTagKey, c.SoundTagKey);
    EXPECT_NE(c.ColourTagKey, c.DataFileKey);
    EXPECT_NE(c.SoundTagKey, c.DataFileKey);
    EXPECT_EQ(HexEncode(EncryptString("ORVCOLOR=16777215", c.ColourTagKey)), "ECA6C9368B391CEE39A9432B154BD04038");
    EXPECT_EQ(HexEncode(EncryptString("ORVSOUND=a.wav", c.SoundTagKey)), "FADD169F3EC8A1410222F2D268D6");
    EXPECT_EQ(HexEncode(EncryptString("word", c.DataFileKey)), "2B80C2EE");
}

TEST(Cipher, TagKeysMakeTheHexFormOfAnOStartWithALetter) {
    for (std::uint16_t key : {CipherSettings().ColourTagKey, CipherSettings().SoundTagKey}) {
        const std::string hex = HexEncode(EncryptString("O", key));
        EXPECT_TRUE(hex[0] >= 'A' && hex[0] <= 'F') << hex;
    }
}

TEST(Cipher, HexFormDecodesOnlyEvenRunsOfHexDigits) {
    std::string bytes = "kept";
    EXPECT_TRUE(HexDecode("00ff7A", bytes));
    EXPECT_EQ(bytes, std::string("\x00\xFF\x7A", 3));
    for (const char* bad : {"", "0", "0G", "ABC", " 0A"}) {
        std::string out = "kept";
        EXPECT_FALSE(HexDecode(bad, out)) << bad;
        // A refused string must leave the caller's output as it was.
        EXPECT_EQ(out, "kept");
    }
}

TEST(Cipher, FileFormRoundTripsInPlaceAndRefusesAMissingSource) {
    TempDir dir;
    const auto plain = dir.path / "words.txt", enc = dir.path / "QVWORDS.QVW";
    const std::string text = "first\r\nsecond\r\n\x0A\xA1\xA2";
    writeAll(plain, text);
    const std::uint16_t k = CipherSettings().DataFileKey;
    EncryptFile(plain, enc, k);
    EXPECT_EQ(readAll(enc), EncryptString(text, k));
    // With source and target the same, the source has to be read whole before the target is
    // truncated.
    DecryptFile(enc, enc, k);   // onto itself
    EXPECT_EQ(readAll(enc), text);
    EncryptFile(enc, enc, k);
    EXPECT_EQ(readAll(enc), EncryptString(text, k));

    writeAll(plain, "");
    EncryptFile(plain, dir.path / "empty.qvw", k);
    // readAll also gives an empty string for a file that is not there, so existence is checked
    // separately.
    EXPECT_TRUE(std::filesystem::exists(dir.path / "empty.qvw"));
    EXPECT_EQ(readAll(dir.path / "empty.qvw"), "");

    EXPECT_THROW(EncryptFile(dir.path / "missing", dir.path / "out", k), EFOpenError);
    // The source is opened before the target is created, so a failure leaves no empty file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path / "out"));
}
