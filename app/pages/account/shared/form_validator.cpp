/*
 * Runs the stored rules in the order they were added, passing each result to its field so that a
 * null result clears an old message.
 */
#include "pages/account/shared/form_validator.h"

#include "pages/account/shared/account_field.h"

namespace tw {

void FormValidator::add(AccountField *field, Rule rule) {
    m_entries.append({field, std::move(rule)});
}

bool FormValidator::validate() {
    AccountField *firstFailing = nullptr;
    for (const Entry &entry : m_entries) {
        // The pointer turns null once its field is deleted. Visibility is asked relative to the
        // window, so a window not yet shown doesn't exempt its fields.
        if (!entry.field || !entry.field->isVisibleTo(entry.field->window()))
            continue; // a field the form does not show has no rule to keep
        const std::optional<QString> message = entry.rule(entry.field->text());
        entry.field->setMessage(message);
        if (message && !firstFailing)
            firstFailing = entry.field;
    }
    if (firstFailing)
        firstFailing->setFocus(Qt::OtherFocusReason);
    return firstFailing == nullptr;
}

void FormValidator::clear() {
    for (const Entry &entry : m_entries)
        if (entry.field)
            entry.field->setMessage(std::nullopt);
}

} // namespace tw
