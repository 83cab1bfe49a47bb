// The quick-open popup: one place of its own store as a list narrowed by the typed text; opens
// the chosen file, steps into a chosen directory, and moves between places.
#pragma once

#include "ide/navigation/VirtualStore.h"
#include "ui/toolkit/widgets/OmbrelFrame.h"

#include <array>

class OmbrelAction;
class OmbrelLineEdit;
class OmbrelListBox;
class QListWidgetItem;
class QToolButton;
class QVBoxLayout;
class SearchBox;
class WidgetStrip;

class QuickOpenDialog : public OmbrelFrame
{
    Q_OBJECT

public:
    // Rows shown at most before the list scrolls.
    static constexpr int maxVisibleRows = 20;
    // Item data of the rows: the entry's index in the store, and the badge text.
    static constexpr int EntryRole = Qt::UserRole + 40;
    static constexpr int BadgeRole = Qt::UserRole + 41;

    QuickOpenDialog(const Where &start, QWidget *parent = nullptr, const char *name = nullptr,
                    Qt::WindowFlags flags = Qt::WindowFlags());

    // Rebuilds the visible rows from the store's entries and the typed text.
    void refreshMatches();
    void setMargin(int margin);

    VirtualStore &virtualStore() { return store; }
    OmbrelLineEdit *searchLine() const { return lineEdit; }
    OmbrelListBox *matchList() const { return listBox; }
    WidgetStrip *toolStrip() const { return strip; }
    QToolButton *back() const { return backButton; }
    QToolButton *forward() const { return forwardButton; }
    OmbrelAction *up() const { return upAction; }
    OmbrelAction *placeAction(Where::Place place) const;
    QString currentFilter() const { return filter; }

    // The picture of an entry's icon kind; null for none.
    static QPixmap entryPixmap(const PlaceEntry &entry);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

public slots:
    void close();

protected slots:
    void textChanged();
    void matchActivated(int index);
    void itemClicked(QListWidgetItem *item);
    void listBoxOnItem(QListWidgetItem *item);
    void refreshVisuals();
    void actionSelected(OmbrelAction *action);
    void cdUp();

private:
    void clearBadge();
    void clearAndFocus();

    VirtualStore store;
    OmbrelLineEdit *lineEdit = nullptr;
    OmbrelListBox *listBox = nullptr;
    SearchBox *searchBox = nullptr;
    QVBoxLayout *layout = nullptr;
    QString filter;
    QToolButton *forwardButton = nullptr;
    QToolButton *backButton = nullptr;
    std::array<OmbrelAction *, 18> placeActions{};
    OmbrelAction *upAction = nullptr;
    WidgetStrip *strip = nullptr;
};
