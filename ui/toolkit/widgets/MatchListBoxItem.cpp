#include "ui/toolkit/widgets/MatchListBoxItem.h"

#include <QIcon>

MatchListBoxItem::MatchListBoxItem(const MatchData &match, QListWidget *list)
    : QListWidgetItem(match.text, list, Type)
    , m_match(match)
{
    if (!match.pixmap.isNull())
        setIcon(QIcon(match.pixmap));
}
