/*
 * Keeps typed settings whose texts live in two stores, one per scope, and links them to the option
 * pages, the command line and the foundation. A value reads its text on first use through the
 * global environment object, caches it, and passes changes to writeSetting, which alters the store
 * in memory; the timer or saveSettings then syncs the files. On construction a value with a class
 * enters a map of all keys, and one on a visible page also enters the page and key registries.
 * These hold plain pointers, so the value's destructor takes it out of them.
 */
#include "properties/EnvironmentSettings.h"
#include "foundation/Seams.h"

#include "foundation/EnvironmentService.h"
#include "foundation/FindParameters.h"
#include "foundation/QTxHost.h"
#include "foundation/UserData.h"

#include <QHash>
#include <QTimer>

// The constructor does not set this pointer; whoever creates the settings object does. The
// destructor clears it only if it still points to the object being destroyed.
EnvironmentSettings *environment = nullptr;

// The program's settings, made by each program's start-up (the IDE's step "environment
// settings").
DRAVO_SEAM("environment", "environment settings",
           "no setting is read or kept: every option is its default and nothing the user sets is saved",
           [] { return environment != nullptr; });
// A settings file found damaged while the program runs (a later sync) is told by the start-up's
// row that joins this signal to the window.
DRAVO_SEAM("EnvironmentSettings::settingsDamaged", "damaged settings told",
           "a settings file found damaged or too large is not told: what was lost and where the original was kept",
           [] { return seams::isConnected("EnvironmentSettings::settingsDamaged"); });


QMap<QString, PropertyValueList *> g_globalPropertySettings;
QMap<QString, PropertyValue *> g_globalProperties;

namespace {

// Declared after the page map, so destroyed before it: frees the page lists at exit (the lists
// do not own their values).
struct PageListsCleanup
{
    // The map is cleared after its lists are deleted, so a setting destroyed between this point
    // and the end of the map finds no dangling list to remove itself from.
    ~PageListsCleanup()
    {
        qDeleteAll(g_globalPropertySettings);
        g_globalPropertySettings.clear();
    }
} pageListsCleanup;

// Every live setting by key, internal ones included: what -set-setting looks keys up in. Never
// destroyed: settings held by statics of other files are destroyed at exit in any order, and each
// takes itself out of the map.
QHash<QString, EnvironmentPropertyValue *> &allSettings()
{
    // Created on first use, so the map is ready even for a setting constructed during static
    // initialisation.
    static auto *map = new QHash<QString, EnvironmentPropertyValue *>;
    return *map;
}

// The foundation reads the two settings through whatever `environment` holds at the time.
struct GlobalEnvironmentService : EnvironmentService
{
    bool numberMenus() const override
    {
        return environment && environment->numberMenus && environment->numberMenus->toBool();
    }
    std::optional<QStringList> globalMacros() const override
    {
        // No value means that the settings do not exist yet, which the caller can tell from an
        // empty list of macros.
        if (!environment || !environment->globalMacros)
            return std::nullopt;
        return environment->globalMacros->toStringList(false);
    }
} globalEnvironmentService;

// Texts compare exactly, and the null text is not the empty one.
bool sameText(const QString &a, const QString &b)
{
    // QString's == treats null and empty as equal, so the null check is what separates them. With
    // a null default, setting "" therefore counts as a change and is written as an entry.
    return a == b && a.isNull() == b.isNull();
}

const QString emailAddressKey = QStringLiteral("/Email Address");

} // namespace

// ---- EnvironmentPropertyValue --------------------------------------------------------------

EnvironmentPropertyValue::EnvironmentPropertyValue(PropertyClass *propertyClass, Scope scope)
    : PropertyValue(propertyClass)
    , m_scope(scope)
{
    // A value without a class has no key, so it stays out of the registries; reading it gives a
    // null text.
    if (!propertyClass)
        return;
    // A second setting with the same key takes the place of the first in this map.
    allSettings().insert(propertyClass->saveName(), this);
    const QString page = propertyClass->page();
    if (!page.isEmpty() && page != u"(Internal)")
        EnvironmentSettings::registerProperty(page, this);
}

EnvironmentPropertyValue::~EnvironmentPropertyValue()
{
    for (PropertyValueList *list : std::as_const(g_globalPropertySettings))
        list->removeAll(this);
    // The key registry is searched by value, not by key, so an entry that a later setting has
    // taken over under the same key is left alone.
    for (auto it = g_globalProperties.begin(); it != g_globalProperties.end();) {
        if (it.value() == this)
            it = g_globalProperties.erase(it);
        else
            ++it;
    }
    // The key comes from the class, which must therefore still be alive here. The entry is erased
    // only if it points to this setting, for the same reason as above.
    if (propertyClass()) {
        auto &all = allSettings();
        const auto it = all.constFind(propertyClass()->saveName());
        if (it != all.constEnd() && it.value() == this)
            all.erase(it);
    }
}

