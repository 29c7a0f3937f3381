/*
 * Builds one row of icon, label and actions, and colours the icon and label from the theme. The
 * constructor sets the geometry once; applyColours is handed to followTheme and reads the scheme
 * afresh on each run, so no colour is stored here.
 */
#include "widgets/info_header.h"

#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/list_section.h"
#include "widgets/theme.h"
#include "widgets/tooltip_text.h"

#include <QHBoxLayout>

namespace tw {

namespace {
constexpr int kIconSize = 20; // the card's icon size
constexpr int kGap = 8;
} // namespace

InfoHeader::InfoHeader(const Info &info, const QList<QWidget *> &actions,
                       std::optional<QMargins> insets, QWidget *parent)
    : QWidget(parent)
    , m_icon(new IconView(info.iconName, kIconSize))
    , m_label(new TooltipText(info.label, textTheme(this).titleSmall, info.maxLines)) {
    // A label that may wrap takes at least its lines' height at its width.
    const bool wraps = info.maxLines != 1;
    // With maxLines 1 the height is fixed at the size hint. With any other value the hint is only
    // a minimum, and the header itself takes the same policy so that it can grow with its label.
    const QSizePolicy::Policy vertical = wraps ? QSizePolicy::Minimum : QSizePolicy::Fixed;
    QSizePolicy labelPolicy(QSizePolicy::Preferred, vertical);
    labelPolicy.setHeightForWidth(wraps);
    m_label->setSizePolicy(labelPolicy);
    m_label->setMinimumWidth(0);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(insets.value_or(QMargins(16, 16, 16, 16)));
    row->setSpacing(0);
    row->addWidget(m_icon);
    row->addSpacing(kGap);
    row->addWidget(m_label, 1);
    row->addSpacing(kGap);
    row->addLayout(actionsRow(actions));
    setSizePolicy(QSizePolicy::Preferred, vertical);
    followTheme(this, [this] { applyColours(); });
}

void InfoHeader::applyColours() {
    const ColorScheme &scheme = colorScheme(this);
    // An invalid onSurfaceVariant falls back to onSurface.
    const QColor color =
        scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface;
    m_icon->setColor(color);
    TextStyle style = textTheme(this).titleSmall;
    style.color = color;
    m_label->setStyle(style);
}

} // namespace tw
