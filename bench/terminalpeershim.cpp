// Preloaded into the peer terminal (cutecom) by bench_terminal; nothing else
// uses it.
// - A pseudo-terminal has no modem lines: the line query (TIOCMGET) and the
//   line settings fail there, and the peer gives up on the port. Here they
//   succeed, with DTR, RTS, CTS, DSR and CD set.
// - The peer opens no port at start and keeps no hex setting: once its
//   window is up, this presses its "Open" button and sets its "Hex output"
//   box as ZBENCH_PEER_HEX says (1 or 0).
// - What the peer shows is noted, at every change of its output document, in
//   the file ZBENCH_PEER_STATE names (PeerState below), for the bench to read.
#include <QAbstractButton>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdarg>
#include <cstdint>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include "terminalpeerstate.h"

extern "C" __attribute__((visibility("default"))) int ioctl(int fd, unsigned long request, ...)
{
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    using Ioctl = int (*)(int, unsigned long, ...);
    static const Ioctl real = reinterpret_cast<Ioctl>(dlsym(RTLD_NEXT, "ioctl"));
    const int result = real(fd, request, argument);
    if (result == 0)
        return 0;
    switch (request) {
    case TIOCMGET:
        *static_cast<int*>(argument) = TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR | TIOCM_CAR;
        return 0;
    case TIOCMSET:
    case TIOCMBIS:
    case TIOCMBIC:
        return 0;
    default:
        return result;
    }
}

namespace {

TerminalPeerState* state()
{
    static TerminalPeerState* mapped = [] () -> TerminalPeerState* {
        const char* path = getenv("ZBENCH_PEER_STATE");
        if (!path)
            return nullptr;
        const int fd = ::open(path, O_RDWR);
        if (fd < 0)
            return nullptr;
        void* at = mmap(nullptr, sizeof(TerminalPeerState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        return at == MAP_FAILED ? nullptr : static_cast<TerminalPeerState*>(at);
    }();
    return mapped;
}

template <typename T>
T* findNamed(const char* name)
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() == QLatin1String(name))
            if (T* found = qobject_cast<T*>(widget))
                return found;
    }
    return nullptr;
}

void drive()
{
    QAbstractButton* open = findNamed<QAbstractButton>("m_bt_open");
    QAbstractButton* hex = findNamed<QAbstractButton>("m_check_hex_out");
    QWidget* display = findNamed<QWidget>("m_output_display");
    if (!open || !hex || !display || !display->isVisible()) {
        QTimer::singleShot(100, qApp, drive);
        return;
    }
    const bool wantHex = qgetenv("ZBENCH_PEER_HEX") == "1";
    if (hex->isChecked() != wantHex)
        hex->click();
    QPlainTextEdit* output = qobject_cast<QPlainTextEdit*>(display);
    if (!output)
        output = display->findChild<QPlainTextEdit*>();
    TerminalPeerState* noted = state();
    if (output && noted) {
        QTextDocument* document = output->document();
        QObject::connect(document, &QTextDocument::contentsChanged, document, [document, noted] {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            noted->characters.store(document->characterCount());
            noted->blocks.store(document->blockCount());
            noted->lastChangeNs.store(std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec);
            noted->changes.fetch_add(1);
        });
        noted->outputFound.store(1);
    }
    if (!open->isChecked())
        open->click();
    if (noted)
        noted->driven.store(1);
}

void startDriving()
{
    // The application object is being made: the widgets come later.
    QMetaObject::invokeMethod(qApp, [] { QTimer::singleShot(100, qApp, drive); }, Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriving)
