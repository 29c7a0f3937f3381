#pragma once

// Runs a form's field rules when it is submitted: every rule runs, each
// failing field shows its message under itself, and the first failing field
// takes the focus. Nothing checks while the customer types.

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace tw {

class AccountField;

class FormValidator {
public:
    using Rule = std::function<std::optional<QString>(const QString &text)>;

    void add(AccountField *field, Rule rule);
    // True when every field passes.
    bool validate();
    // Hides every message.
    void clear();

private:
    struct Entry {
        QPointer<AccountField> field;
        Rule rule;
    };
    QList<Entry> m_entries;
};

} // namespace tw
