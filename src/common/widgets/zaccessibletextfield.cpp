/*
 * Answers word and sentence queries on a text field by cutting the whole text into pieces, and
 * leaves the rest to Qt's text interface. The three offset methods differ only in the step they
 * give piece(), which takes the text from Qt's interface, has cutsOf() list the boundaries and
 * picks a neighbouring pair of them. Nothing is kept between calls, so each answer fits the text
 * as it stands.
 */
#include "common/widgets/zaccessibletextfield.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QRect>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Where the text is cut for the boundary, from 0 to its length.
QVector<int> cutsOf(const QString& text, QAccessible::TextBoundaryType boundaryType)
{
    // Whatever is not a sentence is cut by words, so callers let just these two types through (see
    // ownBoundary()).
    QTextBoundaryFinder finder(
        boundaryType == QAccessible::SentenceBoundary ? QTextBoundaryFinder::Sentence : QTextBoundaryFinder::Word,
        text);
    // Starting with 0 keeps last() valid. "Hi you" cut by words gives 0, 2, 3, 6: piece i runs
    // from cut i up to cut i + 1.
    QVector<int> cuts{0};
    // The finder returns -1 when it has no more boundaries, which fails the comparison. Asking for
    // a strictly greater position also means the loop must end, as each round moves forward.
    for (int at = finder.toNextBoundary(); at > cuts.last(); at = finder.toNextBoundary())
        cuts.append(at);
    // Makes the last piece reach the end of the text even if the finder did not report that
    // position.
    if (cuts.last() != text.size())
        cuts.append(text.size());
    return cuts;
}

} // namespace

ZAccessibleTextField::ZAccessibleTextField(QAccessibleInterface* qtInterface)
    : ZAccessibleWrapper(qtInterface)
{
}

QAccessibleInterface* ZAccessibleTextField::create(const QString&, QObject* object)
{
    // QAbstractSpinBox takes in the date and time editors too.
    if (!qobject_cast<QLineEdit*>(object) && !qobject_cast<QAbstractSpinBox*>(object))
        return nullptr;
    return wrap<ZAccessibleTextField>(object);
}

void* ZAccessibleTextField::interface_cast(QAccessible::InterfaceType type)
{
    // As there are two bases, the pointer has to be that of the text interface part, which is what
    // the caller casts it back to.
    return castAnswering(type, QAccessible::TextInterface, static_cast<QAccessibleTextInterface*>(this));
}

QAccessibleTextInterface* ZAccessibleTextField::qtText() const
{
    return qtInterface()->textInterface();
}

bool ZAccessibleTextField::ownBoundary(QAccessible::TextBoundaryType boundaryType)
{
    return boundaryType == QAccessible::WordBoundary || boundaryType == QAccessible::SentenceBoundary;
}

// Both offsets are set to -1 first, so every early return below already carries the "no piece"
// answer.
QString ZAccessibleTextField::piece(int offset, QAccessible::TextBoundaryType boundaryType, int step,
                                    int* startOffset, int* endOffset) const
{
    *startOffset = -1;
    *endOffset = -1;
    QAccessibleTextInterface* text = qtText();
    // Offsets are measured against this one string, so the range check, the cuts and the final
    // mid() agree.
    const QString shown = text->text(0, text->characterCount());
    if (offset == -1)
        offset = shown.size();
    else if (offset == -2)
        offset = text->cursorPosition();
    // Comes after -1 and -2 are resolved: any other negative offset is refused. An offset equal to
    // the length is allowed, as the caret can stand there.
    if (shown.isEmpty() || offset < 0 || offset > shown.size())
        return QString();
    // The search leaves out the last cut, so an offset at the end still falls in the last piece.
    // With cuts 0, 2, 3, 6, offset 2 gives piece 1 (2 to 3), and offset 6 gives piece 2 (3 to 6);
    // with the last cut included it would give piece 3, which does not exist.
    const QVector<int> cuts = cutsOf(shown, boundaryType);
    // the piece holding the character at the offset (the last at the end)
    const int at = int(std::upper_bound(cuts.cbegin(), cuts.cend() - 1, offset) - cuts.cbegin()) - 1;
    const int wanted = at + step;
    // A piece needs a cut on both sides. With four cuts the last piece is 2, so a step forward
    // from it wants piece 3 and gets nothing.
    if (wanted < 0 || wanted + 1 >= cuts.size())
        return QString();
    *startOffset = cuts.at(wanted);
    *endOffset = cuts.at(wanted + 1);
    return shown.mid(*startOffset, *endOffset - *startOffset);
}

QString ZAccessibleTextField::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                               int* startOffset, int* endOffset) const
{
    // In "Hi you" by words, offset 3 lies in "you", and the piece before it is the space from 2 to
    // 3.
    if (ownBoundary(boundaryType))
        return piece(offset, boundaryType, -1, startOffset, endOffset);
    return qtText()->textBeforeOffset(offset, boundaryType, startOffset, endOffset);
}

QString ZAccessibleTextField::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                           int* endOffset) const
{
    if (ownBoundary(boundaryType))
        return piece(offset, boundaryType, 0, startOffset, endOffset);
    return qtText()->textAtOffset(offset, boundaryType, startOffset, endOffset);
}

QString ZAccessibleTextField::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                              int* startOffset, int* endOffset) const
{
    // From offset 0 in "Hi you" the piece after is the space from 2 to 3, not the next word.
    if (ownBoundary(boundaryType))
        return piece(offset, boundaryType, 1, startOffset, endOffset);
    return qtText()->textAfterOffset(offset, boundaryType, startOffset, endOffset);
}

void ZAccessibleTextField::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    qtText()->selection(selectionIndex, startOffset, endOffset);
}

int ZAccessibleTextField::selectionCount() const
{
    return qtText()->selectionCount();
}

// Selection and caret live in the widget alone: changes go to Qt's interface and reads come back
// from it.
void ZAccessibleTextField::addSelection(int startOffset, int endOffset)
{
    qtText()->addSelection(startOffset, endOffset);
}

void ZAccessibleTextField::removeSelection(int selectionIndex)
{
    qtText()->removeSelection(selectionIndex);
}

void ZAccessibleTextField::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    qtText()->setSelection(selectionIndex, startOffset, endOffset);
}

int ZAccessibleTextField::cursorPosition() const
{
    return qtText()->cursorPosition();
}

void ZAccessibleTextField::setCursorPosition(int position)
{
    qtText()->setCursorPosition(position);
}

// Declaring this overload hides the wrapper's text(QAccessible::Text) in this class, hence the
// using declaration in the header.
QString ZAccessibleTextField::text(int startOffset, int endOffset) const
{
    return qtText()->text(startOffset, endOffset);
}

int ZAccessibleTextField::characterCount() const
{
    return qtText()->characterCount();
}

QRect ZAccessibleTextField::characterRect(int offset) const
{
    return qtText()->characterRect(offset);
}

int ZAccessibleTextField::offsetAtPoint(const QPoint& point) const
{
    return qtText()->offsetAtPoint(point);
}

void ZAccessibleTextField::scrollToSubstring(int startIndex, int endIndex)
{
    qtText()->scrollToSubstring(startIndex, endIndex);
}

QString ZAccessibleTextField::attributes(int offset, int* startOffset, int* endOffset) const
{
    return qtText()->attributes(offset, startOffset, endOffset);
}
