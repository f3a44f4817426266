/*
 * Limits how often the 3-D graph renders and reports the OpenGL driver when the first graph is
 * made. Update requests reach event(), which either draws at once or starts a timer for the rest
 * of the refresh interval. Both ways end in drawPicture(), which restarts the clock event()
 * measures against and passes a new request to the base class.
 */
#include "ModelView/View/Container/z3dscatter.h"

#include "ModelView/View/chartrendering.h"
#include "common/zlog.h"
#include "common/zmessagemanager.h"

#include <QMessageBox>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QScreen>
#include <QSettings>
#include <QTimer>

namespace {
constexpr int kFallbackRefreshRate = 60;

// Logs the OpenGL strings of the format and, once per process, tells the
// user when the vendor is Intel.
void reportGlOnce(const QSurfaceFormat& format)
{
    static bool isGlInfoOutputed = false;
    if (isGlInfoOutputed)
        return;
    // Set before the strings are read, so a failed context is not tried again by the next graph.
    isGlInfoOutputed = true;

    const QStringList strings = Z3DScatter::glStrings(format);
    // An empty list gives an empty vendor here, which fails the Intel test, so no message appears.
    const QString vendor = strings.value(0);
    zInfo() << "GL_VENDOR:" << vendor;
    zInfo().noquote() << "GL_VERSION:" << strings.value(1);
    zInfo().noquote() << "GL_RENDERER:" << strings.value(2);

    if (!Z3DScatter::isIntelVendor(vendor) || QSettings().value(QStringLiteral("IgnoreIntelCard"), false).toBool())
        return;
    auto* box = new QMessageBox(ZMessageManager::dialogParent(nullptr));
    box->setText(Z3DScatter::tr("Detected that you are using the Intel integrated graphics card"));
    box->setInformativeText(
        Z3DScatter::tr("It is known that some Intel integrated graphics cards cannot support 3D rendering of this software "
           "successfully. If you have multiple graphics cards, you can set this application to use a dedicated "
           "graphics card, such as NVIDIA. At the same time, software performance will be improved. After that, you "
           "can restart this application and check the menu to confirm that 3D feature has been turned on (do not "
           "connect the device before turning on 3D)."));
    box->setStandardButtons(QMessageBox::Ok | QMessageBox::Ignore);
    box->setDefaultButton(QMessageBox::Ok);
    // open() returns at once, so the box lives on the heap and deletes itself when finished.
    // Ignore stores the setting that the check above reads in later runs.
    QObject::connect(box, &QMessageBox::finished, box, [box](int result) {
        if (result == QMessageBox::Ignore)
            QSettings().setValue(QStringLiteral("IgnoreIntelCard"), true);
        box->deleteLater();
    });
    box->open();
}
} // namespace

Z3DScatter::Z3DScatter()
    : QtDataVisualization::Q3DScatter(&ChartRendering::graphFormat())
    , pictureTimer_(new QTimer(this))
{
    pictureTimer_->setSingleShot(true);
    pictureTimer_->setTimerType(Qt::PreciseTimer);
    connect(pictureTimer_, &QTimer::timeout, this, &Z3DScatter::drawPicture);
    reportGlOnce(requestedFormat());
}

int Z3DScatter::pictureIntervalMs() const
{
    const QScreen* shownOn = screen();
    // A missing screen or a rate below 1 takes the fallback. The result is cut to whole
    // milliseconds: 60 Hz gives 16, 144 Hz gives 6, and qMax keeps 1 for rates above 1000.
    const qreal rate = shownOn && shownOn->refreshRate() >= 1 ? shownOn->refreshRate() : kFallbackRefreshRate;
    return qMax(1, int(1000 / rate));
}

bool Z3DScatter::event(QEvent* event)
{
    if (event->type() != QEvent::UpdateRequest)
        return QtDataVisualization::Q3DScatter::event(event);
    // The graph asks for a picture with each change. One drawn less than a
    // screen refresh ago is followed by the next only once the refresh has
    // passed; meanwhile the graph's request stays pending, so the changes
    // in between make no further requests.
    const int interval = pictureIntervalMs();
    if (sinceLastPicture_.isValid() && sinceLastPicture_.elapsed() < interval) {
        // With an interval of 16 ms, a request 5 ms after the last picture waits another 11 ms.
        if (!pictureTimer_->isActive())
            pictureTimer_->start(int(interval - sinceLastPicture_.elapsed()));
        return true;
    }
    // A timer still running would draw a second picture right after this one.
    pictureTimer_->stop();
    drawPicture();
    return true;
}

// Calls the base class directly: this class's event() would hold the request back, as the clock
// has just restarted.
void Z3DScatter::drawPicture()
{
    sinceLastPicture_.start();
    ++picturesDrawn_;
    QEvent request(QEvent::UpdateRequest);
    QtDataVisualization::Q3DScatter::event(&request);
}

QStringList Z3DScatter::glStrings(const QSurfaceFormat& format)
{
    // Declared before the context, so it is destroyed after it.
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create() || !context.makeCurrent(&surface))
        return {};
    QOpenGLFunctions* functions = context.functions();
    QStringList strings;
    for (GLenum name : {GLenum(GL_VENDOR), GLenum(GL_VERSION), GLenum(GL_RENDERER)})
        strings << QString::fromLatin1(reinterpret_cast<const char*>(functions->glGetString(name)));
    context.doneCurrent();
    return strings;
}

bool Z3DScatter::isIntelVendor(const QString& vendor)
{
    return vendor.contains(QLatin1String("Intel"), Qt::CaseInsensitive);
}
