// The Japanese and Korean message tables as the build generated them from
// app/l10n/intl: the rows they must carry word for word, the writing rules every
// text keeps, and the sentences that screens join from several texts.
#include "l10n_test_support.h"

#include "l10n/app_localizations.h"
#include "l10n/catalogue_index.h"
#include "l10n/locale_registry.h"
#include "l10n/message_table.h"

#include <QSet>

#include <algorithm>
#include <stdexcept>
#include <string_view>

using namespace tw;

namespace {

// Each entry serves both as the language of a LocaleId and as the exact table name. givenText()
// knows only these two, so a third entry would be compared with the Korean column.
const char *const kLocales[] = {"ja", "ko"};

// The kind decides which writing rules a row escapes in EveryTextKeepsTheWritingRules:
// SameAsEnglish may equal the English text and hold Latin letters, LatinWords may only hold Latin
// letters, Other escapes neither check.
enum class Kind {
    SameAsEnglish, // the language names and "URL": equal in every table
    LatinWords,    // technical terms and names that stay in Latin letters
    Other,         // wording, numbering or pieces that must read exactly so
};

// One kind covers both languages, so a row escapes the Latin check in both even if only one text
// needs it: action_tun is "TUNモード" in Japanese but has no Latin letter in Korean.
struct GivenRow {
    const char *key;
    Kind kind;
    const char *ja;
    const char *ko;
};

// Rows fixed word for word (blanks, quotes and numbering included).
constexpr GivenRow kGivenRows[] = {
    {"en", Kind::SameAsEnglish, "English", "English"},
    {"fa", Kind::SameAsEnglish, "فارسی", "فارسی"},
    {"ja", Kind::SameAsEnglish, "日本語", "日本語"},
    {"ko", Kind::SameAsEnglish, "한국인", "한국인"},
    {"ru", Kind::SameAsEnglish, "Русский", "Русский"},
    {"vi", Kind::SameAsEnglish, "Tiếng Việt", "Tiếng Việt"},
    {"zh_CN", Kind::SameAsEnglish, "中文简体", "中文简体"},
    {"zh_TW", Kind::SameAsEnglish, "中文繁體", "中文繁體"},
    {"url", Kind::SameAsEnglish, "URL", "URL"},
    {"action_tun", Kind::LatinWords, "TUNモード", "가상 네트워크"},
    {"allowLan", Kind::LatinWords, "LAN接続許可", "LAN 프록시"},
    {"allowLanDesc", Kind::LatinWords, "LAN経由のプロキシアクセスを許可", "LAN 접근 허용"},
    {"cannotConnectApiHost", Kind::LatinWords, "API接続不可、全ホスト使用不可", "API 연결 실패"},
    {"confirmLogout", Kind::LatinWords, "OK", "확인"},
    {"defaultNameserverDesc", Kind::LatinWords, "DNSサーバー解決用", "DNS 해석용"},
    {"dnsDesc", Kind::LatinWords, "DNS設定更新", "DNS 설정 업데이트"},
    {"dnsMode", Kind::LatinWords, "DNSモード", "DNS 모드"},
    {"downloadWebView2", Kind::LatinWords, "WebView2 をダウンロード", "WebView2 다운로드"},
    {"externalControllerDesc", Kind::LatinWords, "9090ポート経由のClash制御",
     "9090 포트로 Clash 제어"},
    {"fakeipFilter", Kind::LatinWords, "フェイクIPフィルター", "FakeIP 필터"},
    {"fakeipRange", Kind::LatinWords, "フェイクIP範囲", "FakeIP 범위"},
    {"fallbackDesc", Kind::LatinWords, "通常は海外DNS使用", "해외 DNS 사용"},
    {"geodataLoader", Kind::LatinWords, "Geo低メモリモード", "Geo 저메모리 모드"},
    {"geodataLoaderDesc", Kind::LatinWords, "低メモリローダー使用", "저메모리 Geo 로더 사용"},
    {"geoipCode", Kind::LatinWords, "GeoIPコード", "GeoIP 코드"},
    {"hostsDesc", Kind::LatinWords, "ホスト追加", "Hosts 추가"},
    {"importFromURL", Kind::LatinWords, "URLからインポート", "URL에서 가져오기"},
    {"intranetIP", Kind::LatinWords, "ローカルIP", "랜 IP"},
    {"ipcidr", Kind::LatinWords, "IP/CIDR", "IP/마스크"},
    {"ipv6Desc", Kind::LatinWords, "IPv6トラフィック受信を有効化", "IPv6 트래픽 수신"},
    {"keepAliveIntervalDesc", Kind::LatinWords, "TCP接続維持間隔", "TCP 유지 간격"},
    {"loopbackDesc", Kind::LatinWords, "UWPループバックアンロック用", "UWP 루프백 해제"},
    {"overrideDns", Kind::LatinWords, "DNS上書き", "DNS 덮어쓰기"},
    {"overrideDnsDesc", Kind::LatinWords, "設定のDNSオプションを上書き", "프로필 DNS 덮어쓰기"},
    {"preferH3Desc", Kind::LatinWords, "DOHでhttp/3優先", "HTTP/3 우선 DOH"},
    {"profileUrlInvalidValidationDesc", Kind::LatinWords, "有効なURLを入力", "유효한 URL 입력"},
    {"profileUrlNullValidationDesc", Kind::LatinWords, "プロファイルURLを入力", "프로필 URL 입력"},
    {"respectRulesDesc", Kind::LatinWords, "DNSはルールに従い、proxy-server-nameserver必須",
     "DNS 규칙 준수, 설정 필요"},
    {"statusDesc", Kind::LatinWords, "無効時はシステムDNSを使用", "비활성화 시 시스템 DNS 사용"},
    {"tcpConcurrent", Kind::LatinWords, "TCP同時接続", "TCP 동시"},
    {"tcpConcurrentDesc", Kind::LatinWords, "TCP同時接続を許可", "TCP 동시 허용"},
    {"testUrl", Kind::LatinWords, "速度テストURL", "속도 테스트 링크"},
    {"tun", Kind::LatinWords, "TUNモード", "가상 네트워크"},
    {"urlDesc", Kind::LatinWords, "URLからプロファイル取得", "URL로 프로필 가져오기"},
    {"useHosts", Kind::LatinWords, "Hosts使用", "Hosts 사용"},
    {"useSystemHosts", Kind::LatinWords, "システムHosts使用", "시스템 Hosts 사용"},
    {"webView2NotInstalled", Kind::LatinWords, "WebView2 がインストールされていません",
     "WebView2가 설치되지 않음"},
    {"webView2NotInstalledDesc", Kind::LatinWords,
     "システムに Microsoft WebView2 "
     "ランタイムが不足しています。これはカスタマーサービスチャット機能を実行するために必要です。",
     "시스템에 Microsoft WebView2 런타임이 누락되어 있습니다. 이는 고객 서비스 채팅 기능을 "
     "실행하는 데 필요합니다."},
    {"scancodetopay", Kind::LatinWords,
     "QRコードをスキャンした後、\"支払い済\"ボタンをクリックしてください",
     "QR 코드를 스캔한 후 \"내가 결제했어요\" 버튼을 클릭하세요"},
    {"paymentInstructions1", Kind::Other, "1.30分以内に支払完了、超過で自動キャンセル",
     "30분 내 결제"},
    {"paymentInstructions2", Kind::Other, "2.支払成功後、自動でサービス開始",
     "결제 후 서비스 활성화"},
    {"paymentInstructions3", Kind::Other, "3.支払問題はサポートへ連絡", "결제 문제? 지원팀 연락"},
    {"forgotPassword", Kind::Other, "忘れた？", "비밀번호 분실?"},
    {"resetTip", Kind::Other, "リセットしますか？", "재설정하시겠습니까?"},
    {"cancelOrderConfirm", Kind::Other, "注文キャンセル確認", "주문 취소 확인"},
    {"doYouWantToPass", Kind::Other, "通過させますか", "통과하시겠습니까?"},
    {"redirectingToPayment", Kind::Other, "支払画面へ、ブラウザで完了", "결제 페이지로 이동..."},
    {"paymentConfirmDescription", Kind::Other, "支払待ち、完了後「支払済」クリック",
     "결제 대기, 결제 후 클릭"},
    {"remainingDaysPrefix", Kind::Other, "残り", "남은"},
    {"remainingDaysSuffix", Kind::Other, "日、今すぐ更新", "일, 지금 갱신"},
};

// Any locale other than "ja" gets the Korean text.
const char *givenText(const GivenRow &row, const QString &locale) {
    return locale == u"ja" ? row.ja : row.ko;
}

// Takes exact table names only, as findExact() does. It throws because GoogleTest's ASSERT macros
// work only in functions returning void; the exception ends the test instead of letting a null
// table be dereferenced.
const l10n::MessageTable &table(const QString &locale) {
    const l10n::MessageTable *found = l10n::findExact(locale);
    if (!found)
        throw std::runtime_error("no table for " + locale.toStdString());
    return *found;
}

// The text as a screen shows it; a message with an argument gets a count.
QString shown(const l10n::MessageTable &t, const QString &key) {
    // A missing key gives an empty string, which the caller's isEmpty() check catches. Messages
    // without arguments ignore the "7", and a digit is neither a Latin letter nor punctuation, so
    // it cannot upset the checks on the text.
    const l10n::Message *message = t.find(key);
    return message ? message->apply({"7"}) : QString();
}

// The bytes must be UTF-8. Mind the parentheses: u("…") calls this function and gives a QString,
// while u"…" is a char16_t literal.
QString u(const char *utf8) {
    return QString::fromUtf8(utf8);
}

// Goes by script rather than by the range A to Z, so "é" and the full-width "Ａ" count as Latin
// too. Digits and punctuation do not, as they are not letters.
bool isLatinLetter(QChar c) {
    return c.isLetter() && c.script() == QChar::Script_Latin;
}

// Adds nothing to L10nTest but a suite name of its own, so these tests can be filtered and
// reported apart from the others that use the same fixture.
class JapaneseKoreanTables : public L10nTest {};

} // namespace

