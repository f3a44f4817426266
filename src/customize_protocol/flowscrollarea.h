#pragma once

#include <QScrollArea>

namespace CustomizeProtocol {

// The pane of a block's flow of item boxes: a resizable scroll area that
// panes beside it in a splitter do not squeeze below the flow's widest box
// (up to kLeastWidthLimit; the flow wraps, so it needs no more).
class FlowScrollArea : public QScrollArea
{
public:
    static constexpr int kLeastWidthLimit = 400;

    explicit FlowScrollArea(QWidget* parent);

    QSize minimumSizeHint() const override;
};

} // namespace CustomizeProtocol
