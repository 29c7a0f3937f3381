// A small window of controls bound to the catalogue, standing in for the app's
// window in the language-switch test: every text is read again when the window
// receives QEvent::LanguageChange, as the app's pages do.
#pragma once

#include <QWidget>

class QDialogButtonBox;
class QLabel;
class QMenu;
class QPushButton;

namespace tw::test {

class CatalogueWindow : public QWidget {
    Q_OBJECT
public:
    explicit CatalogueWindow(QWidget *parent = nullptr);

    // The days the traffic and renewal texts show.
    static constexpr int kDays = 12;

    QLabel *label(const QString &key) const;
    QPushButton *button(const QString &key) const;
    QDialogButtonBox *buttonBox() const { return m_buttons; }
    // Built like the tray menu: the outbound modes, two switches and exit.
    QMenu *trayMenu() const { return m_trayMenu; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QDialogButtonBox *m_buttons = nullptr;
    QMenu *m_trayMenu = nullptr;
};

} // namespace tw::test
