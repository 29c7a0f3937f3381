#include "tabs/settings/theme_tab.h"

#include "l10n/app_localizations.h"
#include "models/config.h"
#include "providers/app_store.h"
#include "tabs/settings/setting_page.h"
#include "tabs/settings/setting_rows.h"
#include "ui_support/theme_colors.h"
#include "widgets/card.h"
#include "widgets/color_scheme_box.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/info_header.h"
#include "widgets/kit_accessibility.h"
#include "widgets/list_item.h"
#include "widgets/list_section.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tw {

namespace {

template <class V> SettingField<ThemeProps, V> themeField(AppStore &store, V ThemeProps::*member) {
    return {themeSettingSource(store), [member](const ThemeProps &t) { return t.*member; },
            [member](ThemeProps t, const V &v) {
                t.*member = v;
                return t;
            }};
}

// A row of entries that scrolls sideways when the page is narrower.
QScrollArea *sideways(const QList<QWidget *> &entries, int height) {
    auto *area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidgetResizable(true);
    area->setFocusPolicy(Qt::NoFocus);
    area->viewport()->setAutoFillBackground(false);
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(16);
    for (QWidget *entry : entries)
        row->addWidget(entry);
    row->addStretch(1);
    area->setWidget(inner);
    inner->setAutoFillBackground(false);
    area->setFixedHeight(height + 8);
    return area;
}

// A card of the page: a header with a label and an icon, the entries below.
QWidget *itemCard(const QString &label, const QString &icon, QWidget *list) {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(16);
    column->addWidget(new InfoHeader(Info{label, icon}));
    column->addWidget(list);
    return box;
}

// A theme mode's face: its label beside the icon where both fit, else under
// it, so a narrow row (the side sheet) shows every language's word whole.
class ModeFace : public QWidget {
public:
    ModeFace(const QString &icon, const QString &label)
        : m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
        , m_icon(new IconView(icon, kIcon))
        , m_label(new QLabel(label)) {
        m_layout->setSpacing(kGap);
        m_label->setAlignment(Qt::AlignCenter);
        m_layout->addStretch(1);
        m_layout->addWidget(m_icon, 0, Qt::AlignCenter);
        m_layout->addWidget(m_label, 0, Qt::AlignCenter);
        m_layout->addStretch(1);
        arrange(true);
    }

    // Asked for the width beside, whichever way it stands now, so a face
    // stacked in a narrow row goes back beside in a wide one.
    QSize sizeHint() const override {
        return {besideWidth(), std::max(kIcon, m_label->sizeHint().height())};
    }
    // Stacked, the face needs only its widest part.
    QSize minimumSizeHint() const override {
        return {std::max(kIcon, labelWidth()) + 2 * kStackedMargin, kIcon};
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        arrange(width() >= besideWidth());
        QWidget::resizeEvent(event);
    }
    void changeEvent(QEvent *event) override {
        if (event->type() == QEvent::FontChange)
            updateGeometry();
        QWidget::changeEvent(event);
    }

private:
    static constexpr int kIcon = 24;
    static constexpr int kGap = 8;
    static constexpr int kBesideMargin = 16;
    static constexpr int kStackedMargin = 4;

    int labelWidth() const { return m_label->fontMetrics().horizontalAdvance(m_label->text()); }
    int besideWidth() const { return 2 * kBesideMargin + kIcon + kGap + labelWidth(); }
    void arrange(bool beside) {
        m_layout->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        m_layout->setSpacing(beside ? kGap : 2);
        const int side = beside ? kBesideMargin : kStackedMargin;
        m_layout->setContentsMargins(side, 0, side, 0);
    }

    QBoxLayout *m_layout;
    IconView *m_icon;
    QLabel *m_label;
};

// The theme modes side by side, never scrolling: at their natural width
// where the page has room, sharing a narrower one.
QWidget *fittingRow(const QList<QWidget *> &entries, int height) {
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(16);
    for (QWidget *entry : entries)
        row->addWidget(entry, 0, Qt::AlignTop);
    row->addStretch(1);
    box->setFixedHeight(height + 8);
    return box;
}

} // namespace

