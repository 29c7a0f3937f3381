/*
 * Drives one gallery window through each page and its states, settling it before the controls are
 * collected. The controls are gathered either from the whole window or, when a modal route is on
 * top, from that route's host alone. That list is checked for names, then real Tab presses are
 * sent and the widgets that took the focus are compared with it. Focus is read from the
 * application, so the window has to be shown and activated before the walk begins.
 */
#pragma once

// Walks every page of the UI gallery (and each staged state: a dialog open,
// a sheet out): Tab must reach every focusable control, and every focusable
// control must have an accessible name. Shared by the normal and the scale-2
// test programs.

#include "gallery.h"
#include "widgets_test_support.h"

#include "widgets/modal_route.h"
#include "widgets/theme.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QRadioButton>
#include <QSet>
#include <QTest>

namespace tw::test {

// Looks at descendants only, not at the scope itself. A widget with a focus proxy is left out
// because Qt hands its focus to the proxy, so it would never be seen holding it. Strong and wheel
// focus policies include the Tab bit; a click-only policy does not.
inline QList<QWidget *> tabFocusable(QWidget *scope) {
    QList<QWidget *> found;
    for (QWidget *w : scope->findChildren<QWidget *>())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            !w->focusProxy())
            found.append(w);
    return found;
}

// A widget with no accessibility interface gives the same empty string as one with no name, so
// both fail the caller's check.
inline QString accessibleName(QWidget *widget) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name) : QString();
}

inline void walkGallery() {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    theme().install();
    gallery::GalleryWindow window;
    window.show();
    window.activateWindow();
    for (const gallery::Page &page : gallery::pages()) {
        // The first state has no name and no stage function: the page as it opens. A page with two
        // shots is thus walked three times.
        QList<gallery::Shot> states{{QString(), {}}};
        states += page.shots;
        for (const gallery::Shot &state : states) {
            SCOPED_TRACE((page.id + " " + state.name).toStdString());
            window.showPage(page.id);
            gallery::settle(&window);
            if (state.stage)
                state.stage(window.pageWidget());
            gallery::settle(&window);
            // A modal route keeps the focus inside itself: walk it alone.
            QWidget *scope = &window;
            if (Route *top = window.navigator()->topRoute(); top && top->isModal())
                scope = top->host();
            const QList<QWidget *> controls = tabFocusable(scope);
            ASSERT_FALSE(controls.isEmpty());
            for (QWidget *control : controls)
                EXPECT_FALSE(accessibleName(control).isEmpty())
                    << "no accessible name: " << control->metaObject()->className() << " "
                    << control->objectName().toStdString();
            if (scope != &window && !scope->isAncestorOf(QApplication::focusWidget()))
                ADD_FAILURE() << "the open route does not hold the focus";
            // On a plain page the walk starts at the first control. In a modal route it starts
            // wherever the route has put the focus, so that placement is tested too.
            if (scope == &window)
                controls.first()->setFocus(Qt::TabFocusReason);
            QSet<QWidget *> reached;
            // Tab goes round in a circle, so the presses are bounded: 5 controls give 12 passes,
            // leaving room for stops that are not in the list.
            for (int i = 0; i < controls.size() * 2 + 2; ++i) {
                QWidget *focus = QApplication::focusWidget();
                if (!focus)
                    break;
                // Recorded before the key press, so that the starting control counts as reached.
                reached.insert(focus);
                QTest::keyClick(focus, Qt::Key_Tab);
            }
            // Tab enters a group of radio buttons once; arrows move inside it.
            auto reachedGroup = [&reached](QWidget *control) {
                auto *radio = qobject_cast<QRadioButton *>(control);
                if (!radio || !radio->autoExclusive())
                    return false;
                // Auto-exclusive radio buttons with the same parent form one group in Qt. With
                // three of them under one parent, reaching one is enough for all three.
                for (QWidget *other : std::as_const(reached))
                    if (qobject_cast<QRadioButton *>(other) &&
                        other->parentWidget() == radio->parentWidget())
                        return true;
                return false;
            };
            for (QWidget *control : controls)
                EXPECT_TRUE(reached.contains(control) || reachedGroup(control))
                    << "Tab never reaches " << control->metaObject()->className() << " \""
                    << accessibleName(control).toStdString() << "\"";
        }
    }
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

} // namespace tw::test
