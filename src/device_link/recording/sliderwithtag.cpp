#include "device_link/recording/sliderwithtag.h"

#include "device_link/recording/replaytag.h"

#include <QMouseEvent>

SliderWithTag::SliderWithTag(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
}

SliderWithTag::~SliderWithTag()
{
    // The stamps go while the list they leave still exists.
    clearTags();
}

ReplayTag* SliderWithTag::addTag(int ms, const QString& text)
{
    auto* tag = new ReplayTag(ms, maximum(), this);
    tag->setToolTip(text.isEmpty() ? QString::number(ms) : text);
    tags_.append(tag);
    connect(tag, &QObject::destroyed, this, [this, tag] { tags_.removeAll(tag); });
    connect(tag, &ReplayTag::leftButtonClicked, this, [this, tag] {
        setValue(tag->ms());
        emit sliderReleased();
    });
    tag->updatePosition();
    return tag;
}

void SliderWithTag::clearTags()
{
    const QList<ReplayTag*> tags = tags_;
    tags_.clear();
    qDeleteAll(tags);
}

void SliderWithTag::resizeEvent(QResizeEvent* event)
{
    QSlider::resizeEvent(event);
    for (ReplayTag* tag : qAsConst(tags_))
        tag->updatePosition();
}

void SliderWithTag::mouseReleaseEvent(QMouseEvent* event)
{
    QSlider::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const qint64 span = qint64(maximum()) - minimum();
    qint64 value = minimum();
    if (orientation() == Qt::Horizontal) {
        if (width() > 0)
            value += span * event->pos().x() / width();
    } else if (height() > 0) {
        value += span * (height() - event->pos().y()) / height();
    }
    setValue(int(qBound<qint64>(minimum(), value, maximum())));
    emit sliderReleased();
}
