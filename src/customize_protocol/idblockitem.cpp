/*
 * Fills a block's box with a status row above a splitter and switches the light and time in that
 * row after a refresh. initWidget creates the light, the time label and the splitter; until then
 * the setters do nothing and the getters return -1 or an empty text. A refresh sets gray or cyan
 * through updateNotice, and the holder may then raise the level with setNoticeLevel.
 */
#include "customize_protocol/idblockitem.h"

#include "common/widgets/fixedsplitter.h"
#include "common/ziconsmanager.h"
#include "customize_protocol/rootitem.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace CustomizeProtocol {

namespace {

constexpr int kLightSide = 25;
// Between the light, the id and the time (the tile's own layout has none).
constexpr int kRowSpacing = 6;

QLabel* light(EIconOriginal::EIconOriginal id, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(ZIconsManager::schemeIcon(id).pixmap(kLightSide, kLightSide, QIcon::Normal, QIcon::Off));
    return label;
}

} // namespace

IdBlockItem::IdBlockItem(const Json& description, const Id_t& id, ProtocolItemBase* parent)
    : PureBlockItem(description, id, parent)
{
}

void IdBlockItem::initWidget()
{
    // The cast is unchecked: widget_ must already point to a QGroupBox when this runs.
    auto* box = static_cast<QGroupBox*>(widget_);
    box->setTitle(QString());
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kRowSpacing);
    layout->addLayout(row);

    noticeWidget_ = new QStackedWidget(box);
    noticeWidget_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    timeLabel_ = new QLabel(box);
    row->addWidget(noticeWidget_);
    row->addWidget(new QLabel(name_, box));
    row->addWidget(timeLabel_);
    row->addStretch(1);

    // The pages must be added in the order of NoticeLevel, because its values serve as page
    // indexes: gray 0, cyan 1, green 2.
    noticeWidget_->addWidget(light(EIconOriginal::kLightGray5, box));
    noticeWidget_->addWidget(light(EIconOriginal::kLightCyan, box));
    noticeWidget_->addWidget(light(EIconOriginal::kLightGreen5, box));
    noticeWidget_->setCurrentIndex(kNotReceived);

    splitter_ = new FixedSplitter(Qt::Horizontal, box);
    // The stretch of 1 gives the splitter the height that the status row leaves over.
    layout->addWidget(splitter_, 1);
}

void IdBlockItem::updateNotice(bool updated)
{
    setNoticeLevel(updated ? kReceived : kNotReceived);
    // Gray leaves the label alone, so an idle tile still shows when its id last came.
    if (updated && timeLabel_) {
        if (const RootItem* root = rootItem())
            timeLabel_->setText(root->receivedTime_);
    }
}

void IdBlockItem::setNoticeLevel(int level)
{
    if (noticeWidget_)
        noticeWidget_->setCurrentIndex(level);
}

void IdBlockItem::setFixedWidth(int width)
{
    if (widget_)
        widget_->setFixedWidth(width);
}

void IdBlockItem::setFixedHeight(int height)
{
    if (widget_)
        widget_->setFixedHeight(height);
}

int IdBlockItem::noticeLevel() const
{
    return noticeWidget_ ? noticeWidget_->currentIndex() : -1;
}

QString IdBlockItem::timeText() const
{
    return timeLabel_ ? timeLabel_->text() : QString();
}

} // namespace CustomizeProtocol
