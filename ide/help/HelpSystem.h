// The help store of the IDE: one object at start-up that owns the contents dock window, reads
// the help's index caches and offers the preprocessor, the word splitter and keyword help.
#pragma once

#include "ide/help/model/HelpStore.h"

#include <QObject>

class HelpContentsWindow;
class QWidget;

class HelpSystem : public QObject
{
    Q_OBJECT

public:
    // Creates the contents window "&Contents" (helpContentsWindow) with the given parent.
    explicit HelpSystem(QWidget *parent);
    ~HelpSystem() override;

    HelpStore &store() { return m_store; }
    void addDefinitionFile(const QString &path) { m_store.addDefinitionFile(path); }
    static QString binFileName(const QString &path) { return HelpStore::binFileName(path); }
    // Reads one cache under the parent entry; a damaged cache adds nothing (debug output only).
    void load(const QString &cachePath, HelpEntry *parent = nullptr);
    void loadDefinitionFile(const QString &path);
    QList<QuickLink> quickLinks() const { return m_store.quickLinks(); }
    void clear();
    static void preprocess(QString &text);
    static bool isWordChar(char c);
    static QStringList getWordList(const QByteArray &text);
    // Builds titles, heading sub-entries and the word index from the pages of the contents.
    void processHtmlFile(HelpEntry *entry = nullptr);

public slots:
    void initialize();
    void showHelpOnKeyword(const QString &keyword);

signals:
    void generatingIndex(int entries);
    void generatingIndexProgress(int done);

private:
    HelpStore m_store;
    HelpContentsWindow *m_window;
};

extern HelpSystem *helpSystem;
