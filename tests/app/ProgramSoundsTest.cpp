// The sounds shipped beside the program: the start screen's and the exit's. Each must be a
// short 22,050 Hz mono 16-bit PCM WAV that is audible and not clipped, so the player (which
// plays whatever libsndfile reads) gives what we made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The bytes of a WAV file are walked chunk by chunk into one of these, and the test judges the
// sound from it alone. Read turns true only once 16-bit sample data has been measured, so it is
// checked before the other fields.
struct TWave {
    int Channels = 0, Rate = 0, Bits = 0, Format = 0;
    std::size_t Frames = 0;
    int Peak = 0;   // largest sample magnitude
    bool Read = false;
};

// Works from the highest byte down, so bytes 0x22 0x56 give 0x5622, 22050. The caller keeps at + n
// within b; the unsigned cast stops bytes from 0x80 up being sign-extended.
std::uint32_t Le(const std::string& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + std::size_t(i)]);
    return v;
}

TWave ReadWave(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TWave w;
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return w;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const std::size_t size = Le(b, at + 4, 4);
        const std::size_t body = at + 8;
        // A chunk claiming more bytes than remain ends the walk, keeping what was already found.
        if (body + size > b.size()) break;
        // Must precede the data chunk, which is skipped while Bits and Channels are unset.
        if (id == "fmt " && size >= 16) {
            w.Format = int(Le(b, body, 2));
            w.Channels = int(Le(b, body + 2, 2));
            w.Rate = int(Le(b, body + 4, 4));
            w.Bits = int(Le(b, body + 14, 2));
        } else if (id == "data" && w.Bits == 16 && w.Channels > 0) {
            w.Frames = size / (2u * std::size_t(w.Channels));
            // Sign is restored from 16 bits before widening, so 0x8000 counts as 32768.
            for (std::size_t i = 0; i + 1 < size; i += 2)
                w.Peak = std::max(w.Peak, std::abs(int(static_cast<std::int16_t>(Le(b, body + i, 2)))));
            w.Read = true;
        }
        // Chunks start on even offsets: a 5-byte body advances 14 bytes, header and pad included.
        at = body + size + (size & 1);
    }
    return w;
}

TEST(ProgramSoundsTest, BothSoundsAreShortAudibleMonoWaves) {
    for (const char* name : {"ORVtitle.wav", "Exit.wav"}) {
        SCOPED_TRACE(name);
        const TWave w = ReadWave(std::string(WP_PROGRAM_RESOURCES) + "/" + name);
        ASSERT_TRUE(w.Read) << "no RIFF WAVE with a data chunk";
        EXPECT_EQ(w.Format, 1);   // PCM
        EXPECT_EQ(w.Channels, 1);
        EXPECT_EQ(w.Rate, 22050);
        EXPECT_EQ(w.Bits, 16);
        const double seconds = double(w.Frames) / w.Rate;
        EXPECT_GT(seconds, 0.2);
        EXPECT_LT(seconds, 1.5);
        // Integer limits: the peak must lie from 3277 to 29489.
        EXPECT_GT(w.Peak, 32767 / 10) << "too quiet to hear";
        EXPECT_LT(w.Peak, 32767 * 9 / 10) << "loud enough to clip";
    }
}

}  // namespace
