#pragma once

// The invite codes: four statistics tiles, the codes with their local
// creation times (each row copies its code, or the invitation link built from
// it), the create button while there are fewer than ten codes, refresh and F5
// (widgets/loading_page.h).

#include "pages/screen_context.h"
#include "pages/support/invite_code_controller.h"

#include <QList>
#include <QWidget>

class QGridLayout;
class QVBoxLayout;

namespace tw {

class FilledButton;
class IconButton;
class LoadingPage;
class PushButton;

class InviteCodePage : public QWidget {
    Q_OBJECT
public:
    // The codes' parts.
    struct Parts {
        InviteCodeController::Parts codes;

        Parts(const ScreenContext &context)
            : codes(context) {}
    };

    explicit InviteCodePage(const Parts &parts, QWidget *parent = nullptr);

    InviteCodeController *controller() const { return m_controller; }
    LoadingPage *frame() const { return m_frame; }
    IconButton *refreshButton() const { return m_refresh; }
    FilledButton *createButton() const { return m_create; }
    QList<PushButton *> codeRows() const { return m_rows; }
    QStringList tileValues() const;

    static void open(const QWidget *from, const Parts &parts);

private:
    void render();
    void copy(const QString &code);

    InviteCodeController *m_controller;
    LoadingPage *m_frame;
    IconButton *m_refresh;
    FilledButton *m_create;
    QWidget *m_content;
    QList<QWidget *> m_tiles;
    QVBoxLayout *m_codes;
    QList<PushButton *> m_rows;
    QWidget *m_noCodes;
};

} // namespace tw
