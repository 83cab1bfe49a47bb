/*
 * Builds a dialog as a vertical stack of parts, each created when first asked for, with a button
 * bar described by three integers. The constructor settles caption, icon and starting rectangle,
 * preferring a stored geometry to the default size. createButtonBar turns the integers into
 * parallel arrays of codes, flags and buttons; a click then runs through buttonClicked, which ends
 * the dialog with the button's code, and through accept or reject when the flags ask for it. Those
 * two write the geometry back. Showing or enlarging the dialog queues a later pass that pulls it
 * back onto its screen.
 */
#include "ui/docking/dialogs/OmbrelDialog.h"

#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "ui/docking/dialogs/DisclosurePanel.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/widgets/OmbrelFrame.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The QPointer turns null by itself when the window is deleted, so a dialog made after that simply
// takes no icon.
QPointer<QWidget> &mainWindow()
{
    static QPointer<QWidget> window;
    return window;
}

// Indexed by button code, so the order must follow StandardButton; the "&" in a text marks the
// mnemonic letter.
const char *const buttonTexts[] = {
    "",           "OK",          "Cancel",    "&Yes",       "&No",       "&Abort",   "&Retry",
    "&Ignore",    "Yes to &All", "N&o to All", "Save &All", "Save &None", "&Install", "&Overwrite",
    "As &Binary", "As &Text",    "Save &As",  "&Save",      "C&lose",    "&Back",    "&Forward",
    "< &Prev",    "&Next >",     "",          "",
};
// Catches a missing or surplus entry, but not two entries in the wrong order.
static_assert(std::size(buttonTexts) == OmbrelDialog::LastButton + 1);

// The area spanning the whole virtual desktop, not just the primary screen; a null rectangle when
// there is no screen.
QRect desktopGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry() : QRect();
}

// A font sized in pixels reports a point size of -1 and keeps its size. Fractions are cut off: 9
// points become 13.
void scaleFont(QWidget *widget)
{
    QFont font = widget->font();
    if (font.pointSize() > 0)
        font.setPointSize(int(font.pointSize() * 1.5));
    widget->setFont(font);
}

} // namespace

OmbrelDialog::OmbrelDialog(QWidget *parent, const char *name, bool modal, const char *settingsName,
                           QSize defaultSize, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setModal(modal);
    if (name) {
        setObjectName(QString::fromUtf8(name));
        if (guiBuilder)
            setWindowTitle(
                guiBuilder->message(GUIBuilder::baseName(objectName()) + QStringLiteral(".caption")));
    }
    if (QWidget *window = mainWindow(); window && !window->windowIcon().isNull())
        setWindowIcon(window->windowIcon());

    if (settingsName) {
        const QString internal = QStringLiteral("(Internal)");
        m_geometryClass = std::make_unique<PropertyClass>(
            QStringLiteral("Environment/%1/Geometry").arg(QString::fromUtf8(settingsName)), PropertyClass::String,
            internal, internal, internal, internal, QString());
        // The value is built from a pointer to the class above. It is declared after the class in
        // the header, so it is destroyed first.
        m_geometry = std::make_unique<EnvironmentPropertyValue>(m_geometryClass.get(),
                                                                EnvironmentPropertyValue::ProductScope);
    }

    const QRect desktop = desktopGeometry();
    QRect rect;
    if (m_geometry)
        rect = m_geometry->toRect();
    // Reached without a settings name or when the stored rectangle is null; a negative default
    // width or height leaves the rectangle null.
    if (rect.isNull() && defaultSize.width() >= 0 && defaultSize.height() >= 0) {
        // Centred over the parent's window, in screen coordinates as a window's geometry is:
        // a parent inside the main window (a dock window) or a main window away from the
        // screen's corner still gets the dialog over it, as QDialog places those without a
        // size of their own.
        const QWidget *over = parent ? parent->window() : nullptr;
        // Without a parent the dialog is centred on the desktop's size. For a parent window at
        // (100, 100) of 800 x 600 and a default of 400 x 300, the corner comes out at (300, 250).
        const QRect reference = over ? over->geometry() : QRect(QPoint(0, 0), desktop.size());
        rect = QRect(reference.x() + (reference.width() - defaultSize.width()) / 2,
                     reference.y() + (reference.height() - defaultSize.height()) / 2, defaultSize.width(),
                     defaultSize.height());
        // Moved onto the desktop rather than cut by it when the parent's window is near its edge.
        rect.moveTo(std::clamp(rect.x(), desktop.left(), std::max(desktop.left(), desktop.right() + 1 - rect.width())),
                    std::clamp(rect.y(), desktop.top(), std::max(desktop.top(), desktop.bottom() + 1 - rect.height())));
    }
    // A stored rectangle may reach past the present desktop and is cut to it. If none of it is
    // visible, only its size is used and the position is left to the window system.
    const QRect shown = rect.intersected(desktop);
    if (!shown.isEmpty())
        setGeometry(shown);
    else if (rect.width() >= 1 && rect.height() >= 1)
        resize(rect.size());
}

