#pragma once

#include <QList>
#include <QSlider>
#include <QString>

class ReplayTag;

// The replay position slider: a click jumps to the place under the pointer,
// and stamps (ReplayTag) stand above it at their times.
class SliderWithTag : public QSlider
{
    Q_OBJECT
public:
    explicit SliderWithTag(QWidget* parent = nullptr);
    ~SliderWithTag() override;

    // Adds a stamp at ms; its tool tip is text, or ms in decimal when text
    // is empty. A click on it jumps there.
    ReplayTag* addTag(int ms, const QString& text);
    // Deletes every stamp.
    void clearTags();
    QList<ReplayTag*> tags() const { return tags_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QList<ReplayTag*> tags_; // in the order they were added
};
