// The fuzz targets without a fuzzer: every file named, or held by a folder
// named, on the command line is given to the target once, in name order.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Gathers all input paths before the target is touched, so one mistyped argument ends the run with
// status 1 and nothing replayed. LLVMFuzzerInitialize then runs once, ahead of the first input,
// and each file's whole content goes to LLVMFuzzerTestOneInput in this same process.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv)
{
    QStringList inputs;
    for (int i = 1; i < argc; ++i) {
        const QString path = QFile::decodeName(argv[i]);
        const QFileInfo info(path);
        if (info.isDir()) {
            const QDir dir(path);
            // Not recursive, and hidden files are left out. The sorting holds within one folder;
            // the arguments themselves keep their command line order.
            for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
                inputs << dir.filePath(name);
        } else if (info.isFile()) {
            inputs << path;
        } else {
            std::fprintf(stderr, "no such file or folder: %s\n", argv[i]);
            return 1;
        }
    }
    if (inputs.isEmpty()) {
        std::fprintf(stderr, "usage: %s <corpus file or folder>...\nno input found\n", argv[0]);
        return 1;
    }
    LLVMFuzzerInitialize(&argc, &argv);
    for (const QString& input : qAsConst(inputs)) {
        QFile file(input);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(input));
            return 1;
        }
        const QByteArray bytes = file.readAll();
        // The result is ignored, so a fault shows only by ending the process before the last
        // message. An empty file is replayed too, with size 0.
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    }
    std::printf("%d inputs replayed without a fault\n", int(inputs.size()));
    return 0;
}
