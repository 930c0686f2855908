/*
 * Builds a Pascal source text as a list of lines, the same text for the same line count.
 * generateScript writes the global declarations, has addRoutine append numbered functions, and
 * gathers one call for each in a separate list, because the calls belong in the main block after
 * the last function. From 10 lines up the result has exactly the requested size; below that it is
 * the 10 fixed lines.
 */
#pragma once
// The generated Pascal script of the benchmarks: routines with loops,
// branches, case statements and protected blocks, called from a main block,
// padded to the requested number of lines.
#include <QString>
#include <QStringList>

namespace bench {

// Appends routine n, whose number appears in its name, its comment, its error text and one literal
// (n = 3 gives 3.25). The Format line gets no arg call, so its %d and %s reach the script
// unchanged.
inline void addRoutine(QStringList& out, int n)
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
    // Adds 43 lines for every n, the last one blank. The margin in generateScript's loop depends
    // on this size.
    out += lines;
}

inline QStringList generateScript(int lineCount)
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
    // A pass adds 44 lines, 43 here and one call, and the main block needs 3 more; the margin of
    // 50 leaves room for both. With 5000 lines the loop stops after 113 routines.
    while (out.size() + calls.size() + 50 < lineCount) {
        addRoutine(out, ++n);
        calls.append(QStringLiteral("  GTotal := GTotal + Compute%1(%1, GCount, GName);").arg(n));
    }
    out.append(QStringLiteral("begin"));
    out.append(QStringLiteral("  GTotal := 0;"));
    out += calls;
    // Stops one line short to leave room for the closing end. For 5000 lines, 4981 are there by
    // now and 18 paddings follow.
    while (out.size() < lineCount - 1)
        out.append(QStringLiteral("  GName := GName + 'x'; { padding }"));
    out.append(QStringLiteral("end."));
    return out;
}

} // namespace bench
