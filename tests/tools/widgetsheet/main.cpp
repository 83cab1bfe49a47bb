// widgetsheet <out.png>: the widget kit's contact sheet. Runs offscreen.
#include "Sheet.h"

#include "foundation/images/ImageGetters.h"
#include "ui/toolkit/styles/OmbrelIconFactory.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"
#include "ui/toolkit/widgets/CheckSlider.h"
#include "ui/toolkit/widgets/LinkButton.h"
#include "ui/toolkit/widgets/OmbrelFrame.h"
#include "ui/toolkit/widgets/OmbrelLabel.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/OmbrelProgressBar.h"
#include "ui/toolkit/widgets/OmbrelStatusBar.h"
#include "ui/toolkit/widgets/OmbrelToolButton.h"
#include "ui/toolkit/widgets/SearchBox.h"
#include "ui/toolkit/widgets/Separators.h"
#include "ui/toolkit/widgets/TextIconLabel.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>

using G = OmbrelLinearGradient;

namespace {

// FastTransformation takes the nearest source pixel without blending, so each pixel becomes a
// sharp block: a 16x16 icon with factor 3 gives 48x48 with blocks of 3x3.
QImage scaled(const QImage &image, int factor)
{
    return image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Draws directly from the gradient class, without any widget. Every list of pictures has a list of
// captions filled in the same order, because the sheet pairs them by index.
void gradients(Sheet &sheet)
{
    sheet.heading(QStringLiteral("Gradients, tiles and badges"));
    QList<QImage> fills, tiles;
    QStringList numbers;
    // The fill number and the border flags travel in one integer, so the fill takes both while the
    // tile takes the bare number. The same number is the caption of both rows.
    for (int n = 1; n <= 50; ++n) {
        fills.append(G(n | int(G::BorderAll)).gradientImage(48, 24));
        tiles.append(scaled(G::toolbuttonPixmap(n)->toImage(), 2));
        numbers.append(QString::number(n));
    }
    sheet.row(QStringLiteral("Fills 1-50, all edges"), fills, numbers);
    sheet.row(QStringLiteral("Tool-button tiles (x2)"), tiles, numbers);
    QList<QImage> badges;
    QStringList texts;
    for (int n : {1, 5, 8, 14, 33, 35, 36, 38, 40}) {
        badges.append(scaled(G(n | int(G::BorderAll)).statusImage(QStringLiteral("ABC XYZ")), 3));
        texts.append(QString::number(n));
    }
    sheet.row(QStringLiteral("Glyph badges (x3)"), badges, texts);
    // 0x21 is 33, a number also shown in the badge row above, but here without the border flags.
    // The row has no captions, so the sheet reserves no space below the picture.
    sheet.row(QStringLiteral("Glyph strip A-Z (x3)"),
              {scaled(G(0x21).statusImage(QStringLiteral("ABCDEFGHIJKLM NOPQRSTUVWXYZ")), 3)});
    QList<QImage> states;
    QStringList stateNames{QStringLiteral("neutral"), QStringLiteral("selected"), QStringLiteral("focus+sel"), QStringLiteral("hover")};
    const QFont font;
    // The captions above give the order of the three arguments: focus, selected, hover. The third
    // badge, for instance, passes true, true, false and is named "focus+sel".
    states << G::badgeGradient(false, false, false).statusPixmap(QStringLiteral("12"), font, 4, 1).toImage()
           << G::badgeGradient(false, true, false).statusPixmap(QStringLiteral("12"), font, 4, 1).toImage()
           << G::badgeGradient(true, true, false).statusPixmap(QStringLiteral("12"), font, 4, 1).toImage()
           << G::badgeGradient(false, false, true).statusPixmap(QStringLiteral("12"), font, 4, 1).toImage();
    sheet.row(QStringLiteral("Text badges"), states, stateNames);
    QList<QImage> icons;
    QStringList iconNames;
    QPalette palette = QApplication::palette();
    // Each icon adds two pictures and two captions, so normal and disabled stand side by side and
    // the four icons give eight pictures.
    for (QPixmap *pm : {getEditCutPixmap(), getFileOpenPixmap(), getDebugStopPixmap(), getProjectBuildPixmap()}) {
        icons << scaled(pm->toImage(), 2)
              << scaled(OmbrelIconFactory::generateDisabledPixmap(*pm, palette).toImage(), 2);
        iconNames << QStringLiteral("normal") << QStringLiteral("disabled");
    }
    sheet.row(QStringLiteral("Disabled icons (x2)"), icons, iconNames);
}

// The states a person checks: normal, hover, pressed, disabled, focused.
enum State { Normal, Hover, Pressed, Disabled, Focused };
// Indexed by State, so the order must follow the enumeration: Disabled is 3 and gives "disabled".
// A new state needs a name at the same place.
const char *const stateNames[] = {"normal", "hover", "pressed", "disabled", "focused"};

// Shows the widget alone in a window (so focus can be given), puts it in the state and grabs it.
QImage inState(QWidget *w, State state, QSize size = QSize())
{
    // The window lives on the stack and becomes the parent of w, so w is deleted with it on
    // return. The caller must therefore pass a widget made with new and must not touch it
    // afterwards.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(4, 4, 4, 4);
    w->setParent(&window);
    layout->addWidget(w);
    // A default QSize is invalid, which leaves the size to the widget and the layout.
    if (size.isValid())
        w->setFixedSize(size);
    // The hint includes the layout's margins of 4 on each side: a widget fixed at 200x24 gives a
    // window of 208x32.
    window.setFixedSize(window.sizeHint());
    window.show();
    window.activateWindow();
    // Showing and activating a window sends enter and focus events. They have to be handled before
    // the state is reset below, or they would arrive later and overwrite the state that was asked
    // for.
    QCoreApplication::processEvents();
    // The offscreen pointer and the window's first focus would put every widget under the
    // mouse and in focus: only the state asked for is set.
    for (QWidget *child : window.findChildren<QWidget *>())
        child->setAttribute(Qt::WA_UnderMouse, false);
    if (QWidget *focused = window.focusWidget())
        focused->clearFocus();
    // No enter event is sent here. The attribute is what underMouse() answers and what a style
    // option takes its hover flag from.
    if (state == Hover)
        w->setAttribute(Qt::WA_UnderMouse, true);
    // Only a QAbstractButton can be held down this way. For any other widget this step changes
    // nothing and the picture shows it as in Normal.
    if (state == Pressed)
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            b->setDown(true);
    if (state == Disabled)
        w->setEnabled(false);
    // A compound widget may hand its focus to an inner one, so the focus goes to the proxy where
    // there is one. The Tab reason matters for how a widget reacts: a QLineEdit, for example,
    // selects its text when focus comes by Tab.
    if (state == Focused) {
        QWidget *target = w->focusProxy() ? w->focusProxy() : w;
        target->setFocus(Qt::TabFocusReason);
    }
    // Handles what the state change has queued, so that the grab below sees the final state.
    QCoreApplication::processEvents();
    QImage image = Sheet::grab(&window);
    return image;
}

// Builds one row with a picture per state. make is called anew for each state and must return a
// new widget every time, because inState() destroys it after the grab; this also keeps one state
// from carrying over into the next picture. An invalid size leaves the widget its own size, and
// the order of states is the order on the sheet.
template <typename Make>
void stateRow(Sheet &sheet, const QString &label, Make make, QSize size = QSize(), QList<State> states = {Normal, Hover, Pressed, Disabled, Focused})
{
    QList<QImage> pictures;
    QStringList captions;
    for (State s : states) {
        QWidget *w = make();
        pictures << inState(w, s, size);
        captions << QString::fromLatin1(stateNames[s]);
    }
    sheet.row(label, pictures, captions);
}

// A null pointer becomes an empty pixmap, so a widget without its picture can still be drawn. The
// copy shares its pixels with the source and is cheap.
QPixmap icon(QPixmap *source)
{
    return source ? *source : QPixmap();
}

// Widgets with states go through stateRow(), which needs them on the heap. Menus, frames and bars
// differ by their content instead, so they are made on the stack, grabbed directly and destroyed
// at the end of each pass.
void widgets(Sheet &sheet)
{
    using G = OmbrelLinearGradient;
    sheet.heading(QStringLiteral("Widgets in their states"));

    {
        QList<QImage> menus;
        QStringList captions;
        for (int variant = 0; variant < 2; ++variant) {
            OmbrelPopupMenu menu(nullptr, "EditorContextMenu");
            QAction *cut = menu.insertItem(QStringLiteral("Cut"));
            cut->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
            cut->setIcon(icon(getEditCutPixmap()));
            QAction *copy = menu.insertItem(QStringLiteral("Copy"));
            copy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
            menu.insertItem(QStringLiteral("Paste"))->setEnabled(false);
            menu.addSeparator();
            menu.insertItem(QStringLiteral("Select All"));
            // The menu is never popped up here, so aboutToShow is emitted by hand to let whatever
            // is connected to it run before the grab. Making "Copy" the active action then shows
            // it as hovered.
            if (variant == 1) {
                menu.setShowAccelerators(false);
                emit menu.aboutToShow();
                menu.setActiveAction(copy);
            }
            // Needed because grab() uses the size hint only for an empty size, and a widget that
            // was never shown starts with a default size that is not empty.
            menu.adjustSize();
            menus << Sheet::grab(&menu);
            captions << (variant ? QStringLiteral("no keys, hover") : QStringLiteral("normal, disabled item"));
        }
        sheet.row(QStringLiteral("OmbrelPopupMenu"), menus, captions);
    }

    {
        QList<QImage> frames;
        QStringList captions{QStringLiteral("outline"), QStringLiteral("red"), QStringLiteral("rule"), QStringLiteral("size grip")};
        // Each pass changes one thing about a fresh frame: 0 keeps the outline, 1 sets the colour,
        // 2 draws a rule, 3 adds the size grip. The captions above follow these numbers.
        for (int i = 0; i < 4; ++i) {
            OmbrelFrame frame;
            frame.resize(90, 50);
            if (i == 1)
                frame.setFrameColor(Qt::red);
            if (i == 2)
                frame.setFrameStyle(QFrame::HLine | QFrame::Plain);
            if (i == 3) {
                frame.show();
                frame.showSizeGrip();
            }
            frames << Sheet::grab(&frame);
        }
        OmbrelMenuSeparator h(nullptr, Qt::Horizontal);
        h.resize(90, 3);
        WidgetSeparator v(8, nullptr, Qt::Vertical);
        v.resize(8, 50);
        // The two separators join the row of frames, so two captions are appended as well: six
        // pictures and six captions.
        frames << scaled(Sheet::grab(&h), 2) << scaled(Sheet::grab(&v), 2);
        captions << QStringLiteral("menu sep. x2") << QStringLiteral("widget sep. x2");
        sheet.row(QStringLiteral("OmbrelFrame, separators"), frames, captions);
    }

    stateRow(sheet, QStringLiteral("OmbrelToolButton (icon)"), [] {
        auto *b = new OmbrelToolButton(nullptr, "build");
        b->setIcon(QIcon(icon(getProjectBuildPixmap())));
        b->setAutoRaise(true);
        return b;
    });
    stateRow(sheet, QStringLiteral("OmbrelToolButton (badge)"), [] {
        return new OmbrelToolButton(G(int(G::FillBadge) | int(G::BorderAll)), G(int(G::FillOrange) | int(G::BorderAll)),
                                    QStringLiteral("main.c"), nullptr);
    });
    stateRow(sheet, QStringLiteral("OmbrelListBox"), [] {
        auto *list = new OmbrelListBox;
        new ListBoxTitle(list, QStringLiteral("Recent files"));
        list->addItem(QStringLiteral("main.c"));
        list->addItem(QStringLiteral("startup.s"));
        new ListBoxSeparator(list);
        list->addItem(QStringLiteral("linker.ld"));
        list->setCurrentRow(2);
        return list;
    }, QSize(150, 110), {Normal, Disabled, Focused});
    stateRow(sheet, QStringLiteral("OmbrelLineEdit (description, badge)"), [] {
        auto *e = new OmbrelLineEdit;
        e->setDescription(QStringLiteral("Type to filter"));
        e->setStatus(QStringLiteral("12 found"), G(int(G::FillBadge) | int(G::BorderAll)), G(int(G::FillOrange) | int(G::BorderAll)));
        return e;
    }, QSize(200, 24), {Normal, Disabled, Focused});
    stateRow(sheet, QStringLiteral("OmbrelLineEdit (text, status, flat)"), [] {
        auto *e = new OmbrelLineEdit(QStringLiteral("printf"), nullptr, "locate:flat");
        e->setStatus(QStringLiteral("3 of 9"));
        return e;
    }, QSize(200, 24), {Normal, Disabled, Focused});
    stateRow(sheet, QStringLiteral("SearchBox"), [] {
        auto *box = new SearchBox(nullptr, "FindSearchBox", SearchBox::ClearButton);
        box->setDescription(QStringLiteral("Search"));
        return box;
    }, QSize(200, 24), {Normal, Disabled, Focused});
    stateRow(sheet, QStringLiteral("SearchBox (typed, close)"), [] {
        auto *box = new SearchBox(nullptr, "SymbolFilter", SearchBox::CloseButton);
        box->lineEdit()->setText(QStringLiteral("uart_"));
        return box;
    }, QSize(200, 24), {Normal, Disabled, Focused});
    stateRow(sheet, QStringLiteral("OmbrelLabel"), [] {
        auto *l = new OmbrelLabel(QStringLiteral("  Build output"), nullptr);
        l->setGradient(G(G::FillDarkBlue));
        return l;
    }, QSize(160, 24), {Normal, Disabled});
    stateRow(sheet, QStringLiteral("OmbrelLabel (box frame)"), [] {
        auto *l = new OmbrelLabel(QStringLiteral("Plain label"), nullptr);
        l->setFrameStyle(QFrame::Box | QFrame::Plain);
        return l;
    }, QSize(160, 24), {Normal, Disabled});
    stateRow(sheet, QStringLiteral("TextIconLabel"), [] {
        auto *l = new TextIconLabel;
        l->setIconSet(0, icon(getSmallInfoIconPixmap()));
        l->setText(1, QStringLiteral("int uart_put("));
        l->setText(2, QStringLiteral("int port"));
        l->setBold(2, true);
        l->setText(3, QStringLiteral(", char c)"));
        return l;
    }, QSize(), {Normal, Disabled});
    {
        QList<QImage> bars;
        QStringList captions;
        // -1 tries a value below the range, 1 the smallest visible step, 100 the full bar.
        for (int progress : {-1, 1, 50, 100}) {
            OmbrelProgressBar bar;
            bar.resize(150, 18);
            bar.setProgress(progress);
            bars << Sheet::grab(&bar);
            captions << QStringLiteral("%1 of 100").arg(progress);
        }
        QImage meter(200, 18, QImage::Format_RGB32);
        meter.fill(Qt::white);
        QPainter p(&meter);
        // Static, so it needs no widget and draws through the caller's painter. The ranges read as
        // start, length and colour on a scale of 100: 0 to 30 green, 30 to 55 red and 70 to 80
        // blue, with 55 to 70 left open.
        OmbrelProgressBar::drawProgressBar(&p, 0, 0, 200, 18, 100,
                                           {{0, 30, QColor(Qt::green)}, {30, 25, QColor(Qt::red)}, {70, 10, QColor(Qt::blue)}});
        // The painter ends before the picture goes into the list; copying a QImage that is still
        // being painted on makes a deep copy.
        p.end();
        bars << meter;
        captions << QStringLiteral("ranges");
        sheet.row(QStringLiteral("OmbrelProgressBar"), bars, captions);
    }
    {
        QList<QImage> bars;
        QStringList captions;
        int kind = 0;
        for (const char *text : {"Ready", "Build failed: 3 errors", "Unused variable 'x'", "Found 'uart_init' 4 times"}) {
            // Static, so what it resets outlives a single bar. Calling it before each bar gives
            // all four the same starting point.
            OmbrelStatusBar::resetMarkedTime();
            OmbrelStatusBar bar;
            bar.resize(360, 22);
            // kind counts the texts, so their order picks the method: the first goes to note(),
            // the second to error(), the third to warning(), the last to find(). The captions
            // after the loop follow the same order.
            switch (kind++) {
            case 0: bar.note(QString::fromLatin1(text)); break;
            case 1: bar.error(QString::fromLatin1(text)); break;
            case 2: bar.warning(QString::fromLatin1(text)); break;
            default: bar.find(QString::fromLatin1(text)); break;
            }
            bars << Sheet::grab(&bar);
        }
        captions << QStringLiteral("note") << QStringLiteral("error") << QStringLiteral("warning") << QStringLiteral("found");
        sheet.row(QStringLiteral("OmbrelStatusBar"), bars, captions);
    }
    stateRow(sheet, QStringLiteral("LinkButton"), [] {
        auto *b = new LinkButton(nullptr, QStringLiteral("Blinky for the evaluation board"), QString(), icon(getSolutionIconPixmap()));
        b->setStatusPixmap(icon(getSmallOkIconPixmap()));
        return b;
    }, QSize(260, 22), {Normal, Hover, Disabled});
    stateRow(sheet, QStringLiteral("LinkButton (major title)"), [] {
        auto *b = new LinkButton(nullptr, QStringLiteral("Recent Projects"), QString(), QPixmap(), 1.3);
        b->setMajorTitle(true);
        return b;
    }, QSize(200, 26), {Normal, Hover});
    stateRow(sheet, QStringLiteral("PlainLinkButton"), [] {
        return new PlainLinkButton(nullptr, QStringLiteral("Read the release notes"), QString());
    }, QSize(200, 22), {Normal, Hover});
    stateRow(sheet, QStringLiteral("CheckSlider (off)"), [] { return new CheckSlider(QStringLiteral("Interrupts"), nullptr); },
             QSize(), {Normal, Hover, Pressed, Disabled, Focused});
    stateRow(sheet, QStringLiteral("CheckSlider (on)"), [] {
        auto *c = new CheckSlider(QStringLiteral("Interrupts"), nullptr);
        c->setSwitch(true);
        return c;
    }, QSize(), {Normal, Hover, Disabled});
}

} // namespace

// The offscreen platform reports each window it cannot size from its hints; that is noise here.
void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (message.contains(QLatin1String("does not support propagateSizeHints")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
    // An installed handler replaces Qt's own, so it also has to end the program on a fatal
    // message.
    if (type == QtFatalMsg)
        std::abort();
}

// Returns 0 when the sheet is written, 1 when the image cannot be saved and 2 for a wrong number
// of arguments.
int main(int argc, char **argv)
{
    // The handler and the platform variable must be set before the QApplication exists, because
    // its constructor loads the platform plugin and may already print messages. A platform given
    // in the environment is kept.
    qInstallMessageHandler(quietHandler);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Counted after QApplication has removed the options it knows from argv: "widgetsheet
    // -platform minimal out.png" leaves two arguments and passes.
    if (argc != 2) {
        std::fprintf(stderr, "usage: widgetsheet <out.png>\n");
        return 2;
    }
    Sheet sheet;
    gradients(sheet);
    widgets(sheet);
    const QImage image = sheet.render();
    // No format is passed, so QImage takes it from the file name's suffix; an unknown suffix fails
    // like a path that cannot be written.
    if (!image.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "widgetsheet: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
