#include "platform/qt/QtPrinter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>

#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

// Draws through the printer's painter while a document is open; measures at any time.
class TQtPrinter::TDevice : public TQtPainterDevice {
public:
    // A layout measured on the screen is drawn here with the font's advances at the
    // printer's resolution inside each word, so letters do not drift apart or together.
    explicit TDevice(TQtPrinter& owner) : FOwner(owner) { OwnLetterSpacing = true; }
    std::int32_t GetDeviceCaps(int index) const override { return FOwner.DeviceCaps(index); }

protected:
    QPainter* BeginPaint() override { return FOwner.FPainter.isActive() ? &FOwner.FPainter : nullptr; }
    void EndPaint(QPainter*) override {}
    bool CanInvert() const override { return false; }

private:
    TQtPrinter& FOwner;
};

namespace {

// Qt's PDF writer does not report failed writes (a full disk, the user's file-size limit)
// and ends the document as if all went well. A whole file ends with "%%EOF" after the
// offset of its cross-reference table, and that offset holds the table.
bool PdfIsWhole(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const qint64 size = f.size();
    const qint64 tailStart = std::max<qint64>(0, size - 64);
    if (!f.seek(tailStart)) return false;
    const QByteArray tail = f.read(size - tailStart);
    const qsizetype start = tail.lastIndexOf("startxref");
    if (start < 0 || !tail.trimmed().endsWith("%%EOF")) return false;
    const QByteArray number = tail.mid(start + 9).trimmed().split('\n').value(0).trimmed();
    bool ok = false;
    const qint64 xref = number.toLongLong(&ok);
    if (!ok || xref <= 0 || xref >= tailStart + start) return false;
    return f.seek(xref) && f.read(4) == "xref";
}

}  // namespace

TQtPrinter::TQtPrinter(const std::string& pdfPath, bool alwaysPdf) {
    FPdf = alwaysPdf || QPrinterInfo::defaultPrinter().isNull();
    if (FPdf) {
        FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        FPrinter->setOutputFormat(QPrinter::PdfFormat);
        FPrinter->setOutputFileName(QString::fromStdString(pdfPath));
        FPdfPath = pdfPath;
    } else {
        FPrinter = std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    }
    FDevice = std::make_unique<TDevice>(*this);
    FCanvas = std::make_unique<TCanvas>(*FDevice);
}

TQtPrinter::~TQtPrinter() {
    if (FPainter.isActive()) FPainter.end();
    DropPartialFile();
}

void TQtPrinter::DropPartialFile() {
    if (FPartialPath.empty()) return;
    QFile::remove(QString::fromStdString(FPartialPath));
    FPartialPath.clear();
}

std::int32_t TQtPrinter::DeviceCaps(int index) const {
    const int res = FPrinter->resolution();
    const QPageLayout layout = FPrinter->pageLayout();
    const QRect paper = layout.fullRectPixels(res);
    const QRect page = layout.paintRectPixels(res);
    switch (index) {
        case TECHNOLOGY: return DT_RASPRINTER;
        case LOGPIXELSX:
        case LOGPIXELSY: return res;
        case HORZRES: return page.width();
        case VERTRES: return page.height();
        case PHYSICALWIDTH: return paper.width();
        case PHYSICALHEIGHT: return paper.height();
        case PHYSICALOFFSETX: return page.x() - paper.x();
        case PHYSICALOFFSETY: return page.y() - paper.y();
        default: return 0;
    }
}

void TQtPrinter::DoBeginDoc() {
    FailWritesPastTheFileSizeLimit();
    FPrinter->setDocName(QString::fromStdString(Title()));
    FPrinter->setCopyCount(Copies());
    FCanvas->Font().SetPixelsPerInch(FPrinter->resolution());
    if (FPdf) {
        // The print dialog may have chosen another file for this job.
        if (const QString chosen = FPrinter->outputFileName(); !chosen.isEmpty()) FPdfPath = chosen.toStdString();
        // A unique file in the target's directory, so that EndDoc's rename stays on one
        // file system.
        const QString target = QString::fromStdString(FPdfPath);
        QTemporaryFile partial(QFileInfo(target).absoluteDir().filePath(QFileInfo(target).fileName() + ".XXXXXX"));
        partial.setAutoRemove(false);
        if (!partial.open()) throw EPrinter("The printer could not start the document: cannot write " + FPdfPath);
        FPartialPath = partial.fileName().toStdString();
        partial.close();
        FPrinter->setOutputFileName(partial.fileName());
    }
    if (!FPainter.begin(FPrinter.get())) {
        DropPartialFile();
        if (FPdf) FPrinter->setOutputFileName(QString::fromStdString(FPdfPath));
        throw EPrinter("The printer could not start the document");
    }
}

void TQtPrinter::DoNewPage() {
    if (!FPrinter->newPage()) throw EPrinter("The printer could not start a new page");
}

void TQtPrinter::DoEndDoc() {
    const bool ended = FPainter.end();
    if (FPartialPath.empty()) {
        if (!ended) throw EPrinter("The printer could not finish the document");
        return;
    }
    // The next job goes to the target again, whatever becomes of this one.
    const QString partial = QString::fromStdString(FPartialPath);
    FPrinter->setOutputFileName(QString::fromStdString(FPdfPath));
    if (!ended) {
        DropPartialFile();
        throw EPrinter("The printer could not finish the document");
    }
    // Replaces an older file of that name only now that the new one is complete.
    if (!PdfIsWhole(partial) || std::rename(FPartialPath.c_str(), FPdfPath.c_str()) != 0) {
        DropPartialFile();
        throw EPrinter("The printer could not finish the document: cannot write " + FPdfPath);
    }
    FPartialPath.clear();
}

void TQtPrinter::DoAbort() {
    FPrinter->abort();
    if (FPainter.isActive()) FPainter.end();
    DropPartialFile();
    if (FPdf) FPrinter->setOutputFileName(QString::fromStdString(FPdfPath));
}

std::unique_ptr<TPrinter> InstallQtPrinter(const std::string& pdfPath) {
    return SetPrinter(std::make_unique<TQtPrinter>(pdfPath));
}

std::string DefaultPrintPdfPath() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty() || !QDir(dir).exists()) dir = QDir::homePath();
    return QDir(dir).filePath(QStringLiteral("QV Word print.pdf")).toStdString();
}
