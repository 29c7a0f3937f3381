// The Russian and Vietnamese message tables as the build generated them from
// app/l10n/intl: the rows whose wording is fixed, the key list they share, and
// the sentences that screens join from several pieces.
#include "l10n_test_support.h"

#include "l10n/app_localizations.h"
#include "l10n/locale_registry.h"
#include "l10n/message_table.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

using namespace tw;

namespace {

// Puts the whole name into the language field and leaves script and country unset. That suits bare
// codes such as "ru" and "vi"; a name like "zh_TW" would not be split into its parts here.
LocaleId localeOf(const char *name) {
    return LocaleId{QString::fromLatin1(name), {}, std::nullopt};
}

// The keys of keys_further.txt in file order, annotations and comments dropped.
QStringList furtherKeys() {
    // The directory macro has to expand to a string literal, because it is joined to the file name
    // at compile time inside QStringLiteral.
    QFile file(QStringLiteral(TW_L10N_INTL_DIR "/keys_further.txt"));
    // An unreadable file gives an empty list instead of an error. The caller notices it through
    // its check on the number of keys.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList keys;
    while (!file.atEnd()) {
        // readLine() keeps the line break, so trimming is what makes a blank line empty. It also
        // removes leading blanks, which would otherwise make the first field below an empty
        // string.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Takes field 0 of the line split at runs of white space: "someKey   a note" yields
        // "someKey", and a line with no annotation yields itself.
        keys << line.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
    }
    return keys;
}

// One expected text for one key in one language. The members point at string literals, so the
// table can be constexpr. Locale and key are plain ASCII and are read as Latin-1, while the text
// is UTF-8 and must be decoded as such.
struct Row {
    const char *locale;
    const char *key;
    const char *text;
};

// Rows whose exact wording is fixed: the language names and "url" read the same
// in every table; the rest set each language's register or are pieces of a
// joined sentence, so their blanks at either end matter.
constexpr Row kFixedRows[] = {
    // Shared by both tables.
    {"ru", "en", "English"},
    {"ru", "fa", "فارسی"},
    {"ru", "ja", "日本語"},
    {"ru", "ko", "한국인"},
    {"ru", "ru", "Русский"},
    {"ru", "vi", "Tiếng Việt"},
    {"ru", "zh_CN", "中文简体"},
    {"ru", "zh_TW", "中文繁體"},
    {"ru", "url", "URL"},
    {"vi", "en", "English"},
    {"vi", "fa", "فارسی"},
    {"vi", "ja", "日本語"},
    {"vi", "ko", "한국인"},
    {"vi", "ru", "Русский"},
    {"vi", "vi", "Tiếng Việt"},
    {"vi", "zh_CN", "中文简体"},
    {"vi", "zh_TW", "中文繁體"},
    {"vi", "url", "URL"},

    // Russian: short labels, one text serving several keys.
    {"ru", "paymentSuccess", "Оплачено"},
    {"ru", "noPlan", "Нет подписки"},
    {"ru", "paymentInstructions1", "1.Оплатите в 30 минут"},
    {"ru", "cannotGetConfigError", "Ошибка загрузки"},
    {"ru", "getMessageFailed", "Ошибка загрузки"},
    {"ru", "getPlanDetailFailed", "Ошибка загрузки"},
    {"ru", "getWithdrawConfigFailed", "Ошибка загрузки"},
    {"ru", "gettingPlanInfoFailed", "Ошибка загрузки"},
    {"ru", "loadUserInfoFailed", "Ошибка загрузки"},
    {"ru", "lodingFailed", "Ошибка загрузки"},
    {"ru", "unknown", "Неизвестно"},
    {"ru", "unknownPeriod", "Неизвестно"},
    {"ru", "unknownStatus", "Неизвестно"},
    {"ru", "unknownTime", "Неизвестно"},
    {"ru", "refresh", "Обновить"},
    {"ru", "renewSubscription", "Обновить"},
    {"ru", "update", "Обновить"},
    {"ru", "orderPaidWaiting", "Ожидание оплаты"},
    {"ru", "paymentConfirmDescription", "Ожидание оплаты"},
    {"ru", "remainingDaysPrefix", "Ещё "},
    {"ru", "remainingDaysSuffix", " дней"},
    {"ru", "createTime", "Создан: "},
    {"ru", "paidTime", "Оплачен: "},
    {"ru", "failedGetPaymentMethod", "Ошибка: "},
    {"ru", "openPaymentPageFailed", "Ошибка: "},
    {"ru", "checkOrderStatusFailed", "Ошибка проверки"},
    {"ru", "failedGetOrderInfo", "Ошибка заказа"},
    {"ru", "iHavePaid", "Я оплатил"},
    {"ru", "scancodetopay", "После сканирования QR-кода нажмите \"Я оплатил\""},
    {"ru", "thinkAgain", "Подумайте ещё раз"},
    {"ru", "continueCancel", "Продолжить отмену"},
    {"ru", "action_tun", "TUN"},
    {"ru", "tun", "TUN"},
    {"ru", "email", "Email"},
    {"ru", "regExp", "RegExp"},
    {"ru", "compatibleDesc", "Полная поддержка Clash"},
    {"ru", "externalControllerDesc", "Порт 9090"},
    {"ru", "proxyPortDesc", "Порт Clash"},
    {"ru", "respectRulesDesc", "DNS по правилам"},
    {"ru", "webView2NotInstalledDesc",
     "В вашей системе отсутствует Microsoft WebView2 Runtime, который необходим для работы "
     "функции чата с поддержкой."},
    {"ru", "connecting", "Подключение..."},
    {"ru", "disconnecting", "Отключение..."},
    {"ru", "disconnect", "Отключить"},
    {"ru", "openConnect", "Соединить"},
    {"ru", "startVpn", "Запуск VPN..."},
    {"ru", "stopVpn", "Остановка VPN..."},
    {"ru", "plans", "Планы"},
    {"ru", "buyPlan", "Купить план"},
    {"ru", "PleasebuyPlan", "Купите план"},
    {"ru", "buyNow", "Купить"},
    {"ru", "subscriptionInfo", "Подписка"},
    {"ru", "planExpired", "План истёк"},
    {"ru", "monthPrice", "Месяц"},
    {"ru", "quarterPrice", "Квартал"},
    {"ru", "halfYearPrice", "Полгода"},
    {"ru", "yearPrice", "Год"},
    {"ru", "twoYearPrice", "2 года"},
    {"ru", "threeYearPrice", "3 года"},
    {"ru", "oneTimePrice", "Разово"},
    {"ru", "resetPrice", "Сброс"},
    {"ru", "pay", "Оплата"},
    {"ru", "immediatelyPay", "Оплатить"},
    {"ru", "waitingPayment", "Ожидание"},
    {"ru", "orders", "Заказы"},
    {"ru", "orderDetail", "Детали заказа"},
    {"ru", "orderCanceled", "Отменен"},
    {"ru", "tradeNo", "Номер"},
    {"ru", "login", "Вход"},
    {"ru", "logout", "Выход"},
    {"ru", "register", "Регистрация"},

    // Vietnamese: full, polite sentences.
    {"vi", "paymentSuccess", "Thanh toán thành công, vui lòng đợi cập nhật đăng ký"},
    {"vi", "noPlan", "Bạn không có gói đăng ký hợp lệ, vui lòng mua để sử dụng"},
    {"vi", "registerAccount", "Đăng ký"},
    {"vi", "remainingDaysPrefix", " Còn"},
    {"vi", "remainingDaysSuffix", " ngày, gia hạn ngay"},
    {"vi", "createTime", "Thời gian tạo: "},
    {"vi", "paidTime", "Thời gian thanh toán: "},
    {"vi", "failedGetPaymentMethod", "Lấy phương thức thanh toán thất bại: "},
    {"vi", "openPaymentPageFailed", "Không thể mở trang thanh toán: "},
    {"vi", "checkOrderStatusFailed", "Kiểm tra trạng thái đơn hàng thất bại: "},
    {"vi", "failedGetOrderInfo", "Lấy thông tin đơn hàng thất bại: "},
    {"vi", "iHavePaid", "Tôi đã thanh toán"},
    {"vi", "scancodetopay", "Sau khi quét mã QR, vui lòng nhấn \"Tôi đã thanh toán\""},
    {"vi", "paymentConfirmDescription",
     "Đơn hàng đang chờ thanh toán, vui lòng hoàn tất thanh toán rồi bấm \"Tôi đã thanh toán\""},
    {"vi", "thinkAgain", "Để tôi suy nghĩ thêm"},
    {"vi", "continueCancel", "Tiếp tục hủy"},
    {"vi", "email", "Email"},
    {"vi", "fallback", "Fallback"},
    {"vi", "tab", "Tab"},
    {"vi", "tun", "Card mạng ảo"},
    {"vi", "compatibleDesc", "Bật sẽ mất một số tính năng nhưng hỗ trợ đầy đủ Clash"},
    {"vi", "externalControllerDesc", "Bật để điều khiển lõi Clash qua cổng 9090"},
    {"vi", "proxyPortDesc", "Đặt cổng lắng nghe cho Clash"},
    {"vi", "respectRulesDesc", "DNS tuân theo rules, cần cấu hình proxy-server-nameserver"},
    {"vi", "vpnEnableDesc", "Tự động định tuyến tất cả lưu lượng qua VpnService"},
    {"vi", "webView2NotInstalledDesc",
     "Hệ thống của bạn thiếu Microsoft WebView2 Runtime, điều này cần thiết để chạy tính năng "
     "chat hỗ trợ khách hàng."},
    {"vi", "connecting", "Đang kết nối..."},
    {"vi", "disconnecting", "Đang ngắt kết nối..."},
    {"vi", "disconnect", "Ngắt kết nối"},
    {"vi", "openConnect", "Mở kết nối"},
    {"vi", "startVpn", "Đang khởi động VPN..."},
    {"vi", "stopVpn", "Đang dừng VPN..."},
    {"vi", "plans", "Các gói"},
    {"vi", "buyPlan", "Mua gói"},
    {"vi", "PleasebuyPlan", "Vui lòng mua đăng ký"},
    {"vi", "buyNow", "Mua ngay"},
    {"vi", "subscriptionInfo", "Thông tin đăng ký"},
    {"vi", "renewSubscription", "Cập nhật đăng ký"},
    {"vi", "monthPrice", "Thanh toán hàng tháng"},
    {"vi", "quarterPrice", "Thanh toán hàng quý"},
    {"vi", "halfYearPrice", "Thanh toán nửa năm"},
    {"vi", "yearPrice", "Thanh toán hàng năm"},
    {"vi", "twoYearPrice", "Thanh toán hai năm"},
    {"vi", "threeYearPrice", "Thanh toán ba năm"},
    {"vi", "oneTimePrice", "Một lần"},
    {"vi", "resetPrice", "Gói khôi phục"},
    {"vi", "pay", "Thanh toán"},
    {"vi", "immediatelyPay", "Thanh toán ngay"},
    {"vi", "waitingPayment", "Chờ thanh toán"},
    {"vi", "orders", "Lịch sử đơn hàng"},
    {"vi", "orderDetail", "Chi tiết đơn hàng"},
    {"vi", "orderCanceled", "Đơn hàng đã hủy"},
    {"vi", "tradeNo", "Mã đơn hàng"},
    {"vi", "login", "Đăng nhập"},
    {"vi", "logout", "Đăng xuất"},
    {"vi", "register", "Đăng ký"},
};

// The languages that the looping tests below go through. The fixed-row test compares a row when
// its locale matches an entry here, so rows for a further language also need that language in this
// list.
constexpr const char *kLocales[] = {"ru", "vi"};

} // namespace

