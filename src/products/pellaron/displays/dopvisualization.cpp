/*
 * Shows a 3D surface of DOP values for a set of anchors, beside a column of controls that steer
 * the computation. The SurfaceGraph holds the working values: the handlers write entries both to
 * the settings and to the graph, and call updateDrawing() when the anchors, the plane or the grid
 * change. Results come back through the graph's signals, which fill the table of figures and move
 * the DOP range boxes. The graph must exist before the control groups are built, since these load
 * stored values into it.
 */
#include "products/pellaron/displays/dopvisualization.h"

#include "ModelView/View/chartrendering.h"
#include "ModelView/View/graph3dlook.h"
#include "ModelView/View/viewlook.h"
#include "common/widgets/zfitscrollarea.h"
#include "common/widgets/zscreenfit.h"
#include "common/widgets/zwindowhost.h"
#include "common/zmessagemanager.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QValue3DAxis>

#include <cfloat>
#include <cmath>
#include <limits>

using namespace QtDataVisualization;

DopVisualization* DopVisualization::me = nullptr;

namespace {
// The id of the "Row" button: createSelectionGroup() numbers its buttons from 0.
constexpr int kDefaultSelectionMode = 2;
constexpr int kMinSteps = 2;
constexpr int kMaxSteps = 1000;

// Three numbers, each with an optional minus and an optional fraction, with
// at least one character between them, all on one line.
const QRegularExpression& anchorPattern()
{
    // The gaps between the numbers are lazy, so a minus after another separator belongs to its
    // number: "(1.5, -2, 3)" gives 1.5, -2 and 3. Directly between two digits the minus is itself
    // the gap: "1-2-3" gives 1, 2 and 3.
    static const QRegularExpression pattern(
        QStringLiteral("(?<x>-?\\d+(\\.\\d+)?).+?(?<y>-?\\d+(\\.\\d+)?).+?(?<z>-?\\d+(\\.\\d+)?)"));
    return pattern;
}

// The number as a float coordinate, or false when it is beyond float range.
bool toCoordinate(const QString& text, float* value)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number) || std::fabs(number) > double(FLT_MAX))
        return false;
    *value = float(number);
    return true;
}

QString dopText(double value)
{
    // Six significant digits: 1.23456789 becomes "1.23457". handleAdjust() reads these texts back,
    // so the precision chosen here is also the precision of its fit.
    return QString::number(value, 'g', 6);
}
} // namespace

DopVisualization* DopVisualization::createInstance(QWidget* parent)
{
    // The parent counts only for the call that builds the window; later calls return the existing
    // one. me is assigned after the constructor has finished, so code running during construction
    // still finds it null.
    if (!me)
        me = new DopVisualization(parent);
    return me;
}

