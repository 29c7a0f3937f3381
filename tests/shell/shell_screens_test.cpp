// The window as a person sees it: title bar, a placeholder page and a
// message card, in light and dark, left to right and in Persian. Each
// variant is drawn and checked; with TIDEWELL_SHELL_SCREENSHOTS=<folder> it
// is also saved there as PNG. Under Xvfb, for the real window system:
//   tests/support/with-xvfb.sh env QT_QPA_PLATFORM=xcb
//     TIDEWELL_SHELL_SCREENSHOTS=/tmp/shell-shots build/bin/tw_shell_screens_test
#include "common/color_scheme.h"
#include "l10n/message_lookup.h"
#include "l10n/toolkit_locale.h"
#include "screen_look.h"
#include "shell/message_layer.h"
#include "shell/placeholder_page.h"
#include "shell/window.h"
#include "shell/window_header.h"
#include "widgets/motion.h"
#include "widgets/theme.h"

#include "process_wide_environment.h"

#include <QApplication>
#include <QDir>
#include <QImage>

#include <algorithm>

#include <gtest/gtest.h>

using namespace tw;

namespace {

const auto *const kShellScreensTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new tw::test::ProcessWideEnvironment<l10n::MessageLookup, ToolkitTranslations, Theme>);

struct Variant {
    const char *name;
    Brightness brightness;
    const char *locale;
};

class ShellScreens : public ::testing::TestWithParam<Variant> {};

} // namespace

TEST_P(ShellScreens, WindowWithTitleBarPlaceholderAndMessage) {
    const Variant variant = GetParam();
    test::applyScreenLook(variant.brightness, variant.locale);

    ManualAnimationClock clock;
    WindowProps props;
    props.width = 900;
    props.height = 600;
    Window window(props);
    window.setContent(new PlaceholderPage(QStringLiteral("/tickets")));
    window.show();
    window.setMessageOffset(QPointF(80, 0));
    window.message(QString::fromLatin1(variant.locale) == QLatin1String("fa")
                       ? QStringLiteral("پیکربندی ذخیره شد")
                       : QStringLiteral("The configuration was saved"));
    clock.advance(500);
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();

    const QImage image = window.grab().toImage();
    ASSERT_EQ(image.size(), QSize(900, 600) * window.devicePixelRatioF());
    // The title bar has its own tint; the page below has the window's colour.
    const QColor header = image.pixelColor(450, 20);
    const QColor page = image.pixelColor(450, 300);
    EXPECT_NE(header, page);
    ASSERT_EQ(window.messageLayer()->cards().size(), 1);
    const bool rightToLeft = QString::fromLatin1(variant.locale) == QLatin1String("fa");
    EXPECT_EQ(window.layoutDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);

    const QString folder = test::screenshotFolder("TIDEWELL_SHELL_SCREENSHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(
            QDir(folder).filePath(QString::fromLatin1(variant.name) + QStringLiteral(".png"))));
    }
    test::resetScreenLook();
}

INSTANTIATE_TEST_SUITE_P(Variants, ShellScreens,
                         ::testing::Values(Variant{"light-en", Brightness::light, "en"},
                                           Variant{"dark-en", Brightness::dark, "en"},
                                           Variant{"light-fa", Brightness::light, "fa"},
                                           Variant{"dark-fa", Brightness::dark, "fa"},
                                           Variant{"light-zh", Brightness::light, "zh_CN"}),
                         [](const auto &info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });
