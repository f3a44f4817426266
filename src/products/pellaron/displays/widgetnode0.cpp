/*
 * Logs a node's data blocks in a text box inside its tile.
 */
#include "products/pellaron/displays/widgetnode0.h"

#include "common/widgets/plaintexteditwithfile.h"
#include "products/pellaron/displays/framelabels.h"

#include <QVBoxLayout>

namespace Pellaron {

WidgetNode0::WidgetNode0(QWidget* parent)
    : WidgetNodeBase(parent)
    , textEdit_(new PlainTextEditWithFile(this))
{
    textEdit_->setAccessibleName(tr("Data blocks"));
    contentLayout_->addWidget(textEdit_);
}

void WidgetNode0::handleFlush(const QList<Data>& records)
{
    // The blocks of a pass are joined here, oldest first, for one append; the byte count comes
    // from the block's head, not from the size of its data.
    QString text;
    for (const Data& record : records) {
        appendRawRecord(text, QStringLiteral("%1, %2 B").arg(record.line).arg(record.node.head.length.value()),
                        record.node.data);
    }
    textEdit_->appendPlainText(text);
}

} // namespace Pellaron
