// The dialog that opens a file from the places of the quick-open store: place buttons on the
// left, the entries of the current place on the right narrowed by the typed text, back and
// forward through the visited places.
#pragma once

#include "ide/navigation/VirtualStore.h"
#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"

#include <QFileInfo>
#include <vector>

class EnvironmentPropertyValue;
class OmbrelListView;
class QToolButton;
class QVBoxLayout;
class SearchBox;

class ProjectOpenItem : public OmbrelListViewItem
{
public:
    static constexpr int Type = OmbrelListViewItem::Type + 41;
    // Column texts: the display name (else the file name), the size (files only), the
    // modification time, the directory.
    ProjectOpenItem(const QFileInfo &info, const QString &displayName, const QString &sizeText,
                    const QString &modifiedText, const QPixmap &image);
    static ProjectOpenItem *fromItem(QTreeWidgetItem *item);
    const QFileInfo &fileInfo() const { return m_info; }
    int compare(const OmbrelListViewItem *other, int column, bool ascending) const override;

private:
    QFileInfo m_info;
};

class ProjectOpenDialog : public OmbrelDialog
{
    Q_OBJECT

public:
    // The rows listed at most; a place with more matches ends the list with a disabled note of
    // how many more there are.
    static constexpr int maxRows = 5000;

    ProjectOpenDialog(QWidget *parent, Where::Place place);
    ProjectOpenDialog(QWidget *parent, const QDir &directory);
    ~ProjectOpenDialog() override;

    // The Open File in Solution command: the dialog at "Files in Solution", run modally.
    static int run(QWidget *parent, int place = int(Where::SolutionFiles));

    void setWhere(const Where &where);
    VirtualStore &store() { return m_store; }
    OmbrelListView *listView() const { return m_list; }
    SearchBox *searchBox() const { return m_search; }
    QToolButton *backButton() const { return m_back; }
    QToolButton *forwardButton() const { return m_forward; }
    QPushButton *okButton();
    // The place buttons by their texts, in order.
    QStringList placeButtons() const;
    QToolButton *placeButton(const QString &text) const;
    QString namePart() const { return m_namePart; }
    QString extensionPart() const { return m_extensionPart; }
    // The file the last openFile opened; empty when none.
    QString openedFile() const { return m_opened; }

    // The typed text split as the list narrows by it: after the first "/" or "\", lower case,
    // white space simplified; the name part before the first ".", the extension part between
    // the first and the second ".".
    static void splitFilter(const QString &text, QString &namePart, QString &extensionPart);
    // Whether an entry's lower-case display name passes: the name part anywhere in the name
    // and, when there is an extension part, the name's extension (after its last ".")
    // starting with it.
    static bool passes(const QString &lowerName, const QString &namePart, const QString &extensionPart);

public slots:
    // Sorts by the column, the other way round on a second click of the same one.
    void headerClicked(int section);
    void selectionChanged();
    void forwardToFilesInSolution();
    void forwardToFilesInProject();
    void forwardToMyProjects();
    void refreshVisuals();
    void textChanged(const QString &text);
    void openFile();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry
    {
        QFileInfo info;
        QString lowerName;
        QString displayName;
        QString size;
        QString modified;
        PlaceEntry::Icon icon;
    };
    void init();
    QToolButton *createToolButton(const QString &text, const QPixmap &image);
    void reloadEntries();
    void updateHistoryButtons();

    VirtualStore m_store;
    std::vector<Entry> m_entries;
    QList<PlaceEntry> m_loadedFrom;
    bool m_entriesValid = false;
    QToolButton *m_back = nullptr;
    QToolButton *m_forward = nullptr;
    QWidget *m_places = nullptr;
    QVBoxLayout *m_placesLayout = nullptr;
    QList<QToolButton *> m_placeButtons;
    OmbrelListView *m_list = nullptr;
    SearchBox *m_search = nullptr;
    QString m_namePart;
    QString m_extensionPart;
    QString m_opened;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    static EnvironmentPropertyValue *m_matchSetting;
};
