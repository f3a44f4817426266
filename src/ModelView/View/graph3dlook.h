#pragma once

#include <QObject>
#include <QString>
#include <QVector3D>

class QFont;
class QWidget;

namespace QtDataVisualization {
class QAbstract3DGraph;
}

// What the 3-D graphs (the 3-D scatter and attitude containers, the DOP map)
// share of their look:
// - their colours come from the colour scheme: the window in the background
//   colour, the axis labels and titles in the foreground colour, the grid in
//   the border colour made to stand out from the background (kGridContrast);
//   they follow a scheme change (the host widget, the graph's window
//   container, is told of it as a style change);
// - the axis labels and titles are drawn in kLabelFamily, a font the
//   program's packages install (fonts-dejavu-core), so that they look
//   alike on every machine rather than in whatever fontconfig stands in
//   for the library's own family; sizes and room follow the measured
//   metrics of the font actually drawn with (labelMetrics()), which is
//   another one where that family is missing;
// - the axis labels stay readable: the graph library draws a label as a
//   picture whose size in the scene follows the theme font's point size and
//   whose size on screen follows the graph's scale (the window's size and
//   the camera's zoom), so a small window shrinks the labels to specks. The
//   point size is raised as far as needed for the labels' digits to stand
//   nearly as high on screen as those of the program's own font (and never
//   below kMinLabelTextHeight pixels, those on the box's far edges
//   included), and never set below the graph's own point size;
// - the graph keeps within the window's height. The graph library scales a
//   graph to the window's height once the window is at least 1.6 times as
//   wide as high, and at that scale the nearest edge of the box, with the
//   labels and title of the horizontal axis, lies below the window. The
//   camera's zoom is therefore the user's own zoom (mouse wheel; 100 at
//   first) times zoomFactor(), which keeps the scale at most the given
//   share of the window's height (how much fits depends on the camera) and
//   leaves room for labels as long as the font draws them. The user's zoom
//   is kept as it was set, whatever sizes the window passes through and
//   whatever the camera's limits cut from the product meanwhile.
// It is a child of the graph and goes with it.
class Graph3DLook : public QObject
{
    Q_OBJECT
public:
    // Sets the label font and applies the colours and the zoom factor at
    // once.
    // labelScale: the height on screen of a label's picture per pixel of
    // the graph's scale and unit of label height in the scene, for the
    // labels that must stay readable (those nearest the camera in the front
    // view; in a view from above the vertical axis's, which stand on the
    // far edges).
    explicit Graph3DLook(QtDataVisualization::QAbstract3DGraph* graph, QWidget* host = nullptr,
                         float maxHeightScale = kMaxHeightScale, float labelScale = kNearLabels);
    // Those of the labels nearest the camera in the front view, and of
    // those on the box's far edges.
    static constexpr float kNearLabels = 0.44f;
    static constexpr float kFarLabels = 0.295f;

    // The family of the labels and titles.
    static const QString kLabelFamily;
    // What the fit takes from the font a label is drawn in, measured at the
    // size the graph library draws its label pictures at.
    struct LabelMetrics
    {
        // The height of the digits per height of a label's picture.
        float digitShare = 0;
        // The length of a label of the axes' format ("00.00", as long as
        // the longest of the default ranges) per height of its digits.
        float lengthPerDigit = 0;
    };
    static LabelMetrics labelMetrics(const QFont& font);
    // The widget whose style changes tell of a new scheme.
    void setHost(QWidget* host);

    // Where a camera that looks at the box from the front and above aims,
    // in the graph's own coordinates (-1 to 1 on each axis): below the box's
    // middle. The box's far top edge
    // lies well below the window's top and its near bottom edge, with the
    // labels and titles of the horizontal axes, close to the window's
    // bottom; aimed there, the camera puts the picture in the middle.
    static const QVector3D kMiddleTarget;

    // The largest share of the window's height the graph's scale takes,
    // unless the graph is given another.
    static constexpr float kMaxHeightScale = 0.75f;
    // The zoom factor for a window of this size (1 for an empty one); in a
    // window narrow enough for the library to scale the graph to its width,
    // sideRoom pixels of the width are left to the labels and titles beside
    // the box (at most half of it).
    static float zoomFactorFor(int width, int height, float maxHeightScale = kMaxHeightScale, float sideRoom = 0);

    // The factor the camera's zoom carries now for the window's size.
    float zoomFactor() const { return zoomFactor_; }
    // The user's own zoom: the camera's without the fit (100 at first).
    // Set, the camera takes it times the fit.
    float userZoom() const { return userZoom_; }
    void setUserZoom(float zoom);

    // Contrast of the grid lines against the background.
    static constexpr double kGridContrast = 3.0;
    // The least height, in pixels, of the digits of a label on screen.
    static constexpr float kMinLabelTextHeight = 9.0f;
    // The height on screen the labels' digits keep: kOwnDigitsShare of that
    // of the program's font (labels as high as the program's text would
    // crowd a small window at 144 dpi), at least kMinLabelTextHeight.
    static constexpr float kOwnDigitsShare = 0.75f;
    static float labelTextHeight();
    // The point size of the theme font that draws label digits textHeight
    // pixels high at a graph scale of scalePixels (pixels per unit of the
    // scene), at least minimum; labelShare: the digits' height on screen
    // per pixel of the scale and unit of label height in the scene.
    static float labelPointSizeFor(float scalePixels, float textHeight, float minimum, float labelShare);
    // The graph's scale now: the pixels one unit of the scene's normalised
    // box takes on screen at the window's size and the camera's zoom.
    float scalePixels() const;
    // The point size the graph was given, below which the fit never goes.
    float basePointSize() const { return basePointSize_; }

    // Axis labels and titles drawn (true) or see-through (the attitude
    // graph, which shows no axes).
    void setLabelsShown(bool shown);
    // Sets the scheme's colours again (after a screenshot on white, for one).
    void applyColors();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Sets the theme font's point size for the graph's scale now.
    void fitLabels();

private:
    void fitZoom();
    // Gives the camera the user's zoom times the fit.
    void applyZoom();
    void handleZoomChanged();
    // The share of the zoom the graph keeps so that labels raised for the
    // far edges' sake still lie inside the window: the near labels and the
    // horizontal axis's labels and title grow with them, and the box draws
    // smaller by as much (1 when the labels keep their own height). Per
    // unit of raise, the share given up grows with the labels' length.
    float labelRoomFactor() const;
    static constexpr float kLabelRoomPerRaiseAndLength = 0.096f;
    // The labels' height in the scene per pixel of the graph's scale that
    // keeps their digits as high as the program's, and that which keeps
    // the far ones at kMinLabelTextHeight.
    float ownLabelHeight() const;
    float farLabelHeight() const;
    // The height on screen of the digits of the labels nearest the camera,
    // in pixels.
    float nearDigitPixels() const;
    // The room beside the box a narrow window keeps, per pixel of the
    // length of a near label.
    static constexpr float kSideRoomPerLabelLength = 0.64f;

    QtDataVisualization::QAbstract3DGraph* graph_;
    float maxHeightScale_;
    float basePointSize_ = 10;
    float labelScale_;
    LabelMetrics metrics_;
    float zoomFactor_ = 1;
    float userZoom_ = 100;
    bool applyingZoom_ = false;
    bool labelsShown_ = true;
};
