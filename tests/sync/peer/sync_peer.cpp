// A second program on the sync tests' data folder (the HOME it inherits).
//   sync_peer start                 starts the program's objects as the IDE
//                                   does; prints "started" and what the
//                                   start reported
//   sync_peer catalog URL [pause]   starts so, then logs in at the portal
//                                   and runs a catalog stage, printing each
//                                   progress text and "done 1" or "done 0";
//                                   with pause it stops before the swap's
//                                   first rename, prints "paused" and goes
//                                   on when a line comes on standard input
#include "sync/application.h"
#include "sync/catalog_swap.h"
#include "sync/sync_engine.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

namespace {
void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return 2;
    GlobalApplication = new TCOApplication();
    GlobalApplication->Startup()->StartWorkingAction();
    say(QStringLiteral("started ") + GlobalApplication->Startup()->errorString);
    int status = 0;
    if (args[0] == QLatin1String("catalog") && args.size() >= 2) {
        if (args.value(2) == QLatin1String("pause")) {
            TCatalogSwap::BeforeRename() = [paused = false](const QString&, const QString&) mutable {
                if (paused)
                    return;
                paused = true;
                say(QStringLiteral("paused"));
                std::string line;
                std::getline(std::cin, line);
            };
        }
        TCDESyncThread engine(args[1], QStringLiteral("alice"), QStringLiteral("Wonder+land/42="));
        engine.OnStageProgress = [](TCDESyncThread*, TCDESyncStage, const QString& text, bool) {
            say(QStringLiteral("progress ") + text);
        };
        engine.SetStages({cdessConnect, cdessGetAreaItems});
        if (!engine.Execute())
            return 2;
        engine.WaitForDone();
        say(QStringLiteral("done %1").arg(engine.Success() ? 1 : 0));
    } else if (args[0] != QLatin1String("start")) {
        status = 2;
    }
    FreeGlobalApplication();
    return status;
}
