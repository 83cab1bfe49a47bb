/*
 * Shows help pages: a text browser that reports link clicks instead of following them, a view that
 * puts the breadcrumb header above it, and a dock window around the view. A page arrives either by
 * URL, read from the store or from disk, or as ready text; the view then sets the HTML, works out
 * the header and scrolls. Hits of both kinds of search live in one selection list in the browser,
 * which has to be emptied before new HTML is set. Printing works on a copy of the document that is
 * prepared first, then counted and drawn page by page.
 */
#include "ide/help/HelpView.h"

#include "foundation/FindParameters.h"
#include "foundation/Seams.h"
#include "foundation/images/ImageGetters.h"
#include "ide/help/HelpContentsWindow.h"
#include "ide/help/HelpHeader.h"
#include "ide/help/HelpSystem.h"
#include "ide/help/model/HelpText.h"
#include "properties/EnvironmentSettings.h"
#include "ui/docking/commands/Actions.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QUrl>
#include <QVBoxLayout>

HelpBrowser *helpBrowser = nullptr;

// The page style: margins, heading colour and list style of help pages.
static const char pageStyle[] =
    "p { margin-left: 5px; }"
    "h1 { margin: 25px 5px 25px 5px; color: #3f529c; }"
    "h2, h3 { margin: 15px 5px 15px 5px; color: #3f529c; }"
    "h4 { margin-left: 5px; margin-right: 5px; color: #3f529c; }"
    "h5 { margin: 15px 5px 15px 5px; font-size: medium; color: #3f529c; }"
    "h6 { font-weight: bold; font-size: medium; margin: 15px 5px 15px 5px; color: #3f529c; }"
    "dt { margin: 4px 5px 3px 40px; }"
    "dd { margin: 3px 10px 4px 40px; }"
    "pre, table { margin-left: 5px; margin-right: 5px; }"
    "li { margin-top: 4px; margin-bottom: 4px; }"
    "ul { list-style-type: square; }";

HTMLView::HTMLView(QWidget *parent) : QTextBrowser(parent)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Link, linkColor());
    setPalette(pal);
    setReadOnly(true);
    setFrameStyle(QFrame::NoFrame);
    // The browser must not load a clicked link itself; the click only goes out as linkClicked, and
    // whoever receives it decides what to open.
    setOpenLinks(false);
    setUnderlineLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &u) { emit linkClicked(u.toString()); });
    connect(this, qOverload<const QUrl &>(&QTextBrowser::highlighted), this,
            [this](const QUrl &u) { emit highlighted(u.toString()); });
}

void HTMLView::setUnderlineLinks(bool on)
{
    // A default style sheet affects only HTML set after it, so a page already on show keeps its
    // look until it is set again, as settingChanged() does.
    m_underline = on;
    document()->setDefaultStyleSheet(QString::fromLatin1(pageStyle) +
                                     (on ? QStringLiteral("a { text-decoration: underline; }")
                                         : QStringLiteral("a { text-decoration: none; }")));
}

void HTMLView::clearSelections()
{
    m_selections.clear();
    setExtraSelections(m_selections);
}

// Colours a range given by block numbers and character indexes, and adds it to the ranges already
// shown. A range that starts or ends in a block that doesn't exist is dropped.
void HTMLView::addSelection(int firstParagraph, int firstIndex, int lastParagraph, int lastIndex)
{
    const QTextBlock a = document()->findBlockByNumber(firstParagraph);
    const QTextBlock b = document()->findBlockByNumber(lastParagraph);
    if (!a.isValid() || !b.isValid())
        return;
    QTextEdit::ExtraSelection s;
    s.cursor = QTextCursor(document());
    // A block's length counts its separator, so length - 1 is the end of its text: in the block
    // "abc", of length 4, index 9 becomes 3.
    s.cursor.setPosition(a.position() + qMin(firstIndex, a.length() - 1));
    s.cursor.setPosition(b.position() + qMin(lastIndex, b.length() - 1), QTextCursor::KeepAnchor);
    s.format.setBackground(selectionColor());
    s.format.setForeground(Qt::white);
    m_selections.append(s);
    setExtraSelections(m_selections);
}