// Goes through the whole row table once per language, so that the catalogue is loaded once for
// each language and not once for each row. The checks are EXPECT, so one wrong text does not hide
// the others; the streamed locale and key tell which row failed.
TEST_F(L10nTest, RussianAndVietnameseFixedRowsReadExactly) {
    for (const char *locale : kLocales) {
        // Has to come before the lookups: appLocalizations() answers from the catalogue that was
        // loaded last.
        AppLocalizations::load(localeOf(locale));
        for (const Row &row : kFixedRows) {
            // Compares the characters, not the pointers. Two equal string literals need not share
            // an address, so == on the pointers could skip rows that belong to this language.
            if (qstrcmp(row.locale, locale) != 0)
                continue;
            EXPECT_EQ(appLocalizations().text(QString::fromLatin1(row.key)),
                      QString::fromUtf8(row.text))
                << locale << " " << row.key;
        }
    }
}

// Compares three things for each language: the key list file, the generated table, and what the
// catalogue answers. The file is read once, and its list is both the expected order of the table
// and the source of the keys looked up.
TEST_F(L10nTest, RussianAndVietnameseTablesHoldExactlyTheFurtherKeyList) {
    const QStringList keys = furtherKeys();
    // A fatal check, since first() below must not be called on an empty list, which is what an
    // unreadable file produces. The number has to change together with the key list file.
    ASSERT_EQ(keys.size(), 738);
    // A few probes that the file was parsed as meant: the first key fixes where the list starts,
    // and the last probe confirms that the key left to English is not listed.
    EXPECT_EQ(keys.first(), "HistoryDoc");
    EXPECT_TRUE(keys.contains("trafficResetDate"));
    EXPECT_TRUE(keys.contains("settingsSaveFailed"));
    EXPECT_FALSE(keys.contains("twoInputPasswordNotMatch"));
    // Texts carry no format markers; arguments are written {days}, {count}, {reason},
    // {url}.
    const QRegularExpression forbidden(QStringLiteral("[%${}\\x00-\\x1F\\x7F-\\x9F]"));

    for (const char *locale : kLocales) {
        SCOPED_TRACE(locale);
        const l10n::MessageTable *table = l10n::findExact(QString::fromLatin1(locale));
        // Fatal, because the pointer is dereferenced from here on. A missing table ends the whole
        // test, so a language later in the list is then not examined.
        ASSERT_NE(table, nullptr);
        // List equality includes the order, so two swapped keys fail just as a missing, extra or
        // repeated one does.
        EXPECT_EQ(table->keys(), keys);

        // Through the catalogue, every key answers its own table's text, never
        // the English fallback of a missing row.
        AppLocalizations::load(localeOf(locale));
        for (const QString &key : keys) {
            // Looks the key up in the table directly, past the catalogue. This gives the reference
            // text that the catalogue's answer is compared with further down.
            const l10n::Message *message = table->find(key);
            ASSERT_NE(message, nullptr) << key.toStdString();
            // A message with arguments has no finished text until they are supplied, so it is left
            // out here. The sentence about the traffic reset date is checked with real numbers in
            // the next test.
            if (message->takesArguments())
                continue;
            const QString text = message->apply();
            EXPECT_FALSE(text.isEmpty()) << key.toStdString();
            // Besides the percent sign, dollar sign and braces, the pattern covers the control
            // characters U+0000 to U+001F and U+007F to U+009F, so a tab or line break inside a
            // text fails too.
            EXPECT_FALSE(text.contains(forbidden)) << key.toStdString();
            EXPECT_EQ(appLocalizations().text(key), text) << key.toStdString();
        }
    }
}

