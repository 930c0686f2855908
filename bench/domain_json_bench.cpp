// Domain JSON: writes an audit file of 50 areas with 40 items each (all in
// memory), then reads the document back into new objects; prints the
// document size and the best of five runs of each. Then the parse alone,
// under the nesting bound every outside text is read with, against the
// JSON library's own parse of the same text, by processor time.
#include "domain/domain_json.h"
#include "domain/entities.h"
#include "platform/json/json_nesting.h"
#include <QElapsedTimer>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

qint64 threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

int main()
{
    std::vector<std::unique_ptr<TObject>> graph;
    auto* file = new TIBF_File();
    graph.emplace_back(file);
    file->ID = QUuid::createUuid();
    file->SetFileMeasures(QString(4000, u'm'));
    for (int a = 0; a < 50; ++a) {
        auto* area = new TIBF_Area();
        graph.emplace_back(area);
        area->ID = QUuid::createUuid();
        area->SetName(QStringLiteral("Area %1").arg(a));
        area->SetFile(file);
        file->Areas()->Add(area);
        for (int i = 0; i < 40; ++i) {
            auto* item = new TIBF_AreaItem();
            graph.emplace_back(item);
            item->ID = QUuid::createUuid();
            item->SetName(QStringLiteral("Item %1").arg(i));
            item->SetClassIdentifier(QStringLiteral("Lamp"));
            for (int f = 1; f <= 70; f += 7)
                item->SetF(f, f * 1.25);
            item->SetS100_(1, QStringLiteral("Gas"));
            item->SetArea(area);
            area->AreaItems()->Add(item);
        }
    }
    TCorvaneJsonSerializer writer;
    QString text;
    qint64 bestWrite = -1, bestRead = -1;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        text = writer.ToJson(file);
        const qint64 w = t.nsecsElapsed();
        bestWrite = bestWrite < 0 ? w : std::min(bestWrite, w);

        std::vector<std::unique_ptr<TObject>> made;
        TCorvaneJsonDeserializer reader;
        reader.OnFindObject = [&made](TCorvaneJsonDeserializer&, TClass cls, const QString&) {
            made.emplace_back(cls->create());
            return made.back().get();
        };
        t.restart();
        reader.FromJsonText(text, TIBF_File::StaticClass());
        const qint64 r = t.nsecsElapsed();
        bestRead = bestRead < 0 ? r : std::min(bestRead, r);
    }
    std::printf("document: %lld bytes, %d entities\n", static_cast<long long>(text.toUtf8().size()),
                int(graph.size()));
    std::printf("write: %.1f ms\nread:  %.1f ms\n", bestWrite / 1e6, bestRead / 1e6);

    // The audit file's document, and a portal answer of many small objects
    // (200,000 value-list items).
    QByteArray items = "[";
    for (int i = 0; i < 200000; ++i)
        items += (i ? ",{\"id\":\"" : "{\"id\":\"") + QByteArray::number(i)
                 + "\",\"ClassIdentifier\":\"Sizes\",\"StringValue\":\"size\",\"IntegerValue\":" + QByteArray::number(i)
                 + ",\"FloatValue\":" + QByteArray::number(i * 1.5) + "}";
    items += "]";
    // Each parse by the thread's processor time, the best of ten; the two
    // take turns at going first (the one that goes second finds the heap
    // holding the first one's values).
    for (const auto& [what, utf8] : {std::pair{"audit file", text.toUtf8()}, std::pair{"value-list items", items}}) {
        qint64 bestBounded = -1, bestPlain = -1;
        for (int run = 0; run < 10; ++run) {
            nlohmann::ordered_json bounded, plain;
            for (const bool boundedNow : {run % 2 == 0, run % 2 != 0}) {
                const qint64 start = threadCpuNanoseconds();
                if (boundedNow)
                    bounded = json::ParseBounded(utf8);
                else
                    plain = nlohmann::ordered_json::parse(utf8.constData(), utf8.constData() + utf8.size(), nullptr,
                                                          false);
                const qint64 took = threadCpuNanoseconds() - start;
                qint64& best = boundedNow ? bestBounded : bestPlain;
                best = best < 0 ? took : std::min(best, took);
            }
            if (bounded != plain)
                std::printf("the bounded parse read another value\n");
        }
        std::printf("parse of the %s (%lld bytes): %.1f ms under the nesting bound, %.1f ms by the library alone "
                    "(%.2fx)\n",
                    what, static_cast<long long>(utf8.size()), bestBounded / 1e6, bestPlain / 1e6,
                    double(bestBounded) / double(bestPlain));
    }
    return 0;
}
