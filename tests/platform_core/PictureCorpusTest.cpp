// The pictures inside the RTF corpus: real JPEG files and Windows metafiles written by
// other programs must go through our decoders.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Canvas.h"
#include "platform/core/JPEG.h"
#include "platform/core/Metafile.h"
#include "platform/core/Streams.h"
#include "platform/testing/RecordingDevice.h"
#include "platform/testing/TestSupport.h"

namespace {

// A size of -1 means that the group doesn't state one. The data is already converted from hex to
// bytes.
struct Pict {
    std::string file, kind;
    int picw = -1, pich = -1;
    std::vector<std::uint8_t> data;
};

// The caller must pass a hex digit. Setting bit 0x20 turns capitals into small letters, so 'B' and
// 'b' both give 11.
int hexValue(char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10; }

// The number after a control word inside group (\picw but not \picwgoal), or -1.
int number(const std::string& group, const std::string& word) {
    // A match with no digit right after it is passed over and the search goes on, which is how
    // \picwgoal is told from \picw. A negative number is passed over as well, since '-' is no
    // digit.
    for (std::size_t at = group.find(word); at != std::string::npos; at = group.find(word, at + 1)) {
        std::size_t i = at + word.size();
        if (i >= group.size() || !std::isdigit(static_cast<unsigned char>(group[i]))) continue;
        int v = 0;
        // The value is capped at 1048576 on every step, so a long run of digits can't overflow
        // int; the digits beyond the cap are still consumed.
        for (; i < group.size() && std::isdigit(static_cast<unsigned char>(group[i])); ++i)
            v = std::min(v * 10 + (group[i] - '0'), 1 << 20);
        return v;
    }
    return -1;
}

// The hex data of every \jpegblip and \wmetafile8 group: control words and nested groups
// skipped, hex digits collected up to the group's end.
std::vector<Pict> corpusPictures() {
    std::vector<Pict> out;
    const std::filesystem::path root = std::filesystem::path(WP_CORPUS) / "rtf";
    // A missing folder gives an empty list, which the test turns into a skip instead of a failure.
    if (!std::filesystem::exists(root)) return out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".rtf") continue;
        const std::string s = wptest::readFile(entry.path().string());
        for (const std::string kind : {"jpegblip", "wmetafile8"}) {
            for (std::size_t at = s.find("\\" + kind); at != std::string::npos; at = s.find("\\" + kind, at + 1)) {
                Pict p;
                p.file = entry.path().filename().string();
                p.kind = kind;
                // The kind word stands inside the picture group, so the group's start is searched
                // backwards from it. The size words may come before or after the kind, hence the
                // whole group is kept for number().
                const std::size_t start = s.rfind("{\\pict", at);
                std::size_t j = at + 1 + kind.size();
                // Depth 0 is the picture group itself, whose opening brace is already behind.
                int depth = 0;
                int high = -1;
                while (j < s.size()) {
                    const char c = s[j];
                    if (c == '{') ++depth;
                    else if (c == '}') {
                        // The brace that closes the picture group ends the scan and leaves j on
                        // it; the brace of a nested group only lowers the depth.
                        if (depth-- == 0) break;
                    } else if (depth == 0 && c == '\\') {
                        // A control word is skipped with its number, because letters such as the
                        // "c" in \picw would otherwise be read as hex digits.
                        ++j;
                        while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '-')) ++j;
                        // The character that ended the word isn't consumed: it may be a brace or
                        // the next backslash and has to go through the tests above.
                        continue;
                    } else if (depth == 0 && std::isxdigit(static_cast<unsigned char>(c))) {
                        // The first digit of a pair waits in high until the second arrives, so 4
                        // and D give 4 * 16 + 13 = 0x4D. Line breaks between the two don't disturb
                        // the pair.
                        if (high < 0) high = hexValue(c);
                        else p.data.push_back(static_cast<std::uint8_t>(high * 16 + hexValue(c))), high = -1;
                    }
                    ++j;
                }
                const std::string group = s.substr(start, j - start);
                p.picw = number(group, "\\picw");
                p.pich = number(group, "\\pich");
                out.push_back(std::move(p));
            }
        }
    }
    return out;
}

}  // namespace

TEST(PictureCorpus, JPEGAndMetafilesFromOtherProgramsDecode) {
    const std::vector<Pict> pictures = corpusPictures();
    if (pictures.empty()) GTEST_SKIP() << "no corpus at " << WP_CORPUS;
    int jpegs = 0, metafiles = 0;
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.file + " " + p.kind);
        if (p.kind == "jpegblip") {
            const TJPEGResult r = decodeJPEG(p.data.data(), p.data.size());
            EXPECT_GT(r.Bitmap.Width(), 0);
            EXPECT_EQ(r.WarningCount, 0);
            const TJPEGResult eighth = decodeJPEG(p.data.data(), p.data.size(), jsEighth);
            // The reduced size is rounded up, as in (101 + 7) / 8 = 13.
            EXPECT_EQ(eighth.Bitmap.Width(), (r.Bitmap.Width() + 7) / 8);
            EXPECT_EQ(eighth.Bitmap.Height(), (r.Bitmap.Height() + 7) / 8);
            ++jpegs;
        } else {
            // As the RTF reader hands it over: a placeable header in front of the records.
            const std::int16_t w = static_cast<std::int16_t>(p.picw > 0 ? std::min(p.picw, 32767) : 100);
            // Both sizes are limited before the cast, since the box holds 16-bit values: 40000
            // becomes 32767 instead of turning negative. A missing or zero size becomes 100.
            const std::int16_t h = static_cast<std::int16_t>(p.pich > 0 ? std::min(p.pich, 32767) : 100);
            const auto header = placeableMetafileHeader(0, 0, w, h, 2540);
            std::string bytes(header.begin(), header.end());
            bytes.append(p.data.begin(), p.data.end());
            TMemoryStream in(bytes);
            TMetafile m;
            m.LoadFromStream(in);
            EXPECT_EQ(m.Width(), w);
            EXPECT_EQ(m.Height(), h);
            EXPECT_FALSE(m.Enhanced());
            TMemoryStream out;
            m.SaveToStream(out);
            // The header and records must come back byte for byte, including any data behind the
            // records.
            EXPECT_EQ(out.AsString(), bytes);
            // Played on a recording canvas, the picture draws something and ends cleanly.
            TRecordingDevice device;
            TCanvas canvas(device);
            canvas.StretchDraw(Rect(0, 0, 400, 300), m);
            EXPECT_FALSE(device.Calls().empty());
            // Without the header the records load too.
            TMemoryStream bare(std::string(p.data.begin(), p.data.end()));
            TMetafile plain;
            plain.LoadFromStream(bare);
            // An Inch of 0 marks a file that came without a placeable header.
            EXPECT_EQ(plain.Inch(), 0);
            ++metafiles;
        }
    }
    // Both kinds have to occur, so a corpus that has lost one of them fails here instead of
    // passing with half the checks.
    EXPECT_GT(jpegs, 0);
    EXPECT_GT(metafiles, 0);
}
