// The splitter that divides an area between panes by initial shares and keeps the panes'
// sizes in the user's settings: per perspective (the main window's layout) or once (dialogs).
#pragma once

#include <QList>
#include <QMap>
#include <QSplitter>

#include <map>
#include <memory>

class EnvironmentPropertyValue;
class PropertyClass;
class PropertyValue;

class OmbrelSplitter : public QSplitter
{
    Q_OBJECT

public:
    OmbrelSplitter(const QList<float> &fractions, Qt::Orientation orientation, QWidget *parent,
                   const char *name = nullptr);
    OmbrelSplitter(const QList<float> &fractions, QWidget *parent, const char *name = nullptr);
    // An insensitive splitter saves its sizes here (unless every pane is hidden).
    ~OmbrelSplitter() override;

    void initWidget();
    // Governs the settings made afterwards; set right after construction.
    void setPerspectiveSensitive(bool sensitive) { m_perspectiveSensitive = sensitive; }
    bool perspectiveSensitive() const { return m_perspectiveSensitive; }
    const QList<float> &fractions() const { return m_fractions; }

    // The setting for a name: "Environment/<owner>/Splitters/<splitter>/<name>" when
    // perspective-sensitive, else "Environment/<owner>/Splitters/<splitter>"; the owner is the
    // nearest dialog or heads-up display above, else the top-level window. Made once per name.
    PropertyValue *property(const QString &name);
    // The settings key property(name) uses.
    QString settingKey(const QString &name) const;
    // Writes the pane sizes ("250,780,300").
    void saveState(const QString &name);
    // Applies the saved sizes, or when none are saved the fractions of the current extent + 1,
    // with a pane widened to the width (or height) its shown dock window asks
    // (OmbrelDockWindow::defaultLayoutWidth, defaultLayoutHeight), taken from the largest other
    // pane. A
    // perspective-sensitive splitter keeps the loaded sizes as the panes' shares until the user
    // drags a handle: the main window loads them before it has its size, and a pane shown later
    // (the output window after the first build) gets its share, not a strip.
    void loadState(const QString &name);
    // The sizes a saved text gives: pieces split at ",", empty ones dropped, non-numbers 0.
    static QList<int> parseSizes(const QString &text);
    static QString formatSizes(const QList<int> &sizes);

signals:
    void allWidgetsHidden();

protected:
    bool event(QEvent *event) override;

private:
    void saveOwnState();
    void widenToDefaultExtents(QList<int> &sizes) const;
    int extent() const;
    // The fractions of the extent + 1, widened to the panes' wishes.
    QList<int> fractionSizes() const;
    // The loaded shares again where the extent, the shown panes or (for fractions) a pane's
    // wish changed since they were applied.
    void keepShares();
    QList<bool> shownPanes() const;

    struct Setting
    {
        std::unique_ptr<PropertyClass> propertyClass;
        std::unique_ptr<EnvironmentPropertyValue> value;
    };
    std::map<QString, Setting> m_settings;
    QList<float> m_fractions;
    bool m_perspectiveSensitive = true;
    // An insensitive splitter loads its saved sizes once: at the first layout hint after
    // construction or after being shown, so that a drag is not undone by later hints.
    bool m_loadPending = true;
    // The sizes loaded last, kept as shares until the user's first drag (empty after it), with
    // the extent and the shown panes they were last applied to.
    QList<int> m_shares;
    bool m_sharesFromFractions = false;
    int m_sharesExtent = -1;
    QList<bool> m_sharesShown;
};
