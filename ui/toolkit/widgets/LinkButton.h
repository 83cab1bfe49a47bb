// Flat hyperlink-like buttons: navy text that turns blue (and underlined) under the pointer, a
// pointing hand, the parent's background running on under them. LinkButton has an icon and an
// optional status icon; PlainLinkButton is text only. A button made from a bookmark drags it.
#pragma once

#include "foundation/Bookmark.h"

#include <QPixmap>
#include <QToolButton>

#include <functional>

// Starts the drag of a bookmark from a source widget. The history subsystem installs the one
// that offers the serialised bookmark; until then the bookmark's URL is dragged as text.
using BookmarkDragStarter = std::function<void(QWidget *source, const Bookmark &bookmark)>;
void setBookmarkDragStarter(BookmarkDragStarter starter);
void startBookmarkDrag(QWidget *source, const Bookmark &bookmark);

class PlainLinkButton : public QToolButton
{
public:
    PlainLinkButton(QWidget *parent, const QString &text, QObject *receiver, const char *slot, double sizeFactor = 1.0);
    PlainLinkButton(QWidget *parent, const QString &text, const QString &secondText, double sizeFactor = 1.0);
    PlainLinkButton(QWidget *parent, const QString &text, const Bookmark &bookmark, double sizeFactor = 1.0);

    Bookmark bookmark() const { return m_bookmark; }
    QString linkText() const { return m_text; }
    QString secondText() const { return m_secondText; }
    QSize sizeHint() const override { return minimumSizeHint(); }
    QSize minimumSizeHint() const override;

    static const QColor restColor;  // rgb(0, 0, 128)
    static const QColor hoverColor; // rgb(0, 102, 204)

protected:
    PlainLinkButton(QWidget *parent, const QString &text, const QString &secondText, const Bookmark &bookmark,
                    bool expanding, double sizeFactor);
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    // The parent's background picture under the button, else the Base colour.
    void drawBackground(QPainter *painter);
    // Pen and font for the text; underline under the pointer when asked.
    void setTextLook(QPainter *painter, bool underline);

    QString m_text;
    QString m_secondText;
    Bookmark m_bookmark;
    QPoint m_pressPosition;
};

class LinkButton : public PlainLinkButton
{
public:
    LinkButton(QWidget *parent, const QString &text, QObject *receiver, const char *slot, const QPixmap &pixmap,
               double sizeFactor = 1.0);
    LinkButton(QWidget *parent, const QString &text, const QString &secondText, const QPixmap &pixmap,
               double sizeFactor = 1.0);
    LinkButton(QWidget *parent, const QString &text, const Bookmark &bookmark, double sizeFactor = 1.0);

    void setMajorTitle(bool major);
    bool majorTitle() const { return m_majorTitle; }
    void setStatusPixmap(const QPixmap &pixmap);
    QPixmap statusPixmap() const { return m_statusPixmap; }
    QPixmap linkPixmap() const { return m_pixmap; }
    // The text box: from pixmap width + 10 to width - 6 (or before the status pixmap).
    QRect textBox() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_pixmap;
    QPixmap m_statusPixmap;
    bool m_majorTitle = false;
};