// Looks for the next match from the text cursor, block by block, and goes round the end of the
// document once. A match becomes the only coloured selection and is scrolled into view; without a
// match the old selections are still gone. A match can't span two blocks, since each block's text
// is searched by itself.
bool HTMLView::find(QRegularExpression &expression, bool backwards, bool wholeWord)
{
    QTextCursor cursor = textCursor();
    QTextBlock block = cursor.block();
    if (!block.isValid())
        return false;
    int index = cursor.positionInBlock();
    const int start = block.blockNumber();
    const int blocks = document()->blockCount();
    clearSelections();
    bool wrapped = false;
    // The starting block is searched twice: first from the cursor, and last from its edge, for
    // matches on the other side of the cursor. With 3 blocks and the cursor in block 1 the order
    // is 1, 2, 0, 1, and the search then gives up.
    for (int step = 0; step <= blocks + 1; ++step) {
        const QString text = block.text();
        QString matched;
        const int h = QTx::search(expression, text, index, !backwards, wholeWord, matched);
        if (h >= 0) {
            addSelection(block.blockNumber(), h, block.blockNumber(), h + int(matched.size()));
            QTextCursor c(block);
            c.setPosition(block.position() + h);
            // Step off the start of the match, or the next call would find it again: after a
            // forward hit at index 4 the search goes on from 5.
            c.movePosition(backwards ? QTextCursor::PreviousCharacter : QTextCursor::NextCharacter);
            setTextCursor(c);
            ensureCursorVisible();
            return true;
        }
        if (wrapped && block.blockNumber() == start)
            return false;
        if (!backwards) {
            block = block.next();
            if (!block.isValid())
                block = document()->firstBlock();
            index = 0;
        } else {
            block = block.previous();
            if (!block.isValid())
                block = document()->lastBlock();
            // Going backwards, a newly entered block is searched from the end of its text.
            index = int(block.text().size());
        }
        if (block.blockNumber() == start)
            wrapped = true;
    }
    return false;
}

void HTMLView::contextMenuEvent(QContextMenuEvent *event)
{
    // Replaces the standard menu of the text browser; the owner shows its own at the global
    // position.
    event->accept();
    emit contextMenuRequested(event->globalPos());
}

void HTMLView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::AltModifier) {
        // Alt with the wheel is passed on to the parent widget instead of scrolling the page.
        event->ignore();
        return;
    }
    QTextBrowser::wheelEvent(event);
}

// Handles the back and forward mouse buttons for the three button handlers below; true means that
// the event is used up and must not reach QTextBrowser.
bool HTMLView::sideButton(QMouseEvent *event)
{
    const char *name = event->button() == Qt::BackButton      ? "Browser.Back"
                       : event->button() == Qt::ForwardButton ? "Browser.Forward"
                                                              : nullptr;
    if (!name)
        return false;
    event->accept();
    // Trigger on press and on double click, because the second of two quick presses arrives as a
    // double click; the release is swallowed without a second trigger.
    if (event->type() != QEvent::MouseButtonRelease)
        if (QAction *a = Actions::find(QString::fromLatin1(name)); a && a->isEnabled())
            a->trigger();
    return true;
}

void HTMLView::mousePressEvent(QMouseEvent *event)
{
    if (!sideButton(event))
        QTextBrowser::mousePressEvent(event);
}

void HTMLView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!sideButton(event))
        QTextBrowser::mouseReleaseEvent(event);
}

void HTMLView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!sideButton(event))
        QTextBrowser::mouseDoubleClickEvent(event);
}

HelpView::HelpView(QWidget *parent, const char *name, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setWindowIconText(QStringLiteral("Browser"));
    m_header = new HelpHeader(this, "help-header");
    layout->addWidget(m_header);
    m_page = new HTMLView(this);
    layout->addWidget(m_page);
    m_page->viewport()->setMouseTracking(true);
    // With the bar always there, the text width doesn't depend on whether the page is long enough
    // to scroll.
    m_page->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_page->setUnderlineLinks(environment && environment->browserUnderlineWebLinks &&
                              environment->browserUnderlineWebLinks->toBool());
    // Focus given to the header or to the view ends up in the page, where the keys for scrolling
    // work.
    m_header->setFocusProxy(m_page);
    setFocusProxy(m_page);
    connect(m_page, &HTMLView::linkClicked, this, &HelpView::linkClicked);
    connect(m_page, &HTMLView::highlighted, this, &HelpView::highlighted);
    connect(m_page, &HTMLView::contextMenuRequested, this, &HelpView::contextMenuRequested);
    connect(m_header, &HelpHeader::linkClicked, this, &HelpView::linkClicked);
    connect(m_header, &HelpHeader::linkHighlighted, this, &HelpView::highlighted);
    if (environment)
        connect(environment, &EnvironmentSettings::settingChanged, this, &HelpView::settingChanged);
    // Without the setting, index 2 applies, which is 8 points.
    setHelpTextSize(environment && environment->browserTextSize ? environment->browserTextSize->toInt() : 2);
}

