// Select item for debugging with a large catalog, opened as the user opens
// it: the main window's "Select Item" button, on the platform the bench
// runs on (offscreen unless QT_QPA_PLATFORM says otherwise; for a real
// window: tests/ide_window_manager/run_with_openbox.sh build/bin/select_item_bench). A
// search index of 50,000 and of 200,000 entries of ASCII captions, and of
// 200,000 of accented ones in other words. Times the first opening after
// the index file was written (the index is read), the later openings (the
// file unchanged), the filtering after each keystroke of "cooler 1" (of
// "ZELLE 2" over the accented captions) typed one key at a time, and the
// same text typed as one burst (keys arriving faster than the list is
// filtered), with the number of times the burst was filtered.
//   select_item_bench [runs]
#include "domain/case_helpers.h"
#include "ide/main_window.h"
#include "ide/select_item_window.h"
#include "platform/rtl/formatsettings.h"
#include "project/project.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QListView>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A search index of n entries over twenty classes in one of two shapes:
// captions such as "Walk-in Cooler 1234 \"Polar\" 480 V" (ASCII), or such
// as "Kühlzelle 1234 »Süd« 400 V" (accented letters, other words), in the
// file's own form.
void writeIndex(int n, int shape)
{
    static const char* const kinds[2][10] = {
        {"Walk-in Cooler", "Cooling Tower", "Circulator Pump", "Window", "Boiler", "Air Handler", "Chiller",
         "Heat Pump", "LED Troffer", "Exit Sign"},
        {"Kühlzelle", "Kühlturm", "Umwälzpumpe", "Fenster", "Heizkessel", "Lüftungsgerät", "Kältemaschine",
         "Wärmepumpe", "LED-Leuchte", "Notausgang"}};
    static const char* const makers[2][7] = {{"Polar", "Arctic", "Eco", "Titan", "Nova", "Vega", "Apex"},
                                             {"Nord", "Süd", "Öko", "Größe", "Straße", "Zürich", "Ärger"}};
    static const char* const quotes[2][2] = {{" >><<", ">><< "}, {" »", "« "}};
    QByteArray text;
    text.reserve(qsizetype(n) * 110);
    for (int i = 0; i < n; ++i) {
        const QByteArray caption = QByteArray(kinds[shape][i % 10]) + ' ' + QByteArray::number(i) + quotes[shape][0]
                                   + makers[shape][i % 7] + quotes[shape][1] + QByteArray::number(120 + i % 400)
                                   + " V";
        const QByteArray id = QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toLatin1();
        text += '"' + caption + "\",Class" + QByteArray::number(i % 20) + ',' + id + ",1,\"" + caption + "\"\r\n";
    }
    casehelpers::GetCsvFolder();  // the index is written where a download puts it
    QFile f(casehelpers::GetSearchIndexFilePath());
    f.open(QIODevice::WriteOnly);
    f.write(text);
}

struct Figures {
    int entries = 0;
    int shape = 0;
    QString typed;
    double firstCpu = 0, firstWall = 0;
    std::vector<double> openCpu, openWall, keyCpu, burstCpu;
    int burstFilters = 0, shownAfterBurst = 0;
};

void waitIdle(TFormSelectItem& dialog)
{
    // The deferred filtering runs when the events at hand are handled.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    (void)dialog;
}

// The main window's "Select Item" button.
QPushButton* selectItemButton(TFormMain& w)
{
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Select Item"))
            return b;
    return nullptr;
}

