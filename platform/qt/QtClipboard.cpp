/*
 * Moves RTF, text and bitmaps between the program's byte strings and TBitmap pixels and Qt's MIME
 * data. SetContent builds one QMimeData with the formats it was given and hands it to the system
 * clipboard; the getters read the clipboard afresh at each call. Only the text-or-RTF flag is
 * cached: Refresh recomputes it at construction, after SetContent and on each change signal.
 */
#include "platform/qt/QtClipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSize>
#include <QVariant>
#include <cstring>

#include "platform/core/Bitmap.h"
#include "platform/core/Graphic.h"
#include "platform/qt/QtText.h"

namespace {

// In order of preference: GetRtf returns the first of these that is present.
constexpr const char* RtfFormats[] = {"text/rtf", "Rich Text Format", "application/rtf"};

// Other programs get the bytes without the zeros the program's writers append.
QByteArray withoutTrailingZeros(const std::string& s) {
    // Only zeros at the end go: "ab\0\0" becomes two bytes, zeros inside stay, and a string of
    // nothing but zeros becomes empty.
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == '\0') --n;
    return QByteArray(s.data(), static_cast<qsizetype>(n));
}

QClipboard* systemClipboard() { return QGuiApplication::clipboard(); }

QImage imageOf(const TBitmap& b) {
    QImage img(b.Width(), b.Height(), QImage::Format_ARGB32);
    if (img.isNull()) return img;
    // The pixels are only read through this cast. Rows are copied one by one because the two
    // images may pad their rows differently.
    auto& bitmap = const_cast<TBitmap&>(b);
    for (std::int32_t y = 0; y < b.Height(); ++y)
        std::memcpy(img.scanLine(y), bitmap.ScanLine(y), static_cast<std::size_t>(b.Width()) * sizeof(TPixel));
    return img;
}

}  // namespace

TQtClipboard::TQtClipboard() {
    FChanged = QObject::connect(systemClipboard(), &QClipboard::dataChanged, [this] { Refresh(); });
    Refresh();
}

// The lambda captures this and has no context object to end the connection, so it must be cut
// here.
TQtClipboard::~TQtClipboard() { QObject::disconnect(FChanged); }

void TQtClipboard::Refresh() {
    const QMimeData* m = systemClipboard()->mimeData();
    bool has = false;
    if (m) {
        has = m->hasText();
        for (const char* f : RtfFormats) has = has || m->hasFormat(QString::fromLatin1(f));
    }
    FHasTextOrRtf = has;
}

void TQtClipboard::SetContent(const TClipboardContent& content) {
    auto mime = std::make_unique<QMimeData>();
    if (content.Rtf) {
        const QByteArray rtf = withoutTrailingZeros(*content.Rtf);
        mime->setData(QStringLiteral("text/rtf"), rtf);
        mime->setData(QStringLiteral("Rich Text Format"), rtf);
    }
    if (content.Text) mime->setText(cpToQString(withoutTrailingZeros(*content.Text).toStdString()));
    if (const auto* b = dynamic_cast<const TBitmap*>(content.Picture.get()); b && !b->Empty()) {
        const QImage img = imageOf(*b);
        if (!img.isNull()) mime->setImageData(img);
    }
    // The clipboard takes ownership of the data, hence release(). Content with no usable format
    // still replaces what was there.
    systemClipboard()->setMimeData(mime.release());
    Refresh();
}

std::optional<std::string> TQtClipboard::GetRtf() {
    const QMimeData* m = systemClipboard()->mimeData();
    if (!m) return std::nullopt;
    for (const char* f : RtfFormats) {
        const QString name = QString::fromLatin1(f);
        if (!m->hasFormat(name)) continue;
        const QByteArray data = m->data(name);
        return std::string(data.constData(), static_cast<std::size_t>(data.size()));
    }
    return std::nullopt;
}

std::optional<std::string> TQtClipboard::GetText() {
    const QMimeData* m = systemClipboard()->mimeData();
    if (!m || !m->hasText()) return std::nullopt;
    const QString text = m->text();
    std::string bytes = qStringToCp(text);
    // Text of which the code page holds nothing (emoji, CJK) is no text the document can
    // take: pasted, it would only delete the selection, which typing it leaves.
    if (bytes.empty() && !text.isEmpty()) return std::nullopt;
    return bytes;
}

// True does not promise a picture: GetPicture still returns null for an image that is too large or
// cannot be converted.
bool TQtClipboard::HasPicture() {
    const QMimeData* m = systemClipboard()->mimeData();
    return m && m->hasImage();
}

std::unique_ptr<TGraphic> TQtClipboard::GetPicture() {
    const QMimeData* m = systemClipboard()->mimeData();
    if (!m || !m->hasImage()) return nullptr;
    const QImage source = qvariant_cast<QImage>(m->imageData());
    if (source.isNull()) return nullptr;
    // 64-bit sides keep the product from wrapping: 50000 x 50000 is 2500000000, beyond a 32-bit
    // int. Checking before the conversion avoids copying an oversized image.
    const std::int64_t w = source.width(), h = source.height();
    if (w > MaxBitmapSide || h > MaxBitmapSide || w * h > MaxBitmapPixels) return nullptr;
    const QImage img = source.convertToFormat(QImage::Format_ARGB32);
    if (img.isNull()) return nullptr;
    auto bitmap = std::make_unique<TBitmap>(img.width(), img.height());
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(bitmap->ScanLine(y), img.constScanLine(y), static_cast<std::size_t>(img.width()) * sizeof(TPixel));
    return bitmap;
}

void InstallQtClipboard() {
    // Static, so the pointer given to SetClipboard stays valid after this returns; a later call
    // passes the same object.
    static TQtClipboard clipboard;
    SetClipboard(&clipboard);
}
