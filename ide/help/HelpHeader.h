// The strip above a help page: the page title in large type under a breadcrumb of the pages
// that lead to it in the table of contents, each a link.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QList>
#include <QRect>
#include <QStringList>

class HelpHeader : public QFrame
{
    Q_OBJECT

public:
    HelpHeader(QWidget *parent = nullptr, const char *name = nullptr);

    static QColor hoverColor() { return QColor(19, 100, 196); }

    virtual void setTitle(const QString &title);
    QString title() const { return m_title; }
    // Title and URL pairs from the top of the contents down to this page; a path of fewer than
    // two pairs is padded by repeating its first pair.
    virtual void setPath(const QStringList &path);
    QStringList path() const { return m_path; }
    const QList<QRect> &linkRects() const { return m_links; }
    int hoveredLink() const { return m_hover; }
    const QFont &titleFont() const { return m_titleFont; }
    const QFont &linkFont() const { return m_linkFont; }

signals:
    void linkClicked(const QString &url);
    void linkHighlighted(const QString &url);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void computeLinks();
    void hoverAt(const QPoint &pos);

    QStringList m_path;
    QList<QRect> m_links;
    QString m_title;
    QFont m_titleFont;
    QFont m_linkFont;
    QFontMetrics m_titleMetrics;
    QFontMetrics m_linkMetrics;
    int m_hover = -1;
};
