// The IDE's font chooser: family, style and size columns over the font database, effects, a
// sample and the writing system; in fixed-pitch mode only families whose glyphs all have one
// width are offered (what source-code fonts need).
#pragma once

#include "ui/docking/dialogs/OmbrelDialog.h"

#include <QFont>

#include <memory>

class QComboBox;
class QListWidget;
struct FontDialogPrivate;

class FontDialog : public OmbrelDialog
{
    Q_OBJECT

public:
    // Modal dialogs have OK and Cancel; others Apply and Close.
    FontDialog(bool fixedPitchOnly, QWidget *parent = nullptr, const char *name = nullptr, bool modal = false,
               Qt::WindowFlags flags = Qt::WindowFlags());
    ~FontDialog() override;

    // Runs a modal "Select Font" dialog; a cancelled one gives the initial font back (the
    // application's font without one) and false in *ok.
    static QFont getFont(bool *ok, const QFont &initial, bool fixedPitchOnly, QWidget *parent = nullptr,
                         const char *name = nullptr);
    static QFont getFont(bool *ok, bool fixedPitchOnly, QWidget *parent = nullptr, const char *name = nullptr);
    static QFont getFont(bool *ok, const QFont *initial, bool fixedPitchOnly, QWidget *parent, const char *name);

    // The database's font of the current family and style at the typed size, with the effects.
    QFont selectedFont() const;
    void setSelectedFont(const QFont &font);

    QListWidget *familyListBox() const;
    QListWidget *styleListBox() const;
    QListWidget *sizeListBox() const;
    QComboBox *scriptCombo() const;
    // The families offered, in list order.
    QStringList familyNames() const;
    FontDialogPrivate *d() const { return m_d.get(); }

    // The foundry and family of a database name: "Foundry-Family" or "Family [Foundry]"
    // (lower case compared by callers); the foundry is empty when the name carries none.
    static void parseFontName(const QString &name, QString &foundry, QString &family);
    // Whether a font of the family alone, at the default size, is drawn with fixed pitch.
    static bool isFixedPitchFamily(const QString &family);

signals:
    void fontSelected(const QFont &font);
    void fontHighlighted(const QFont &font);

protected:
    virtual void updateFamilies();
    virtual void updateStyles();
    virtual void updateSizes();
    virtual void updateScripts();
    bool eventFilter(QObject *watched, QEvent *event) override;

protected slots:
    void sizeChanged(const QString &text);
    void familyHighlighted(const QString &family);
    void familyHighlighted(int index);
    void scriptHighlighted(const QString &script);
    void scriptHighlighted(int index);
    void styleHighlighted(const QString &style);
    void sizeHighlighted(const QString &size);
    void updateSample();
    void emitSelectedFont();

private:
    std::unique_ptr<FontDialogPrivate> m_d;
};
