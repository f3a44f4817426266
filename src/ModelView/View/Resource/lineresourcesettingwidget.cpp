#include "ModelView/View/Resource/lineresourcesettingwidget.h"

#include "ModelView/Model/Resource/lineresourceitem.h"
#include "common/widgets/zfont.h"
#include "common/widgets/zopaquelabel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>
#include <QTimer>

// The value labels waiting for their next turn, shown together.
class LineValueLabels : public QObject
{
public:
    static LineValueLabels* instance()
    {
        static QPointer<LineValueLabels> me;
        if (!me)
            me = new LineValueLabels(QCoreApplication::instance());
        return me;
    }

    void add(LineResourceSettingWidget* widget)
    {
        waiting_ << widget;
        if (!timer_.isActive())
            timer_.start();
    }

private:
    explicit LineValueLabels(QObject* parent)
        : QObject(parent)
    {
        timer_.setInterval(LineResourceSettingWidget::kValueIntervalMs);
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] {
            const QList<QPointer<LineResourceSettingWidget>> waiting = waiting_;
            waiting_.clear();
            for (const QPointer<LineResourceSettingWidget>& widget : waiting) {
                if (widget && widget->valuePending_)
                    widget->showValue();
            }
        });
    }

    QTimer timer_;
    QList<QPointer<LineResourceSettingWidget>> waiting_;
};

LineResourceSettingWidget::LineResourceSettingWidget(LineResourceItem* item, QWidget* parent)
    : ChartResourceSettingWidget(item, parent)
    , lineItem_(item)
{
    valueLabel_ = new ZOpaqueLabel(this);
    const QFont font = monospaceFont();
    valueLabel_->setFont(font);
    // A blank of the name's font between the name and the value, so that
    // they never run into each other whatever the font's size; then room
    // for 12 characters.
    const int gap = fontMetrics().horizontalAdvance(QLatin1Char(' '));
    valueLabel_->setContentsMargins(gap, 0, 0, 0);
    // Fixed in both directions, a new text does not lay the row out again.
    valueLabel_->ensurePolished();
    valueLabel_->setFixedSize(gap + fontWidth(font, 12), valueLabel_->sizeHint().height());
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
        if (valueFollowsRefresh_ || valuePending_)
            break; // shown with the others on their next turn
        if (!valueShown_.isValid() || valueShown_.elapsed() >= kValueIntervalMs) {
            showValue();
        } else {
            valuePending_ = true;
            LineValueLabels::instance()->add(this);
        }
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

void LineResourceSettingWidget::setValueFollowsRefresh(bool follows)
{
    if (follows == valueFollowsRefresh_)
        return;
    valueFollowsRefresh_ = follows;
    if (!follows)
        showValue();
}

void LineResourceSettingWidget::showValue()
{
    valuePending_ = false;
    valueShown_.start();
    // An unchanged text leaves the label as it is (QLabel checks).
    valueLabel_->setText(QStringLiteral("%1").arg(lineItem_->value(), -12, 'g', -1));
}
