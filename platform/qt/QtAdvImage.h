// A picture view: shows a GIF, JPEG or BMP file stretched to fit with its ratio kept and
// centred, animating a GIF on a timer; a file that does not decode shows nothing.
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>
#include <string>

#include "platform/core/Classes.h"

class TGIFImage;
class TTimer;
class TBitmap;

QImage BitmapToQImage(const TBitmap& bitmap);

class TAdvImage : public QWidget {
public:
    explicit TAdvImage(QWidget* parent = nullptr);
    ~TAdvImage() override;

    // The file shown ("" shows nothing).
    void SetImageName(const std::string& path);
    const std::string& ImageName() const { return FName; }
    bool HasPicture() const { return !FImage.isNull(); }
    const QImage& CurrentImage() const { return FImage; }
    // The rectangle the picture is drawn into.
    QRect PictureRect() const;
    bool Animating() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void NextFrame();
    std::string FName;
    QImage FImage;
    std::unique_ptr<TGIFImage> FGif;
    TComponentPtr<TComponent> FOwner;
    TTimer* FTimer = nullptr;
};
