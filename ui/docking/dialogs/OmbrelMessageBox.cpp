/*
 * Asks the user a question and returns the code of the chosen button. popup first tries to answer
 * without a box, from a boolean setting, then from an installed handler, then by the headless
 * routine when there is no QApplication; only after that does it run a modal box. That box fills
 * the parts of OmbrelDialog with a title strip, a text, the buttons and, when a setting is given,
 * a check box whose state buttonClicked writes back for the next popup. A second, independent
 * dialog at the end takes its buttons as a bit mask and returns the bit clicked.
 */
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include "foundation/CheckedFile.h"
#include "foundation/QTxHost.h"
#include "foundation/images/ImageGetters.h"
#include "properties/PropertyValue.h"
#include "ui/toolkit/widgets/OmbrelFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Holds an empty function until setHandler is called, and popup tests for that.
std::function<int(const OmbrelMessageBox::Request &)> &handler()
{
    static std::function<int(const OmbrelMessageBox::Request &)> h;
    return h;
}

// The title strip of each level: a numbered gradient and a 32 x 32 picture.
struct LevelRow
{
    // 0 stands for no gradient.
    int gradient;
    // A function rather than a pixmap, because this table is set up before the application object
    // exists and a QPixmap needs that object.
    QPixmap *(*picture)();
};

// Indexed by the Icon value, so the rows must keep the order of that enumeration.
const LevelRow levelRows[] = {
    {0, nullptr},                         // NoIcon
    {40, getshield_i_blue_32Pixmap},      // Information
    {41, getshield_1_yellow_32Pixmap},    // Warning
    {42, getshield_x_red_32Pixmap},       // Critical
    {40, getshield_7_blue_32Pixmap},      // Question
    {36, getshield_tick_green_32Pixmap},  // Success
};

// CustomizeWindowHint switches off the default decorations, leaving just those listed: a title,
// the system menu and a close button, with no minimize or maximize button.
const Qt::WindowFlags boxFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                 | Qt::WindowCloseButtonHint;

} // namespace

// ---- MessageBoxTitleLabel ---------------------------------------------------------------

MessageBoxTitleLabel::MessageBoxTitleLabel(const QString &text, QWidget *parent, bool bold)
    : OmbrelLabel(text, parent)
{
    setIndent(20);
    QFont f = font();
    // Fonts sized in pixels report -1 here and are not enlarged.
    if (f.pointSize() > 0)
        f.setPointSize(int(f.pointSize() * 1.5));
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    setFont(f);
}

void MessageBoxTitleLabel::setStripGradient(const OmbrelLinearGradient &gradient)
{
    // A copy is kept because paintEvent draws the strip itself and calls QLabel's painting
    // directly, bypassing that of OmbrelLabel.
    m_gradient = gradient;
    setGradient(gradient);
}

void MessageBoxTitleLabel::setTitlePixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
    // The picture is drawn from x = 10, so this leaves 10 pixels between it and the text: a
    // 32-pixel picture ends at 42 and the text starts at 52. A null pixmap has width 0 and
    // restores the plain indent of 20.
    setIndent(pixmap.width() + 20);
    update();
}

QSize MessageBoxTitleLabel::minimumSizeHint() const
{
    QSize size = QLabel::minimumSizeHint();
    // Adds the indent so that layouts reserve room for the picture beside the heading; a negative
    // width means no hint and is passed on as it is.
    if (size.width() >= 0)
        size.rwidth() += indent();
    return size;
}

void MessageBoxTitleLabel::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before QLabel opens its own, as a widget can have only
        // one active painter at a time.
        QPainter p(this);
        if (m_gradient.fill() != 0)
            m_gradient.drawGradientAcross(&p, contentsRect());
        // Centred vertically: in a strip 50 high a 32-pixel picture starts at y = 9.
        if (!m_pixmap.isNull())
            p.drawPixmap(10, (height() - m_pixmap.height()) / 2, m_pixmap);
    }
    // The text as a label draws it, after the indent; the strip is already painted.
    QLabel::paintEvent(event);
}