HelpView::~HelpView() = default;

// Turns the index of the text size setting into points. Indexes out of range are clamped, so -1
// gives 6 and 9 gives 12.
int HelpView::pointSizeOfIndex(int index)
{
    static const int sizes[] = {6, 7, 8, 10, 12};
    return sizes[qBound(0, index, 4)];
}

const char *HelpView::textSizeActionOfIndex(int index)
{
    // Same order as the sizes above; an entry added to one table needs its partner in the other
    // and a new upper bound in both.
    static const char *const names[] = {"BrowserSmallestTextSize", "BrowserSmallerTextSize", "BrowserMediumTextSize",
                                        "BrowserLargerTextSize", "BrowserLargestTextSize"};
    return names[qBound(0, index, 4)];
}

void HelpView::setHelpTextSize(int index)
{
    QFont f = m_page->font();
    f.setPointSize(pointSizeOfIndex(index));
    m_page->setFont(f);
    // The document's default font is set as well as the widget's, so that the page and the widget
    // agree on the size.
    m_page->document()->setDefaultFont(f);
}

int HelpView::helpTextSize() const
{
    // In points, not the index that setHelpTextSize() takes: after index 3 this returns 10.
    return m_page->font().pointSize();
}

QString HelpView::title() const
{
    return m_header->title();
}

void HelpView::settingChanged(const QString &key)
{
    if (!environment)
        return;
    if (key == QLatin1String("Environment/Browser/Underline Web Links") && environment->browserUnderlineWebLinks) {
        // Take the page out as HTML before the style sheet changes and set it again afterwards,
        // because text already in the document isn't styled anew.
        const QString html = m_page->toHtml();
        m_page->setUnderlineLinks(environment->browserUnderlineWebLinks->toBool());
        m_page->setHtml(html);
        m_page->viewport()->update();
    } else if (key == QLatin1String("Environment/Browser/Text Size") && environment->browserTextSize) {
        const int index = environment->browserTextSize->toInt();
        setHelpTextSize(index);
        // Keeps the checked menu action in step when the size was changed elsewhere, such as in
        // the settings.
        if (QAction *a = Actions::find(QString::fromLatin1(textSizeActionOfIndex(index))))
            a->setChecked(true);
    }
}

// Header for content that was handed over as text. Only an empty title hides it; a URL that isn't
// in the contents still shows the title, with an empty breadcrumb. setSource() is stricter and
// hides the header for such pages.
void HelpView::showHeader(const QString &title, const QString &url)
{
    HelpEntry *entry = !url.isEmpty() && helpContentsWindow ? helpContentsWindow->findURL(url) : nullptr;
    if (title.isEmpty()) {
        m_header->hide();
        return;
    }
    m_header->setTitle(title);
    m_header->setPath(entry ? helpContentsWindow->path(entry) : QStringList());
    m_header->show();
}

