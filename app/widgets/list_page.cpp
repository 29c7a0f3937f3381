/*
 * Builds the page under the typed list editor: a stack of an empty status and a scrolling column
 * of cards, with an add button floating above. ListPage turns its items into rows and calls
 * showRows, which replaces the whole column. Presses come back through addPressed, editPressed and
 * deletePressed, the last two with the row's place, and the cards stay as they are until the next
 * showRows.
 */
#include "widgets/list_page.h"

#include "l10n/app_localizations.h"
#include "widgets/buttons.h"
#include "widgets/card.h"
#include "widgets/icons.h"
#include "widgets/list_item.h"
#include "widgets/setting_text_card.h"

#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tw {

// Called from ListPage's template code, so list_page.h needs no include of the row's header.
QWidget *listPageText(const QString &text) {
    return listText(text);
}

QString listPageKeyLabel() {
    return appLocalizations().key();
}

QString listPageValueLabel() {
    return appLocalizations().value();
}

ListPageBase::ListPageBase(QWidget *parent)
    : QWidget(parent) {
    auto *body = new QWidget;
    m_stack = new QStackedLayout(body);
    m_empty = new NullStatus(appLocalizations().noData());
    m_list = new QScrollArea;
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->viewport()->setAutoFillBackground(false);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_list);
    m_add = new FloatingButton(QStringLiteral("add"), appLocalizations().add());
    connect(m_add, &QAbstractButton::clicked, this, [this] { addPressed(); });
    auto *page = new FloatLayout(new FloatWrapper(m_add), body);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

void ListPageBase::showRows(const QList<Row> &rows) {
    m_cards.clear();
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 0, 16, 80);
    column->setSpacing(0);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        auto *remove = new IconButton(QStringLiteral("delete"), appLocalizations().delete_());
        // The captured place counts within the rows of this call: the middle one of three reports
        // 1. It stays right because a new list rebuilds every card.
        connect(remove, &QAbstractButton::clicked, this, [this, i] { deletePressed(i); });
        ListItemOptions options;
        options.title = rows[i].title;
        options.subtitle = rows[i].subtitle;
        options.insets = rowInsets::standard;
        options.trailing = remove;
        CommonCard::Options card;
        card.child = new ListItem(options);
        card.onPressed = [this, i] { editPressed(i); };
        card.accessibleName = rows[i].name;
        auto *entry = new CommonCard(card);
        auto *holder = new QWidget;
        auto *inset = new QVBoxLayout(holder);
        inset->setContentsMargins(0, 8, 0, 8);
        inset->addWidget(entry->view());
        column->addWidget(holder);
        m_cards.append(entry);
    }
    column->addStretch(1);
    // The old rows go once this event is over (a press of theirs may be on
    // its way out).
    if (QWidget *old = m_list->takeWidget())
        old->deleteLater();
    // setWidget deletes a widget still in the area at once, so the takeWidget before it is what
    // leaves the old rows to deleteLater.
    m_list->setWidget(inner);
    inner->setAutoFillBackground(false); // setWidget turned it on
    m_stack->setCurrentWidget(rows.isEmpty() ? static_cast<QWidget *>(m_empty) : m_list);
}

} // namespace tw