// Reads through the loaded locale, not straight from the table. A missing row would therefore show
// up here as its English text; for rows equal to English only the key comparison in the next test
// can tell.
TEST_F(JapaneseKoreanTables, GivenRowsReadExactly) {
    for (const char *locale : kLocales) {
        // The current locale is shared state, so the load must come before any text() call of this
        // pass.
        AppLocalizations::load(LocaleId{locale, {}, std::nullopt});
        for (const GivenRow &row : kGivenRows)
            EXPECT_EQ(appLocalizations().text(row.key).toStdString(), givenText(row, locale))
                << locale << " " << row.key;
    }
}

// First derives the exemptions from kGivenRows, then runs every text of both tables through the
// same checks. A new row that needs Latin letters must be given there with a fitting kind.
TEST_F(JapaneseKoreanTables, EveryTextKeepsTheWritingRules) {
    const l10n::MessageTable &english = table("en");
    QStringList expectedKeys = english.keys();
    // Neither table carries this row; its text falls back to English, as the last test checks.
    expectedKeys.removeOne("twoInputPasswordNotMatch");

    // "desc" may hold Latin letters although no given row fixes its wording. It must still differ
    // from the English text.
    QSet<QString> sameAsEnglish, latinAllowed{"desc"};
    for (const GivenRow &row : kGivenRows) {
        if (row.kind == Kind::SameAsEnglish)
            sameAsEnglish.insert(row.key);
        // SameAsEnglish rows belong here as well, since "English", "Tiếng Việt" and "URL" are in
        // Latin letters.
        if (row.kind != Kind::Other)
            latinAllowed.insert(row.key);
    }
    // The ASCII marks are needed by given rows: "." in "1.30分以内", "/" in "http/3", "-" in
    // "proxy-server-nameserver" and the quotes around the button label. The ASCII comma and
    // question mark are left out, so they fail.
    const QString japanesePunctuation = u("、。？！（）・「」:/.\"-");

    for (const char *locale : kLocales) {
        SCOPED_TRACE(locale);
        // Compared as a string_view because == on two char pointers would compare addresses, not
        // text.
        const bool korean = std::string_view(locale) == "ko";
        const l10n::MessageTable &t = table(locale);
        // Compares lists, so the order of the keys counts as well as their presence.
        EXPECT_EQ(t.keys(), expectedKeys);
        for (const QString &key : t.keys()) {
            const QString text = shown(t, key);
            const std::string where = key.toStdString() + ": " + text.toStdString();
            // Must stop the test here, because front() and back() below require a text that is not
            // empty.
            ASSERT_FALSE(text.isEmpty()) << where;
            EXPECT_EQ(t.find(key)->takesArguments(), english.find(key)->takesArguments()) << where;
            if (!sameAsEnglish.contains(key)) {
                EXPECT_NE(text, shown(english, key)) << where;
            }
            EXPECT_FALSE(text.front().isSpace() || text.back().isSpace()) << where;
            EXPECT_FALSE(text.contains('%') || text.contains('$')) << where;
            // shown() has already filled in the argument, so a brace left over means the text
            // names a placeholder that the message does not declare.
            EXPECT_FALSE(text.contains('{') || text.contains('}')) << where;
            if (!latinAllowed.contains(key)) {
                EXPECT_FALSE(std::any_of(text.begin(), text.end(), isLatinLetter)) << where;
            }
            // Goes by UTF-16 unit. Letters, digits and blanks are skipped, and so is the long
            // vowel mark "ー", which Unicode classes as a letter.
            for (const QChar c : text) {
                if (!c.isPunct() && !c.isSymbol())
                    continue;
                const auto code = static_cast<unsigned>(c.unicode());
                if (korean) {
                    // Korean texts may use ASCII marks only: "?" (U+003F) passes, while "。"
                    // (U+3002) fails.
                    EXPECT_LT(code, 0x80u) << where << " U+" << std::hex << code;
                } else {
                    EXPECT_TRUE(japanesePunctuation.contains(c))
                        << where << " U+" << std::hex << code;
                }
            }
            // The Japanese text of this row quotes its button as 「支払済」, which is why the corner
            // brackets are in the allowed set at all. Elsewhere they are refused.
            if (key != u"paymentConfirmDescription") {
                EXPECT_FALSE(text.contains(u("「")) || text.contains(u("」"))) << where;
            }
        }
    }
}