// Defined here because the unique_ptr members need the complete property types, which the header
// only forward declares.
OmbrelDialog::~OmbrelDialog() = default;

QString OmbrelDialog::buttonText(int code)
{
    if (code < 0 || code > LastButton)
        return QString();
    return QString::fromUtf8(buttonTexts[code]);
}

void OmbrelDialog::setMainWindow(QWidget *window)
{
    mainWindow() = window;
}

// Parts are appended on their first request, so the order of those first calls is their order from
// top to bottom.
QVBoxLayout *OmbrelDialog::dialogLayout()
{
    if (!m_layout) {
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
    }
    return m_layout;
}

QWidget *OmbrelDialog::headerPart()
{
    if (!m_header) {
        m_header = new QFrame(this);
        m_header->setObjectName(QStringLiteral("ombrel-dialog-header-frame"));
        dialogLayout()->addWidget(m_header, 0);
    }
    return m_header;
}

QWidget *OmbrelDialog::mainPart()
{
    if (!m_main) {
        m_main = new QFrame(this);
        m_main->setObjectName(QStringLiteral("ombrel-dialog-main-frame"));
        // The stretch of 100 against 0 for the other parts gives the main part the spare height.
        dialogLayout()->addWidget(m_main, 100);
    }
    return m_main;
}

// Takes the member pointer by reference so that one routine can create either part. The size grip
// is considered only at creation; a later call with another value changes nothing.
OmbrelFrame *OmbrelDialog::makeFramePart(OmbrelFrame *&part, bool sizeGrip)
{
    if (!part) {
        // The option row shares the button row's name, and so its look.
        part = new OmbrelFrame(this, "ombrel-dialog-button-frame");
        part->setFrameStyle(QFrame::NoFrame);
        dialogLayout()->addWidget(part, 0);
        if (sizeGrip)
            part->showSizeGrip();
    }
    return part;
}

OmbrelFrame *OmbrelDialog::buttonPart(bool sizeGrip)
{
    return makeFramePart(m_buttonPart, sizeGrip);
}

OmbrelFrame *OmbrelDialog::optionPart(bool sizeGrip)
{
    OmbrelFrame *part = makeFramePart(m_optionPart, sizeGrip);
    // A child added to a dialog that is already visible stays hidden until it is shown explicitly.
    part->show();
    return part;
}

DisclosurePanel *OmbrelDialog::extension()
{
    if (!m_extension) {
        m_extension = new DisclosurePanel(QString(), mainPart(), nullptr, 1.0);
        // Both signals lead to the same slot, which reads the new state from the title itself.
        connect(m_extension->titleWidget(), &DisclosureWidget::revealed, this, &OmbrelDialog::toggleExtension);
        connect(m_extension->titleWidget(), &DisclosureWidget::concealed, this, &OmbrelDialog::toggleExtension);
    }
    return m_extension;
}

void OmbrelDialog::createHeaderLabel(const QString &text)
{
    // Installs the header part's layout, and a widget can have only one, so this cannot be
    // combined with other code that lays out the header.
    auto *layout = new QHBoxLayout(headerPart());
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    auto *label = new QLabel(text, headerPart());
    label->setMinimumHeight(34);
    scaleFont(label);
    layout->addWidget(label, 0, Qt::AlignLeft | Qt::AlignVCenter);
}

void OmbrelDialog::createButtonBar(int button0, int button1, int button2, int leadingSpace)
{
    // A gap between the buttons voids all three: Yes, 0, Cancel becomes 0, 0, 0, and the loop
    // below turns the first into Ok.
    if ((button2 && !button1) || (button1 && !button0))
        button0 = button1 = button2 = 0;

    const int specs[3] = {button0, button1, button2};
    for (int i = 0; i < 3; ++i) {
        // Recorded before the code is corrected: such an index may name a button that ends
        // up absent, and then matches none.
        if (specs[i] & Default)
            m_defaultIndex = i;
        if (specs[i] & Escape)
            m_escapeIndex = i;
        // For example 0x302 splits into code 2 (Cancel) and the flags 0x300 (Default and Escape).
        int code = specs[i] & ButtonMask;
        if (i == 0 && code == 0)
            code = Ok;
        if (code > LastButton)
            code = Ok;
        // A specification with flags but no code passes the test above, so the gap is closed here
        // too. The codes in use thus stay contiguous, and m_buttonCount can bound every search by
        // index.
        if (i > 0 && code != 0 && m_buttonCodes[i - 1] == 0)
            code = 0;
        if (code != 0) {
            m_buttonFlags[i] = specs[i] & FlagMask;
            ++m_buttonCount;
        }
        m_buttonCodes[i] = code;
    }

    // The grip appears only if the part does not exist yet; a caller that wants none asks for
    // buttonPart(false) beforehand.
    OmbrelFrame *part = buttonPart(true);
    auto *layout = new QHBoxLayout(part);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(8);
    if (leadingSpace != 0)
        layout->addSpacing(leadingSpace);
    layout->addStretch(100);

    for (int i = 0; i < m_buttonCount; ++i) {
        auto *button = new QPushButton(buttonText(m_buttonCodes[i]), part);
        button->setObjectName(QStringLiteral("button%1").arg(i + 1));
        if (i == m_defaultIndex) {
            button->setDefault(true);
            button->setFocus();
        }
        // An auto-default button becomes the one that Enter presses while it has the focus; the
        // flag turns this off.
        button->setAutoDefault(!(m_buttonFlags[i] & NoAutoDefault));
        button->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(button, 0);
        // The index is captured by value, and the call goes through the virtual buttonClicked, so
        // a subclass can act before the dialog ends.
        if (!(m_buttonFlags[i] & NoResultOnClick))
            connect(button, &QPushButton::clicked, this, [this, i] { buttonClicked(i); });
        m_buttons[i] = button;
    }
    // After the result connections: accept() or reject() then sets the final result.
    for (int i = 0; i < m_buttonCount; ++i) {
        if (m_buttonFlags[i] & RejectOnClick)
            connect(m_buttons[i], &QPushButton::clicked, this, &OmbrelDialog::reject);
        if (m_buttonFlags[i] & AcceptOnClick)
            connect(m_buttons[i], &QPushButton::clicked, this, &OmbrelDialog::accept);
    }
}