// Checks finished sentences in two rounds: first those that contain a number of days, then hints
// that quote a button, whose label is taken from the same loaded language.
TEST_F(L10nTest, RussianAndVietnameseJoinedSentences) {
    // The expected sentences are written out whole and not assembled from the prefix and suffix
    // rows. For 7 days the Russian rows would join to "Ещё 7 дней", while remainingDays(7) must
    // read "Осталось 7 дней, продлите".
    struct Case {
        const char *locale;
        int days;
        const char *trafficReset; // trafficResetDate(days)
        const char *renewButton;  // remainingDays(days)
    };
    // The Russian numbers 0, 7 and 12 all go with the same noun form, "дней", so a single wording
    // fits the three rows.
    const Case cases[] = {
        {"ru", 0, "Трафик сбросится через 0 дней", "Осталось 0 дней, продлите"},
        {"ru", 7, "Трафик сбросится через 7 дней", "Осталось 7 дней, продлите"},
        {"ru", 12, "Трафик сбросится через 12 дней", "Осталось 12 дней, продлите"},
        {"vi", 7, "Lưu lượng sẽ được khôi phục sau 7 ngày", "Còn 7 ngày, gia hạn ngay"},
        {"vi", 12, "Lưu lượng sẽ được khôi phục sau 12 ngày", "Còn 12 ngày, gia hạn ngay"},
        {"vi", 15, "Lưu lượng sẽ được khôi phục sau 15 ngày", "Còn 15 ngày, gia hạn ngay"},
    };
    for (const Case &c : cases) {
        // Labels a failure with language and number, for example "ru 7". The first operand must be
        // a std::string, as two C strings cannot be added.
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.days));
        const AppLocalizations &t = AppLocalizations::load(localeOf(c.locale));
        EXPECT_EQ(t.trafficResetDate(c.days), QString::fromUtf8(c.trafficReset));
        // The overload that takes the number as text must give the same sentence as the one that
        // takes an int.
        EXPECT_EQ(t.trafficResetDate(QString::number(c.days)), QString::fromUtf8(c.trafficReset));
        EXPECT_EQ(t.remainingDays(c.days), QString::fromUtf8(c.renewButton));
    }

    // Hints that name a button quote exactly that button's label, in straight
    // double quotes, at their end.
    struct Quote {
        const char *locale;
        // A pointer to a const accessor without arguments, so that one loop can check different
        // hints.
        QString (AppLocalizations::*hint)() const;
    };
    // The Russian paymentConfirmDescription is left out on purpose: its text is "Ожидание оплаты",
    // which quotes no button and would fail the check on the ending.
    const Quote quotes[] = {
        {"ru", &AppLocalizations::scancodetopay},
        {"vi", &AppLocalizations::scancodetopay},
        {"vi", &AppLocalizations::paymentConfirmDescription},
    };
    for (const Quote &q : quotes) {
        SCOPED_TRACE(q.locale);
        const AppLocalizations &t = AppLocalizations::load(localeOf(q.locale));
        // Built from the label in the loaded language, so renaming the button without rewording
        // the hint fails. In Russian this gives "Я оплатил" with a straight quote on both sides.
        const QString quoted = QLatin1Char('"') + t.iHavePaid() + QLatin1Char('"');
        EXPECT_TRUE((t.*q.hint)().endsWith(quoted)) << (t.*q.hint)().toStdString();
        // Exactly two quote characters means that the button's name is the one quoted part of the
        // hint.
        EXPECT_EQ((t.*q.hint)().count(u'"'), 2);
    }
}

// Pins the one text that both languages take from English. Adding the key to either table would
// break this test as well as the key list test above, so all of them have to be changed together.
TEST_F(L10nTest, RussianAndVietnameseLeaveTheMismatchedPasswordsMessageEnglish) {
    for (const char *locale : kLocales) {
        SCOPED_TRACE(locale);
        const AppLocalizations &t = AppLocalizations::load(localeOf(locale));
        // Falling back to English for a single key must not change the current locale, which still
        // carries the name of the loaded language.
        EXPECT_EQ(currentLocaleName(), QString::fromLatin1(locale));
        EXPECT_FALSE(
            l10n::findExact(QString::fromLatin1(locale))->contains("twoInputPasswordNotMatch"));
        // The accessor and the lookup by key are both checked, since callers can reach the text
        // either way and both must end at the same English sentence.
        EXPECT_EQ(t.twoInputPasswordNotMatch(), "Two input passwords do not match");
        EXPECT_EQ(t.text("twoInputPasswordNotMatch"), "Two input passwords do not match");
        // The catalogue really switched: a neighbouring key is translated.
        EXPECT_NE(t.twoYear(), "Two-yearly");
    }
}
