#include "ModelView/View/Resource/lineresourcesettingwidget.h"

#include "ModelView/Model/Resource/lineresourceitem.h"
#include "common/widgets/zfont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

LineResourceSettingWidget::LineResourceSettingWidget(LineResourceItem* item, QWidget* parent)
    : ChartResourceSettingWidget(item, parent)
    , lineItem_(item)
{
    valueLabel_ = new QLabel(this);
    const QFont font = monospaceFont();
    valueLabel_->setFont(font);
    valueLabel_->setFixedWidth(fontWidth(font, 12));
    rowLayout_->addWidget(valueLabel_, 1, Qt::AlignLeft | Qt::AlignVCenter);

    widthBox_ = new QSpinBox();
    widthBox_->setPrefix(tr("Line Width: "));
    widthBox_->setSuffix(tr(" px"));
    widthBox_->setRange(1, 100);
    widthBox_->setValue(lineItem_->width());
    appendDetailsWidgets({widthBox_});
    connect(widthBox_, &QSpinBox::editingFinished, this,
            [this] { lineItem_->setData(LineResourceItem::WidthColumn, widthBox_->value()); });
}

void LineResourceSettingWidget::updateUi(int column)
{
    switch (column) {
    case LineResourceItem::ValueColumn:
        valueLabel_->setText(QStringLiteral("%1").arg(lineItem_->value(), -12, 'g', -1));
        break;
    case LineResourceItem::WidthColumn:
        widthBox_->setValue(lineItem_->width());
        break;
    default:
        if (column <= LineResourceItem::ColorColumn)
            ChartResourceSettingWidget::updateUi(column);
        break;
    }
}
