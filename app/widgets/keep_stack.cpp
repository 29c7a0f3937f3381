/*
 * Builds pages on demand from registered builders and tracks the current one by key. Showing a
 * page first drops the one that leaves, unless it is kept, then builds or reuses the wanted one.
 */
#include "widgets/keep_stack.h"

namespace tw {

KeepStack::KeepStack(QWidget *parent)
    : QStackedWidget(parent) {}

// A key registered again takes the new builder and flag but keeps a widget already built.
void KeepStack::addPage(const QString &key, Builder builder, bool keep) {
    Page &page = m_pages[key];
    page.builder = std::move(builder);
    page.keep = keep;
}

void KeepStack::setKeep(const QString &key, bool keep) {
    // Without this check, operator[] would insert an empty page for an unknown key.
    if (m_pages.contains(key))
        m_pages[key].keep = keep;
}

QWidget *KeepStack::pageWidget(const QString &key) const {
    const auto it = m_pages.constFind(key);
    return it == m_pages.constEnd() ? nullptr : it->widget.data();
}

bool KeepStack::showPage(const QString &key) {
    const auto it = m_pages.find(key);
    if (it == m_pages.end())
        return false;
    if (key == m_currentKey && it->widget)
        return true;
    // The page that leaves goes unless it is kept.
    if (!m_currentKey.isEmpty()) {
        Page &leaving = m_pages[m_currentKey];
        if (!leaving.keep && leaving.widget) {
            removeWidget(leaving.widget);
            leaving.widget->deleteLater();
            // Cleared at once because deleteLater leaves the object alive for a while, and a
            // return before then must build anew.
            leaving.widget = nullptr;
        }
    }
    Page &page = m_pages[key];
    if (!page.widget && page.builder) {
        page.widget = page.builder(this);
        if (page.widget)
            addWidget(page.widget);
    }
    // If there is no widget, the key still becomes current and the result is true, but pageShown
    // is not emitted.
    m_currentKey = key;
    if (page.widget) {
        setCurrentWidget(page.widget);
        emit pageShown(key, page.widget);
    }
    return true;
}

} // namespace tw
