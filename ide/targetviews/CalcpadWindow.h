// The calculator pad: a dock window with a reverse-Polish stack calculator. Command lines are
// typed into a console below; the display above shows the mode, the word width and as many
// stack entries as fit, the top one lowest.
#pragma once

#include "ide/targetviews/core/CalcpadEngine.h"
#include "ui/docking/docking/OmbrelDockWindow.h"
#include "ui/docking/output/ConsoleWidget.h"

#include <QWidget>

class CalcpadDisplay : public QWidget
{
public:
    explicit CalcpadDisplay(QWidget *parent);
    void setState(const CalcpadState &state) { m_state = state; }
    const CalcpadState &state() const { return m_state; }
    // The badge texts: "FLT", "HEX", "BIN", "DEC" (empty for another mode).
    static QString modeText(int mode);
    static constexpr int textColour[3] = {26, 75, 104};

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CalcpadState m_state;
};

class CalcpadWindow : public OmbrelDockWindow
{
    Q_OBJECT

public:
    CalcpadWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                  const QString &objectName, Qt::WindowFlags flags = {});

    QString dockSite(const QString &perspective) const override;

    const CalcpadState &state() const { return m_engine.state; }
    CalcpadDisplay *display() const { return m_display; }
    ConsoleWidget *console() const { return m_console; }

private Q_SLOTS:
    void inputReady(const QString &text);
    // Runs one token; throws CalcpadError.
    void process(const QString &cmd);
    // For key buttons: runs the clicked key's text as one token. No key buttons exist; the
    // slot keeps the window's interface.
    void buttonClicked();

private:
    void showState();

    CalcpadEngine m_engine;
    CalcpadDisplay *m_display;
    ConsoleWidget *m_console;
};

// The IDE's calculator pad ("Calcpad", dock name "CalcpadWindow", widget name
// "$ide_calcpad_window") with the parent.
CalcpadWindow *createCalcpadWindow(QWidget *parent);
