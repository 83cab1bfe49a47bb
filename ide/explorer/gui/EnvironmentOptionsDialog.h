// Tools > Options: every settings page of the environment as a grouped property list with a
// description pane, a search box that filters every page, and the editor colour schemes last.
// OK applies the property acceptors of the dialog.
#pragma once

#include "ide/explorer/gui/PageDialog.h"

#include <QFrame>
#include <QList>

class OmbrelLabel;
class PropertyAcceptorInterface;
class PropertyListView;
class PropertyValueList;
class SearchBox;
class QTreeWidgetItem;

class PropertySheet : public QFrame
{
    Q_OBJECT
public:
    explicit PropertySheet(QWidget *parent);
    void addPropertyList(PropertyValueList *properties, const QString &pageFilter);
};

class EnvironmentPropertyOptionsWidget : public QWidget
{
    Q_OBJECT
public:
    EnvironmentPropertyOptionsWidget(QWidget *parent, const char *name, PropertyValueList *properties,
                                     const QString &pageFilter, bool listForm);

    PropertyListView *listView() const { return m_view; }
    OmbrelLabel *descriptionLabel() const { return m_description; }
    // The popup's choice in tests: true chooses "Set to default value".
    static void setMenuChooser(std::function<bool()> chooser);

public slots:
    void setPropertyFilter(const QString &text);

private slots:
    void propertySelected(QTreeWidgetItem *item);
    void onRightButtonPressed(QTreeWidgetItem *item, const QPoint &point, int column);

private:
    OmbrelLabel *m_description = nullptr;
    PropertyListView *m_view = nullptr;
    QString m_pageFilter;
    PropertyValueList *m_properties;
};

class EnvironmentOptionsDialog : public PageDialog
{
    Q_OBJECT
public:
    EnvironmentOptionsDialog(QWidget *parent, bool withPages);
    ~EnvironmentOptionsDialog() override;

    void showLastPage();
    static QString lastPage() { return s_lastPage; }
    static void setLastPage(const QString &page) { s_lastPage = page; }
    SearchBox *searchBox() const { return m_search; }

public slots:
    void accept() override;
    void reject() override;
    // Applies every acceptor among the dialog's widgets.
    void update();

private:
    QList<PropertyAcceptorInterface *> m_acceptors;
    SearchBox *m_search = nullptr;
    static QString s_lastPage;
};

class DravoOmbrelEnvironmentOptionsDialog : public EnvironmentOptionsDialog
{
    Q_OBJECT
public:
    explicit DravoOmbrelEnvironmentOptionsDialog(QWidget *parent) : EnvironmentOptionsDialog(parent, true) {}
};
