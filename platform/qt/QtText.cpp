#include "platform/qt/QtText.h"

#include <QStringDecoder>
#include <QStringEncoder>

QString cpToQString(std::string_view bytes) {
    QStringDecoder decoder("windows-874");
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string qStringToCp(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    QStringEncoder encoder("windows-874");
    // Encode character by character so that an unmappable one is dropped, not replaced.
    for (QChar ch : text) {
        QByteArray b = encoder.encode(QStringView(&ch, 1));
        if (b.size() == 1 && !(b[0] == '?' && ch != QLatin1Char('?'))) out.push_back(b[0]);
    }
    return out;
}
