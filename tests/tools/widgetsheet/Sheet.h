// A contact sheet: labelled rows of pictures laid out top to bottom on one image.
#pragma once

#include <QImage>
#include <QList>
#include <QString>

class QWidget;

class Sheet
{
public:
    void heading(const QString &text);
    // One row: a label and pictures with captions below them.
    void row(const QString &label, const QList<QImage> &pictures, const QStringList &captions = {});
    // A widget grabbed as it paints now.
    static QImage grab(QWidget *widget);
    QImage render() const;

private:
    struct Row {
        QString label;
        QList<QImage> pictures;
        QStringList captions;
        bool heading = false;
    };
    QList<Row> m_rows;
};
