#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

class ProtocolFrameExtraction;

// What every fuzz target shares: a throwaway home for the process, the
// application object, quiet logging, scratch files and the way a broken
// invariant is reported.
namespace ZFuzz {

// Once per process, before anything else of Qt: HOME, XDG_CONFIG_HOME,
// XDG_DATA_HOME, XDG_CACHE_HOME and TMPDIR point into a fresh temporary
// folder (in ZFUZZ_TMP when set); the application object (offscreen unless
// a platform is set) gets the program's identity (organisation, name, INI settings, UTF-8 codec).
// Messages are dropped, fatal ones excepted, unless ZFUZZ_VERBOSE is set.
void initialise(int* argc, char*** argv);

// The throwaway folder of this process, which holds the others.
QString homeDir();

// A folder of this process, removed at its end.
QString scratchDir();

// Writes bytes to scratchDir()/name, replacing what was there; the path.
QString writeFile(const QString& name, const QByteArray& bytes);

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

// One extraction pass over chunk, then one decoding pass over the frames
// it accepted, as the frame pipeline's threads run them; what the
// extraction keeps must be the end of the bytes it saw (the rest it kept
// before, then chunk), which are returned.
QByteArray extractAndDecode(ProtocolFrameExtraction* extraction, const QByteArray& chunk);

// What the input left for the event loop, delivered as the program's loop
// would deliver it after the input: posted events, then the objects let go
// of with deleteLater() (outside a loop only an explicit call deletes them,
// so they would pile up and a use after their deletion would go unseen).
void settle();

// Ends the process at once with the text: a broken invariant counts as a
// crash, so the fuzzer keeps the input.
[[noreturn]] void fail(const QString& what);

} // namespace ZFuzz
