#include "products/pellaron/config/configitemsupport.h"

#include "common/widgets/zboldlabel.h"

#include <QHBoxLayout>
#include <QWidget>

namespace Pellaron {

namespace {
ProtocolParameter& parameters()
{
    return *ProtocolParameter::createInstance(nullptr);
}
} // namespace

ProtocolParameter::Frame_t& displayedFrame()
{
    return parameters().displayedFrame_;
}

ProtocolParameter::Frame_t& outgoingFrame()
{
    return parameters().outgoingFrame_;
}

ProtocolParameter::Frame_t receivedFrame()
{
    return parameters().receivedFrame();
}

ProtocolParameter::Frame_t cableFrame()
{
    return parameters().cableFrame();
}

void layOutCaptioned(QWidget* item, const QString& caption, QWidget* input)
{
    auto* layout = new QHBoxLayout(item);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ZBoldLabel(caption, item));
    layout->addWidget(input);
}

void noteKeptValue(const QWidget* item, const QString& caption, quint32 valueRead)
{
    noteItem(item, ProtocolParameter::tr("%1: the value read (%2) has no valid choice here and is written unchanged")
                       .arg(caption)
                       .arg(valueRead));
}

void noteItem(const QWidget* item, const QString& text)
{
    if (!item->isHidden())
        parameters().noteKeptValue(text);
}

quint32 textNumber(const QString& text)
{
    bool ok = false;
    const quint32 value = text.toUInt(&ok);
    return ok ? value : 0;
}

} // namespace Pellaron
