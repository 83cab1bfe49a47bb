/*
 * Turns the symbols that an object file hands out into a tree of heap-allocated nodes, and serves
 * that tree as an item model, as padded text lines and as a property list. A fill pulls the
 * symbols one by one and hangs each under a heading found or made through a hash of names; a sort
 * afterwards only reorders siblings. The model's indexes carry raw node pointers, so a refill runs
 * inside a model reset, while a sort keeps the nodes and looks up their new rows. List column 0 is
 * the name and column n is entry n - 1 of the chosen columns, a shift that texts, comparison and
 * headers share.
 */
#include "ide/debugviews/SymbolRows.h"

#include <QFileInfo>
#include <QPoint>

#include <algorithm>
#include <functional>

int SymbolNode::depth() const
{
    int d = 0;
    for (const SymbolNode *p = parent; p; p = p->parent)
        ++d;
    return d;
}

// ---------------------------------------------------------------------------------------------
// Columns

void SymbolRows::setColumns(bool value, bool range, bool size, bool section, bool dataType)
{
    // The order of these tests is the column order: with only range and size set the list is
    // {Range, Size}, so Range is list column 1 and Size is 2. Rows need no refill, since their
    // texts are made on demand.
    m_columns.clear();
    if (value)
        m_columns.push_back(Value);
    if (range)
        m_columns.push_back(Range);
    if (size)
        m_columns.push_back(Size);
    if (section)
        m_columns.push_back(Section);
    if (dataType)
        m_columns.push_back(DataType);
}

int SymbolRows::position(Column c) const
{
    // With Value and Range shown, Range gives 2 and Size gives 0. Name is never in the list, so it
    // gives 0 too, which is its real column.
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i] == c)
            return int(i) + 1;
    return 0;
}

QString SymbolRows::title(Column c)
{
    switch (c) {
    case Name: return QStringLiteral("Name");
    case Value: return QStringLiteral("Value");
    case Range: return QStringLiteral("Range");
    case Size: return QStringLiteral("Size");
    case Section: return QStringLiteral("Section");
    case DataType: return QStringLiteral("Type");
    }
    return {};
}

QString SymbolRows::categoryOfType(int itemType)
{
    switch (itemType) {
    case 0x1000: return QStringLiteral("Source Files");
    case SymbolInformation::Variable: return QStringLiteral("Variables");
    case SymbolInformation::Section: return QStringLiteral("Sections");
    case SymbolInformation::Label: return QStringLiteral("Labels");
    case SymbolInformation::Equate: return QStringLiteral("Equates");
    case SymbolInformation::Function: return QStringLiteral("Functions");
    default: return QStringLiteral("(Unknown)");
    }
}

QString SymbolRows::text(const SymbolNode &node, int listColumn) const
{
    // The name is answered before the record is tested, because a heading without a record has a
    // name but is blank in the other columns.
    if (listColumn == 0)
        return node.name;
    if (!node.symbol || listColumn < 0 || listColumn > int(m_columns.size()))
        return {};
    SymbolInformation *s = node.symbol.get();
    switch (m_columns[size_t(listColumn - 1)]) {
    case Value: return s->valueString();
    case Range: return s->rangeString();
    // The added blank belongs to the cell, so it also counts in the widths that the export
    // measures.
    case Size: return s->sizeString() + QLatin1Char(' ');
    case Section: return s->sectionString();
    case DataType: return s->dataTypeString();
    case Name: break;
    }
    return {};
}

int SymbolRows::compare(const SymbolNode &a, const SymbolNode &b, int listColumn) const
{
    // Comparing instead of subtracting keeps the sign right for unsigned values, where a smaller
    // minus a larger one would wrap to a large positive number.
    auto order = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (!a.symbol || !b.symbol || listColumn == 0) {
        // When either row lacks a record the cell texts decide. Two headings are therefore equal
        // in every column but the name, and a stable sort leaves them as they stood.
        if (listColumn != 0 || !a.symbol || !b.symbol)
            return QString::compare(text(a, listColumn), text(b, listColumn));
        return QString::compare(a.name.toUpper(), b.name.toUpper());
    }
    // A column past the shown ones falls back to Name and then compares two empty texts, so the
    // rows count as equal.
    const Column c = listColumn <= int(m_columns.size()) ? m_columns[size_t(listColumn - 1)] : Name;
    switch (c) {
    case Value:
    case Range:
        // Unsigned: addresses at the top of the map (0xE000E000) sort after 0x1000.
        return order(a.symbol->start(), b.symbol->start());
    case Size:
        return order(a.symbol->size(), b.symbol->size());
    default:
        return QString::compare(text(a, listColumn), text(b, listColumn));
    }
}

