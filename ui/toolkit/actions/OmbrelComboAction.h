// An action whose face is a drop-down list: each time it is added to a widget strip or a tool
// bar it places a new combo box there, and every change made through the action (items,
// current item, status, description, tool tip) reaches all of its combo boxes alike. A hidden
// master box made at construction holds that state while nothing is placed and is what a new
// box copies. A user's choice in one box changes that box only and emits activated(int); the
// receiver brings the others along with setCurrentItem when it wants them to follow.
#pragma once

#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include <QList>
#include <QPointer>

class OmbrelComboBox;

class OmbrelComboAction : public OmbrelAction
{
    Q_OBJECT

public:
    // Texts from the catalogue entries of the name.
    explicit OmbrelComboAction(QObject *parent, const char *name = nullptr);
    OmbrelComboAction(const QIcon &iconSet, QObject *parent, const char *name = nullptr);
    OmbrelComboAction(const QString &text, const QIcon &iconSet, const QString &menuText, QKeySequence accel,
                      QObject *parent, const char *name = nullptr);
    // Deletes the hidden master; the placed boxes stay with their strips and tool bars.
    ~OmbrelComboAction() override;

    // A new combo box (named "<action name>:flat", drawn flat) in a widget strip (stretch 100)
    // or a tool bar; false, and nothing made, for any other widget.
    bool addTo(QWidget *container) override;

    virtual void clear();
    // Appends an item, with the action's icon, to every box; the boxes' signals are not held.
    virtual void insertItem(const QString &text);
    // Makes the item current in every box without any box signalling a choice.
    virtual void setCurrentItem(int index);
    int count() const;
    int currentItem() const;

    // Keeps each box's status gradient.
    void setStatus(const QString &status);
    void setStatus(const QString &status, const OmbrelLinearGradient &gradient);
    void setDescription(const QString &description);
    void setToolTip(const QString &tip) override;

    // The live boxes in order of making, the master first.
    QList<OmbrelComboBox *> comboBoxes() const;
    OmbrelComboBox *master() const { return m_master; }

signals:
    // The index of the item the user chose in one of the placed boxes.
    void activated(int index);

private slots:
    void comboDestroyed();

private:
    void makeMaster();
    OmbrelComboBox *makeComboBox(QWidget *parent, const char *name);
    QPixmap itemPixmap() const;
    template<typename Change> void forEachBox(Change change);

    // A box and the object it was when made: a box that is being destroyed is known by that
    // identity only, as it is no longer a combo box by then.
    struct Box {
        QObject *identity;
        QPointer<OmbrelComboBox> combo;
    };
    QList<Box> m_combos;
    QPointer<OmbrelComboBox> m_master;
};
