#pragma once

// Walks a window's accessible tree as a screen reader sees it and lists each
// control that a screen reader could act on (press, toggle, type into) but
// not name. Offscreen here; the journeys run the same walk in a real window.

#include <QAccessible>
#include <QAccessibleInterface>
#include <QStringList>
#include <QWidget>

namespace tw::test {

namespace detail {

inline bool actionable(QAccessibleInterface *node) {
    const QAccessible::Role role = node->role();
    if (role == QAccessible::EditableText || role == QAccessible::ComboBox ||
        role == QAccessible::SpinBox || role == QAccessible::Slider)
        return true;
    QAccessibleActionInterface *actions = node->actionInterface();
    if (!actions)
        return false;
    for (const QString &name : actions->actionNames())
        if (name != QAccessibleActionInterface::setFocusAction())
            return true;
    return false;
}

inline QString describe(QAccessibleInterface *node) {
    QString text = QString::number(node->role(), 16);
    if (QObject *object = node->object()) {
        text = QString::fromLatin1(object->metaObject()->className());
        if (!object->objectName().isEmpty())
            text += u'#' + object->objectName();
    }
    return text;
}

inline void walk(QAccessibleInterface *node, const QString &path, QStringList &out, int depth) {
    if (!node || !node->isValid() || depth > 64)
        return;
    if (node->state().invisible)
        return;
    const QString here =
        path.isEmpty() ? describe(node) : path + QStringLiteral(" > ") + describe(node);
    if (actionable(node) && !node->state().disabled &&
        node->text(QAccessible::Name).trimmed().isEmpty())
        out << here;
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), here, out, depth + 1);
}

inline bool reaches(QAccessibleInterface *node, const QObject *target, int depth) {
    if (!node || !node->isValid() || depth > 64)
        return false;
    if (node->object() == target)
        return true;
    for (int i = 0; i < node->childCount(); ++i)
        if (reaches(node->child(i), target, depth + 1))
            return true;
    return false;
}

} // namespace detail

// Whether a screen reader walking down from `root` comes upon `target`.
inline bool inAccessibleTree(QWidget *root, const QObject *target) {
    return detail::reaches(QAccessible::queryAccessibleInterface(root), target, 0);
}

// The paths (class names from the root) of the unnamed actionable controls
// under `root`, hidden and disabled ones left out.
inline QStringList unnamedActionableControls(QWidget *root) {
    QStringList out;
    detail::walk(QAccessible::queryAccessibleInterface(root), QString(), out, 0);
    return out;
}

} // namespace tw::test
