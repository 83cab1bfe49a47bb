// The one way every subsystem asks the user: OmbrelMessageBox::popup, a modal box on the dialog
// frame with a coloured title strip, the message, the standard button bar and, for questions
// the user may suppress, a "&Show this dialog next time" check box bound to a Boolean setting.
// In a program without a GUI, popup writes the message to the standard error stream and takes
// the default answer: no widget is made.
#pragma once

#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/toolkit/widgets/OmbrelLabel.h"

#include <QPixmap>
#include <QString>

#include <functional>

class PropertyValue;
class QCheckBox;
class QVBoxLayout;

// The title strip: the level's gradient across, its picture at the left, the heading after it.
class MessageBoxTitleLabel : public OmbrelLabel
{
    Q_OBJECT

public:
    MessageBoxTitleLabel(const QString &text, QWidget *parent, bool bold);

    // Also keeps the gradient for the strip; a gradient without a fill number paints nothing.
    void setStripGradient(const OmbrelLinearGradient &gradient);
    void setTitlePixmap(const QPixmap &pixmap);
    QPixmap titlePixmap() const { return m_pixmap; }
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    OmbrelLinearGradient m_gradient;
    QPixmap m_pixmap;
};

class OmbrelMessageBox : public OmbrelDialog
{
    Q_OBJECT

public:
    // The level: the title strip's gradient and picture. Other values count as NoIcon (the fixed
    // underlying type makes any int a value of it).
    enum Icon : int { NoIcon = 0, Information = 1, Warning = 2, Critical = 3, Question = 4, Success = 5 };

    // What a popup call asked, for a handler that stands in for the box (automated runs and
    // tests). `text` is the heading and `informativeText` the message.
    struct Request {
        Icon icon;
        QWidget *parent;
        QString caption;
        QString text;
        QString informativeText;
        int buttons[3];
        PropertyValue *setting;
    };

    // Asks the user. Level, parent (may be null), window caption, heading (empty: no title
    // strip), message text, three button specifications (OmbrelDialog codes and flags; 0 for
    // none) and an optional Boolean setting. With the setting: a button flagged
    // AutoAnswerIfTrue answers at once, showing nothing, while the setting is true; one flagged
    // AutoAnswerIfFalse while it is false; otherwise the box shows the check box and every
    // button click stores the answer. Returns the code of the button pressed; closing the box
    // or Escape gives the escape button's code, or 0 without one. Without a GUI application the
    // heading and text go to the standard error stream and the Default button's code (else the
    // first button's) is the answer.
    static int popup(Icon level, QWidget *parent, const QString &caption, const QString &heading, const QString &text,
                     int button0, int button1 = 0, int button2 = 0, PropertyValue *setting = nullptr);

    // Replaces the box by a function (automated runs and tests); an empty function restores
    // the box. Auto-answers are given before the function is asked.
    static void setHandler(std::function<int(const Request &)> handler);

    // The box popup shows; `polarity` is the code of the AutoAnswerIfFalse button, 0 for none.
    OmbrelMessageBox(const QString &caption, const QString &heading, const QString &text, Icon level, int button0,
                     int button1, int button2, PropertyValue *setting, int polarity, QWidget *parent = nullptr,
                     const char *name = nullptr, bool modal = true, Qt::WindowFlags flags = Qt::WindowFlags());
    // A modal box with one Ok button, no setting, heading or text.
    explicit OmbrelMessageBox(QWidget *parent, const char *name = nullptr);

    // The low byte of the first specification that has any bit of the mask, else 0.
    static int defaultOf(int button0, int button1, int button2, int mask);

    void setLevel(Icon level);
    void setTitle(const QString &heading);
    void setTitlePixmap(const QPixmap &pixmap);
    void setText(const QString &text);
    QString text() const;
    void setTextFormat(Qt::TextFormat format);
    Qt::TextFormat textFormat() const;
    void addMainWidget(QWidget *widget, int stretch = 0);

    MessageBoxTitleLabel *titleLabel() const { return m_titleLabel; }
    OmbrelLabel *textLabel() const { return m_textLabel; }
    // The check box, or null without a setting.
    QCheckBox *checkBox() const { return m_checkBox; }

public slots:
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void buttonClicked(int index) override;

private:
    void init(int button0, int button1, int button2, PropertyValue *setting, int polarity);

    OmbrelLabel *m_textLabel = nullptr;
    QVBoxLayout *m_mainLayout = nullptr;
    MessageBoxTitleLabel *m_titleLabel = nullptr;
    QCheckBox *m_checkBox = nullptr;
    PropertyValue *m_setting = nullptr;
    int m_polarity = 0;
};

// A plain box whose buttons are a set of bits, shown in this order: 0x1 "&Yes", 0x2 "Yes to
// &All", 0x4 "&OK", 0x8 "&Retry", 0x10 "&No", 0x20 "No to A&ll", 0x40 "&Ignore", 0x80 "I&gnore
// All", 0x100 "&Cancel". exec() gives the bit of the button pressed; closing or Escape gives 0.
class OmbrelCheckMessageBox : public QDialog
{
    Q_OBJECT

public:
    OmbrelCheckMessageBox(QWidget *parent, const QString &caption, const QString &text, const QPixmap &picture,
                          int buttons, int defaultButton);

    static int exec(QWidget *parent, const QString &caption, const QString &text, const QPixmap &picture,
                    int buttons, int defaultButton);
    // exec with the style's warning picture.
    static int warning(QWidget *parent, const QString &caption, const QString &text, int buttons,
                       int defaultButton);
    using QDialog::exec;

protected slots:
    void buttonClicked(int button);
};