ThemeTab::ThemeTab(const Parts &parts, QWidget *parent)
    : QWidget(parent) {
    AppStore &store = *parts.store;
    const AppLocalizations &l = appLocalizations();
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 16, 0, 64);
    column->setSpacing(0);

    auto *spacer = new QWidget;
    spacer->setFixedHeight(200);
    CommonCard::Options previewOptions;
    previewOptions.child = spacer;
    previewOptions.info = Info{l.preview(), QStringLiteral("preview")};
    auto *preview = new CommonCard(previewOptions);
    preview->setObjectName(QStringLiteral("themePreview"));
    auto *previewBox = new QWidget;
    auto *previewRow = new QVBoxLayout(previewBox);
    previewRow->setContentsMargins(16, 0, 16, 0);
    previewRow->addWidget(preview);
    column->addWidget(previewBox);

    // Theme mode.
    const SettingField<ThemeProps, ThemeMode> mode = themeField(store, &ThemeProps::themeMode);
    const QList<std::tuple<ThemeMode, QString, QString>> modes{
        {ThemeMode::system, QStringLiteral("brightness_auto"), l.auto_()},
        {ThemeMode::light, QStringLiteral("light_mode"), l.light()},
        {ThemeMode::dark, QStringLiteral("dark_mode"), l.dark()},
    };
    QList<QWidget *> modeEntries;
    for (const auto &[value, icon, label] : modes) {
        CommonCard::Options options;
        options.child = new ModeFace(icon, label);
        const ThemeMode chosen = value;
        options.onPressed = [mode, chosen] { mode.write(chosen); };
        options.accessibleName = label;
        auto *card = new CommonCard(options);
        card->setFixedHeight(64);
        m_modeCards.append(card);
        modeEntries.append(card);
    }
    auto *modeList = fittingRow(modeEntries, 64);
    QList<CommonCard *> modeCards = m_modeCards;
    bindField<ThemeProps, ThemeMode>(modeList, mode, [modeCards](const ThemeMode &current) {
        for (qsizetype i = 0; i < modeCards.size(); ++i) {
            modeCards[i]->setSelected(int(i) == int(current));
            setReadAsChoice(modeCards[i], int(i) == int(current));
        }
    });
    modeList->setObjectName(QStringLiteral("themeModes"));
    column->addWidget(itemCard(l.themeMode(), QStringLiteral("brightness_6"), modeList));

    // Primary colour.
    const SettingField<ThemeProps, std::optional<std::int64_t>> primary =
        themeField(store, &ThemeProps::primaryColor);
    QList<QWidget *> swatchEntries;
    for (const std::optional<std::int64_t> &value : themeColorChoices()) {
        std::optional<QColor> color;
        if (value)
            color = QColor::fromRgba(QRgb(*value));
        const std::optional<std::int64_t> chosen = value;
        auto *box = new ColorSchemeBox(
            color, false, [primary, chosen] { primary.write(chosen); }, store.appSchemes().get());
        box->setFixedSize(88, 88);
        m_swatches.append(box);
        swatchEntries.append(box);
    }
    auto *swatchList = sideways(swatchEntries, 88);
    swatchList->setObjectName(QStringLiteral("themeColors"));
    QList<ColorSchemeBox *> swatches = m_swatches;
    bindField<ThemeProps, std::optional<std::int64_t>>(
        swatchList, primary, [swatches](const std::optional<std::int64_t> &current) {
            const QList<std::optional<std::int64_t>> &choices = themeColorChoices();
            for (qsizetype i = 0; i < swatches.size(); ++i)
                swatches[i]->setSelected(choices[i] == current);
        });
    // The first swatch shows the scheme the system gives now.
    store.appSchemes().subscribe(swatchList, [swatches](const ColorSchemes &schemes) {
        for (ColorSchemeBox *box : swatches)
            box->setSystemColorSchemes(schemes);
    });
    column->addWidget(itemCard(l.themeColor(), QStringLiteral("palette"), swatchList));

    // Pure black.
    ListItemOptions blackOptions = rowOptions({{}, l.pureBlackMode(), {}}, rowInsets::switchRow);
    auto *contrast = new IconView(QStringLiteral("contrast"), 24);
    blackOptions.leading = contrast;
    m_pureBlack = new ListItem(blackOptions);
    m_pureBlack->setObjectName(QStringLiteral("PureBlackItem"));
    const SettingField<ThemeProps, bool> black = themeField(store, &ThemeProps::pureBlack);
    ListItem *blackRow = m_pureBlack;
    bindField<ThemeProps, bool>(blackRow, black, [blackRow, black](const bool &on) {
        blackRow->setDelegate(SwitchDelegate{on, [black](bool next) { black.write(next); }});
    });
    auto *blackBox = new QWidget;
    auto *blackColumn = new QVBoxLayout(blackBox);
    blackColumn->setContentsMargins(0, 16, 0, 0);
    blackColumn->addWidget(m_pureBlack);
    column->addWidget(blackBox);
    column->addStretch(1);

    fillWithScrollingColumn(this, column);
}

} // namespace tw
