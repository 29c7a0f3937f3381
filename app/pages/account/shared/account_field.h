#pragma once

// A text field of the account forms: a leading icon, the edit, optional
// trailing controls (an eye, a send button, a domain list) and the field's
// message below it. The caption stands above the field or, in the compact
// form, inside it as its placeholder until something is typed; the field is
// named by its caption for assistive technology.

#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace tw {

class IconView;

class AccountField : public QWidget {
    Q_OBJECT
public:
    AccountField(const QString &iconName, const QString &caption, const QString &hint,
                 QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QString text() const;
    void setText(const QString &text);
    void setCaption(const QString &caption);
    void setHint(const QString &hint);
    // The caption above the field (wide) or inside it (compact).
    void setCaptionAbove(bool above);
    // A control at the field's end, in the order added.
    void addTrailing(QWidget *control);

    // The rule's message under the field; none hides it.
    void setMessage(const std::optional<QString> &message);
    std::optional<QString> message() const;

signals:
    void textEdited(const QString &text);
    // Enter in the field.
    void submitted();

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyCaption();
    void applyColors();
    void applyAlignment();

    QLabel *m_caption;
    QWidget *m_box;
    IconView *m_icon;
    QLineEdit *m_edit;
    QHBoxLayout *m_trailing;
    QLabel *m_message;
    std::optional<QString> m_messageValue;
    QString m_captionText;
    QString m_hintText;
    bool m_captionAbove = true;
};

} // namespace tw
