// The record of one open editor in a session file, used only while saving or loading it.
#pragma once

#include <QObject>
#include <QString>

class SessionOpenFile : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int x READ getX WRITE setX)
    Q_PROPERTY(int y READ getY WRITE setY)
    Q_PROPERTY(int top READ getTop WRITE setTop)
    Q_PROPERTY(int left READ getLeft WRITE setLeft)
    Q_PROPERTY(int selected READ isSelected WRITE setSelected)
    Q_PROPERTY(QString path READ getPath WRITE setPath)
    Q_PROPERTY(QString debugPath READ getDebugPath WRITE setDebugPath)
    Q_PROPERTY(QString codecName READ getCodecName WRITE setCodecName)
    Q_PROPERTY(int useBinaryEdit READ useBinaryEdit WRITE setUseBinaryEdit)
    Q_PROPERTY(int useTextEdit READ useTextEdit WRITE setUseTextEdit)

public:
    SessionOpenFile() = default;

    // Caret column and line (0-based), first visible line and column of a code editor.
    int getX() const { return m_x; }
    void setX(int x) { m_x = x; }
    int getY() const { return m_y; }
    void setY(int y) { m_y = y; }
    int getTop() const { return m_top; }
    void setTop(int top) { m_top = top; }
    int getLeft() const { return m_left; }
    void setLeft(int left) { m_left = left; }
    // 1 for the code editor in front.
    int isSelected() const { return m_selected; }
    void setSelected(int selected) { m_selected = selected; }
    // The file, and the name the debugger knows its text by, in the operating system's form.
    QString getPath() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    QString getDebugPath() const { return m_debugPath; }
    void setDebugPath(const QString &path) { m_debugPath = path; }
    // Always written as "Latin1"; the project's file codec decides on loading.
    QString getCodecName() const { return m_codecName; }
    void setCodecName(const QString &name) { m_codecName = name; }
    int useBinaryEdit() const { return m_useBinaryEdit; }
    void setUseBinaryEdit(int on) { m_useBinaryEdit = on; }
    // 1 for a code editor of the source kind.
    int useTextEdit() const { return m_useTextEdit; }
    void setUseTextEdit(int on) { m_useTextEdit = on; }

private:
    int m_x = 0;
    int m_y = 0;
    int m_top = 0;
    int m_left = 0;
    int m_selected = 0;
    QString m_path;
    QString m_debugPath;
    QString m_codecName = QStringLiteral("Latin1");
    int m_useBinaryEdit = 0;
    int m_useTextEdit = 0;
};