// Looks only at buttons really made, so code 0 gives -1; with a repeated code the first wins.
int OmbrelDialog::indexOf(int code) const
{
    for (int i = 0; i < m_buttonCount; ++i)
        if (m_buttonCodes[i] == code)
            return i;
    return -1;
}

QPushButton *OmbrelDialog::pushButton(int code)
{
    const int i = indexOf(code);
    return i < 0 ? nullptr : m_buttons[i];
}

QPushButton *OmbrelDialog::escapeButton() const
{
    // The upper bound matters when the flagged button was dropped: for Ok, Default, Cancel|Escape
    // the index is 2 but only one button exists.
    return m_escapeIndex >= 0 && m_escapeIndex < m_buttonCount ? m_buttons[m_escapeIndex] : nullptr;
}

void OmbrelDialog::buttonClicked(int index)
{
    // Goes through done(), which does not store the geometry; that happens only in accept and
    // reject.
    done(index >= 0 && index < m_buttonCount ? m_buttonCodes[index] : 0);
}

void OmbrelDialog::storeGeometry()
{
    // The geometry without the window frame, the same form that setGeometry takes in the
    // constructor.
    if (m_geometry)
        m_geometry->setValue(geometry());
}

void OmbrelDialog::accept()
{
    storeGeometry();
    QDialog::accept();
}

void OmbrelDialog::reject()
{
    storeGeometry();
    QDialog::reject();
}

void OmbrelDialog::resizeEvent(QResizeEvent *event)
{
    // Each state keeps its own last size, which toggleExtension reads back.
    const bool revealed = m_extension && !m_extension->titleWidget()->isConcealed();
    m_sizes[revealed ? 0 : 1] = event->size();
    QDialog::resizeEvent(event);
    // Only growth can push the dialog off the screen, so the shrinking done by keepOnScreen does
    // not queue another pass.
    if (event->size().width() > event->oldSize().width() || event->size().height() > event->oldSize().height())
        fitLater();
}

void OmbrelDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fitLater();
}

void OmbrelDialog::fitLater()
{
    // Several resizes in a row share one queued call. With the dialog as context object, the call
    // is dropped if the dialog is deleted first.
    if (m_fitPending || !isVisible())
        return;
    m_fitPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the work, so that a resize caused by it can queue a new pass.
            m_fitPending = false;
            keepOnScreen();
        },
        Qt::QueuedConnection);
}

void OmbrelDialog::keepOnScreen()
{
    if (!isVisible() || !isWindow() || !screen())
        return;
    const QRect room = screen()->availableGeometry();
    QRect frame = frameGeometry();
    // What the window frame adds around the contents. With 16 pixels of it and a room 1920 wide,
    // the contents may be at most 1904 wide, as resize() counts without the frame.
    const QSize decoration = frame.size() - size();
    if (frame.width() > room.width() || frame.height() > room.height())
        resize(std::max(minimumWidth(), std::min(width(), room.width() - decoration.width())),
               std::max(minimumHeight(), std::min(height(), room.height() - decoration.height())));
    // Read again, since the resize above may have changed it.
    frame = frameGeometry();
    // std::clamp needs an upper limit not below the lower one, hence the std::max; a dialog still
    // too large lines up with the top left corner. The + 1 is there because QRect::right() is left
    // + width - 1.
    const QPoint corner(std::clamp(frame.x(), room.left(), std::max(room.left(), room.right() + 1 - frame.width())),
                        std::clamp(frame.y(), room.top(), std::max(room.top(), room.bottom() + 1 - frame.height())));
    if (corner != frame.topLeft())
        move(corner);
}

void OmbrelDialog::toggleExtension()
{
    if (!m_extension)
        return;
    const QSize size = m_sizes[m_extension->titleWidget()->isConcealed() ? 1 : 0];
    // A state in which the dialog has not been resized yet still has (-1, -1), and the present
    // size stays.
    if (size.width() >= 0 && size.height() >= 0)
        setFixedSize(size);
}