// Loads the page of a URL. A remote address or an unreadable file leaves a warning and a blank
// page, an empty URL just a blank page; m_url is set in every case.
void HelpView::setSource(const QString &url, const QString &title)
{
    m_url = url;
    // Remembered here so that the override cursor is restored exactly if it was set, even if the
    // visibility changes in between.
    const bool waiting = isVisible();
    if (waiting)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    HelpEntry *entry = helpContentsWindow ? helpContentsWindow->findURL(url) : nullptr;
    const QUrl u(url);
    const bool local = u.scheme().isEmpty() || u.scheme() == QLatin1String("file");
    QString text;
    if (local && !url.isEmpty()) {
        // The fragment must go before the path is used as a file name: "/doc/a.html#setup" reads
        // "/doc/a.html" and makes "/doc" the search path, where relative images are looked up.
        const QString absolute = u.adjusted(QUrl::RemoveFragment).path();
        if (!QDir::isRelativePath(absolute)) {
            m_currentDirectory = QFileInfo(absolute).absolutePath();
            m_page->setSearchPaths({m_currentDirectory});
        }
        const QString annotated = helpSystem ? helpSystem->store().annotatedPage(absolute) : QString();
        // Only a null string means that the store has no version of the page; an empty one that
        // isn't null is shown as it is.
        if (!annotated.isNull()) {
            text = annotated;
        } else {
            QFile f(absolute);
            if (f.open(QIODevice::ReadOnly))
                text = QString::fromUtf8(f.readAll());
            else
                qWarning().noquote() << QStringLiteral("QTextBrowser: no mimesource for %1").arg(url);
        }
    } else if (!url.isEmpty()) {
        qWarning().noquote() << QStringLiteral("QTextBrowser: no mimesource for %1").arg(url);
    }
    HelpText::preprocess(text);
    m_page->setUpdatesEnabled(false);
    // The selections hold cursors into the old text, so they go before it is replaced. Updates are
    // off meanwhile, so the steps in between aren't painted.
    m_page->clearSelections();
    m_page->setHtml(text);
    m_page->setUpdatesEnabled(true);
    QString t = title;
    // The title from the page itself can be read only now, after setHtml() has parsed it.
    if (t.isEmpty())
        t = m_page->documentTitle();
    if (entry && !t.isEmpty()) {
        m_header->setTitle(t);
        m_header->setPath(helpContentsWindow->path(entry));
        m_header->show();
    } else {
        m_header->hide();
    }
    // The anchor is used only while the view is visible; otherwise the page starts at the top, as
    // it does without a fragment.
    if (isVisible() && u.hasFragment())
        m_page->scrollToAnchor(u.fragment());
    else {
        m_page->verticalScrollBar()->setValue(0);
        m_page->horizontalScrollBar()->setValue(0);
    }
    if (waiting)
        QApplication::restoreOverrideCursor();
}

// Shows ready HTML, which isn't run through the preprocessor. The URL serves only to find the
// breadcrumb; m_url stays empty, since the text wasn't loaded from there.
void HelpView::setContent(const QString &text, const QString &title, const QString &url)
{
    m_url.clear();
    m_page->setUpdatesEnabled(false);
    m_page->clearSelections();
    m_page->setHtml(text);
    m_page->setUpdatesEnabled(true);
    showHeader(title.isEmpty() ? m_page->documentTitle() : title, url);
    m_page->verticalScrollBar()->setValue(0);
    m_page->horizontalScrollBar()->setValue(0);
}

// Colours every whole word of the page that is in the list and goes to the first one. An empty
// list keeps the present hits and moves on to the next.
void HelpView::findWords(const QStringList &words, bool matchCase)
{
    if (words.isEmpty()) {
        findNextWord();
        return;
    }
    m_page->viewport()->setUpdatesEnabled(false);
    m_page->clearSelections();
    QStringList wanted = words;
    if (!matchCase)
        for (QString &w : wanted)
            w = w.toLower();
    for (QTextBlock b = m_page->document()->firstBlock(); b.isValid(); b = b.next()) {
        // Latin-1 has one byte per character of the block, so byte offsets can serve as selection
        // indexes; characters outside it lose their value but keep their place.
        const QByteArray text = b.text().toLatin1();
        qsizetype start = -1;
        // Runs one step past the end so that a word at the end of the block is closed too: in "a
        // big dog" the word "dog" starts at 6 and is closed at 9.
        for (qsizetype i = 0; i <= text.size(); ++i) {
            const bool w = i < text.size() && HelpText::isWordChar(text.at(i));
            if (w && start < 0)
                start = i;
            else if (!w && start >= 0) {
                QString word = QString::fromLatin1(text.constData() + start, i - start);
                if (!matchCase)
                    word = word.toLower();
                if (wanted.contains(word))
                    m_page->addSelection(b.blockNumber(), int(start), b.blockNumber(), int(i));
                start = -1;
            }
        }
    }
    // Zero means before the first hit, so the call below moves to hit 1.
    m_hit = 0;
    findNextWord();
    m_page->viewport()->setUpdatesEnabled(true);
}