QString EnvironmentPropertyValue::propertyValue() const
{
    // If no settings object exists at the first read, the class default is cached and stays in use
    // until unload or removePropertyValue clears the flag.
    if (!m_loaded) {
        m_loaded = true;
        if (environment)
            m_cachedValue = environment->readSetting(this);
        else
            m_cachedValue = propertyClass() ? propertyClass()->defaultValue() : QString();
    }
    return m_cachedValue;
}

void EnvironmentPropertyValue::setPropertyValue(const QString &text)
{
    // Calling propertyValue also loads the setting. Otherwise the flag could still be false when
    // the new text enters the cache, and the next read would replace it with the store's text.
    if (sameText(propertyValue(), text)) {
        m_cachedValue = text;
        return;
    }
    // The cache is set before any signal goes out, so a slot that reads the setting already sees
    // the new text. settingChanged is emitted inside writeSetting and so comes before changed.
    m_cachedValue = text;
    if (environment)
        environment->writeSetting(this, text);
    emit changed(this);
}

void EnvironmentPropertyValue::removePropertyValue()
{
    m_loaded = false;
    if (environment)
        environment->removeSetting(this);
}

// ---- EnvironmentSettings -------------------------------------------------------------------

EnvironmentSettings::EnvironmentSettings()
    : m_rootSettings(std::make_unique<Settings>())
    , m_productSettings(std::make_unique<Settings>())
{
    // The service object looks at the global pointer and not at this instance, so it reports no
    // settings until that pointer is set.
    environmentService = &globalEnvironmentService;
    m_rootSettings->setPath(Path(rootUserDataDir() + QStringLiteral("/settings.xml")));
    m_productSettings->setPath(Path(ombrelUserDataDir() + QStringLiteral("/settings.xml")));
    m_saveTimer = new QTimer(this);
    m_saveTimer->setObjectName(QStringLiteral("environment-settings-save-timer"));
    m_saveTimer->setSingleShot(false);
    m_saveTimer->setInterval(60000);
    connect(m_saveTimer, &QTimer::timeout, this, &EnvironmentSettings::saveSettings);
    m_saveTimer->start();
}

EnvironmentSettings::~EnvironmentSettings()
{
    if (environment == this)
        environment = nullptr;
    // Values go before classes because a value's destructor asks its class for the key. The stores
    // go last, and that is when they write their files.
    m_values.clear();
    m_classes.clear();
    if (!m_saveEnabled) {
        // Changes made with saving off are dropped: a store without a file does not write
        // itself when it goes.
        m_rootSettings->setPath(Path());
        m_productSettings->setPath(Path());
    }
    m_rootSettings.reset();
    m_productSettings.reset();
}

EnvironmentPropertyValue *EnvironmentSettings::addSetting(PropertyClass *propertyClass,
                                                          EnvironmentPropertyValue::Scope scope)
{
    // The class is stored first, so it has an owner before the value that refers to it is built.
    // The returned pointer stays valid as the vectors grow, since only the owning pointers move.
    m_classes.emplace_back(propertyClass);
    m_values.push_back(std::make_unique<EnvironmentPropertyValue>(propertyClass, scope));
    return m_values.back().get();
}

QList<EnvironmentPropertyValue *> EnvironmentSettings::settingsInOrder() const
{
    QList<EnvironmentPropertyValue *> list;
    list.reserve(qsizetype(m_values.size()));
    for (const auto &value : m_values)
        list.append(value.get());
    return list;
}

Settings *EnvironmentSettings::getSettings(int scope) const
{
    // The scope is a plain number because other subsystems pass it that way. An unknown one gives
    // null, and the callers here check for that.
    switch (scope) {
    case EnvironmentPropertyValue::RootScope:
        return m_rootSettings.get();
    case EnvironmentPropertyValue::ProductScope:
        return m_productSettings.get();
    default:
        return nullptr;
    }
}

QString EnvironmentSettings::readSetting(const EnvironmentPropertyValue *setting) const
{
    const PropertyClass *c = setting->propertyClass();
    const QString defaultText = c ? c->defaultValue() : QString();
    Settings *store = getSettings(setting->scope());
    if (!store || !c)
        return defaultText;
    bool found = false;
    const QString text = store->readEntry(c->saveName(), defaultText, &found);
    // An entry holds a text even when it is empty: a file cannot tell null from empty.
    if (found && text.isNull())
        return QStringLiteral("");
    return text;
}

void EnvironmentSettings::writeSetting(EnvironmentPropertyValue *setting, const QString &text)
{
    const PropertyClass *c = setting->propertyClass();
    if (!c)
        return;
    if (Settings *store = getSettings(setting->scope())) {
        // The store keeps only texts that differ from the default. With default "10", writing "12"
        // creates an entry and writing "10" again removes it, so the setting follows the class
        // default from then on.
        if (sameText(text, c->defaultValue()))
            store->removeEntry(c->saveName());
        else
            store->writeEntry(c->saveName(), text);
    }
    // Emitted even when the scope has no store, since the value's cached text has changed all the
    // same.
    emit settingChanged(c->saveName());
}