// ---- OmbrelMessageBox -------------------------------------------------------------------

int OmbrelMessageBox::popup(Icon level, QWidget *parent, const QString &caption, const QString &heading,
                            const QString &text, int button0, int button1, int button2, PropertyValue *setting)
{
    // The setting can answer in place of the user. With Yes|AutoAnswerIfFalse as a button and a
    // setting that is false, popup returns 3 (Yes) and shows nothing.
    const int ifTrue = defaultOf(button0, button1, button2, AutoAnswerIfTrue);
    const int ifFalse = defaultOf(button0, button1, button2, AutoAnswerIfFalse);
    if (ifTrue != 0 && setting && setting->toBool())
        return ifTrue;
    if (ifFalse != 0 && setting && !setting->toBool())
        return ifFalse;

    // Asked after the automatic answers, so a handler sees only questions the setting left open,
    // and before the application check, so it also works without widgets.
    if (handler())
        return handler()({level, parent, caption, heading, text, {button0, button1, button2}, setting});

    // Widgets can exist only under a QApplication; a core application, a QGuiApplication or no
    // application at all ends up here.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // No user to ask: the same answer as the checked files' questions give, with the
        // heading and the text both written out. An absent first button shows as Ok.
        const QString message = heading.isEmpty() ? text : text.isEmpty() ? heading : heading + u'\n' + text;
        return QTx::QCheckedFile::standardHeadlessWarning(nullptr, caption, heading, message,
                                                          button0 == 0 ? int(Ok) : button0, button1, button2);
    }

    // ifFalse doubles as the polarity: when a button answers for a false setting, true must mean
    // that the box is shown.
    auto *box = new OmbrelMessageBox(caption, heading, text, level, button0, button1, button2, setting, ifFalse,
                                     parent, nullptr, true);
    // exec() suspends this attribute while it runs, fetches the result and then deletes the box,
    // so the box must be on the heap and must not be used afterwards.
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box->exec();
}

// An empty function removes the handler and brings the boxes back.
void OmbrelMessageBox::setHandler(std::function<int(const Request &)> h)
{
    handler() = std::move(h);
}

OmbrelMessageBox::OmbrelMessageBox(const QString &caption, const QString &heading, const QString &text, Icon level,
                                   int button0, int button1, int button2, PropertyValue *setting, int polarity,
                                   QWidget *parent, const char *name, bool modal, Qt::WindowFlags flags)
    : OmbrelDialog(parent, name, modal, nullptr, QSize(-1, -1), flags | boxFlags)
{
    // Must come first, as the setters below work on the labels made there. The caption then
    // replaces any that the base class took from the catalogue.
    init(button0, button1, button2, setting, polarity);
    setWindowTitle(caption);
    setText(text);
    setLevel(level);
    setTitle(heading);
}

OmbrelMessageBox::OmbrelMessageBox(QWidget *parent, const char *name)
    : OmbrelDialog(parent, name, true, nullptr, QSize(-1, -1), boxFlags)
{
    // A box with a single Ok button; text, level and heading are left to the setters.
    init(Ok, 0, 0, nullptr, 0);
}

// The order of the calls to headerPart, mainPart, buttonPart and optionPart fixes the order of the
// rows. It also installs the header and main layouts, so it runs once per box, from a constructor.
void OmbrelMessageBox::init(int button0, int button1, int button2, PropertyValue *setting, int polarity)
{
    m_setting = setting;
    m_titleLabel = new MessageBoxTitleLabel(QString(), headerPart(), false);
    m_titleLabel->setFixedHeight(50);
    // Stays hidden until setTitle receives a heading that is not empty.
    m_titleLabel->hide();
    auto *headerLayout = new QHBoxLayout(headerPart());
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(m_titleLabel, 100);

    m_textLabel = new OmbrelLabel(mainPart());
    m_textLabel->setMinimumWidth(350);
    m_textLabel->setWordWrap(true);
    m_mainLayout = new QVBoxLayout(mainPart());
    m_mainLayout->setContentsMargins(20, 20, 20, 20);
    m_mainLayout->addWidget(m_textLabel, 100);

    m_polarity = polarity;
    // Creates the part without a size grip; createButtonBar would ask for one, but finds the part
    // already made.
    buttonPart(false);
    createButtonBar(button0, button1, button2, 0);

    if (m_setting) {
        // Made after the button part, so the check box row lies below the buttons.
        OmbrelFrame *options = optionPart(false);
        m_checkBox = new QCheckBox(tr("&Show this dialog next time"), options);
        // Starts checked, so the box keeps appearing unless the user clears it.
        m_checkBox->setChecked(true);
        auto *layout = new QHBoxLayout(options);
        layout->setContentsMargins(8, 8, 8, 8);
        layout->setSpacing(8);
        layout->addSpacing(8);
        layout->addWidget(m_checkBox);
        layout->addStretch(100);
    }
}

