#pragma once

// The frame of a support page: the kit's page frame with a back button and
// the page's title, a body in one of the four load states, F5 to reload, and
// the transient messages of the support pages (green for a success, red for
// a failure).

#include "pages/support/support_tone.h"

#include <QList>
#include <QWidget>

class QComboBox;

namespace tw {

class CommonScaffold;
class LoadStateView;

class SupportPageFrame : public QWidget {
    Q_OBJECT
public:
    // `back`: what the back button does (close the page's route by default).
    SupportPageFrame(const QString &title, QWidget *parent);

    CommonScaffold *scaffold() const { return m_scaffold; }
    LoadStateView *body() const { return m_body; }
    void setActions(const QList<QWidget *> &actions);
    void setBackAction(std::function<void()> back) { m_back = std::move(back); }

signals:
    // F5 or the retry button.
    void refreshRequested();

private:
    CommonScaffold *m_scaffold;
    LoadStateView *m_body;
    std::function<void()> m_back;
};

void showSupportMessage(const QWidget *from, const QString &text, support::Tone tone);

// A drop-down field in the look of the dialogs' text fields (the kit's style
// draws a bare combo box as a filled button).
void styleDropDown(QComboBox *box);

} // namespace tw
