// One row of a property list: the property's short description in column 0, its value in
// column 1 (with the "From ..." badge of an inherited project value), the in-place editor that
// suits the type, and the storing of entered values with the question before a property is
// first set in a public configuration.
#pragma once

#include <QFont>

#include <functional>

#include "ui/toolkit/listview/AdornedListViewItem.h"

class PropertyListView;
class PropertyValue;

class PropertyListViewItem : public AdornedListViewItem
{
    Q_OBJECT

public:
    // The run-time type by which other windows recognise property rows (also the item type).
    static constexpr int Rtti = 4096;

    PropertyListViewItem(PropertyListView *view, PropertyListViewItem *after, PropertyValue *value);
    PropertyListViewItem(QTreeWidgetItem *parent, PropertyValue *value);
    PropertyListViewItem(QTreeWidgetItem *parent, PropertyListViewItem *after, PropertyValue *value);
    ~PropertyListViewItem() override;

    static PropertyListViewItem *fromItem(QTreeWidgetItem *item);
    int rtti() const { return Rtti; }

    PropertyValue *propertyValue() const { return m_value; }
    PropertyListView *propertyListView() const;
    // Column 0 is the short description and cannot be set (a warning says so).
    QString text(int column) const;
    void setText(int column, const QString &text);
    // The value column is painted, not held as text: its accessible text is the value the
    // cell shows, for screen readers and the window dump.
    QVariant data(int column, int role) const override;
    // Takes the new value object; repaints when its text differs.
    void update(PropertyValue *value);
    void notifyValueChange();

    // The value text column 1 paints (without the "None" of an empty value).
    static QString valueText(const PropertyValue *value);
    // "From <element> > <configuration>" for a project value whose nearest definition names an
    // element, else empty.
    static QString inheritedFrom(const PropertyValue *value);
    // Runs the dialog for the value's type; the caller stores text when ok is true.
    static void editPropertyUsingDialog(PropertyValue *value, QString &text, bool &ok);
    // The font chooser of the font settings (ok, initial font, fixed pitch only, parent); the
    // IDE installs its own font dialog. Unset: the toolkit's.
    using FontChooser = std::function<QFont(bool *ok, const QFont &initial, bool fixedPitchOnly, QWidget *parent)>;
    static void setFontChooser(FontChooser chooser);

    void showAdornments() override;
    void paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment) override;
    QPixmap badge(int column, int index) const override;
    void paintFocus(QPainter *, const QPalette &, const QRect &) override {}
    int compare(const OmbrelListViewItem *other, int column, bool ascending) const override;
    void setup() override;

    virtual QString currentItem() { return QString(); }
    virtual void setCurrentItem(const QString &) {}
    virtual void setCurrentItem(int) {}

    QString confirmedConfiguration() const { return m_confirmed; }

public slots:
    void editProperty() override;

protected slots:
    void setValue() override;
    void setValue(const QString &text);

private:
    void init();
    // False when the user declined setting the property in a public configuration.
    bool confirmPublicConfiguration();
    bool heldByBuild() const;

    PropertyValue *m_value;
    QString m_confirmed;
};
