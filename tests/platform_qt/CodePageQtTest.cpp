#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QStringEncoder>

#include <string>

#include "platform/core/CodePage.h"
#include "platform/qt/QtText.h"

// The core's table must agree with Qt's converter, so text drawn, measured or pasted through
// Qt comes back as the same bytes.
TEST(CodePageQt, TheTableMapsAsQtsConverterBothWays) {
    QStringDecoder decoder("windows-874");
    ASSERT_TRUE(decoder.isValid());
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const QString s = decoder.decode(QByteArrayView(&c, 1));
        ASSERT_EQ(s.size(), 1) << b;
        EXPECT_EQ(s[0].unicode(), CodePageToUnicode(static_cast<unsigned char>(b))) << b;
    }
    QStringEncoder encoder("windows-874", QStringConverter::Flag::Stateless);
    for (char32_t u = 0; u < 0x10000; ++u) {
        if (u >= 0xD800 && u < 0xE000) continue;
        const QChar ch(static_cast<char16_t>(u));
        const QByteArray r = encoder.encode(QStringView(&ch, 1));
        // Qt writes "?" for a character the page lacks, or nothing for an ignorable one.
        const int qt = (r.size() == 1 && (r[0] != '?' || u == '?')) ? static_cast<unsigned char>(r[0]) : -1;
        ASSERT_EQ(UnicodeToCodePage(u), qt) << static_cast<unsigned>(u);
    }
}

TEST(CodePageQt, TextCrossesTheBoundaryUnchanged) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(qStringToCp(cpToQString(all)), all);
    EXPECT_EQ(cpToQString("\xA1\xD4\xE8\xA7"), QString::fromUtf8("\u0E01\u0E34\u0E48\u0E07"));
    EXPECT_EQ(qStringToCp(QString::fromUtf8("a\u00E9\U0001F600b")), "ab");
}
