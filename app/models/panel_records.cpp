/*
 * Turns the panel's answers into records, with a strictness that differs by record. Some readers
 * throw on a wrong shape, while others answer with a fallback record, so a caller has to know
 * which one it uses. Fields are fetched through jsonAt, which makes a missing key and a null
 * alike, and then pass through a converter that decides which JSON kinds count. Nested records are
 * read by their own readers, and the outer reader either contains their errors or passes them on.
 */
#include "models/panel_records.h"

#include "models/panel_convert.h"
#include "models/panel_texts.h"

namespace tw {

// --- subscription ---------------------------------------------------------

SubscribePlan SubscribePlan::readJson(const Json &j) {
    if (!j.is_object())
        throwNotAnObject("SubscribePlan", j);
    SubscribePlan p;
    // An id that is missing or unreadable becomes 0, whereas the month price below stays empty, so
    // no price remains distinct from a price of 0.
    p.id = SafeTypeConverter::safeToInt(jsonAt(j, "id")).value_or(0);
    p.name =
        SafeTypeConverter::safeToString(jsonAt(j, "name")).value_or(QStringLiteral("未知套餐"));
    p.monthPrice = SafeTypeConverter::safeToInt(jsonAt(j, "month_price"));
    return p;
}

SubscribePlan SubscribePlan::empty() {
    SubscribePlan p;
    p.name = panelUnknownPlanText();
    return p;
}

// The plan is filled in explicitly so that it carries the unknown-plan name even when nothing was
// read.
SubscribeInfo SubscribeInfo::empty() {
    SubscribeInfo s;
    s.plan = SubscribePlan::empty();
    return s;
}

SubscribeInfo SubscribeInfo::readJson(const Json &j) {
    if (!j.is_object())
        return empty();
    // An error that escapes the inner block discards all fields read so far, so the result is a
    // complete record or the empty one.
    try {
        using namespace SafeTypeConverter;
        SubscribeInfo s;
        s.expiredAt = safeToInt(jsonAt(j, "expired_at"));
        s.u = safeToInt(jsonAt(j, "u")).value_or(0);
        s.d = safeToInt(jsonAt(j, "d")).value_or(0);
        s.transferEnable = safeToInt(jsonAt(j, "transfer_enable")).value_or(0);
        const auto plan = safeToMap(jsonAt(j, "plan"));
        if (plan) {
            // A plan that fails to read is replaced alone; the traffic, expiry and address fields
            // around it are kept.
            try {
                s.plan = SubscribePlan::readJson(*plan);
            } catch (const std::exception &) {
                s.plan = SubscribePlan::empty();
            }
        } else {
            s.plan = SubscribePlan::empty();
        }
        s.subscribeUrl = safeToString(jsonAt(j, "subscribe_url"));
        s.resetDay = safeToInt(jsonAt(j, "reset_day"));
        return s;
    } catch (const std::exception &) {
        return empty();
    }
}

// Also copes with an answer that is not an object: jsonAt then gives null, safeToMap gives none,
// and the data becomes the empty record.
SubscribeResponse SubscribeResponse::readJson(const Json &j) {
    SubscribeResponse r;
    const auto data = SafeTypeConverter::safeToMap(jsonAt(j, "data"));
    r.data = data ? SubscribeInfo::readJson(*data) : SubscribeInfo::empty();
    return r;
}

// --- catalogue --------------------------------------------------------------

namespace {

// The prices, read alike by both plan readers.
void readPrices(const Json &j, Plan &p) {
    using PlanInt::safeIntFromJson;
    // A price that is missing or does not convert stays empty, apart from a real 0. The text
    // "1990" gives 1990 and the number 19.9 is cut to 19, but the text "19.9" gives none.
    p.monthPrice = safeIntFromJson(jsonAt(j, "month_price"));
    p.quarterPrice = safeIntFromJson(jsonAt(j, "quarter_price"));
    p.halfYearPrice = safeIntFromJson(jsonAt(j, "half_year_price"));
    p.yearPrice = safeIntFromJson(jsonAt(j, "year_price"));
    p.twoYearPrice = safeIntFromJson(jsonAt(j, "two_year_price"));
    p.threeYearPrice = safeIntFromJson(jsonAt(j, "three_year_price"));
    p.onetimePrice = safeIntFromJson(jsonAt(j, "onetime_price"));
    p.resetPrice = safeIntFromJson(jsonAt(j, "reset_price"));
}

} // namespace

// The strict reader: name must be a text, and content a text or null, or the whole read fails.
// Numbers are lenient, and an unreadable one becomes 0 or none depending on the field.
Plan Plan::readJson(const Json &j) {
    if (!j.is_object())
        throwNotAnObject("Plan", j);
    using namespace PlanInt;
    Plan p;
    p.id = safeIntFromJsonRequired(jsonAt(j, "id"));
    p.groupId = safeIntFromJsonRequired(jsonAt(j, "group_id"));
    p.transferEnable = safeIntFromJson(jsonAt(j, "transfer_enable"));
    p.deviceLimit = safeIntFromJson(jsonAt(j, "device_limit"));
    const Json &name = jsonAt(j, "name");
    // Tested before the kind, so that an absent name is reported as a missing key and not as a
    // wrong type.
    if (name.is_null())
        throw JsonReadError(JsonReadError::Kind::MissingKey, "Missing required key \"name\"");
    if (!name.is_string())
        throwWrongType(JsonKind::text, name);
    p.name = jsonString(name);
    p.speedLimit = safeIntFromJson(jsonAt(j, "speed_limit"));
    // boolToInt takes booleans and numbers; a text such as "1" counts as 0, here and for renew.
    p.show = boolToInt(jsonAt(j, "show"));
    p.sort = safeIntFromJson(jsonAt(j, "sort"));
    p.renew = boolToInt(jsonAt(j, "renew"));
    const Json &content = jsonAt(j, "content");
    if (!content.is_null()) {
        if (!content.is_string())
            throwWrongType(JsonKind::text, content);
        p.content = jsonString(content);
    }
    readPrices(j, p);
    p.resetTrafficMethod = safeIntFromJson(jsonAt(j, "reset_traffic_method"));
    p.capacityLimit = safeIntFromJson(jsonAt(j, "capacity_limit"));
    p.createdAt = safeIntFromJsonRequired(jsonAt(j, "created_at"));
    p.updatedAt = safeIntFromJsonRequired(jsonAt(j, "updated_at"));
    return p;
}

// Stands in for a plan whose details can't be read. The transfer allowance is set to 0 so that it
// is not empty.
Plan Plan::detailFallback() {
    Plan p;
    p.transferEnable = 0;
    p.name = QStringLiteral("解析失败");
    return p;
}

// Reads fewer fields than readJson and lets the rest, such as the group, sort and content, keep
// their defaults. It returns the fallback where readJson would throw, and it accepts a missing
// name as an empty text or a number as its text form.
Plan Plan::readDetailJson(const Json &j) {
    if (!j.is_object())
        return detailFallback();
    try {
        using namespace PlanInt;
        const auto num = [&](const char *key) { return safeIntFromJson(jsonAt(j, key)); };
        Plan p;
        p.id = num("id").value_or(0);
        p.transferEnable = num("transfer_enable").value_or(0);
        p.deviceLimit = num("device_limit");
        p.name = SafeTypeConverter::safeToString(jsonAt(j, "name")).value_or(QString());
        // Goes through safeIntFromJson, so the text "1" gives 1 here, while readJson makes it 0.
        p.renew = num("renew").value_or(0);
        readPrices(j, p);
        return p;
    } catch (const std::exception &) {
        return detailFallback();
    }
}

// The two flags are held as integers but written as booleans, replacing what recordToJson put
// there. Any nonzero value becomes true, so a 2 reads back as 1.
Json Plan::writeJson() const {
    Json obj = recordToJson(*this);
    obj["show"] = show != 0;
    obj["renew"] = renew != 0;
    return obj;
}

Plan Plan::placeholder() {
    Plan p;
    p.transferEnable = 0;
    p.name = QStringLiteral("未知套餐");
    return p;
}

// Wraps the strict reader so that its errors end here: a plan without a name, for example, comes
// back as the placeholder, with none of its other fields kept.
Plan LenientPlanCodec::read(const Json &j) {
    if (!j.is_object())
        return Plan::placeholder();
    try {
        return Plan::readJson(j);
    } catch (const std::exception &) {
        return Plan::placeholder();
    }
}

// --- tickets ----------------------------------------------------------------

TicketMessagesCodec::List TicketMessagesCodec::read(const Json &j) {
    // Only a value that is not a list is refused outright. An item that is not an object becomes a
    // default message, so the result has one entry for each item; an error raised while reading an
    // object item is passed on.
    if (!j.is_array())
        throwWrongType(JsonKind::list, j);
    QList<TicketMessage> out;
    for (const auto &item : j)
        out.append(item.is_object() ? fromJson<TicketMessage>(item) : TicketMessage{});
    return out;
}

// --- invitations ------------------------------------------------------------

namespace {

// Integers unchanged, texts parsed (0 when not a number), booleans 1/0, else 0.
qint64 inviteInt(const Json &v) {
    // Reals match none of the branches and give 0, so 3.0 is 0 here but 3 in trafficInt. Booleans
    // go the other way: true is 1 here and 0 there.
    if (v.is_number_integer() || v.is_number_unsigned())
        return detail::integerOf<qint64>(v);
    if (v.is_string())
        return parseIntLiteral(jsonString(v)).value_or(0);
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    return 0;
}

// null 0; integers; other numbers truncated; texts parsed or 0; else 0.
qint64 trafficInt(const Json &v) {
    // The boolean case follows from safeToInt, which gives none for it.
    return SafeTypeConverter::safeToInt(v).value_or(0);
}

} // namespace

InviteCode InviteCode::readJson(const Json &j) {
    if (!j.is_object())
        throwNotAnObject("InviteCode", j);
    InviteCode c;
    c.id = inviteInt(jsonAt(j, "id"));
    c.userId = inviteInt(jsonAt(j, "user_id"));
    c.code = SafeTypeConverter::safeToString(jsonAt(j, "code")).value_or(QString());
    c.status = inviteInt(jsonAt(j, "status"));
    c.pv = inviteInt(jsonAt(j, "pv"));
    c.createdAt = inviteInt(jsonAt(j, "created_at"));
    c.updatedAt = inviteInt(jsonAt(j, "updated_at"));
    return c;
}

// Both lists are required. A missing one arrives as null from jsonAt and fails the list check, and
// one bad item in either fails the whole answer.
InviteCodeResponse InviteCodeResponse::readJson(const Json &j) {
    if (!j.is_object())
        throwNotAnObject("InviteCodeResponse", j);
    InviteCodeResponse r;
    const Json &codes = jsonAt(j, "codes");
    if (!codes.is_array())
        throwWrongType(JsonKind::list, codes);
    for (const auto &item : codes) {
        if (!item.is_object())
            throwWrongType(JsonKind::object, item);
        r.codes.append(InviteCode::readJson(item));
    }
    const Json &stat = jsonAt(j, "stat");
    if (!stat.is_array())
        throwWrongType(JsonKind::list, stat);
    for (const auto &item : stat) {
        // Going through the text form lets 5 and "5" read alike. It also makes a real fail, since
        // 2.0 becomes "2.0", which parseIntLiteral rejects; the error carries the text that was
        // found.
        const QString text = jsonTextForm(item);
        const auto value = parseIntLiteral(text);
        if (!value)
            throw PanelFormatError(toStd(QStringLiteral("not a whole number: ") + text));
        r.stat.append(*value);
    }
    return r;
}

TrafficLog TrafficLog::readJson(const Json &j) {
    if (!j.is_object())
        throwNotAnObject("TrafficLog", j);
    TrafficLog t;
    t.u = trafficInt(jsonAt(j, "u"));
    t.d = trafficInt(jsonAt(j, "d"));
    t.recordAt = trafficInt(jsonAt(j, "record_at"));
    // The rate is kept as text, so a number and a text are both accepted and no fraction is cut
    // off.
    t.serverRate =
        SafeTypeConverter::safeToString(jsonAt(j, "server_rate")).value_or(QStringLiteral("1.0"));
    return t;
}

// Does not throw on a wrong shape: without a text under the key, authData keeps its default.
AuthData AuthData::readJson(const Json &j) {
    AuthData a;
    if (!j.is_object())
        return a;
    const Json &auth = jsonAt(j, "auth_data");
    if (auth.is_string())
        a.authData = jsonString(auth);
    return a;
}

GuestConfig GuestConfig::readJson(const Json &j) {
    if (!j.is_object())
        throwNotAnObject("GuestConfig", j);
    GuestConfig c;
    // Only a number equal to 1 switches a flag on; true and the text "1" do not, because JSON
    // values of those kinds are unequal to a number.
    c.emailVerify = jsonAt(j, "is_email_verify") == Json(1);
    c.inviteForce = jsonAt(j, "is_invite_force") == Json(1);
    const Json &suffixes = jsonAt(j, "email_whitelist_suffix");
    // Anything but a list, including a missing key, leaves the suffixes empty without an error.
    if (suffixes.is_array()) {
        for (const auto &item : suffixes) {
            // Null and empty items are skipped, since prefixing them would leave a lone @. Others
            // are brought to one form: "mail.test" becomes "@mail.test", and "@mail.test" stays as
            // it is. Duplicates are kept.
            QString text = item.is_null() ? QString() : jsonTextForm(item);
            if (text.isEmpty())
                continue;
            if (!text.startsWith(u'@'))
                text.prepend(u'@');
            c.emailWhitelistSuffix.append(text);
        }
    }
    return c;
}

} // namespace tw
