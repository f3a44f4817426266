// Frames composed for sending from arbitrary edits of a customized
// protocol's write widgets (see customizedset.h): values typed into the
// edit fields and confirmed, elements chosen in the flags' boxes, hex text
// typed into the arrays' editors, and snapshots of arbitrary content sent
// (hexadecimal text or plain text), whose bytes the write widgets then show
// as the sent frame. After every edit the window composes the frame as it
// does for its Send button; every composed frame tells its own length and
// passes its own check (see checkComposedFrame), and showing it as sent,
// then composing again, holds to the same. A value that does not fit its
// field, or a text in a value's field that is no number, leaves nothing to
// send and is told.
//
// Input: byte 0 chooses the protocol among those that write; then edits,
// each a target byte, a length byte and that many bytes of text. A target
// with bit 7 is a snapshot sent (bit 6: its content is hexadecimal text);
// any other is the write widget of that index (modulo their number, in the
// window's order).
#include "customizedset.h"
#include "fuzzsupport.h"

#include "common/zalgo.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/rootitem.h"
#include "customize_protocol/widgetgeneralprotocol.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>


using namespace CustomizeProtocol;

namespace {

// Kept to the end of the process: its windows must not go after the
// application object.
ZFuzz::CustomizedSet* set = nullptr;
QList<int> writers;
int inputsIntoThisSet = 0;

void renew()
{
    delete set;
    set = new ZFuzz::CustomizedSet;
    writers.clear();
    for (int i = 0; i < set->size(); ++i) {
        if (set->protocol(i)->mode() != GeneralProtocol::kRead && set->window(i))
            writers << i;
    }
    if (writers.isEmpty())
        ZFuzz::fail(QStringLiteral("no protocol of the set writes"));
    inputsIntoThisSet = 0;
}

void edit(QWidget* widget, const QByteArray& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        line->setText(QString::fromUtf8(text));
        emit line->editingFinished();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        plain->setPlainText(QString::fromUtf8(text));
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        combo->setCurrentIndex(text.isEmpty() ? -1 : quint8(text.at(0)) % (combo->count() + 1) - 1);
    }
}

// Whether a value's field holds a text that is no number (a blank one is
// 0): numbers are decimal, with a point, in every language.
bool holdsNoNumber(GeneralProtocol* protocol, WidgetGeneralProtocol* window)
{
    for (QWidget* widget : ZFuzz::writeWidgets(window)) {
        auto* line = qobject_cast<QLineEdit*>(widget);
        if (!line || !protocol->rootItem()->widget()->isAncestorOf(line))
            continue;
        const QString text = line->text().trimmed();
        bool number = true;
        if (!text.isEmpty())
            text.toDouble(&number);
        if (!number)
            return true;
    }
    return false;
}

// Composes as the Send button does, checks the frame and shows it as sent.
// A typed value that does not fit its field composes nothing and is told.
void composeAndSend(GeneralProtocol* protocol, WidgetGeneralProtocol* window)
{
    window->updateDataForWriteFromUi();
    if (window->refusalLabel()->isHidden() && holdsNoNumber(protocol, window))
        ZFuzz::fail(QStringLiteral("a text that is no number was composed"));
    if (!window->refusalLabel()->isHidden()) {
        if (!window->writeView()->toPlainText().isEmpty() || window->refusalLabel()->text().isEmpty())
            ZFuzz::fail(QStringLiteral("a refused value left a frame to send or was not told"));
        return;
    }
    const QByteArray composed = ZAlgo::StringToHex(window->writeView()->toPlainText());
    ZFuzz::checkComposedFrame(protocol, composed);
    protocol->updateGuiForWrite(composed);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ZFuzz::initialise(argc, argv);
    renew();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (++inputsIntoThisSet > 20000)
        renew();
    const int index = writers.at(data[0] % writers.size());
    GeneralProtocol* protocol = set->protocol(index);
    WidgetGeneralProtocol* window = set->window(index);

    size_t at = 1;
    while (at + 2 <= size) {
        const quint8 target = data[at];
        const size_t length = qMin<size_t>(data[at + 1], size - at - 2);
        const QByteArray text = ZFuzz::bytes(data + at + 2, length);
        at += 2 + length;
        if (target & 0x80) {
            const QByteArray bytes = target & 0x40 ? ZAlgo::StringToHex(QString::fromUtf8(text))
                                                   : QString::fromUtf8(text).toLocal8Bit();
            protocol->updateGuiForWrite(bytes);
        } else {
            const QList<QWidget*> widgets = ZFuzz::writeWidgets(window);
            if (!widgets.isEmpty())
                edit(widgets.at(target % widgets.size()), text);
        }
        composeAndSend(protocol, window);
    }
    composeAndSend(protocol, window);
    ZFuzz::settle();
    return 0;
}
