// The load-state view as a customer reads it: the whole failure text,
// wrapped, at every window width; the error in the theme's error colour;
// Retry with its refresh icon.

#include "widgets_test_support.h"

#include "common/color_scheme.h"
#include "l10n/app_localizations.h"
#include "ui_support/text_style.h"
#include "widgets/buttons.h"
#include "widgets/load_state_view.h"
#include "widgets/theme.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace tw {
namespace {

// The visible labels of the page the view shows now.
QList<QLabel *> shownLabels(const LoadStateView &view) {
    QList<QLabel *> labels;
    for (QLabel *label : view.currentWidget()->findChildren<QLabel *>())
        if (label->isVisible() && !label->text().isEmpty())
            labels.append(label);
    return labels;
}

// Every line of the label's text fits its width, all lines fit its height,
// and the label lies inside its window.
::testing::AssertionResult showsAllOf(const QLabel &label) {
    const QRect room = label.contentsRect();
    const QRect needed = label.fontMetrics().boundingRect(
        QRect(0, 0, room.width(), 100000), Qt::TextWordWrap | Qt::AlignHCenter, label.text());
    // A pixel of rounding either way is not a lost word.
    if (needed.width() > room.width() + 1 || needed.height() > room.height() + 2)
        return ::testing::AssertionFailure() << "needs " << needed.width() << "x" << needed.height()
                                             << ", has " << room.width() << "x" << room.height();
    const QRect inWindow(label.mapTo(label.window(), QPoint()), label.size());
    if (!label.window()->rect().contains(inWindow))
        return ::testing::AssertionFailure() << "outside the window";
    return ::testing::AssertionSuccess();
}

TEST(LoadStateViewLookTest, TheWholeFailureTextShowsWrappedAtEveryWidth) {
    const QStringList texts{
        "Failed to load user info",
        "Failed to get plan detail: catalogue down",
        QString::fromUtf8("Failed to get message: 未登录或登陆已过期"),
        "Failed to get message: the panel answered with an error that is long enough to need "
        "several lines even in a wide window, and it is shown whole all the same",
        // A run too wide for a 400 px window breaks inside itself.
        "Failed to get message: https://panel.example.test/api/v1/user/getSubscribe?token="
        "0123456789abcdef0123456789abcdef",
    };
    for (const int width : {1280, 600, 400}) {
        for (const QString &text : texts) {
            LoadStateView view(new QLabel("content"));
            view.resize(width, 700);
            view.show();
            view.showError(text);
            test::flushEvents();
            const QList<QLabel *> labels = shownLabels(view);
            ASSERT_EQ(labels.size(), 1) << width;
            EXPECT_TRUE(showsAllOf(*labels.first())) << width << " " << text.toStdString();
        }
    }
}

// A short text keeps one line where there is room, in either direction: a
// Persian "No data" once broke in two in a wide view (its measured width
// fell short of what the label lays out).
TEST(LoadStateViewLookTest, AShortTextKeepsOneLineWhereThereIsRoom) {
    const QStringList texts{"No data", QString::fromUtf8("داده‌ای نیست"),
                            QString::fromUtf8("بارگیری ناموفق بود"), "Failed to load user info"};
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        for (const QString &text : texts) {
            LoadStateView view(new QLabel("content"));
            // The interface font, whose Persian comes from a fallback face.
            view.setFont(TextTheme::standard(QStringLiteral("fa")).bodyMedium.font);
            view.setLayoutDirection(direction);
            view.resize(600, 400);
            view.show();
            view.showEmpty(text);
            test::flushEvents();
            const QList<QLabel *> labels = shownLabels(view);
            ASSERT_EQ(labels.size(), 1);
            const QLabel &label = *labels.first();
            EXPECT_LT(label.contentsRect().height(), label.fontMetrics().lineSpacing() * 3 / 2)
                << int(direction) << " " << text.toStdString();
            EXPECT_TRUE(showsAllOf(label));
        }
    }
}

TEST(LoadStateViewLookTest, TheErrorIsInTheThemesErrorColourThroughASwitch) {
    const ColorScheme before = theme().colorScheme();
    LoadStateView view(new QLabel("content"));
    view.resize(400, 700);
    view.show();
    view.showError("Failed to load user info");
    test::flushEvents();
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        const ColorScheme scheme = ColorScheme::fromSeed(QColor(0xFF8B4513), brightness);
        theme().setColorScheme(scheme);
        test::flushEvents();
        const QList<QLabel *> labels = shownLabels(view);
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels.first()->palette().color(labels.first()->foregroundRole()), scheme.error)
            << int(brightness);
    }
    theme().setColorScheme(before);
}

TEST(LoadStateViewLookTest, RetryCarriesTheRefreshIcon) {
    LoadStateView view(new QLabel("content"));
    view.showError("Failed to load user info");
    EXPECT_FALSE(view.retryButton()->icon().isNull());
}

TEST(LoadStateViewLookTest, TheScreenChoosesTheIconsTheLoadingTextAndWhetherExceptionGoes) {
    LoadStateView view(new QLabel("content"));
    view.resize(400, 700);
    view.show();
    test::flushEvents();
    // By default: the spinner alone, no error icon, Retry with its icon.
    EXPECT_FALSE(view.loadingLabel() && view.loadingLabel()->isVisible());
    view.setLoadingTextShown(true);
    ASSERT_NE(view.loadingLabel(), nullptr);
    EXPECT_TRUE(view.loadingLabel()->isVisible());
    EXPECT_EQ(view.loadingLabel()->text(), appLocalizations().loading());
    EXPECT_EQ(view.loadingLabel()->text(), "Loading...");

    view.showError("Exception: the panel did not answer", LoadStateView::ExceptionText::keep);
    EXPECT_EQ(view.errorText(), "Exception: the panel did not answer");
    EXPECT_FALSE(view.errorIcon() && view.errorIcon()->isVisible());
    view.setErrorIconShown(true);
    ASSERT_NE(view.errorIcon(), nullptr);
    EXPECT_TRUE(view.errorIcon()->isVisible());
    EXPECT_EQ(view.errorIcon()->sizeHint(), QSize(48, 48));
    // Above the text.
    const QList<QLabel *> labels = shownLabels(view);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_LT(view.errorIcon()->mapTo(&view, QPoint()).y(),
              labels.first()->mapTo(&view, QPoint()).y());
    view.setRetryIconShown(false);
    EXPECT_TRUE(view.retryButton()->icon().isNull());

    view.showError("Exception: the panel did not answer", LoadStateView::ExceptionText::strip);
    EXPECT_EQ(view.errorText(), "the panel did not answer");
    // Without a choice it strips, as every screen had it so far.
    view.showError("Failed: Exception: timed out");
    EXPECT_EQ(view.errorText(), "Failed: timed out");
}

} // namespace
} // namespace tw
