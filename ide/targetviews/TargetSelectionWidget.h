// The type-to-narrow chooser of a target processor that the project window puts into its
// target-processor popup menu: a search field over the matching processors, grouped under their
// families; choosing one closes the popup and reports the name.
#pragma once

#include "ui/toolkit/widgets/OmbrelFrame.h"

#include <QList>
#include <QPair>

class OmbrelLineEdit;
class OmbrelListBox;
class QListWidgetItem;
class QVBoxLayout;
class SearchBox;

class TargetSelectionWidget : public OmbrelFrame
{
    Q_OBJECT
public:
    explicit TargetSelectionWidget(QWidget *parent = nullptr, const char *name = nullptr,
                                   Qt::WindowFlags flags = {});

    void insertItem(const QString &group, const QString &name);
    void refreshMatches();
    virtual void setMargin(int margin);

    OmbrelLineEdit *lineEdit() const { return m_lineEdit; }
    OmbrelListBox *matchList() const { return m_list; }
    SearchBox *searchBox() const { return m_searchBox; }

Q_SIGNALS:
    void selected(const QString &name);

protected Q_SLOTS:
    void textChanged();
    void matchActivated(int i);
    void itemClicked(QListWidgetItem *i);
    void syncItem(int i);
    void listBoxOnItem(QListWidgetItem *i);
    void close();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void closeAll();
    void setCurrent(int row);

    SearchBox *m_searchBox;
    OmbrelLineEdit *m_lineEdit;
    OmbrelListBox *m_list;
    QVBoxLayout *m_layout;
    QList<QPair<QString, QString>> m_items;
};
