#include "ModelView/View/Container/z3dscatter.h"

#include "common/zlog.h"
#include "common/zmessagemanager.h"

#include <QMessageBox>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSettings>

Z3DScatter::Z3DScatter()
    : QtDataVisualization::Q3DScatter()
{
    static bool isGlInfoOutputed = false;
    if (isGlInfoOutputed)
        return;
    isGlInfoOutputed = true;

    const QStringList strings = glStrings(requestedFormat());
    const QString vendor = strings.value(0);
    zInfo() << "GL_VENDOR:" << vendor;
    zInfo().noquote() << "GL_VERSION:" << strings.value(1);
    zInfo().noquote() << "GL_RENDERER:" << strings.value(2);

    if (!isIntelVendor(vendor) || QSettings().value(QStringLiteral("IgnoreIntelCard"), false).toBool())
        return;
    auto* box = new QMessageBox(ZMessageManager::dialogParent(nullptr));
    box->setText(tr("Detected that you are using the Intel integrated graphics card"));
    box->setInformativeText(
        tr("It is known that some Intel integrated graphics cards cannot support 3D rendering of this software "
           "successfully. If you have multiple graphics cards, you can set this application to use a dedicated "
           "graphics card, such as NVIDIA. At the same time, software performance will be improved. After that, you "
           "can restart this application and check the menu to confirm that 3D feature has been turned on (do not "
           "connect the device before turning on 3D)."));
    box->setStandardButtons(QMessageBox::Ok | QMessageBox::Ignore);
    box->setDefaultButton(QMessageBox::Ok);
    QObject::connect(box, &QMessageBox::finished, box, [box](int result) {
        if (result == QMessageBox::Ignore)
            QSettings().setValue(QStringLiteral("IgnoreIntelCard"), true);
        box->deleteLater();
    });
    box->open();
}

QStringList Z3DScatter::glStrings(const QSurfaceFormat& format)
{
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
