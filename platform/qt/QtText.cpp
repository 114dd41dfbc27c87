#include "platform/qt/QtText.h"

#include "platform/core/CodePage.h"

// The core's table is the one conversion; the Qt tests check that it maps as Qt's own
// "windows-874" converter does.
QString cpToQString(std::string_view bytes) {
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char ch : bytes) out.append(QChar(static_cast<char16_t>(CodePageToUnicode(static_cast<unsigned char>(ch)))));
    return out;
}

std::string qStringToCp(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    // Every character of the code page is a single UTF-16 unit; surrogates have no byte.
    for (const QChar ch : text) {
        const int b = UnicodeToCodePage(ch.unicode());
        if (b >= 0) out.push_back(static_cast<char>(b));
    }
    return out;
}

QValidator::State TCodePageValidator::validate(QString& input, int& pos) const {
    QString kept;
    kept.reserve(input.size());
    int keptPos = 0;
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (UnicodeToCodePage(input[i].unicode()) < 0) continue;
        kept.append(input[i]);
        if (i < pos) ++keptPos;
    }
    if (kept.size() != input.size()) {
        input = kept;
        pos = keptPos;
    }
    return Acceptable;
}