// The first specification with the flag wins, and its flags are stripped: 0x803 with the mask
// 0x800 gives 3. The result 0 means that no button answers automatically.
int OmbrelMessageBox::defaultOf(int button0, int button1, int button2, int mask)
{
    for (int button : {button0, button1, button2})
        if (button & mask)
            return button & ButtonMask;
    return 0;
}

void OmbrelMessageBox::setLevel(Icon level)
{
    // A level outside the enumeration is treated as NoIcon instead of reading past the table.
    const LevelRow &row = levelRows[level >= NoIcon && level <= Success ? level : NoIcon];
    m_titleLabel->setStripGradient(row.gradient ? OmbrelLinearGradient(row.gradient) : OmbrelLinearGradient());
    m_titleLabel->setTitlePixmap(row.picture ? *row.picture() : QPixmap());
}

void OmbrelMessageBox::setTitle(const QString &heading)
{
    m_titleLabel->setText(heading);
    m_titleLabel->setVisible(!heading.isEmpty());
}

void OmbrelMessageBox::setTitlePixmap(const QPixmap &pixmap)
{
    m_titleLabel->setTitlePixmap(pixmap);
}

void OmbrelMessageBox::setText(const QString &text)
{
    m_textLabel->setText(text);
}

QString OmbrelMessageBox::text() const
{
    return m_textLabel->text();
}

void OmbrelMessageBox::setTextFormat(Qt::TextFormat format)
{
    m_textLabel->setTextFormat(format);
}

Qt::TextFormat OmbrelMessageBox::textFormat() const
{
    return m_textLabel->textFormat();
}

void OmbrelMessageBox::addMainWidget(QWidget *widget, int stretch)
{
    // Added widgets follow below the text in the order of the calls.
    m_mainLayout->addWidget(widget, stretch);
}

void OmbrelMessageBox::accept()
{
    // Skips the geometry storing of OmbrelDialog::accept; both constructors pass no settings name,
    // so there is no setting to write.
    QDialog::accept();
}

void OmbrelMessageBox::buttonClicked(int index)
{
    if (m_setting) {
        // The setting says whether the box is to be shown (AutoAnswerIfFalse) or skipped
        // (AutoAnswerIfTrue); a partly checked box counts as checked.
        const bool on = m_checkBox->checkState() != Qt::Unchecked;
        // Written whichever button was clicked. With a nonzero polarity an unchecked box stores
        // false, with zero it stores true; in both cases that is the value for which popup looks
        // for an automatic answer.
        m_setting->setValue(m_polarity != 0 ? on : !on);
    }
    OmbrelDialog::buttonClicked(index);
}

void OmbrelMessageBox::keyPressEvent(QKeyEvent *event)
{
    // Escape works as a real click, so the result is that button's code and the setting is
    // written. Without an escape button the key goes on to the base class.
    if (event->key() == Qt::Key_Escape && escapeButton()) {
        escapeButton()->animateClick();
        event->accept();
        return;
    }
    // Lets the mnemonic letter work without Alt: N alone presses "&No". With Alt held the key is
    // left to the button's own shortcut.
    if (!(event->modifiers() & Qt::AltModifier) && event->key() != 0) {
        const QList<QPushButton *> buttons = findChildren<QPushButton *>();
        for (QPushButton *button : buttons) {
            const QKeySequence mnemonic = QKeySequence::mnemonic(button->text());
            if (mnemonic.isEmpty())
                continue;
            // mnemonic() yields a combination such as Alt+N, so only its key part is compared. The
            // first match in child order is pressed.
            if (mnemonic[0].key() == Qt::Key(event->key())) {
                button->animateClick();
                event->accept();
                return;
            }
        }
    }
    OmbrelDialog::keyPressEvent(event);
}

