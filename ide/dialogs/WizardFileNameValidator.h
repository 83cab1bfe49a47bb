// The name fields of the wizards: letters, digits, "_", "-", ".", and blanks; an empty or
// all-blank name is not yet acceptable.
#pragma once

#include <QValidator>

class WizardFileNameValidator : public QValidator
{
public:
    explicit WizardFileNameValidator(QObject *parent = nullptr) : QValidator(parent) {}
    State validate(QString &text, int &cursor) const override;
    static bool validChar(QChar c);
};