// ---------------------------------------------------------------------------------------------
// Filling

void SymbolRows::clear()
{
    // The hash holds plain pointers into the tree, so both have to be emptied together.
    m_top.clear();
    m_categories.clear();
}

void SymbolRows::fill(ObjectFileInterface *file, int grouping, const QString &filter)
{
    // Grouping and filter are stored before the first symbol is placed, as addSymbol reads them
    // for each one.
    clear();
    m_grouping = grouping;
    m_filter = filter.trimmed().toLower();
    if (!file)
        return;
    // Set only for the loop below: a symbol placed at another time finds no file to ask for a
    // section record and gets a plain heading instead.
    m_source = file;
    file->iterateSymbols();
    while (SymbolInformation *s = file->nextSymbol())
        addSymbol(s);
    m_source = nullptr;
}

SymbolNode *SymbolRows::category(const QString &name, bool folder, bool open)
{
    // By a hash of the names: a linear scan of the top-level rows per symbol is quadratic.
    if (SymbolNode *n = m_categories.value(name))
        return n;
    // An existing heading is returned as it is, so the folder and open arguments count only for
    // the first symbol of a name.
    auto node = std::make_unique<SymbolNode>();
    node->name = name;
    node->folder = folder;
    node->open = open;
    // The plain pointer stays good when the top-level vector grows, because growing moves the
    // owning pointers and not the nodes.
    SymbolNode *made = node.get();
    m_top.push_back(std::move(node));
    m_categories.insert(name, made);
    return made;
}

void SymbolRows::addSymbol(SymbolInformation *raw)
{
    // Ownership is taken first, so that each early return below frees the record.
    std::unique_ptr<SymbolInformation> symbol(raw);
    const QString name = symbol->symbolName();
    int match = 0;
    if (!m_filter.isEmpty()) {
        match = name.toLower().indexOf(m_filter);
        if (match < 0)
            return;
    }
    // A filter overrides the chosen grouping: no headings are made, and section symbols become
    // ordinary rows in the flat list.
    const int grouping = m_filter.isEmpty() ? m_grouping : int(Alphabetical);
    SymbolNode *parent = nullptr;
    bool sectionRow = false;
    switch (grouping) {
    case BySection:
        if (symbol->itemType() == SymbolInformation::Section) {
            // The first record of a section becomes the heading. A second ".text" finds the name
            // in the hash and is dropped, and so is one whose heading was already made on behalf
            // of an earlier symbol.
            if (m_categories.contains(name))
                return;
            sectionRow = true;
        } else {
            const QString section = symbol->sectionString();
            parent = m_categories.value(section);
            // A section the file leaves out of its list (a run copy: ".data_run" beside ".data")
            // still heads its symbols with its address and size.
            if (!parent && !section.isEmpty() && m_source)
                if (SymbolInformation *record = m_source->sectionRecord(section)) {
                    // The row takes over the record and is entered in the hash, so the file is
                    // asked at most once for each section it has a record of.
                    auto row = std::make_unique<SymbolNode>();
                    row->name = section;
                    row->symbol.reset(record);
                    parent = row.get();
                    m_top.push_back(std::move(row));
                    m_categories.insert(section, parent);
                }
            // Reached when the symbol names no section or the file has no record for it; the
            // heading then carries a name only.
            if (!parent)
                parent = category(section.isEmpty() ? QStringLiteral("(No section)") : section, false, false);
        }
        break;
    case BySourceFile: {
        const QString file = symbol->fileNameString();
        // Only the last part of the path is the key, so "a/main.c" and "b/main.c" share the
        // heading "main.c".
        parent = category(file.isEmpty() ? QStringLiteral("(Unknown)") : QFileInfo(file).fileName(), false, false);
        break;
    }
    case ByType:
        parent = category(categoryOfType(symbol->itemType()), true, true);
        break;
    default:
        break;
    }
    auto node = std::make_unique<SymbolNode>();
    node->name = name;
    node->symbol = std::move(symbol);
    // Without a filter this stores position 0 and length 0, which the model treats as no mark
    // because it asks for a length above 0.
    if (!sectionRow) {
        node->matchPosition = match;
        node->matchLength = int(m_filter.size());
    }
    if (parent) {
        node->parent = parent;
        parent->children.push_back(std::move(node));
    } else {
        SymbolNode *made = node.get();
        m_top.push_back(std::move(node));
        // Registering the section row lets the symbols that follow find it as their parent.
        if (sectionRow)
            m_categories.insert(name, made);
    }
}

