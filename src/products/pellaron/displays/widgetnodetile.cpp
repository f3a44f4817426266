/*
 * Builds the part of a node tile shared by the node types and keeps its light and texts current.
 * The widgets themselves hold the state: the setters write to the labels and the light stack, and
 * the getters read the same widgets back, so no separate copy can drift from what is on screen.
 * The constructor also hangs an empty content column below the time line, which derived tiles fill
 * after this constructor has run.
 */
#include "products/pellaron/displays/widgetnodetile.h"

#include "common/ziconsmanager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Pellaron {

namespace {

QLabel* light(EIconOriginal::EIconOriginal id, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(25, 25);
    label->setPixmap(ZIconsManager::schemeIcon(id).pixmap(25, 25));
    return label;
}

QLabel* leftLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

WidgetNodeTile::WidgetNodeTile(QWidget* parent)
    : QGroupBox(parent)
    , indicator_(new QStackedWidget(this))
    , roleIdLabel_(leftLabel(this))
    , timeLabel_(leftLabel(this))
    , statusLabel_(leftLabel(this))
    , contentLayout_(new QVBoxLayout)
{
    auto* layout = new QVBoxLayout(this);
    // A little room between the texts and the frame, after the font: the
    // last line must not sit on the border, whatever the font's line height.
    const int margin = (fontMetrics().horizontalAdvance(QLatin1Char('0')) + 1) / 2;
    // Half a digit's width, rounded up: a digit 7 pixels wide gives (7 + 1) / 2 = 4 pixels left,
    // right and below; the top stays 0.
    layout->setContentsMargins(margin, 0, margin, margin);
    layout->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(indicator_);
    row->addWidget(roleIdLabel_);
    row->addWidget(statusLabel_);
    row->addStretch(1);
    layout->addLayout(row);

    // The order counts: grey becomes index 0 and green index 1, the numbers setLit() and isLit()
    // use.
    indicator_->addWidget(light(EIconOriginal::kLightGray, indicator_));
    indicator_->addWidget(light(EIconOriginal::kLightGreen, indicator_));
    indicator_->setFixedSize(25, 25);
    indicator_->setCurrentIndex(0);

    layout->addWidget(timeLabel_);
    layout->addLayout(contentLayout_);
    layout->addStretch(0);
}

void WidgetNodeTile::setModified(bool modified, const QString& text)
{
    const QString status = modified ? tr("Changed") : QString();
    if (statusLabel_->text() != status)
        statusLabel_->setText(status);
    // An empty text keeps the previous time line, so a tile without new records still shows when
    // its last one came.
    if (!text.isEmpty() && timeLabel_->text() != text)
        timeLabel_->setText(text);
}

void WidgetNodeTile::setLit(bool lit)
{
    indicator_->setCurrentIndex(lit ? 1 : 0);
}

void WidgetNodeTile::setRoleIdText(const QString& text)
{
    if (roleIdLabel_->text() != text)
        roleIdLabel_->setText(text);
}

bool WidgetNodeTile::isLit() const
{
    return indicator_->currentIndex() == 1;
}

QString WidgetNodeTile::roleIdText() const
{
    return roleIdLabel_->text();
}

QString WidgetNodeTile::timeText() const
{
    return timeLabel_->text();
}

QString WidgetNodeTile::statusText() const
{
    return statusLabel_->text();
}

} // namespace Pellaron