void EnvironmentSettings::removeSetting(const EnvironmentPropertyValue *setting) const
{
    const PropertyClass *c = setting->propertyClass();
    Settings *store = getSettings(setting->scope());
    if (c && store)
        store->removeEntry(c->saveName());
}

void EnvironmentSettings::writeOmbrelSetting(const QString &key, const QString &text)
{
    Settings *store = m_productSettings.get();
    // The map of all settings is used rather than findProperty, which does not know settings
    // without a page or on the internal one.
    EnvironmentPropertyValue *setting = allSettings().value(key, nullptr);
    if (setting) {
        if (Settings *own = getSettings(setting->scope()))
            store = own;
    }
    // This bypasses setPropertyValue, so changed is not emitted, and a text equal to the default
    // is stored as an entry.
    store->writeEntry(key, text);
    // The cache is dropped after the write and before the signal, so a slot that reads the setting
    // gets the text just stored.
    if (setting)
        setting->unload();
    emit settingChanged(key);
}

bool EnvironmentSettings::saveSettings()
{
    if (m_saveEnabled) {
        m_productSettings->sync();
        m_rootSettings->sync();
        // Damage is checked after both syncs, so one signal covers both stores however many were
        // damaged.
        if (!m_productSettings->damage().isEmpty() || !m_rootSettings->damage().isEmpty())
            emit settingsDamaged();
    }
    return true;
}

QString EnvironmentSettings::emailAddress() const
{
    return m_rootSettings->readEntry(emailAddressKey, QString());
}

void EnvironmentSettings::setEmailAddress(const QString &address)
{
    m_rootSettings->writeEntry(emailAddressKey, address);
}

void EnvironmentSettings::addToHistoryStringList(PropertyValue *setting, const QString &text,
                                                 bool force)
{
    if (!setting || (text.isEmpty() && !force))
        return;
    QStringList items = setting->toStringList(false);
    // A repeated text moves to the front instead of appearing twice: adding b to a, b, c gives b,
    // a, c. The comparison is case-sensitive.
    const qsizetype earlier = items.indexOf(text);
    if (earlier >= 0)
        items.removeAt(earlier);
    items.prepend(text);
    // A loop rather than a single removal, so a stored list that is already longer than 10 items
    // is cut back too.
    while (items.size() > 10)
        items.removeLast();
    setting->setValue(items);
}

namespace {

void fillFind(FindParameters &parameters, const PropertyValue *findHistory,
              const PropertyValue *replaceHistory,
              std::initializer_list<std::pair<const PropertyValue *, quint32>> bits)
{
    // Starting from a fresh object drops whatever the caller had in it. Flags outside the given
    // bits keep the defaults of FindParameters.
    parameters = FindParameters();
    const QStringList finds = findHistory ? findHistory->toStringList(false) : QStringList();
    parameters.findText = finds.isEmpty() ? QStringLiteral("") : finds.first();
    const QStringList replaces =
        replaceHistory ? replaceHistory->toStringList(true) : QStringList();
    parameters.replaceText = replaces.isEmpty() ? QStringLiteral("") : replaces.first();
    // A setting that does not exist counts as off. Each listed bit is set or cleared explicitly,
    // so a default flag cannot survive a setting that is off. With match case and regular
    // expression on and whole word off, the three bits give 4 + 1 = 5.
    for (const auto &[setting, bit] : bits) {
        if (setting && setting->toBool())
            parameters.flags |= bit;
        else
            parameters.flags &= ~bit;
    }
}

} // namespace

void EnvironmentSettings::getFindSettings(FindParameters &parameters) const
{
    fillFind(parameters, textEditorFindHistory, textEditorReplaceHistory,
             {{textEditorFindMatchCase, FindParameters::MatchCase},
              {textEditorFindMatchWholeWord, FindParameters::WholeWord},
              {textEditorFindUseRegExp, FindParameters::RegularExpression}});
}

void EnvironmentSettings::getFindInFilesSettings(FindParameters &parameters) const
{
    fillFind(parameters, findInFilesFindHistory, findInFilesReplaceHistory,
             {{findInFilesMatchCase, FindParameters::MatchCase},
              {findInFilesMatchWholeWord, FindParameters::WholeWord},
              {findInFilesUseRegExp, FindParameters::RegularExpression},
              {findInFilesSearchDependencies, FindParameters::Dependencies}});
}

PropertyValue *EnvironmentSettings::findProperty(const QString &key)
{
    // value() looks up without inserting, so asking for an unknown key leaves the registry
    // unchanged.
    return g_globalProperties.value(key, nullptr);
}

void EnvironmentSettings::registerProperty(const QString &page, PropertyValue *value)
{
    if (!value || !value->propertyClass())
        return;
    // Taken by reference because operator[] inserts a null pointer for a new page, and the list
    // made below has to be stored in the map itself.
    PropertyValueList *&list = g_globalPropertySettings[page];
    if (!list)
        list = new PropertyValueList(false);
    list->appendUnique(value);
    g_globalProperties.insert(value->propertyClass()->saveName(), value);
}