DopVisualization::DopVisualization(QWidget* parent)
    : QMainWindow(parent)
    , group_(QStringLiteral("DopVisualization"))
{
    // 1. The view. A view without its OpenGL context breaks down once it is
    // shown: the user is told, and the window goes on with the figures only,
    // the message standing in the view's place.
    // On a software rasterizer without multisampling, which there takes
    // most of the time of each picture.
    surface_ = new Q3DSurface(&ChartRendering::graphFormat());
    QWidget* view = nullptr;
    if (surface_->hasContext()) {
        auto* host = new ZWindowHost(surface_, tr("DOP map"), this);
        container_ = host->container();
        view = host;
    } else {
        const QString message = tr("Couldn't initialize the OpenGL context.");
        ZMessageManager::showMessageBox(message);
        delete surface_;
        // The graph below is built with this null pointer, and applyDopRange() asks hasView()
        // before it touches surface_.
        surface_ = nullptr;
        auto* placeholder = new QLabel(message, this);
        placeholder->setAlignment(Qt::AlignCenter);
        container_ = placeholder;
        view = placeholder;
    }
    // Built ahead of the groups: the anchor editor takes its default text from the graph, and the
    // range handlers work on references to its fields.
    graph_ = std::make_unique<SurfaceGraph>(surface_);
    if (graph_->look())
        graph_->look()->setHost(container_);

    // 2. Sizes and the two columns. The right-hand column keeps its width
    // and scrolls when the screen is too low for it (a large font, the
    // preview shown while editing).
    const QSize screenSize = ZScreenFit::screenGeometry(this).size();
    if (!screenSize.isEmpty()) {
        // On a screen of 1920 x 1080 the view is at least 960 x 675 and at most the whole screen.
        // Without a known screen size no limits are set.
        container_->setMinimumSize(QSize(screenSize.width() / 2, int(screenSize.height() / 1.6)));
        container_->setMaximumSize(screenSize);
    }
    container_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    auto* columnArea = new ZFitScrollArea(central);
    columnArea->setShrinksAlong(Qt::Vertical);
    auto* columnWidget = new QWidget(columnArea);
    auto* column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view, 1);
    layout->addWidget(columnArea, 0);
    setCentralWidget(central);
    setWindowTitle(tr("DOP Visualization"));

    // 3. to 6. The groups of the right-hand column, each loaded as it comes.
    column->addWidget(createAnchorsGroup());
    column->addWidget(createRangeGroup());
    column->addWidget(createSelectionGroup());
    column->addWidget(createDopGroup());
    column->addStretch(1);
    columnArea->setWidget(columnWidget);

    // 7. The figures of every computation.
    connect(graph_.get(), &SurfaceGraph::meanDopChanged, this, &DopVisualization::handleMeanDop);
    // The range signal ends in showProblem(), which needs problemLabel_, so it is connected after
    // createDopGroup() has made the label.
    connect(graph_.get(), &SurfaceGraph::dopRangeChanged, this, &DopVisualization::handleDopRange);

    // 8. Parse once more and leave editing: stores the anchors and draws.
    emit editor_->textChanged();
    // The button is already unchecked, and setChecked(false) would emit nothing, so the signal is
    // raised by hand. It must follow the parsing above, because the handler stores the preview's
    // text and hands anchors_ to the graph.
    emit editButton_->toggled(false);
}

DopVisualization::~DopVisualization()
{
    // Clearing the pointer lets createInstance() build a new window after this one is gone.
    if (me == this)
        me = nullptr;
}

void DopVisualization::showWindow()
{
    // The first time as large as the window would like, as far as the
    // screen has room; later as the user left it, on the screen.
    if (!testAttribute(Qt::WA_Resized))
        resize(sizeHint());
    // resize() sets WA_Resized, so later calls skip the step above and keep the window's size. The
    // fit to the screen runs on each call.
    ZScreenFit::fitIntoScreen(this);
    // showNormal() brings back a minimized window and also ends a maximized or full-screen state;
    // raise() and activateWindow() then put it in front.
    showNormal();
    show();
    raise();
    activateWindow();
}

// Collects the matches of anchorPattern() in the order of the text; the preview may be null. A
// triple with a coordinate beyond float range is left out of both the result and the preview, so
// the two list the same anchors. The preview keeps the digits as typed: "a 1.50 2 3" becomes
// "(1.50,2,3) ".
QVector<QVector3D> DopVisualization::parseAnchors(const QString& text, QString* preview)
{
    QVector<QVector3D> anchors;
    if (preview)
        preview->clear();
    QRegularExpressionMatchIterator matches = anchorPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        float x = 0;
        float y = 0;
        float z = 0;
        if (!toCoordinate(match.captured(QStringLiteral("x")), &x)
            || !toCoordinate(match.captured(QStringLiteral("y")), &y)
            || !toCoordinate(match.captured(QStringLiteral("z")), &z))
            continue;
        anchors.append(QVector3D(x, y, z));
        if (preview) {
            *preview += QStringLiteral("(%1,%2,%3) ")
                            .arg(match.captured(QStringLiteral("x")), match.captured(QStringLiteral("y")),
                                 match.captured(QStringLiteral("z")));
        }
    }
    return anchors;
}

