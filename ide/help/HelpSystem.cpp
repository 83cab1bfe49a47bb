/*
 * Ties the help store to its dock window: work on the contents goes to the store, and the window
 * is then told to show its rows again. The store's progress callbacks are turned into signals.
 * After construction the window is reached through its global pointer, which is checked before
 * use, so the store can also be filled when there is no window.
 */
#include "ide/help/HelpSystem.h"

#include "foundation/Seams.h"
#include "foundation/images/ImageGetters.h"
#include "ide/help/DocGenPreview.h"
#include "ide/help/HelpContentsWindow.h"
#include "ide/help/model/HelpText.h"

HelpSystem *helpSystem = nullptr;

HelpSystem::HelpSystem(QWidget *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("help-system"));
    m_window = new HelpContentsWindow(m_store, QStringLiteral("&Contents"), *getHelpClosedBookIconPixmap(),
                                      QStringLiteral("HelpContentsWindow"), parent, QStringLiteral("$ide_help_window"));
    helpContentsWindow = m_window;
    // The callbacks capture this and are kept in m_store, a member, so they go away together with
    // the object they call.
    m_store.started = [this](int n) { emit generatingIndex(n); };
    m_store.progress = [this](int n) { emit generatingIndexProgress(n); };
    // The outline window previews documentation through the generator from now on.
    installDocGenPreview();
}

HelpSystem::~HelpSystem()
{
    // Leave the global alone if it already names another help system.
    if (helpSystem == this)
        helpSystem = nullptr;
    uninstallDocGenPreview();
}

void HelpSystem::load(const QString &cachePath, HelpEntry *parent)
{
    m_store.load(cachePath, parent);
    if (helpContentsWindow)
        helpContentsWindow->contentsChanged();
}

void HelpSystem::loadDefinitionFile(const QString &path)
{
    m_store.loadDefinitionFile(path);
    if (helpContentsWindow)
        helpContentsWindow->contentsChanged();
}

void HelpSystem::clear()
{
    // The window does the clearing when there is one; the store is cleared directly only without
    // it.
    if (helpContentsWindow)
        helpContentsWindow->clear();
    else
        m_store.clear();
}

void HelpSystem::initialize()
{
    // Clearing comes first so that a repeated call starts afresh; the package documents are added
    // last, once the store is set up.
    clear();
    m_store.initialize();
    if (helpContentsWindow)
        helpContentsWindow->populatePackages();
}

void HelpSystem::showHelpOnKeyword(const QString &keyword)
{
    if (helpContentsWindow)
        helpContentsWindow->showHelpOnKeyword(keyword);
}

void HelpSystem::preprocess(QString &text)
{
    HelpText::preprocess(text);
}

bool HelpSystem::isWordChar(char c)
{
    return HelpText::isWordChar(c);
}

QStringList HelpSystem::getWordList(const QByteArray &text)
{
    return HelpText::getWordList(text);
}

void HelpSystem::processHtmlFile(HelpEntry *entry)
{
    m_store.processHtmlFile(entry);
    if (helpContentsWindow)
        helpContentsWindow->contentsChanged();
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("helpSystem", "help", "no help contents, index or search", [] { return helpSystem != nullptr; });
