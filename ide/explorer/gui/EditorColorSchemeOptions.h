// The "Color Schemes" page of the options dialog: a built-in editor colour scheme as the base,
// then per element the colours and the bold, italic and underline flags, and the scheme's
// selection and background colours. Written to "Text Editor/Color Scheme" only on accept().
#pragma once

#include "ide/editor/CodeEditColorScheme.h"
#include "ide/explorer/gui/PageDialog.h"
#include "properties/PropertyValue.h"

#include <QPushButton>
#include <QStringList>
#include <QWidget>

class OmbrelComboBox;
class QListWidget;
class QToolButton;

// A button that shows a colour and lets the user choose another (the chooser is injectable).
class SchemeColorButton : public QPushButton
{
    Q_OBJECT
public:
    explicit SchemeColorButton(QWidget *parent = nullptr);
    QColor color() const { return m_color; }
    // Shows the colour; no signal.
    void setColor(const QColor &color);
    // Stands in for the colour dialog (tests); empty restores it.
    static void setChooser(std::function<QColor(const QColor &)> chooser);

signals:
    void colorChanged(const QColor &color);

private:
    void choose();
    QColor m_color;
};

class EditorColorSchemeOptions : public QWidget, public WidgetInitializer, public PropertyAcceptorInterface
{
    Q_OBJECT

public:
    // Decodes the working scheme from the setting; makes no widgets.
    EditorColorSchemeOptions(QWidget *parent, PropertyValue *setting);
    void initializeWidget() override;
    void accept() override;

    // The setting's text form: the name, the background and selection colours, then per element
    // "<flags>,<foreground>,<background>" (colours "Automatic" or "#rrggbb"). Entries missing
    // or unreadable keep the first built-in scheme's values.
    static QStringList encodeColorScheme(const CodeEditColorScheme &scheme);
    static CodeEditColorScheme decodeColorScheme(const QStringList &list);

    const CodeEditColorScheme &scheme() const { return m_scheme; }
    int currentElement() const { return m_current; }

    SchemeColorButton *selectionButton() const { return m_selection; }
    SchemeColorButton *defaultBackgroundButton() const { return m_defaultBackground; }
    SchemeColorButton *foregroundButton() const { return m_foreground; }
    SchemeColorButton *backgroundButton() const { return m_background; }
    QToolButton *boldButton() const { return m_bold; }
    QToolButton *italicButton() const { return m_italic; }
    QToolButton *underlineButton() const { return m_underline; }
    QListWidget *elementList() const { return m_elements; }
    OmbrelComboBox *schemeCombo() const { return m_schemes; }

private slots:
    void selectColorScheme(int index);
    void selectElement(int index);
    void selectSelectionColor(const QColor &color);
    void selectDefaultBackgroundColor(const QColor &color);
    void selectForegroundColor(const QColor &color);
    void selectBackgroundColor(const QColor &color);
    void selectBold(bool on);
    void selectItalic(bool on);
    void selectUnderline(bool on);

private:
    void setFlag(int bit, bool on);

    SchemeColorButton *m_selection = nullptr;
    SchemeColorButton *m_defaultBackground = nullptr;
    SchemeColorButton *m_foreground = nullptr;
    SchemeColorButton *m_background = nullptr;
    QToolButton *m_bold = nullptr;
    QToolButton *m_italic = nullptr;
    QToolButton *m_underline = nullptr;
    QListWidget *m_elements = nullptr;
    OmbrelComboBox *m_schemes = nullptr;
    CodeEditColorScheme m_scheme;
    int m_current = 0;
};
