// Chooses a project template by typing, when a solution names a template that does not exist;
// and the match source behind its list.
#pragma once

#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/toolkit/widgets/MatchListBoxItem.h"

class ChoiceNarrowingWidget;
class ProjectTemplates;
class QCheckBox;

// The templates whose name or description holds the filter (ignoring case), in catalogue order.
class TemplateMatchIterator : public MatchIterator
{
public:
    explicit TemplateMatchIterator(ProjectTemplates *templates) : m_templates(templates) {}
    QList<MatchData> matches(const QString &filter) override;

private:
    ProjectTemplates *m_templates;
};

class ProjectTemplateChooserDialog : public OmbrelDialog
{
    Q_OBJECT

public:
    ProjectTemplateChooserDialog(QWidget *parent, ProjectTemplates *templates, const QString &projectName,
                                 const QString &filter);

    // The chosen record's template name; null when nothing is chosen.
    QString selectedTemplate() const;
    bool useForAll() const;

    ChoiceNarrowingWidget *list() const { return m_list; }
    QCheckBox *useForAllBox() const { return m_useForAll; }

private:
    QCheckBox *m_useForAll;
    ChoiceNarrowingWidget *m_list;
};