// Writes the same "(x,y,z) " layout as the preview of parseAnchors(), but from the float values
// and with six significant digits: an anchor at 1, 2.5 and 0 becomes "(1,2.5,0) ".
QString DopVisualization::anchorsText(const QVector<QVector3D>& anchors)
{
    QString text;
    for (const QVector3D& anchor : anchors) {
        text += QStringLiteral("(%1,%2,%3) ")
                    .arg(QString::number(double(anchor.x()), 'g', 6), QString::number(double(anchor.y()), 'g', 6),
                         QString::number(double(anchor.z()), 'g', 6));
    }
    return text;
}

QString DopVisualization::key(const char* suffix) const
{
    // The suffix brings its own slash, which QSettings takes as the group separator: "/ZPlane"
    // becomes "DopVisualization/ZPlane".
    return group_ + QLatin1String(suffix);
}

// Callers pass the graph's current field as the fallback, so a missing entry leaves the graph's
// own default in force.
double DopVisualization::storedDouble(const char* suffix, double fallback) const
{
    // A value that is no finite number (a damaged file) counts as missing.
    bool ok = false;
    const double value = settings_.value(key(suffix), fallback).toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

int DopVisualization::storedSteps(const char* suffix, int fallback) const
{
    // Fewer than two steps divide by zero, many more than the box allows
    // exhaust the memory: the stored count is held to the box's range.
    bool ok = false;
    const int value = settings_.value(key(suffix), fallback).toInt(&ok);
    // A stored 1 becomes 2 and a stored 5000 becomes 1000, while a text that is no integer gives
    // the fallback.
    return ok ? qBound(kMinSteps, value, kMaxSteps) : fallback;
}

QWidget* DopVisualization::createAnchorsGroup()
{
    auto* box = new QGroupBox(tr("Anchors"), this);
    auto* layout = new QVBoxLayout(box);
    editor_ = new QPlainTextEdit(box);
    preview_ = new QPlainTextEdit(box);
    preview_->setReadOnly(true);
    editButton_ = new QPushButton(box);
    editButton_->setCheckable(true);
    layout->addWidget(editor_);
    layout->addWidget(preview_);
    layout->addWidget(editButton_);

    // Connected before the text is set below, so that loading it already fills anchors_ and the
    // preview. The handler writes to preview_, which therefore has to exist by then.
    connect(editor_, &QPlainTextEdit::textChanged, this, &DopVisualization::handleAnchorTextChanged);
    connect(editButton_, &QPushButton::toggled, this, &DopVisualization::handleEditToggled);

    // Missing and empty text are treated alike: both bring in the anchors the graph starts with.
    QString text = settings_.value(key("/Anchors")).toString();
    if (text.isEmpty())
        text = anchorsText(graph_->anchors_);
    editor_->setPlainText(text);
    return box;
}

QWidget* DopVisualization::createRangeGroup()
{
    auto* box = new QGroupBox(tr("Range"), this);
    auto* form = new QFormLayout(box);
    // lowest() is the most negative double; min() would be the smallest positive one and would
    // shut out negative entries.
    constexpr double lowest = std::numeric_limits<double>::lowest();
    constexpr double largest = std::numeric_limits<double>::max();

    zPlaneBox_ = new QDoubleSpinBox(box);
    zPlaneBox_->setRange(lowest, largest);
    dopMinBox_ = new QDoubleSpinBox(box);
    // Only the outer side of each pair is opened here. The inner side keeps Qt's default, 99.99 as
    // a maximum or 0 as a minimum, until loadRange() ties it to the partner box.
    dopMinBox_->setMinimum(lowest);
    dopMaxBox_ = new QDoubleSpinBox(box);
    dopMaxBox_->setMaximum(largest);
    xStepsBox_ = new QSpinBox(box);
    xStepsBox_->setRange(kMinSteps, kMaxSteps);
    xMinBox_ = new QDoubleSpinBox(box);
    xMinBox_->setMinimum(lowest);
    xMaxBox_ = new QDoubleSpinBox(box);
    xMaxBox_->setMaximum(largest);
    yStepsBox_ = new QSpinBox(box);
    yStepsBox_->setRange(kMinSteps, kMaxSteps);
    yMinBox_ = new QDoubleSpinBox(box);
    yMinBox_->setMinimum(lowest);
    yMaxBox_ = new QDoubleSpinBox(box);
    yMaxBox_->setMaximum(largest);

    form->addRow(tr("Z Plane"), zPlaneBox_);
    form->addRow(tr("Axis-Dop Min"), dopMinBox_);
    form->addRow(tr("Axis-Dop Max"), dopMaxBox_);
    form->addRow(tr("Axis-X Steps"), xStepsBox_);
    form->addRow(tr("Axis-X Min"), xMinBox_);
    form->addRow(tr("Axis-X Max"), xMaxBox_);
    form->addRow(tr("Axis-Y Steps"), yStepsBox_);
    form->addRow(tr("Axis-Y Min"), yMinBox_);
    form->addRow(tr("Axis-Y Max"), yMaxBox_);

    // The steps and limit boxes share two handlers. Each lambda supplies the settings key and the
    // graph's field by reference, and for a limit also the opposite box and whether this box is
    // the minimum.
    SurfaceGraph* graph = graph_.get();
    connect(zPlaneBox_, &QDoubleSpinBox::editingFinished, this, &DopVisualization::handleZPlaneFinished);
    connect(dopMinBox_, &QDoubleSpinBox::editingFinished, this, &DopVisualization::handleDopMinFinished);
    connect(dopMaxBox_, &QDoubleSpinBox::editingFinished, this, &DopVisualization::handleDopMaxFinished);
    connect(xStepsBox_, &QSpinBox::editingFinished, this,
            [this, graph] { handleStepsFinished(xStepsBox_, "/AxisXSteps", graph->xSteps_); });
    connect(yStepsBox_, &QSpinBox::editingFinished, this,
            [this, graph] { handleStepsFinished(yStepsBox_, "/AxisYSteps", graph->ySteps_); });
    connect(xMinBox_, &QDoubleSpinBox::editingFinished, this,
            [this, graph] { handleLimitFinished(xMinBox_, "/AxisXMin", graph->xMin_, xMaxBox_, true); });
    connect(xMaxBox_, &QDoubleSpinBox::editingFinished, this,
            [this, graph] { handleLimitFinished(xMaxBox_, "/AxisXMax", graph->xMax_, xMinBox_, false); });
    connect(yMinBox_, &QDoubleSpinBox::editingFinished, this,
            [this, graph] { handleLimitFinished(yMinBox_, "/AxisYMin", graph->yMin_, yMaxBox_, true); });
    connect(yMaxBox_, &QDoubleSpinBox::editingFinished, this,
            [this, graph] { handleLimitFinished(yMaxBox_, "/AxisYMax", graph->yMax_, yMinBox_, false); });

    // Runs after the connections, because it emits editingFinished for the DOP boxes and relies on
    // their handlers to store and apply the values.
    loadRange();
    return box;
}

void DopVisualization::loadRange()
{
    SurfaceGraph* graph = graph_.get();

    // Plane height, steps and area limits go straight into the graph; their
    // handlers do not run now.
    graph->zPlane_ = storedDouble("/ZPlane", graph->zPlane_);
    zPlaneBox_->setValue(graph->zPlane_);

    // The range boxes act as after an entry: each stores its value and
    // applies it. Each limits the other as the handlers do, so a stored
    // range comes back as it was left.
    const double dopMin = storedDouble("/DopMin", graph->dopMin_);
    const double dopMax = storedDouble("/DopMax", graph->dopMax_);
    // setValue() clamps to the box's limits, so the ceiling is set first: with a stored range of
    // 120 to 200 the default ceiling would cut 120 to 99.99. Taking the larger of the two keeps
    // the minimum intact even when the stored pair is reversed.
    dopMinBox_->setMaximum(std::max(dopMin, dopMax));
    dopMinBox_->setValue(dopMin);
    emit dopMinBox_->editingFinished();
    // The handler of the minimum has just set this box's floor. A stored 2 to 10 passes unchanged,
    // while a maximum below the minimum is raised to it.
    dopMaxBox_->setValue(dopMax);
    emit dopMaxBox_->editingFinished();

    // Loads one axis. The references write straight into the graph's fields, and setValue() does
    // not emit editingFinished, so nothing is stored or drawn here.
    const auto loadArea = [this](QSpinBox* stepsBox, const char* stepsKey, int& steps, QDoubleSpinBox* minBox,
                                 const char* minKey, double& minimum, QDoubleSpinBox* maxBox, const char* maxKey,
                                 double& maximum) {
        steps = storedSteps(stepsKey, steps);
        stepsBox->setValue(steps);
        minimum = storedDouble(minKey, minimum);
        maximum = storedDouble(maxKey, maximum);
        // Both inner limits are set before the values, or setValue() would clamp against the old
        // ones. For -5 to 20 the minimum box gets the ceiling 20 and the maximum box the floor -5.
        minBox->setMaximum(std::max(minimum, maximum));
        maxBox->setMinimum(std::min(minimum, maximum));
        minBox->setValue(minimum);
        maxBox->setValue(maximum);
    };
    loadArea(xStepsBox_, "/AxisXSteps", graph->xSteps_, xMinBox_, "/AxisXMin", graph->xMin_, xMaxBox_,
             "/AxisXMax", graph->xMax_);
    loadArea(yStepsBox_, "/AxisYSteps", graph->ySteps_, yMinBox_, "/AxisYMin", graph->yMin_, yMaxBox_,
             "/AxisYMax", graph->yMax_);
}

QWidget* DopVisualization::createSelectionGroup()
{
    auto* box = new QGroupBox(tr("Selection Mode"), this);
    auto* layout = new QHBoxLayout(box);
    selectionButtons_ = new QButtonGroup(box);
    const QStringList names{tr("None"), tr("Item"), tr("Row"), tr("Column")};
    for (int id = 0; id < names.size(); ++id) {
        auto* button = new QRadioButton(names[id], box);
        layout->addWidget(button);
        // The id is the button's position in names. It is what gets stored, and it goes to
        // toggleSelectionMode() unchanged, so reordering the names would change the meaning of
        // stored values.
        selectionButtons_->addButton(button, id);
    }
    connect(selectionButtons_, &QButtonGroup::idClicked, this, &DopVisualization::handleSelectionClicked);

    // A stored mode that names no button (a damaged file) falls back to "Row".
    QAbstractButton* stored =
        selectionButtons_->button(settings_.value(key("/SelectionMode"), kDefaultSelectionMode).toInt());
    if (!stored)
        stored = selectionButtons_->button(kDefaultSelectionMode);
    // click() emits idClicked where setChecked() would not, so the handler runs and the graph
    // takes over the stored mode. The connection above has to be in place first.
    stored->click();
    return box;
}

QWidget* DopVisualization::createDopGroup()
{
    auto* box = new QGroupBox(tr("DOP"), this);
    auto* grid = new QGridLayout(box);
    const QStringList titles{tr("Type"), tr("Adjust"), tr("Mean"), tr("Min"), tr("Max")};
    for (int column = 0; column < titles.size(); ++column)
        grid->addWidget(new QLabel(titles[column], box), 0, column);

    for (int type = 0; type < kDopTypeCount; ++type) {
        // The index into rows_ is the DopType value; handleMeanDop() and handleAdjust() find their
        // labels by the same index.
        DopRow& row = rows_[std::size_t(type)];
        row.check = new QCheckBox(DopTypeNames.value(type), box);
        row.adjust = new QToolButton(box);
        row.adjust->setIcon(viewIcon(EIconGeneral::kAutoRecognize));
        row.adjust->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // an icon under the column's title: named by the title and its row
        row.adjust->setAccessibleName(QStringLiteral("%1 %2").arg(titles[1], DopTypeNames.value(type)));
        row.mean = new QLabel(box);
        row.min = new QLabel(box);
        row.max = new QLabel(box);
        // Grid row 0 holds the titles, so type 0 sits in row 1.
        grid->addWidget(row.check, type + 1, 0);
        grid->addWidget(row.adjust, type + 1, 1);
        grid->addWidget(row.mean, type + 1, 2);
        grid->addWidget(row.min, type + 1, 3);
        grid->addWidget(row.max, type + 1, 4);

        // Each type has its own key, such as "DopVisualization/dop_0" for type 0, and counts as
        // checked when nothing is stored.
        row.check->setChecked(settings_.value(key("/dop_%1").arg(type), true).toBool());
        connect(row.check, &QCheckBox::clicked, this, [this, type](bool checked) { handleDopChecked(type, checked); });
        connect(row.adjust, &QToolButton::clicked, this, [this, type] { handleAdjust(type); });
        // setChecked() does not emit clicked, so it is raised by hand to give the series its
        // stored visibility.
        emit row.check->clicked(row.check->isChecked());
    }

    problemLabel_ = new QLabel(box);
    problemLabel_->setWordWrap(true);
    problemLabel_->setStyleSheet(QStringLiteral("color: red;"));
    problemLabel_->hide();
    grid->addWidget(problemLabel_, kDopTypeCount + 1, 0, 1, titles.size());
    return box;
}

// Runs on each change of the text but touches only anchors_ and the preview. The graph gets the
// new list when editing ends, so half-typed coordinates are not drawn.
void DopVisualization::handleAnchorTextChanged()
{
    QString preview;
    anchors_ = parseAnchors(editor_->toPlainText(), &preview);
    preview_->setPlainText(preview);
}

void DopVisualization::handleEditToggled(bool editing)
{
    editButton_->setText(editing ? tr("Quit Edit") : tr("Edit Coordinates"));
    editor_->setReadOnly(!editing);
    preview_->setVisible(editing);
    if (editing) {
        editor_->setFocus();
        return;
    }
    // The preview is stored instead of the typed text, so the next start loads just the triples
    // that were accepted, without stray characters around them.
    settings_.setValue(key("/Anchors"), preview_->toPlainText());
    graph_->anchors_ = anchors_;
    graph_->updateDrawing();
}

void DopVisualization::handleZPlaneFinished()
{
    const double value = zPlaneBox_->value();
    // editingFinished also arrives when the box merely loses the focus; an unchanged height then
    // causes neither a write nor a new computation.
    if (qFuzzyCompare(value, graph_->zPlane_))
        return;
    settings_.setValue(key("/ZPlane"), value);
    graph_->zPlane_ = value;
    graph_->updateDrawing();
}

void DopVisualization::handleDopMinFinished()
{
    const double value = dopMinBox_->value();
    settings_.setValue(key("/DopMin"), value);
    graph_->dopMin_ = value;
    applyDopRange();
    // Moves the floor of the other box along, so that no maximum below the new minimum can be
    // entered. handleDopMaxFinished() does the reverse with the ceiling of this box.
    dopMaxBox_->setMinimum(value);
}

void DopVisualization::handleDopMaxFinished()
{
    const double value = dopMaxBox_->value();
    settings_.setValue(key("/DopMax"), value);
    graph_->dopMax_ = value;
    applyDopRange();
    dopMinBox_->setMaximum(value);
}

void DopVisualization::applyDopRange()
{
    if (!graph_->hasView())
        return;
    // The axis takes both ends at once: one end alone may pass the other
    // for a moment (a new range is applied maximum first), which the axis
    // would answer with a warning and a range of its own.
    const float min = float(graph_->dopMin_);
    const float max = float(graph_->dopMax_);
    // Keeps the upper end above the lower: 3 and 3 become 3 to 4. When 20 to 50 gives way to 1 to
    // 5, the maximum arrives first and the axis shows 20 to 21 until the minimum follows.
    surface_->axisY()->setRange(min, max > min ? max : min + 1);
}

void DopVisualization::handleStepsFinished(QSpinBox* box, const char* suffix, int& field)
{
    const int value = box->value();
    if (value == field)
        return;
    settings_.setValue(key(suffix), value);
    // The field is a reference to the graph's own step count, so it has to be set before
    // updateDrawing() computes with it.
    field = value;
    graph_->updateDrawing();
}

// Serves the four area limits. A new minimum becomes the floor of the partner box and a new
// maximum its ceiling: after 5 is entered as X minimum, the X maximum box accepts nothing below 5.
void DopVisualization::handleLimitFinished(QDoubleSpinBox* box, const char* suffix, double& field,
                                           QDoubleSpinBox* partner, bool isMinimum)
{
    const double value = box->value();
    if (qFuzzyCompare(value, field))
        return;
    settings_.setValue(key(suffix), value);
    if (isMinimum)
        partner->setMinimum(value);
    else
        partner->setMaximum(value);
    field = value;
    graph_->updateDrawing();
}

void DopVisualization::handleSelectionClicked(int id)
{
    graph_->toggleSelectionMode(id);
    settings_.setValue(key("/SelectionMode"), id);
}

void DopVisualization::handleDopChecked(int type, bool checked)
{
    graph_->series(DopType(type))->setVisible(checked);
    settings_.setValue(key("/dop_%1").arg(type), checked);
}

// Fits the DOP axis to one type by reading its Min and Max labels back. The range boxes hold two
// decimals, so labels of 1.23457 and 8.5 lead to a range of 1.23 to 8.50.
void DopVisualization::handleAdjust(int type)
{
    // A kind without values shows no numbers: nothing to fit to.
    bool minOk = false;
    bool maxOk = false;
    const double min = rows_[std::size_t(type)].min->text().toDouble(&minOk);
    const double max = rows_[std::size_t(type)].max->text().toDouble(&maxOk);
    if (minOk && maxOk)
        handleDopRange(min, max);
}

void DopVisualization::handleMeanDop(DopType type, const SurfaceGraph::DopValue& value)
{
    const DopRow& row = rows_[std::size_t(type)];
    // With a count of 0 the three numbers are not used and a dash is shown; the dash is no number,
    // so handleAdjust() does nothing for that row.
    const bool any = value.count > 0;
    const QString none = QStringLiteral("-");
    row.mean->setText(any ? dopText(value.mean) : none);
    row.min->setText(any ? dopText(value.min) : none);
    row.max->setText(any ? dopText(value.max) : none);
}

void DopVisualization::handleDopRange(double min, double max)
{
    // Each limit is moved before the value it would clamp. Going from 1 to 10 over to 20 to 50,
    // the maximum gets the floor 20 and the value 50, then the minimum the ceiling 50 and the
    // value 20; under its old ceiling of 10 the minimum would have stopped there.
    dopMaxBox_->setMinimum(min);
    dopMaxBox_->setValue(max);
    dopMinBox_->setMaximum(max);
    dopMinBox_->setValue(min);
    // setValue() does not emit editingFinished, so both signals are raised by hand to store the
    // range and set the axis.
    emit dopMaxBox_->editingFinished();
    emit dopMinBox_->editingFinished();
    // The message is renewed here, together with the range, so it follows dopRangeChanged as well
    // as a press of an Adjust button.
    showProblem();
}

void DopVisualization::showProblem()
{
    // Stays empty when there is no problem, which hides the label at the end and removes an
    // earlier message.
    QString text;
    switch (graph_->problem()) {
    case SurfaceGraph::NoProblem:
        break;
    case SurfaceGraph::NoAnchors:
        text = tr("No anchors: enter the coordinates of at least three anchors.");
        break;
    case SurfaceGraph::TooFewAnchors:
        text = tr("Fewer than three anchors: a position needs at least three.");
        break;
    case SurfaceGraph::AnchorsInPlane:
        text = tr("Every anchor is at the height of the plane: no position there can be fixed in height.");
        break;
    case SurfaceGraph::SingularPoints:
        // The arguments fill %1 and then %2, so the invalid count has to come before the total.
        text = tr("%1 of %2 grid points have no position fix: the point is on an anchor, or it lies in one "
                  "line or plane with the anchors.")
                   .arg(graph_->invalidCount())
                   .arg(graph_->pointCount());
        break;
    case SurfaceGraph::UnrepresentableGrid:
        text = tr("%1 of %2 grid points lie beyond the range that can be drawn.")
                   .arg(graph_->invalidCount())
                   .arg(graph_->pointCount());
        break;
    }
    problemLabel_->setText(text);
    problemLabel_->setVisible(!text.isEmpty());
}
