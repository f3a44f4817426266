#include "products/pellaron/displays/widgetnmea0183base.h"

#include "ModelView/Model/Resource/dataresourceitem.h"
#include "common/widgets/zfitscrollarea.h"
#include "products/pellaron/displays/protocolnmea0183base.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Pellaron {

WidgetNmea0183Base::WidgetNmea0183Base(DataResourceItem* item, ProtocolNmea0183Base* protocol,
                                       const QStringList& names, QWidget* parent)
    : DataWidgetBase(parent)
    , protocol_(protocol)
    , item_(item)
{
    // The rows scroll where the window is lower or narrower than they are
    // (a long sentence, a large font, a small screen).
    auto* area = new ZFitScrollArea(this);
    auto* rows = new QWidget(area);
    auto* layout = new QGridLayout(rows);
    for (int i = 0; i < names.size(); ++i) {
        layout->addWidget(new QLabel(names.at(i), rows), i, 0);
        auto* value = new QLabel(rows);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(value, i, 1);
        valueLabels_ << value;
    }
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(names.size(), 1);
    area->setWidget(rows);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area);
}

void WidgetNmea0183Base::updateData()
{
    const QList<ProtocolNmea0183Base::Record> records =
        protocol_ ? protocol_->takeAllDatas() : QList<ProtocolNmea0183Base::Record>();
    const bool cleared = item_ && item_->isDataCleared();
    if (cleared) {
        item_->setDataCleared(false);
        for (QLabel* label : qAsConst(valueLabels_))
            label->clear();
        return;
    }
    if (records.isEmpty())
        return;
    // A sentence that ends early (an older receiver's, without the later
    // fields) gives the labels beyond its parts nothing: they are emptied,
    // so that no value of an earlier sentence passes for current.
    const QStringList& parts = *records.last();
    for (int k = 0; k < valueLabels_.size(); ++k) {
        const QString text = parts.value(k);
        if (valueLabels_.at(k)->text() != text)
            valueLabels_.at(k)->setText(text);
    }
}

QStringList WidgetNmea0183Base::values() const
{
    QStringList texts;
    for (const QLabel* label : valueLabels_)
        texts << label->text();
    return texts;
}

} // namespace Pellaron
