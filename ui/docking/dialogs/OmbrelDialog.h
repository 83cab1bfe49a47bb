// The frame of the IDE's dialogs: the caption from the GUI catalogue by the object name, a stack
// of optional header, main, option and button parts, the standard button bar built from button
// specifications, a collapsible extension and a window geometry remembered between runs.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QSize>

#include <memory>

class DisclosurePanel;
class EnvironmentPropertyValue;
class OmbrelFrame;
class PropertyClass;
class QPushButton;
class QVBoxLayout;

class OmbrelDialog : public QDialog
{
    Q_OBJECT

public:
    // Button codes: the low byte of a button specification. Codes 23 and 24 are valid and have
    // no text; higher codes show as Ok.
    enum StandardButton {
        NoButton = 0,
        Ok = 1,
        Cancel = 2,
        Yes = 3,
        No = 4,
        Abort = 5,
        Retry = 6,
        Ignore = 7,
        YesAll = 8,
        NoAll = 9,
        SaveAll = 10,
        SaveNone = 11,
        Install = 12,
        Overwrite = 13,
        AsBinary = 14,
        AsText = 15,
        SaveAs = 16,
        Save = 17,
        Close = 18,
        Back = 19,
        Forward = 20,
        Prev = 21,
        Next = 22,
        LastButton = 24,
    };
    // The flag bits above the code (ints, so that a code and its flags combine freely).
    static constexpr int Default = 0x100;            // the default button, with the keyboard focus
    static constexpr int Escape = 0x200;             // the answer of Escape and of closing the window
    static constexpr int NoAutoDefault = 0x400;      // not an auto-default button
    static constexpr int AutoAnswerIfTrue = 0x800;   // read by OmbrelMessageBox::popup
    static constexpr int AutoAnswerIfFalse = 0x1000; // read by OmbrelMessageBox::popup
    static constexpr int AcceptOnClick = 0x2000;     // a click also accepts (result 1)
    static constexpr int RejectOnClick = 0x4000;     // a click also rejects (result 0)
    static constexpr int NoResultOnClick = 0x8000;   // a click does not end the dialog with its code
    static constexpr int ButtonMask = 0xff;
    static constexpr int FlagMask = 0xff00;

    // The caption is the catalogue text of the name's part before any ":" followed by
    // ".caption". With a settings name the geometry is kept in the setting
    // "Environment/<settings name>/Geometry" (product store); without one nothing is kept.
    // An invalid default size means none.
    explicit OmbrelDialog(QWidget *parent = nullptr, const char *name = nullptr, bool modal = false,
                          const char *settingsName = nullptr, QSize defaultSize = QSize(-1, -1),
                          Qt::WindowFlags flags = Qt::WindowFlags());
    ~OmbrelDialog() override;

    // The text of a button code: empty for 0, 23 and 24 and for codes out of range.
    static QString buttonText(int code);

    // The window whose icon every dialog takes (the main window installs itself); may be null.
    static void setMainWindow(QWidget *window);

    QVBoxLayout *dialogLayout();
    QWidget *headerPart();
    QWidget *mainPart();
    // Made on the first call (with a size grip when asked then).
    OmbrelFrame *buttonPart(bool sizeGrip = false);
    // As buttonPart, and every call shows the part.
    OmbrelFrame *optionPart(bool sizeGrip = false);
    // The extension panel, made on the first call inside the main part; the caller places it.
    DisclosurePanel *extension();

    // A title in the header part: the text at 1.5 times the font's point size.
    void createHeaderLabel(const QString &text);
    // Builds the button bar from three specifications (0: no button) after `leadingSpace`
    // pixels; called at most once. Inconsistent specifications give one "OK" button.
    void createButtonBar(int button0, int button1 = 0, int button2 = 0, int leadingSpace = 0);

    int buttonCount() const { return m_buttonCount; }
    int indexOf(int code) const;
    QPushButton *pushButton(int code);
    QPushButton *pushButtonAt(int index) const { return m_buttons[index]; }
    int buttonType(int index) const { return m_buttonCodes[index]; }
    int buttonFlags(int index) const { return m_buttonFlags[index]; }
    int defaultIndex() const { return m_defaultIndex; }
    int escapeIndex() const { return m_escapeIndex; }
    // The escape button, or null when there is none.
    QPushButton *escapeButton() const;
    // The sizes kept for the revealed (0) and concealed or extension-less (1) states.
    QSize rememberedSize(int index) const { return m_sizes[index]; }
    // The geometry setting, or null.
    EnvironmentPropertyValue *geometrySetting() const { return m_geometry.get(); }

    // Moves the dialog onto its screen's free area and makes it smaller when it has grown past
    // that (never below its minimum size). Done by itself after the dialog is shown or grows.
    void keepOnScreen();

public slots:
    // Both store the geometry in the setting first, when there is one.
    void accept() override;
    void reject() override;
    // Gives the dialog the size last used in the extension's new state.
    virtual void toggleExtension();

protected:
    // A click on the button at that index of the bar: ends the dialog with its code.
    virtual void buttonClicked(int index);

    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void storeGeometry();

private:
    OmbrelFrame *makeFramePart(OmbrelFrame *&part, bool sizeGrip);

    std::unique_ptr<PropertyClass> m_geometryClass;
    std::unique_ptr<EnvironmentPropertyValue> m_geometry;
    QWidget *m_header = nullptr;
    QWidget *m_main = nullptr;
    OmbrelFrame *m_buttonPart = nullptr;
    OmbrelFrame *m_optionPart = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QSize m_sizes[2] = {QSize(-1, -1), QSize(-1, -1)};
    DisclosurePanel *m_extension = nullptr;
    int m_buttonCount = 0;
    int m_buttonCodes[3] = {0, 0, 0};
    int m_buttonFlags[3] = {0, 0, 0};
    int m_defaultIndex = -1;
    int m_escapeIndex = -1;
    QPushButton *m_buttons[3] = {nullptr, nullptr, nullptr};
    bool m_fitPending = false;
    // Asks for keepOnScreen once the events now waiting have been handled.
    void fitLater();
};
