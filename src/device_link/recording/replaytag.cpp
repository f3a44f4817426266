#include "device_link/recording/replaytag.h"

#include "common/widgets/menuwidget.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// The time edit works on a time of day; longer recordings end at its end.
QTime timeOfDay(int ms)
{
    constexpr int kDayMs = 24 * 3600 * 1000;
    return QTime::fromMSecsSinceStartOfDay(qBound(0, ms, kDayMs - 1));
}

} // namespace

ReplayTag::ReplayTag(int ms, int maximum, QWidget* parent)
    : QToolButton(parent)
    , ms_(ms)
    , maximum_(maximum)
{
    setAutoRaise(true);
    setArrowType(Qt::UpArrow);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(kSize, kSize);

    popup_ = new MenuWidget(this);
    auto* layout = new QVBoxLayout(popup_);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    textEdit_ = new QLineEdit(QString::number(ms), popup_);
    textEdit_->setPlaceholderText(tr("information"));
    layout->addWidget(textEdit_);

    timeEdit_ = new QTimeEdit(popup_);
    timeEdit_->setDisplayFormat(QStringLiteral("h:mm:ss:zzz"));
    timeEdit_->setTimeRange(timeOfDay(0), timeOfDay(maximum));
    timeEdit_->setTime(timeOfDay(ms));
    layout->addWidget(timeEdit_);

    auto* remove = new QPushButton(tr("delete"), popup_);
    layout->addWidget(remove);

    connect(textEdit_, &QLineEdit::editingFinished, this, [this] { setToolTip(textEdit_->text()); });
    connect(timeEdit_, &QTimeEdit::editingFinished, this, [this] {
        const QTime time = timeEdit_->time();
        ms_ = time.isValid() ? time.msecsSinceStartOfDay() : 0;
        updatePosition();
    });
    connect(remove, &QPushButton::clicked, this, &QObject::deleteLater);
}

ReplayTag::~ReplayTag() = default;

void ReplayTag::updatePosition()
{
    const QWidget* slider = parentWidget();
    if (!slider)
        return;
    const int x = maximum_ > 0 ? int(qint64(slider->width()) * ms_ / maximum_) - width() / 2 : -width() / 2;
    const int y = int(slider->height() - 0.618 * height());
    move(x, y);
    if (isHidden())
        show();
}

void ReplayTag::mouseReleaseEvent(QMouseEvent* event)
{
    QToolButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit leftButtonClicked();
    } else if (event->button() == Qt::RightButton) {
        popup_->move(event->globalPos());
        popup_->show();
        emit rightButtonClicked();
    }
}