// Covers both ways a count gets into a sentence: put in by the message itself, or joined from
// pieces in code. The pieces carry no blanks at their ends, so joining adds none.
TEST_F(JapaneseKoreanTables, JoinedTextsPutBlanksWhereTheTablesDo) {
    struct ResetCase {
        const char *locale;
        int days;
        const char *expected;
    };
    // Japanese joins the count without blanks; Korean has one before it only.
    const ResetCase resets[] = {
        {"ja", 0, "トラフィックは0日後にリセットされます"},
        {"ja", 7, "トラフィックは7日後にリセットされます"},
        {"ja", 365, "トラフィックは365日後にリセットされます"},
        {"ko", 1, "트래픽이 1일 후에 리셋됩니다"},
        {"ko", 7, "트래픽이 7일 후에 리셋됩니다"},
        {"ko", 30, "트래픽이 30일 후에 리셋됩니다"},
    };
    for (const ResetCase &c : resets) {
        AppLocalizations::load(LocaleId{c.locale, {}, std::nullopt});
        EXPECT_EQ(appLocalizations().trafficResetDate(c.days).toStdString(), c.expected)
            << c.locale << " " << c.days;
    }

    // The subscription card's pieces stand without blanks; its whole sentence
    // sets the count apart in Korean, where words are written apart.
    const struct {
        const char *locale;
        // Prefix, number and suffix set end to end: "남은" + "12" + "일, 지금 갱신" gives "남은12일, 지금 갱신".
        const char *joined;
        // What remainingDays(12) gives. The Korean sentence has a further word, "기간", so it cannot
        // be made from the pieces by adding a blank.
        const char *sentence;
    } remaining[] = {
        {"ja", "残り12日、今すぐ更新", "残り12日、今すぐ更新"},
        {"ko", "남은12일, 지금 갱신", "남은 기간 12일, 지금 갱신"},
    };
    for (const auto &c : remaining) {
        AppLocalizations::load(LocaleId{c.locale, {}, std::nullopt});
        const AppLocalizations &t = appLocalizations();
        EXPECT_EQ(
            (t.remainingDaysPrefix() + QString::number(12) + t.remainingDaysSuffix()).toStdString(),
            c.joined)
            << c.locale;
        EXPECT_EQ(t.remainingDays(12).toStdString(), c.sentence) << c.locale;
    }

    // The payment hint names the button by its own label, in ASCII double quotes.
    for (const char *locale : kLocales) {
        AppLocalizations::load(LocaleId{locale, {}, std::nullopt});
        const AppLocalizations &t = appLocalizations();
        const QString quotedButton = '"' + t.iHavePaid() + '"';
        // Ties the hint to the label: if the text of iHavePaid() changes in a table, scancodetopay
        // must change with it. The one match uses up both quotes, so the count of two below rules
        // out any further quoted words.
        EXPECT_EQ(t.scancodetopay().count(quotedButton), 1)
            << locale << ": " << t.scancodetopay().toStdString();
        EXPECT_EQ(t.scancodetopay().count('"'), 2) << locale;
    }
}

// Checks the fallback by accessor and by run-time key, then compares every other listed accessor
// with the table fetched by exact name, which does not depend on the current locale.
TEST_F(JapaneseKoreanTables, PasswordMismatchStaysEnglishAndEveryOtherAccessorReadsTheTable) {
    for (const char *locale : kLocales) {
        SCOPED_TRACE(locale);
        AppLocalizations::load(LocaleId{locale, {}, std::nullopt});
        const AppLocalizations &t = appLocalizations();
        EXPECT_EQ(t.twoInputPasswordNotMatch(), "Two input passwords do not match");
        EXPECT_EQ(t.text("twoInputPasswordNotMatch"), "Two input passwords do not match");

        const l10n::MessageTable &own = table(locale);
        for (const l10n::TextAccessor &accessor : l10n::textAccessors()) {
            const QString key = QStringView(accessor.key).toString();
            // Skipped because the table lacks this key: find() would give null and the apply()
            // below would dereference it.
            if (key == u"twoInputPasswordNotMatch")
                continue;
            // The parentheses around t.*accessor.get are required, since a call binds tighter than
            // the member pointer operator.
            EXPECT_EQ((t.*accessor.get)().toStdString(), own.find(key)->apply().toStdString())
                << key.toStdString();
        }
    }
}
