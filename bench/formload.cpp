// Loads form description files as a form script's form, shows each form and
// lets it paint, then frees it.
//   formload FILE...
// One line per file on standard output: the file, "loaded" or "error: "
// with the error's text, the processor time it took in milliseconds (all
// the process's threads, so a busy machine does not change it) and the
// process's peak resident memory in MB so far. The exit status is 0 when
// every file was handled (loaded or refused with an error), whatever the
// outcome.
#include "form_show.h"
#include "process_memory.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <ctime>

namespace {
qint64 processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::printf("%s\tunreadable\n", argv[i]);
            continue;
        }
        const QString text = QString::fromUtf8(file.readAll());
        const qint64 start = processCpuMs();
        const QString outcome = bench::loadAndShowForm(text);
        std::printf("%s\t%s\t%lld cpu ms\t%.0f MB\n", argv[i], qPrintable(outcome), processCpuMs() - start,
                    bench::statusMb("VmHWM"));
        std::fflush(stdout);
    }
    return 0;
}
