#pragma once

// The configuration text editor: a plain-text editor in the YAML colours
// with a gutter of line numbers and a 20 px column of fold markers (a line
// whose following lines are indented deeper can be folded), an 8 px scroll
// bar, find (Ctrl+F) and our own selection menu in place of the standard
// one. The text always runs left to right.

#include <QPlainTextEdit>

namespace tw {

class SelectionMenu;
class YamlHighlighter;

class CodeEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kFoldColumn = 20;

    explicit CodeEditor(QWidget *parent = nullptr);
    ~CodeEditor() override;

    int gutterWidth() const;
    SelectionMenu *selectionMenu() const { return m_menu; }
    YamlHighlighter *highlighter() const { return m_highlighter; }

    // Whether the line (block number) starts a foldable range, and whether
    // it is folded.
    bool isFoldable(int blockNumber) const;
    bool isFolded(int blockNumber) const;
    void toggleFold(int blockNumber);

    // Opens our selection menu at the cursor (the context-menu request).
    void showSelectionMenu();

    void paintGutter(QPaintEvent *event);
    void gutterPressed(const QPoint &position);

signals:
    void findRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    // Pasted or dropped text is inserted as typed text is.
    void insertFromMimeData(const QMimeData *source) override;

private:
    void updateGutterWidth();
    void updateGutter(const QRect &rect, int dy);
    // The last block (number) of the range folded under `blockNumber`.
    int foldEnd(int blockNumber) const;

    QWidget *m_gutter;
    YamlHighlighter *m_highlighter;
    SelectionMenu *m_menu;
};

} // namespace tw
