#pragma once

#include "customize_protocol/pureblockitem.h"

class QLabel;
class QStackedWidget;

namespace CustomizeProtocol {

// The block of one id of a block-with-id or group item: a block named after
// the id's text, whose box is a tile in its holder's flow, ordered by the
// id's number. The tile's first row holds a three-state light, the id's text
// and the receive time of the newest frame that held the id.
class IdBlockItem : public PureBlockItem
{
public:
    // The light's pages.
    enum NoticeLevel : int {
        kNotReceived = 0, // gray: not decoded since the previous refresh
        kReceived = 1,    // cyan: decoded since then, not in the newest frame
        kInNewestFrame = 2 // green: decoded in the newest frame
    };

    IdBlockItem(const Json& description, const Id_t& id, ProtocolItemBase* parent);

    // The tile's contents: light, name and time row above the splitter.
    void initWidget() override;
    // Cyan with the refresh's receive time when the block was decoded since
    // the previous refresh, gray otherwise (the time label then keeps the
    // time of its last update).
    void updateNotice(bool updated) override;

    void setNoticeLevel(int level);
    void setFixedWidth(int width);
    void setFixedHeight(int height);

    // The light's page; -1 while the block has no tile.
    int noticeLevel() const;
    QString timeText() const;

private:
    QStackedWidget* noticeWidget_ = nullptr;
    QLabel* timeLabel_ = nullptr;
};

} // namespace CustomizeProtocol