void HelpView::findNextWord()
{
    const int n = m_page->selectionCount();
    if (!n)
        return;
    // m_hit counts from 1 and wraps: with 3 hits it goes 1, 2, 3, 1. The test is for at least n,
    // so a value left over from a longer list also starts again at 1.
    m_hit = m_hit >= n ? 1 : m_hit + 1;
    QTextCursor c = m_page->selection(m_hit - 1).cursor;
    // Collapse the copied cursor to the start of the hit; otherwise the browser would draw its own
    // selection over the coloured one.
    c.setPosition(c.selectionStart());
    m_page->setTextCursor(c);
    m_page->ensureCursorVisible();
    m_page->viewport()->repaint();
}

void HelpView::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    emit contextMenuRequested(event->globalPos());
}

// Makes the copy of the page that totalPages() and render() work on, so one of the two callers
// below has to run before them. Without a painter there is no copy: the count is then 0 and
// nothing is drawn.
void HelpView::preparePrint(const PrintParameters &parameters)
{
    m_print.reset();
    m_parameters = parameters;
    if (!parameters.painter)
        return;
    parameters.painter->setFont(m_page->font());
    m_print.reset(m_page->document()->clone());
    // Set before the layout is measured, so that text is measured for the print device and not for
    // the screen.
    m_print->documentLayout()->setPaintDevice(parameters.painter->device());
    QFont f = m_page->font();
    m_print->setDefaultFont(f);
    // Links print black, underlined when the setting asks for it.
    const bool underline = environment && environment->browserUnderlineWebLinks &&
                           environment->browserUnderlineWebLinks->toBool();
    for (QTextBlock b = m_print->firstBlock(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (frag.charFormat().isAnchor()) {
                QTextCursor c(m_print.get());
                c.setPosition(frag.position());
                c.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
                // Only colour and underline are set, so merging leaves bold, size and the rest of
                // the link's format alone.
                QTextCharFormat fmt;
                fmt.setForeground(Qt::black);
                fmt.setFontUnderline(underline);
                c.mergeCharFormat(fmt);
            }
        }
    }
    // The bounds are inclusive: left 0 and right 99 make a width of 100. The height is at least 1,
    // because totalPages() divides by it.
    m_print->setTextWidth(parameters.right - parameters.left + 1);
    m_pageHeight = qMax(1, parameters.bottom - parameters.top + 1);
}

void HelpView::initParameters(PrintParameters &parameters)
{
    preparePrint(parameters);
}

void HelpView::beginPrinting(const PrintParameters &parameters)
{
    preparePrint(parameters);
}

int HelpView::totalPages()
{
    if (!m_print)
        return 0;
    const qint64 h = qint64(std::ceil(m_print->size().height()));
    // Rounds up, so a partly filled last page counts: a height of 2500.3 becomes 2501, and with
    // pages of 1000 that is 3 pages.
    return int((h + m_pageHeight - 1) / m_pageHeight);
}

void HelpView::render(int page)
{
    if (!m_print || !m_parameters.painter)
        return;
    QPainter *p = m_parameters.painter;
    p->save();
    // Pages count from 0. The document is shifted up and clipped to one page: with a page height
    // of 1000, page 2 shows document rows 2000 to 2999 at the top of the paper.
    p->translate(0, -qreal(page) * m_pageHeight);
    const QRectF clip(0, qreal(page) * m_pageHeight, m_parameters.right - m_parameters.left + 1, m_pageHeight);
    p->setClipRect(clip);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = clip;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    m_print->documentLayout()->draw(p, ctx);
    p->restore();
}

HelpBrowser::HelpBrowser(QWidget *parent, const QString &helpAnchor, Qt::WindowFlags flags)
    : OmbrelDockWindow(QStringLiteral("Browser"), *getViewWebBrowserPixmap(), QStringLiteral("HelpBrowser"), parent,
                       helpAnchor, flags)
{
    m_view = new HelpView(this, nullptr);
    setWindowIconText(QStringLiteral("Browser"));
    // The tool bar is filled from the named strip only if the builder exists by now; it isn't
    // filled later here.
    if (guiBuilder)
        guiBuilder->populate(toolbar(), QStringLiteral("BrowserStrip"));
    frameLayout()->addWidget(m_view);
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("helpBrowser", "help", "help pages open nowhere", [] { return helpBrowser != nullptr; });

// The connection of this file's signals with the main window, for the start-up's wiring report.
DRAVO_SEAM("HelpView::linkClicked", "help view to the main window",
           "links of the help browser open nothing",
           [] { return seams::isConnected("HelpView::linkClicked"); });
