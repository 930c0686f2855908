{ Text elements compared with numbers in loops whose bodies call a routine
  (so they run as records, not in registers): decimals and whole numbers
  stored by arithmetic, and texts given as they stand, some of which read as
  no number. Each comparison, both ways round, against an Integer, an Int64
  and a Double, for the text kinds and a Variant array of texts. }
var hits: Integer;

procedure Count(var n: Integer);
begin
  n := n + 1;
end;

procedure Compare(kind: Integer);
var t: Variant; i, j, n, lt, le, eq, ne, ge, gt, rl: Integer; w: Int64; d: Double; line: string;
begin
  t := VarArrayCreate([0, 13], kind);
  for i := 0 to 5 do
    t[i] := i * 7.5 - 10;
  t[6] := 60;
  t[6] := t[6] + 0.5;
  t[7] := '12.5';
  t[8] := '-3';
  t[9] := '0060';
  t[10] := '1E2';
  t[11] := ' 7';
  t[12] := 'abc';
  t[13] := '';
  w := 20;
  d := 12.5;
  for i := 0 to 13 do
  begin
    line := IntToStr(i) + ':';
    try
      n := 0; lt := 0; le := 0; eq := 0; ne := 0; ge := 0; gt := 0; rl := 0;
      for j := 1 to 3 do
      begin
        if t[i] < 20 then Count(lt);
        if t[i] <= d then Count(le);
        if t[i] = 60 then Count(eq);
        if t[i] <> w then Count(ne);
        if 12.5 >= t[i] then Count(ge);
        if w > t[i] then Count(gt);
        if t[i] > 60.25 then Count(rl);
        Count(n);
      end;
      line := line + ' ' + IntToStr(lt) + IntToStr(le) + IntToStr(eq) + IntToStr(ne) + IntToStr(ge)
              + IntToStr(gt) + IntToStr(rl) + IntToStr(n);
    except
      line := line + ' ' + LastExceptionMessage;
    end;
    WriteLn(line + ' ' + VarToStr(t[i]));
  end;
  // a comparison whose text element is the left operand of a chain
  hits := 0;
  for j := 0 to 6 do
    if (t[j] > 5) and (t[j] < 30.5) then Count(hits);
  WriteLn('between ' + IntToStr(hits));
end;

{ Texts that are the digits of whole numbers (stored as numbers into text
  elements) compared with each other as texts, outside registers: one the
  start of the other, more digits but a smaller number, negatives, equal. }
function Pair(kind, x, y: Integer): string;
var t, v: Variant; lt, le, eq, ne, ge, gt: Integer;
begin
  t := VarArrayCreate([0, 1], kind);
  t[0] := x;
  t[1] := y;
  v := t[1];
  lt := 0; le := 0; eq := 0; ne := 0; ge := 0; gt := 0;
  if t[0] < v then Count(lt);
  if t[0] <= v then Count(le);
  if t[0] = v then Count(eq);
  if t[0] <> v then Count(ne);
  if v <= t[0] then Count(ge);
  if v < t[0] then Count(gt);
  Result := ' ' + IntToStr(lt) + IntToStr(le) + IntToStr(eq) + IntToStr(ne) + IntToStr(ge) + IntToStr(gt);
end;

procedure Pairs(kind: Integer);
begin
  WriteLn('pairs' + Pair(kind, 12, 123) + Pair(kind, 123, 12) + Pair(kind, 100, 99) + Pair(kind, -5, -12)
          + Pair(kind, -5, 5) + Pair(kind, 7, 7) + Pair(kind, -12, -120) + Pair(kind, 0, -1)
          + Pair(kind, 1000000, 999999) + Pair(kind, 9, 10));
end;

begin
  Compare(8);
  Compare(256);
  Compare(12);
  Pairs(8);
  Pairs(256);
  Pairs(12);
end.