// Opens the dialog through the button: the first time after the index was
// written, then runs times more.
void measure(TFormMain& w, QPushButton* selectItem, TFormSelectItem& dialog, int entries, int shape, int runs,
             Figures& f)
{
    f.entries = entries;
    f.shape = shape;
    f.typed = shape == 0 ? QStringLiteral("cooler 1") : QStringLiteral("ZELLE 2");
    writeIndex(entries, shape);
    const QString typed = f.typed;
    for (int r = 0; r <= runs; ++r) {
        const double c0 = threadCpuMs();
        QElapsedTimer t;
        t.start();
        QTimer::singleShot(0, &dialog, [&, r] {
            // The dialog is up: show the catalog page and let it paint.
            dialog.PageControl1->setCurrentIndex(1);
            dialog.slFromCatalog->repaint();
            const double cpu = threadCpuMs() - c0, wall = t.nsecsElapsed() / 1e6;
            if (r == 0) {
                f.firstCpu = cpu;
                f.firstWall = wall;
                QTest::mouseClick(dialog.Button2, Qt::LeftButton);
                return;
            }
            f.openCpu.push_back(cpu);
            f.openWall.push_back(wall);

            // One key at a time, each filtered before the next.
            dialog.edtSearchText->clear();
            waitIdle(dialog);
            for (QChar ch : typed) {
                const double k = threadCpuMs();
                QTest::keyClick(dialog.edtSearchText, ch.toLatin1());
                waitIdle(dialog);
                dialog.slFromCatalog->repaint();
                f.keyCpu.push_back(threadCpuMs() - k);
            }

            // The same as one burst: every key arrives before the list is
            // filtered.
            dialog.edtSearchText->clear();
            waitIdle(dialog);
            int filters = 0;
            const auto counter = QObject::connect(dialog.slFromCatalog->model(), &QAbstractItemModel::modelReset,
                                                  [&] { ++filters; });
            const double b = threadCpuMs();
            QTest::keyClicks(dialog.edtSearchText, typed);
            waitIdle(dialog);
            dialog.slFromCatalog->repaint();
            f.burstCpu.push_back(threadCpuMs() - b);
            QObject::disconnect(counter);
            f.burstFilters = filters;
            f.shownAfterBurst = dialog.slFromCatalog->model()->rowCount();
            dialog.edtSearchText->clear();
            QTest::mouseClick(dialog.Button2, Qt::LeftButton);
        });
        selectItem->click();
    }
    (void)w;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    rtl::pinForTests();

    // The main window through its first showing, the dialog created after
    // it, as the program makes them.
    TFormMain w;
    TFormSelectItem dialog;
    FormSelectItem = &dialog;
    w.show();
    while (w.logPane()->toPlainText().startsWith(QLatin1String("memLog")))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QPushButton* selectItem = selectItemButton(w);
    if (!selectItem) {
        std::fprintf(stderr, "no Select Item button\n");
        return 1;
    }

    Figures sizes[3];
    measure(w, selectItem, dialog, 50000, 0, runs, sizes[0]);
    measure(w, selectItem, dialog, 200000, 0, runs, sizes[1]);
    measure(w, selectItem, dialog, 200000, 1, runs, sizes[2]);
    FormSelectItem = nullptr;

    std::printf("select_item_bench (%s; opened by the main window's button; thread CPU ms, medians of %d runs)\n",
                qPrintable(QGuiApplication::platformName()), runs);
    std::printf("                   first opening       later openings   per key          burst typed\n");
    std::printf("     entries shape cpu       wall      cpu       wall      median   max     cpu   filtered  shown"
                "  typed\n");
    for (const Figures& f : sizes)
        std::printf("  %10d  %d  %7.1f  %8.1f   %7.1f  %8.1f   %6.1f  %6.1f  %6.1f  %6dx  %6d  \"%s\"\n", f.entries,
                    f.shape, f.firstCpu, f.firstWall, median(f.openCpu), median(f.openWall), median(f.keyCpu),
                    *std::max_element(f.keyCpu.begin(), f.keyCpu.end()), median(f.burstCpu), f.burstFilters,
                    f.shownAfterBurst, qPrintable(f.typed));
    std::printf("  shape 0: ASCII captions; shape 1: accented captions and other words, typed in capitals\n");
    std::printf("  targets at 200,000: opening <= 500 ms, each keystroke's filtering <= 50 ms\n");
    return 0;
}
