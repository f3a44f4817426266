#pragma once

#include "common/widgets/zaccessiblewrapper.h"

// What a screen reader reads a line edit or a spin box with: Qt's own
// interface of it (see ZAccessibleWrapper), but for the text at, before and
// after an offset by word and by sentence, which the program finds itself.
// (Qt's own looks for the end of a word or sentence past the end of the
// text for good when the offset is at the end of the field, or at the
// start of a Chinese text, and the program hangs.) Characters and lines are
// Qt's.
//
// The text is cut where Unicode's word boundaries are (a word, a number
// such as "1.00", each Chinese character, and each space or punctuation
// mark between them is a piece), or where its sentence boundaries are
// (after a sentence's full stop, "。" too). The piece at an offset holds
// the character there; at the end of the text it is the last piece, the
// one the caret stands after. The pieces before and after it are its
// neighbours. Offset -1 is the end of the text, -2 the caret. Where there
// is no such piece, the offset lies outside the text, or the text is empty
// or not shown (a password), the answer is an empty text from -1 to -1.
class ZAccessibleTextField : public ZAccessibleWrapper, public QAccessibleTextInterface
{
public:
    // The factory the program installs: this interface for a line edit or
    // a spin box (any QAbstractSpinBox), none for other objects.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    void* interface_cast(QAccessible::InterfaceType type) override;

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;

    // Qt's answers
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    using ZAccessibleWrapper::text;

private:
    friend class ZAccessibleWrapper; // (wrap() makes it)
    explicit ZAccessibleTextField(QAccessibleInterface* qtInterface);

    QAccessibleTextInterface* qtText() const;
    // Whether the program answers for the boundary (words, sentences).
    static bool ownBoundary(QAccessible::TextBoundaryType boundaryType);
    // The piece at the offset (step 0), or the one step pieces after it
    // (-1: before it), with its start and end.
    QString piece(int offset, QAccessible::TextBoundaryType boundaryType, int step, int* startOffset,
                  int* endOffset) const;
};
