/*
 * Provides the frame that settings pages share: a content area, a scrolling column and a reset
 * button that acts only after confirmation. A page creates its button when given a callback, keeps
 * it hidden, and offers it through actions(); each time the page shows, it announces itself again.
 */
#include "tabs/settings/setting_page.h"

#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace tw {

IconButton *makeResetButton(QWidget *page, std::function<void()> onConfirmed) {
    auto *button = new IconButton(QStringLiteral("replay"), appLocalizations().reset(), page);
    QPointer<QWidget> guarded(page);
    QObject::connect(button, &QAbstractButton::clicked, page, [guarded, onConfirmed] {
        if (!guarded)
            return;
        const AppLocalizations &l = appLocalizations();
        // The dialog stays open while other things happen, so the page is checked again after the
        // answer; the callback is skipped if the page has gone.
        spawnLogged(whenConfirmed(showMessage(guarded, l.resetTip(), l.reset()),
                                  [guarded, onConfirmed] {
                                      if (guarded && onConfirmed)
                                          onConfirmed();
                                  }),
                    QStringLiteral("a settings reset"));
    });
    return button;
}

void fillWithScrollingColumn(QWidget *page, QLayout *column) {
    auto *inner = new QWidget;
    // The layout must be in place before setWidget, or Qt may not show the content.
    inner->setLayout(column);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(inner);
    // Has to follow setWidget, which turns the background fill on; earlier, this line would have
    // no effect.
    inner->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

SettingPage::SettingPage(QWidget *parent)
    : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

// Adds below what is already there; a second call doesn't replace the first content.
void SettingPage::setContent(QWidget *content) {
    layout()->addWidget(content);
}

void SettingPage::setOnReset(std::function<void()> onConfirmed) {
    delete m_reset;
    // The button is a child of the page but in none of its layouts, so it is hidden to keep it
    // from being drawn over the content.
    m_reset = onConfirmed ? makeResetButton(this, std::move(onConfirmed)) : nullptr;
    if (m_reset)
        m_reset->hide();
}

QList<QWidget *> SettingPage::actions() const {
    if (!m_reset)
        return {};
    return {m_reset.data()};
}

void SettingPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    initPageState(this);
}

} // namespace tw
