// Disabled icons as flat silhouettes in the palette's dark colour instead of Qt's embossed grey.
#pragma once

#include <QIcon>
#include <QPalette>
#include <QPixmap>

class QWidget;

class OmbrelIconFactory
{
public:
    virtual ~OmbrelIconFactory() = default;

    // A new pixmap for the icon, or a null pixmap to let Qt make it: only disabled pixmaps in
    // the Off state are made here (the silhouette of the Normal, Off pixmap of the same size).
    // A request made while a disabled pixmap is being made gets null.
    virtual QPixmap createPixmap(const QIcon &icon, const QSize &size, QIcon::Mode mode,
                                 QIcon::State state);

    // Every fully opaque pixel that is neither white nor silver (192,192,192) becomes the
    // palette's Dark colour; every other pixel becomes fully transparent (value 0).
    static QPixmap generateDisabledPixmap(const QPixmap &pixmap, const QPalette &colours);
    static QImage generateDisabledImage(const QImage &image, const QColor &dark);

    // The factory that icon painting asks first (none until the start-up installs one; not
    // owned), and the widget whose palette gives the dark colour (the application's palette
    // while there is none).
    static void installDefaultFactory(OmbrelIconFactory *factory);
    static OmbrelIconFactory *defaultFactory();
    static void setMainWidget(QWidget *widget);

    // The icon's pixmap as Qt would give it, asking the installed factory first.
    static QPixmap pixmap(const QIcon &icon, const QSize &size, QIcon::Mode mode, QIcon::State state);
};
