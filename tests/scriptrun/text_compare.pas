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

begin
  Compare(8);
  Compare(256);
  Compare(12);
end.
