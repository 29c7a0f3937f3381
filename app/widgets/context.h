#pragma once

// What a widget asks of the place it sits in, by walking its parent chain:
// the colour scheme and text theme in effect, the size of the window's
// content, the nearest page frame, and the transient-message layer.

#include "common/color_scheme.h"
#include "ui_support/text_style.h"

#include <QSizeF>
#include <QString>

class QWidget;

namespace tw {

class CommonScaffold;

// The nearest ThemeScope's scheme, else the app's theme.
const ColorScheme &colorScheme(const QWidget *widget);
const TextTheme &textTheme(const QWidget *widget);

// The window's content size in logical pixels, and its width.
QSizeF appSize(const QWidget *widget);
double viewWidth(const QWidget *widget);

// The nearest page frame above the widget, or none.
CommonScaffold *commonScaffoldState(const QWidget *widget);

// Where transient messages are posted: the app shell's message layer
// implements this and sits above the pages.
class TransientMessageHost {
public:
    virtual ~TransientMessageHost() = default;
    virtual void message(const QString &text) = 0;
};

// Posts the text to the nearest message layer above the widget; nothing
// happens when there is none.
void showNotifier(const QWidget *widget, const QString &text);

// The nearest ancestor (or the widget itself) of type T, by dynamic cast.
template <class T> T *findAncestor(const QWidget *widget);

} // namespace tw

#include <QWidget>

template <class T> T *tw::findAncestor(const QWidget *widget) {
    for (QWidget *w = const_cast<QWidget *>(widget); w; w = w->parentWidget())
        if (auto *match = dynamic_cast<T *>(w))
            return match;
    return nullptr;
}
