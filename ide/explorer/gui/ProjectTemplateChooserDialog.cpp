/*
 * Filters the template catalogue as the user types: TemplateMatchIterator turns the filter into
 * match records, and the dialog shows them in a narrowing list. The bare template name travels in
 * a record's thirdText, apart from the text displayed, and selectedTemplate() reads it back from
 * there.
 */
#include "ide/explorer/gui/ProjectTemplateChooserDialog.h"

#include "foundation/TextUtils.h"
#include "foundation/images/ImageGetters.h"
#include "foundation/XMLDocument.h"
#include "ide/langs/gui/ChoiceNarrowingWidget.h"
#include "project/ProjectTemplates.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/SearchBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QList<MatchData> TemplateMatchIterator::matches(const QString &filter)
{
    QList<MatchData> result;
    // Without a catalogue the list is simply empty.
    if (!m_templates)
        return result;
    const QString wanted = filter.toLower();
    for (const QString &name : m_templates->listTemplates()) {
        const XMLElement *element = m_templates->findTemplate(name);
        const QString description = element ? QString::fromUtf8(element->attribute("description")) : QString();
        // An empty filter is contained in any text, so it lets every template through.
        if (!name.toLower().contains(wanted) && !description.toLower().contains(wanted))
            continue;
        MatchData m;
        m.text = name + QLatin1Char(' ') + emdash() + QLatin1Char(' ') + description;
        // Searched again in the joined text, because the marked range refers to that one: the
        // filter "ink" on a template named "Blink" gives start 2 and length 3. An empty filter
        // gives -1 and 0, so no range is marked.
        m.start = wanted.isEmpty() ? -1 : int(m.text.toLower().indexOf(wanted));
        m.length = m.start < 0 ? 0 : int(wanted.size());
        m.thirdText = name;
        m.pixmap = *getProjectIconPixmap();
        result << m;
    }
    return result;
}

ProjectTemplateChooserDialog::ProjectTemplateChooserDialog(QWidget *parent, ProjectTemplates *templates,
                                                           const QString &projectName, const QString &filter)
    : OmbrelDialog(parent, "ProjectTemplateChooserDialog", true, "Project Template Chooser Dialog")
{
    setMinimumSize(600, 400);
    setWindowTitle(QStringLiteral("Project Template Chooser"));
    createHeaderLabel(QStringLiteral("Select a project template"));

    auto *layout = new QVBoxLayout(mainPart());
    layout->addWidget(new QLabel(QStringLiteral("Select a template for the project '") + projectName + QLatin1Char('\''),
                                 mainPart()));
    m_list = new ChoiceNarrowingWidget(new TemplateMatchIterator(templates), mainPart(), nullptr, Qt::WindowFlags(),
                                       false);
    m_list->searchBox()->setDescription(QStringLiteral("Search Project Templates"));
    // Return in the search line accepts the dialog without a move to the button bar.
    connect(m_list->lineEdit(), &QLineEdit::returnPressed, this, &ProjectTemplateChooserDialog::accept);
    layout->addWidget(m_list, 1);
    layout->addSpacing(15);
    m_useForAll = new QCheckBox(QStringLiteral("&Use template for all projects in the solution"), mainPart());
    m_useForAll->setChecked(true);
    layout->addWidget(m_useForAll);

    createButtonBar(Ok | Default | AcceptOnClick, Cancel | RejectOnClick);
    m_list->setFocus();
    // The filter goes in before the refresh below, so the list is narrowed by it from the start.
    if (!filter.isEmpty())
        m_list->lineEdit()->setText(filter);
    m_list->refreshMatches(true);
}

QString ProjectTemplateChooserDialog::selectedTemplate() const
{
    return m_list->selectedMatch().thirdText;
}

bool ProjectTemplateChooserDialog::useForAll() const
{
    return m_useForAll->isChecked();
}
