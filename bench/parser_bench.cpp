// Parses a generated Pascal script of about 10,000 lines with the Pascal
// grammar and prints the time the parse takes.
//   parser_bench [lines] [runs]
#include "engine/parser.h"
#include "engine/pascal_grammar.h"

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

void addRoutine(QStringList& out, int n)
{
    const QString id = QString::number(n);
    const QStringList lines = {
        QStringLiteral("{ Routine %1: loops, branches and a protected block }").arg(id),
        QStringLiteral("function Compute%1(A, B: Integer; var S: string): Integer;").arg(id),
        QStringLiteral("var"),
        QStringLiteral("  I, J, K: Integer;"),
        QStringLiteral("  X: Double;"),
        QStringLiteral("  Items: array[0..10] of Variant;"),
        QStringLiteral("begin"),
        QStringLiteral("  Result := 0; // running total"),
        QStringLiteral("  X := 1.5e2 + $FF - %1.25;").arg(id),
        QStringLiteral("  for I := 1 to A do"),
        QStringLiteral("  begin"),
        QStringLiteral("    if (I mod 3 = 0) and (B > 10) then"),
        QStringLiteral("      Result := Result + I * 2"),
        QStringLiteral("    else"),
        QStringLiteral("      Result := Result - Length(S) div 2;"),
        QStringLiteral("    J := I;"),
        QStringLiteral("    while J > 0 do J := J - 7;"),
        QStringLiteral("  end;"),
        QStringLiteral("  for K := 10 downto 1 do Items[K] := Format('%d: %s', [K, S]);"),
        QStringLiteral("  case B of"),
        QStringLiteral("    1: S := 'one';"),
        QStringLiteral("    2, 3: S := 'two or three';"),
        QStringLiteral("  else"),
        QStringLiteral("    S := 'it''s something else';"),
        QStringLiteral("  end;"),
        QStringLiteral("  try"),
        QStringLiteral("    X := X / (B + 1) * Sqrt(Abs(A - B));"),
        QStringLiteral("    S := S + IntToStr(Result) + #13#10 + Copy(S, 1, 3);"),
        QStringLiteral("  except"),
        QStringLiteral("    ShowMessage('Error in Compute%1: ' + LastExceptionMessage);").arg(id),
        QStringLiteral("  end;"),
        QStringLiteral("  (* a block comment *)"),
        QStringLiteral("  repeat"),
        QStringLiteral("    A := A - 1;"),
        QStringLiteral("    if not (A > 100) or (S = '') then Inc(K) else Break;"),
        QStringLiteral("  until A <= 0;"),
        QStringLiteral("  try"),
        QStringLiteral("    Items[0] := Obj.Items[I].Value;"),
        QStringLiteral("  finally"),
        QStringLiteral("    GCount := GCount + 1;"),
        QStringLiteral("  end;"),
        QStringLiteral("end;"),
        QString(),
    };
    out += lines;
}

QStringList generateScript(int lineCount)
{
    QStringList out = {
        QStringLiteral("// Generated benchmark script"),
        QStringLiteral("uses Classes, SysUtils;"),
        QString(),
        QStringLiteral("var"),
        QStringLiteral("  GTotal, GCount: Integer;"),
        QStringLiteral("  GName: string;"),
        QString(),
    };
    QStringList calls;
    int n = 0;
    while (out.size() + calls.size() + 50 < lineCount) {
        addRoutine(out, ++n);
        calls.append(QStringLiteral("  GTotal := GTotal + Compute%1(%1, GCount, GName);").arg(n));
    }
    out.append(QStringLiteral("begin"));
    out.append(QStringLiteral("  GTotal := 0;"));
    out += calls;
    while (out.size() < lineCount - 1)
        out.append(QStringLiteral("  GName := GName + 'x'; { padding }"));
    out.append(QStringLiteral("end."));
    return out;
}

int countNodes(const TNoTerminalNode* node)
{
    int n = 1;
    for (int i = 0; i < node->Nodes().Count(); ++i)
        n += countNodes(node->Nodes().Items(i));
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    const int lineCount = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 10;

    TatSyntaxParser parser;
    parser.SetGrammar(StringsFromText(PascalGrammarText()));
    parser.NoTerminals().Items(52)->SetOnAcceptNode(PascalAcceptIdentifier);
    parser.Comments().Clear();
    parser.Comments().Add(QStringLiteral("{"), QStringLiteral("}"));
    parser.Comments().Add(QStringLiteral("(*"), QStringLiteral("*)"));
    parser.Comments().Add(QStringLiteral("//"), QStringLiteral("\r"));
    parser.SetOnExtractRemark([](TatSyntaxParser*, int, int) {});

    const QStringList script = generateScript(lineCount);
    parser.SetStrings(script);

    std::vector<double> times;
    TParsingResults result;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        result = parser.CheckLanguage();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());

    std::printf("script: %lld lines, %lld characters\n", static_cast<long long>(script.size()),
                static_cast<long long>(parser.Input().size()));
    std::printf("result: %s (MaxInputPos %d), effort %d, nodes %d\n",
                result.Result == srCorrect ? "srCorrect" : "not srCorrect", result.MaxInputPos,
                parser.Effort(), countNodes(parser.Node()));
    std::printf("parse time: first %.2f ms, best %.2f ms, median %.2f ms (%d runs)\n", times.front(),
                sorted.front(), sorted[sorted.size() / 2], runs);
    return result.Result == srCorrect ? 0 : 1;
}