void OmbrelMessageBox::closeEvent(QCloseEvent *event)
{
    OmbrelDialog::closeEvent(event);
    // Closing the window rejects the dialog with result 0, so the base class must run first; the
    // escape button's code then replaces the 0. No click takes place, so the setting stays as it
    // was.
    if (result() == 0 && escapeButton())
        setResult(buttonType(escapeIndex()));
}

// ---- OmbrelCheckMessageBox --------------------------------------------------------------

namespace {

// Each bit serves both to request a button and as the result for it. The table's order is the
// order from left to right, whatever the bits in the mask.
const struct
{
    int bit;
    const char *text;
} checkButtons[] = {
    {0x1, "&Yes"}, {0x2, "Yes to &All"}, {0x4, "&OK"},         {0x8, "&Retry"},  {0x10, "&No"},
    {0x20, "No to A&ll"}, {0x40, "&Ignore"}, {0x80, "I&gnore All"}, {0x100, "&Cancel"},
};

} // namespace

OmbrelCheckMessageBox::OmbrelCheckMessageBox(QWidget *parent, const QString &caption, const QString &text,
                                             const QPixmap &picture, int buttons, int defaultButton)
    : QDialog(parent, boxFlags)
{
    setObjectName(QStringLiteral("ombrel-check-message-box"));
    setModal(true);
    setWindowTitle(caption);
    setMinimumWidth(600);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    auto *first = new QHBoxLayout;
    layout->addLayout(first);
    if (!picture.isNull()) {
        auto *pictureLabel = new QLabel(this);
        pictureLabel->setPixmap(picture);
        pictureLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
        first->addWidget(pictureLabel);
    }
    first->addWidget(new QLabel(text, this));

    auto *second = new QHBoxLayout;
    second->setSpacing(6);
    layout->addLayout(second);
    second->addStretch();
    // A mask of 0x111, for example, gives Yes, No and Cancel. The stretches before and after the
    // loop keep the row centred.
    for (const auto &b : checkButtons) {
        if (!(buttons & b.bit))
            continue;
        auto *button = new QPushButton(QString::fromLatin1(b.text), this);
        connect(button, &QPushButton::clicked, this, [this, bit = b.bit] { buttonClicked(bit); });
        // Takes effect only for a single bit that is also in the mask.
        if (b.bit == defaultButton) {
            button->setDefault(true);
            button->setFocus();
        }
        second->addWidget(button);
    }
    second->addStretch();

    // The size must be settled before the move below, which uses width() and height().
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->geometry();
        // On a 1920 x 1080 screen at the origin the centre is (959, 539), and a box of 600 x 200
        // goes to (659, 439).
        const QPoint centre((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
        move(centre - QPoint(width() / 2, height() / 2));
    }
    QTx::soundAlert();
}

int OmbrelCheckMessageBox::exec(QWidget *parent, const QString &caption, const QString &text, const QPixmap &picture,
                                int buttons, int defaultButton)
{
    OmbrelCheckMessageBox box(parent, caption, text, picture, buttons, defaultButton);
    // Returns the bit of the button clicked, or 0 when the box is closed or dismissed with Escape.
    return box.exec();
}

int OmbrelCheckMessageBox::warning(QWidget *parent, const QString &caption, const QString &text, int buttons,
                                   int defaultButton)
{
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    return exec(parent, caption, text, icon.pixmap(32, 32), buttons, defaultButton);
}

void OmbrelCheckMessageBox::buttonClicked(int button)
{
    done(button);
}