void SymbolRows::sort(int listColumn, bool ascending)
{
    // A std::function is used because the lambda has to call itself for the children; siblings are
    // sorted among themselves and never leave their parent.
    std::function<void(std::vector<std::unique_ptr<SymbolNode>> &)> level =
        [&](std::vector<std::unique_ptr<SymbolNode>> &nodes) {
            std::stable_sort(nodes.begin(), nodes.end(), [&](const auto &a, const auto &b) {
                const int c = compare(*a, *b, listColumn);
                // Descending order tests c > 0 and not the negation of c < 0: equal rows must
                // compare false both ways for the sort to be valid, and they keep their earlier
                // order in both directions.
                return ascending ? c < 0 : c > 0;
            });
            for (auto &n : nodes)
                level(n->children);
        };
    level(m_top);
}

int SymbolRows::rowCount() const
{
    int n = 0;
    walk([&](const SymbolNode &) { ++n; });
    return n;
}

void SymbolRows::walk(const std::function<void(const SymbolNode &)> &visit) const
{
    // Visits a row before its children, at every depth and whatever its open flag says. The row
    // count and the export both go through here, so the count equals the number of exported lines.
    std::function<void(const std::vector<std::unique_ptr<SymbolNode>> &)> level =
        [&](const std::vector<std::unique_ptr<SymbolNode>> &nodes) {
            for (const auto &n : nodes) {
                visit(*n);
                level(n->children);
            }
        };
    level(m_top);
}

// ---------------------------------------------------------------------------------------------
// Text form

QStringList SymbolRows::exportLines() const
{
    const int columns = int(m_columns.size()) + 1;
    std::vector<int> widths(size_t(columns), 0);
    int maxDepth = 0;
    // The first pass finds the widest text of each column and the deepest level; the padding in
    // the second pass needs both for all rows.
    walk([&](const SymbolNode &n) {
        maxDepth = std::max(maxDepth, n.depth());
        for (int c = 0; c < columns; ++c)
            widths[size_t(c)] = std::max(widths[size_t(c)], int(text(n, c).size()));
    });
    const QString unit = QStringLiteral("    ");
    QStringList lines;
    walk([&](const SymbolNode &n) {
        QString line;
        const int depth = n.depth();
        for (int c = 0; c < columns; ++c) {
            QString cell = text(n, c).leftJustified(widths[size_t(c)], QLatin1Char(' '));
            // Indent and filler together always make maxDepth units, so the next column starts at
            // the same place. With a maximum depth of 1 and names up to 5 wide, each name cell
            // takes 5 + 4 = 9 characters, at depth 0 and at depth 1 alike.
            if (c == 0)
                cell = unit.repeated(depth) + cell + unit.repeated(maxDepth - depth);
            line += cell + unit;
        }
        lines << line;
    });
    return lines;
}

int SymbolRows::linesPerPage(int areaHeight, int lineSpacing)
{
    // The spacing test also guards the division below.
    if (lineSpacing <= 0 || areaHeight < lineSpacing)
        return 0;
    return areaHeight / lineSpacing;
}

int SymbolRows::pageCount(int rows, int linesPerPage)
{
    if (linesPerPage <= 0 || rows <= 0)
        return 0;
    // Rounds up, so that a partly filled last page counts: 101 rows at 50 lines give (101 + 49) /
    // 50 = 3.
    return (rows + linesPerPage - 1) / linesPerPage;
}

QStringList SymbolRows::pageLines(int page, int linesPerPage) const
{
    if (linesPerPage <= 0 || page < 0)
        return {};
    // The whole export is built again for each page, so the column widths agree across pages. A
    // page past the end gives an empty list.
    const QStringList all = exportLines();
    return all.mid(page * linesPerPage, linesPerPage);
}

// ---------------------------------------------------------------------------------------------
// Properties

QList<QPair<QString, QString>> SymbolRows::properties(const SymbolNode &node)
{
    QList<QPair<QString, QString>> p;
    SymbolInformation *s = node.symbol.get();
    if (!s)
        return p;
    p << qMakePair(QStringLiteral("(Name)"), node.name);
    const int type = s->itemType();
    const bool function = type == SymbolInformation::Function;
    // An equate shows a plain value where other symbols show a section and an address or range.
    if (type == SymbolInformation::Equate) {
        p << qMakePair(QStringLiteral("Value"), s->valueString());
    } else {
        p << qMakePair(QStringLiteral("Section"), s->sectionString());
        // With a size of 0 there is no range to show, so the start address stands alone.
        if (s->size() == 0)
            p << qMakePair(function ? QStringLiteral("Code Address") : QStringLiteral("Data Address"), s->startString());
        else
            p << qMakePair(function ? QStringLiteral("Code Range") : QStringLiteral("Data Range"), s->rangeString());
    }
    if (type != SymbolInformation::Section)
        p << qMakePair(QStringLiteral("File Name"), s->fileNameString());
    // Functions get a code size, labels no size line, and the rest, sections and equates included,
    // a data size.
    if (function)
        p << qMakePair(QStringLiteral("Code Size"), s->sizeString());
    else if (type != SymbolInformation::Label)
        p << qMakePair(QStringLiteral("Data Size"), s->sizeString());
    p << qMakePair(QStringLiteral("Type"), s->dataTypeString());
    return p;
}

