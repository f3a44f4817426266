#pragma once

#include <QFont>
#include <QLabel>

// A label for a text that tells an outcome or comes from outside the
// program (an error string, a file name, an address, a typed value): the
// text wraps at word boundaries and, where one word is longer than a line
// (a path, an address), within that word, so that no text widens its window
// beyond a few characters' room; the label grows in height instead. The text
// is plain text, whatever characters it holds.
//
// A screen reader reads the text as the label's name and hears of each
// change: such a label gets no accessible name of its own (one would be read
// instead of the text); what it tells may go into its accessible
// description.
class ZWrapLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ZWrapLabel(QWidget* parent = nullptr);
    explicit ZWrapLabel(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

    // The text's lines as they are drawn at the label's present width.
    QStringList shownLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The text laid out in lines of at most width pixels: broken at word
    // boundaries, and within a word only where the word is longer than a
    // line.
    struct Lines
    {
        QString text;
        QFont font;
        int width = -1;
        QStringList lines;
        bool wordsBroken = false; // a word is longer than a line
        int height = 0;
    };
    const Lines& linesFor(int textWidth) const;
    // What the label takes around its text across and up and down: contents
    // margins (with the frame), margin and indent, as QLabel reckons them.
    QSize extra() const;

    mutable Lines lines_;
};
