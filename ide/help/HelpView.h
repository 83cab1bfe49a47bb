// The help page view: the breadcrumb header above a rich-text page; loads pages by URL through
// the help's preprocessor or shows ready-made HTML, highlights search words, finds text, follows
// the text-size and link-underline settings, and lays the page out for printing.
#pragma once

#include "ide/editor/PrintInterface.h"
#include "ui/docking/dialogs/FindInterface.h"
#include "ui/docking/docking/OmbrelDockWindow.h"

#include <QTextBrowser>
#include <QTextDocument>

#include <memory>

class HelpHeader;
class HelpStore;

class HTMLView : public QTextBrowser, public FindInterface
{
    Q_OBJECT

public:
    explicit HTMLView(QWidget *parent = nullptr);

    static QColor linkColor() { return QColor(19, 100, 196); }
    static QColor selectionColor() { return QColor(Qt::darkBlue); }

    bool find(QRegularExpression &expression, bool backwards, bool wholeWord) override;
    void clearSelections();
    // A numbered selection from (paragraph, index) to (paragraph, index).
    void addSelection(int firstParagraph, int firstIndex, int lastParagraph, int lastIndex);
    int selectionCount() const { return int(m_selections.size()); }
    const QTextEdit::ExtraSelection &selection(int i) const { return m_selections.at(i); }
    // Sets the underline of links (kept as a document style sheet rule).
    void setUnderlineLinks(bool on);
    bool underlineLinks() const { return m_underline; }

signals:
    void linkClicked(const QString &url);
    void highlighted(const QString &url);
    void contextMenuRequested(const QPoint &globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool sideButton(QMouseEvent *event);

    QList<QTextEdit::ExtraSelection> m_selections;
    bool m_underline = false;
};

class HelpView : public QWidget, public PrintInterface
{
    Q_OBJECT

public:
    HelpView(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~HelpView() override;

    // The point size of a text-size index 0 to 4 (out-of-range indexes are clamped).
    static int pointSizeOfIndex(int index);
    static const char *textSizeActionOfIndex(int index);

    // Loads and shows a page; the title is the given one or the page's own.
    void setSource(const QString &url, const QString &title = QString());
    // Shows ready-made HTML; the URL only picks the header's path.
    void setContent(const QString &text, const QString &title = QString(), const QString &url = QString());
    QString url() const { return m_url; }
    QString title() const;
    HelpHeader *helpHeader() const { return m_header; }
    HTMLView *page() const { return m_page; }
    QString currentDirectory() const { return m_currentDirectory; }
    void setCurrentDirectory(const QString &directory) { m_currentDirectory = directory; }
    int helpTextSize() const;

    void initParameters(PrintParameters &parameters) override;
    void beginPrinting(const PrintParameters &parameters) override;
    int totalPages() override;
    void render(int page) override;
    void endPrinting() override {}

public slots:
    void findWords(const QStringList &words, bool matchCase = true);
    void findNextWord();
    void setHelpTextSize(int index);
    void print() {}

signals:
    void message(const QString &text);
    void linkClicked(const QString &url);
    void highlighted(const QString &url);
    void contextMenuRequested(const QPoint &globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private slots:
    void settingChanged(const QString &key);

private:
    void preparePrint(const PrintParameters &parameters);
    void showHeader(const QString &title, const QString &url);

    int m_hit = 0;
    QString m_url;
    HTMLView *m_page;
    HelpHeader *m_header;
    QString m_currentDirectory;
    std::unique_ptr<QTextDocument> m_print;
    PrintParameters m_parameters;
    int m_pageHeight = 1;
};

// The dock window of the IDE's one help view.
class HelpBrowser : public OmbrelDockWindow
{
    Q_OBJECT

public:
    HelpBrowser(QWidget *parent, const QString &helpAnchor = QString(), Qt::WindowFlags flags = Qt::WindowFlags());
    HelpView *helpView() const { return m_view; }
    QString dockSite(const QString &) const override { return QStringLiteral("DockEditLeft"); }

private:
    HelpView *m_view;
};

extern HelpBrowser *helpBrowser;