// ---------------------------------------------------------------------------------------------
// The model

SymbolsModel::SymbolsModel(QObject *parent) : QAbstractItemModel(parent) {}

void SymbolsModel::fill(ObjectFileInterface *file, int grouping, const QString &filter)
{
    // The reset has to begin before the old nodes are freed, because views and persistent indexes
    // still hold pointers to them.
    beginResetModel();
    m_rows.fill(file, grouping, filter);
    m_rows.sort(0, true);
    endResetModel();
}

void SymbolsModel::setColumns(bool value, bool range, bool size, bool section, bool dataType)
{
    beginResetModel();
    m_rows.setColumns(value, range, size, section, dataType);
    endResetModel();
}

SymbolNode *SymbolsModel::node(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<SymbolNode *>(index.internalPointer()) : nullptr;
}

QModelIndex SymbolsModel::indexOf(const SymbolNode *n) const
{
    if (!n)
        return {};
    // Scans the node's siblings for its row, so the cost grows with their number. The index
    // returned is always in column 0.
    const auto &siblings = n->parent ? n->parent->children : m_rows.top();
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == n)
            return createIndex(int(i), 0, const_cast<SymbolNode *>(n));
    return {};
}

QModelIndex SymbolsModel::index(int row, int column, const QModelIndex &parent) const
{
    const auto &list = parent.isValid() ? node(parent)->children : m_rows.top();
    if (row < 0 || size_t(row) >= list.size() || column < 0 || column >= columnCount())
        return {};
    // The node's address travels in the index, and node() turns it back; the cells of one row
    // share the same pointer.
    return createIndex(row, column, list[size_t(row)].get());
}

QModelIndex SymbolsModel::parent(const QModelIndex &child) const
{
    SymbolNode *n = node(child);
    return n && n->parent ? indexOf(n->parent) : QModelIndex();
}

int SymbolsModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has children, as Qt's item models do it by convention.
    if (parent.column() > 0)
        return 0;
    return parent.isValid() ? int(node(parent)->children.size()) : int(m_rows.top().size());
}

int SymbolsModel::columnCount(const QModelIndex &) const
{
    return int(m_rows.columns().size()) + 1;
}

QVariant SymbolsModel::data(const QModelIndex &index, int role) const
{
    SymbolNode *n = node(index);
    if (!n)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_rows.text(*n, index.column());
    case Qt::TextAlignmentRole:
        if (index.column() > 0 && m_rows.columns()[size_t(index.column() - 1)] == SymbolRows::Size)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case SymbolTypeRole:
        // The type fills the low 16 bits and the access the bits above: type 1 with access 2 gives
        // 0x20001.
        return n->symbol ? int(n->symbol->itemType()) | int(n->symbol->access()) << 16 : 0;
    case MatchRole:
        return n->matchPosition >= 0 && n->matchLength > 0 ? QPoint(n->matchPosition, n->matchLength) : QVariant();
    case FolderRole:
        return n->folder;
    default:
        return {};
    }
}

QVariant SymbolsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == 0)
        return SymbolRows::title(SymbolRows::Name);
    if (section > 0 && section <= int(m_rows.columns().size()))
        return SymbolRows::title(m_rows.columns()[size_t(section - 1)]);
    return {};
}

void SymbolsModel::sort(int column, Qt::SortOrder order)
{
    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    // The nodes are noted before the rows move. Sorting reorders the owning pointers but leaves
    // the nodes at their addresses, so each can be found again afterwards.
    std::vector<SymbolNode *> nodes;
    for (const QModelIndex &i : before)
        nodes.push_back(node(i));
    m_rows.sort(column, order == Qt::AscendingOrder);
    QModelIndexList after;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const QModelIndex at = indexOf(nodes[i]);
        // The new index keeps the old column, since indexOf answers for column 0; entries must
        // stay in step with the old list, so a node that is not found still gets an empty index.
        after << (at.isValid() ? createIndex(at.row(), before[int(i)].column(), nodes[i]) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
}
