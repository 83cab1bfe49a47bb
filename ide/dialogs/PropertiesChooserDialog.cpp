/*
 * Builds a page with a property list above a fixed-height description box and keeps the box in
 * step with the selected row. The constructor fills the list from the caller's values; every later
 * selection change reaches propertySelected, which rewrites the box from the property's class.
 */
#include "ide/dialogs/PropertiesChooserDialog.h"

#include "ide/explorer/gui/PropertyListView.h"
#include "ide/explorer/gui/PropertyListViewItem.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"
#include "ui/toolkit/widgets/OmbrelLabel.h"

#include <QHeaderView>
#include <QVBoxLayout>

PropertiesChooserDialog::PropertiesChooserDialog(QWidget *parent, PropertyValueList *list)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(2);
    auto *label = new OmbrelLabel(QStringLiteral("&Properties:"), this, "properties-chooser-properties-label");
    layout->addWidget(label);
    m_list = new PropertyListView(this, "properties-chooser-list-view", 2);
    m_list->header()->setStretchLastSection(true);
    label->setBuddy(m_list);
    layout->addWidget(m_list, 1);
    m_description = new OmbrelLabel(this, "properties-chooser-description-label");
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Three lines of text: a long description is cut, the box does not grow.
    m_description->setFixedHeight(3 * fontMetrics().height() + 10);
    m_description->setTextFormat(Qt::RichText);
    m_description->setWordWrap(true);
    // Neither a long word nor a long text may widen the page.
    m_description->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_description->setScaledContents(false);
    // The box takes no focus of its own: focus given to it goes to the list, so the keyboard stays
    // with the rows.
    m_description->setFocusProxy(m_list);
    m_description->setFrameStyle(QFrame::Box | QFrame::Plain);
    layout->addWidget(m_description);
    connect(m_list, &PropertyListView::selectionChanged, this, &PropertiesChooserDialog::propertySelected);
    m_list->setGroupedProperties(list, nullptr, QString(), QString());
    m_list->resizeColumnToContents(0);
    // Puts the placeholder in directly, because a list in which nothing gets selected emits no
    // signal that would fill the box.
    propertySelected(nullptr);
}

void PropertiesChooserDialog::propertySelected(QTreeWidgetItem *item)
{
    // The type check guards the static_cast below. Rows of another type, a null item, a row
    // without a value and a value without a class all fall through to the placeholder text.
    if (item && item->type() == PropertyListViewItem::Rtti) {
        PropertyValue *value = static_cast<PropertyListViewItem *>(item)->propertyValue();
        PropertyClass *c = value ? value->propertyClass() : nullptr;
        if (c) {
            m_description->setText(QStringLiteral("<b>") + c->shortDescription() + QStringLiteral("</b><p>") +
                                   c->longDescription());
            return;
        }
    }
    m_description->setText(QStringLiteral("<b>(No Property)</b>"));
}
