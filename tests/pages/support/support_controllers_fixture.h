#pragma once

// The support fixture for the widget-free controllers: what they say in
// their transient messages, recorded, and the stand-in's answers scripted.

#include "support_fixture.h"

#include "pages/support/support_tone.h"

#include <vector>

namespace tw::test {

struct Shown {
    QString text;
    support::Tone tone;
};

class SupportControllersTest : public SupportTest {
protected:
    template <class C> void record(C *controller) {
        QObject::connect(controller, &C::message, [this](const QString &text, support::Tone tone) {
            shown.push_back({text, tone});
        });
    }
    QStringList shownTexts() const {
        QStringList texts;
        for (const Shown &s : shown)
            texts << s.text;
        return texts;
    }
    static Json bodyOf(const Json &request) {
        return Json::parse(request["body"].get<std::string>());
    }
    void scriptData(const char *path, const Json &data, int times = 1) {
        standin().scriptJson(QStringLiteral("/api/v1") + QLatin1String(path), 200,
                             Json{{"data", data}}, times);
    }

    std::vector<Shown> shown;
};

} // namespace tw::test
