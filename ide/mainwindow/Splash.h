// The picture window shown while the IDE starts: the product picture in a one-pixel frame, the
// start-up's progress line and the release's notice line, centred on the screen.
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QString>

class QTimer;

class Splash : public QLabel
{
    Q_OBJECT

public:
    // timeout: milliseconds until the splash hides itself (0: it stays until it is deleted);
    // an empty message shows "Initializing...". The flag has no effect.
    Splash(QWidget *parent, const QPixmap &pixmap, unsigned int timeout, const QString &message, bool flag);
    // The picture is read from the file, its format recognised from its contents.
    Splash(QWidget *parent, const QString &pixmapFile, unsigned int timeout, const QString &message, bool flag);
    ~Splash() override;

    void initialize(const QPixmap &pixmap, bool flag, unsigned int timeout);

    QString status() const { return m_status; }
    QTimer *timer() const { return m_timer; }
    // Paints the line at once (the start-up does not return to the event loop meanwhile).
    void setStatus(const QString &text);
    // One fade-in step when "Environment/Splash Screen" is 1; the picture is not used.
    void addPixmap(const QPixmap *pixmap);

public slots:
    void timeout();

protected:
    void paintEvent(QPaintEvent *event) override;
    virtual void drawContents(QPainter *painter);

private:
    static int splashSetting();
    void paintNow();

    QString m_status;
    QTimer *m_timer = nullptr;
};

// The one splash of the start-up; null when there is none.
extern Splash *splash;
