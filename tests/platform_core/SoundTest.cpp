/*
 * Builds small WAV files in memory, plays them through ALSA devices that need no hardware and
 * compares what arrives with what was put in. The null device discards its input, and the file
 * plugin writes the raw samples to disk, where they can be read back. Playing reports failure by
 * returning false, whether the file or the device is at fault. The last case replaces the player
 * and checks that the free function PlaySoundSync reaches it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/core/Files.h"
#include "platform/testing/FakeServices.h"
#include "platform/testing/TestSupport.h"

namespace {

// Appends the low bytes of v, lowest first: putLE(s, 300, 2) appends 0x2C and 0x01. bytes may not
// exceed 4, since a larger shift of a 32-bit value is undefined.
void putLE(std::string& s, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

// A PCM WAV file (16-bit unless told) around its sample bytes.
std::string wav(const std::string& pcm, int channels, int rate, int bits = 16) {
    std::string s = "RIFF";
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
    // data header make 36, plus the samples.
    putLE(s, 36 + static_cast<std::uint32_t>(pcm.size()), 4);
    s += "WAVEfmt ";
    putLE(s, 16, 4);
    putLE(s, 1, 2);   // PCM
    putLE(s, static_cast<std::uint32_t>(channels), 2);
    putLE(s, static_cast<std::uint32_t>(rate), 4);
    putLE(s, static_cast<std::uint32_t>(rate * channels * bits / 8), 4);
    putLE(s, static_cast<std::uint32_t>(channels * bits / 8), 2);
    putLE(s, static_cast<std::uint32_t>(bits), 2);
    s += "data";
    putLE(s, static_cast<std::uint32_t>(pcm.size()), 4);
    return s + pcm;
}

std::string samples(int frames, int channels) {
    std::string pcm;
    for (int i = 0; i < frames * channels; ++i) putLE(pcm, static_cast<std::uint32_t>((i * 37) & 0xFFFF), 2);
    return pcm;
}

}  // namespace

TEST(Sound, MissingOrDamagedFilesPlayNothingAndRaiseNothing) {
    wptest::TempDir dir;
    TAlsaSoundPlayer player("null");
    EXPECT_FALSE(player.PlaySoundSync(dir.file("Exit.wav")));
    wptest::writeFile(dir.file("bad.wav"), "RIFF\x10\0\0\0WAVEjunk");
    EXPECT_FALSE(player.PlaySoundSync(dir.file("bad.wav")));
    wptest::writeFile(dir.file("empty.wav"), wav("", 1, 8000));
    EXPECT_FALSE(player.PlaySoundSync(dir.file("empty.wav")));
    // A device that does not exist is silence, not an error.
    wptest::writeFile(dir.file("ok.wav"), wav(samples(100, 1), 1, 8000));
    EXPECT_FALSE(TAlsaSoundPlayer("no_such_device_anywhere").PlaySoundSync(dir.file("ok.wav")));
}

TEST(Sound, TheDeviceReceivesExactlyTheFilesSamples) {
    wptest::TempDir dir;
    struct Case { int channels, rate, frames; };
    for (const Case c : {Case{1, 8000, 300}, Case{2, 22050, 5000}}) {
        const std::string pcm = samples(c.frames, c.channels);
        const std::string file = dir.file("tone.wav");
        const std::string recorded = dir.file("out.raw");
        wptest::writeFile(file, wav(pcm, c.channels, c.rate));
        ASSERT_TRUE(TAlsaSoundPlayer("null").PlaySoundSync(file));
        ASSERT_TRUE(TAlsaSoundPlayer("file:FILE=" + recorded + ",FORMAT=raw").PlaySoundSync(file));
        EXPECT_EQ(wptest::readFile(recorded), pcm) << c.channels << " channels";
        DeleteFile(recorded);
    }
}

TEST(Sound, EightBitSamplesReachTheDeviceAsSixteenBitOnes) {
    wptest::TempDir dir;
    // Every byte value, then more than one write chunk of the player.
    std::string pcm;
    // 37 is odd, so 256 steps in a row pass through all byte values; i / 256 shifts each later
    // block so that no two neighbouring blocks are alike.
    for (int i = 0; i < 9001; ++i) pcm.push_back(static_cast<char>((i * 37 + i / 256) & 0xFF));
    const std::string file = dir.file("tone8.wav");
    const std::string recorded = dir.file("out8.raw");
    wptest::writeFile(file, wav(pcm, 1, 11025, 8));
    ASSERT_TRUE(TAlsaSoundPlayer("file:FILE=" + recorded + ",FORMAT=raw").PlaySoundSync(file));
    // Unsigned 8-bit: 0x80 is silence, each step is 256 in signed 16 bits.
    std::string expected;
    // Byte 0 becomes -32768 and 255 becomes 32512; putLE keeps the low 16 bits, which is the two's
    // complement form.
    for (unsigned char b : pcm) putLE(expected, static_cast<std::uint32_t>((b - 128) * 256), 2);
    const std::string played = wptest::readFile(recorded);
    EXPECT_EQ(played.size(), expected.size());
    // Compared through a bool so that a failure does not print 18002 bytes of sample data.
    EXPECT_TRUE(played == expected);
}

TEST(Sound, PlaySoundSyncGoesToTheInstalledPlayer) {
    wptest::TempDir dir;
    wptest::writeFile(dir.file("ORVtitle.wav"), wav(samples(10, 1), 1, 8000));
    wptest::TRecordingSoundPlayer player;
    EXPECT_TRUE(PlaySoundSync(dir.file("ORVtitle.wav")));
    EXPECT_FALSE(PlaySoundSync(dir.file("Exit.wav")));
    EXPECT_EQ(player.Played, (std::vector<std::string>{dir.file("ORVtitle.wav"), dir.file("Exit.wav")}));
}
