// The About box: the splash picture with the product name, the full release and build number
// and the copyright notice written over it.
#pragma once

#include <QDialog>

class QPushButton;
class QTextEdit;

class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget *parent = nullptr);

    // The rich text of the version area.
    static QString versionText();
    // The build's number: the build date with its daily sequence (ten digits), a point and the
    // build number in five digits.
    static QString buildNumberText();
    // Where the button and the text sit over a picture of that size.
    static QRect buttonGeometry(QSize picture);
    static QRect textGeometry(QSize picture);
};
