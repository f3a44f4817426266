#include "products/pellaron/displays/widgetnmea0183base.h"

#include "ModelView/Model/Resource/dataresourceitem.h"
#include "products/pellaron/displays/protocolnmea0183base.h"

#include <QGridLayout>
#include <QLabel>

namespace Pellaron {

WidgetNmea0183Base::WidgetNmea0183Base(DataResourceItem* item, ProtocolNmea0183Base* protocol,
                                       const QStringList& names, QWidget* parent)
    : DataWidgetBase(parent)
    , protocol_(protocol)
    , item_(item)
{
    auto* layout = new QGridLayout(this);
    for (int i = 0; i < names.size(); ++i) {
        layout->addWidget(new QLabel(names.at(i), this), i, 0);
        auto* value = new QLabel(this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(value, i, 1);
        valueLabels_ << value;
    }
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(names.size(), 1);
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
    const QStringList& parts = *records.last();
    const int shown = qMin(parts.size(), valueLabels_.size());
    for (int k = 0; k < shown; ++k) {
        if (valueLabels_.at(k)->text() != parts.at(k))
            valueLabels_.at(k)->setText(parts.at(k));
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
